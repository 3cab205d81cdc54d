#pragma once
// The completion of an asynchronous service call: pending, then completed with a result,
// faulted with one or more errors, or cancelled. Continuations run on a service worker: the
// one that finishes the task, or the next Pump when the task had already finished.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/sdk/SdkScheduler.h"

namespace wy::sdk {

enum class TaskStatus { Pending, Completed, Faulted, Canceled };
const char* Name(TaskStatus status);

struct ServiceError {
    int code = 0;
    std::string codeName;  // the service's name for the code, e.g. "Throttled"
    std::string message;
};

using Unit = std::monostate;

template <typename T>
class Task {
  public:
    using Continuation = std::function<void(const Task<T>&)>;

    Task() = default;
    // A pending task whose late continuations are delivered through `scheduler`.
    static Task Pending(SdkScheduler& scheduler) {
        Task t;
        t.state_ = std::make_shared<State>();
        t.state_->scheduler = &scheduler;
        return t;
    }

    bool Valid() const { return state_ != nullptr; }
    TaskStatus Status() const {
        if (!state_) return TaskStatus::Faulted;
        std::lock_guard lock(state_->mutex);
        return state_->status;
    }
    bool IsDone() const { return Status() != TaskStatus::Pending; }
    bool IsCompleted() const { return Status() == TaskStatus::Completed; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    // The result; the value-initialised T unless completed.
    T Result() const {
        if (!state_) return T{};
        std::lock_guard lock(state_->mutex);
        return state_->result.value_or(T{});
    }
    std::vector<ServiceError> Errors() const {
        if (!state_) return {ServiceError{-1, "Invalid", "no task"}};
        std::lock_guard lock(state_->mutex);
        return state_->errors;
    }

    void ContinueWith(Continuation continuation) const {
        if (!state_ || !continuation) return;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status == TaskStatus::Pending) {
                state_->continuations.push_back(std::move(continuation));
                return;
            }
        }
        Task self = *this;
        state_->scheduler->PostAfter(0, [self, c = std::move(continuation)] { c(self); });
    }

    // Producer side, called from a scheduler callback; a task finishes once.
    void Complete(T result) const { Finish(TaskStatus::Completed, std::move(result), {}); }
    void Fault(std::vector<ServiceError> errors) const {
        Finish(TaskStatus::Faulted, std::nullopt, std::move(errors));
    }
    void Cancel() const { Finish(TaskStatus::Canceled, std::nullopt, {}); }

  private:
    struct State {
        std::mutex mutex;
        SdkScheduler* scheduler = nullptr;
        TaskStatus status = TaskStatus::Pending;
        std::optional<T> result;
        std::vector<ServiceError> errors;
        std::vector<Continuation> continuations;
    };

    void Finish(TaskStatus status, std::optional<T> result,
                std::vector<ServiceError> errors) const {
        if (!state_) return;
        std::vector<Continuation> run;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->status != TaskStatus::Pending) return;
            state_->status = status;
            state_->result = std::move(result);
            state_->errors = std::move(errors);
            run.swap(state_->continuations);
        }
        for (auto& c : run) c(*this);
    }

    std::shared_ptr<State> state_;
};

}  // namespace wy::sdk
