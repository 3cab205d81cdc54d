#include "platform/ClassState.h"

#include <mutex>
#include <utility>
#include <vector>

namespace wy {

namespace {
struct Registry {
    std::mutex mutex;
    std::vector<const ClassState*> entries;
};
// Built on first use: registrations run during static initialisation, in any order.
Registry& Entries() {
    static Registry r;
    return r;
}
}  // namespace

ClassState::ClassState(std::function<void()> reset) : reset_(std::move(reset)) {
    auto& r = Entries();
    std::lock_guard lock(r.mutex);
    r.entries.push_back(this);
}

void ClassState::ResetAll() {
    std::vector<const ClassState*> entries;
    {
        auto& r = Entries();
        std::lock_guard lock(r.mutex);
        entries = r.entries;
    }
    for (const auto* e : entries) e->Reset();
}

}  // namespace wy
