#pragma once
// What the analytics front's files share: the run's services, the hand-over to the game
// thread, the collection switch, the messaging state and the text helpers.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Routine.h"
#include "platform/sdk/Firebase.h"
#include "platform/sdk/Services.h"

namespace wy::firebase_internal {

inline constexpr std::string_view kDotlessI = "\xC4\xB1";  // U+0131

// The run's services; null when none are installed.
sdk::Services* Svc();
// Hands work to the game thread; runs it at once when already there.
void OnGameThread(std::function<void()> fn);
// Analytics collection on the client.
void SetCollection(bool enabled);

// The messaging token and message, written from the client's threads.
struct MessagingState {
    std::mutex mutex;
    std::string token;
    std::optional<sdk::firebase::Message> message;
    sdk::Services* services = nullptr;
    sdk::Signal<std::string>::Id tokenId = 0;
    sdk::Signal<sdk::firebase::Message>::Id messageId = 0;
};
MessagingState& Messaging();

// One error line per inner error of a failed step.
void WriteTaskErrors(const std::vector<sdk::ServiceError>& errors);

// Waits frame by frame (or by the live instance's waitTime) while `still()` holds and less
// than `timeOut` seconds have passed.
Routine WaitWhile(bool (*still)(), double timeOut);

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
std::string AsciiLower(std::string text);

}  // namespace wy::firebase_internal
