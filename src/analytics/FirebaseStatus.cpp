/*
 * Gives each FirebaseStatus its text, which the remote fetch appends to its event names.
 */
#include "analytics/FirebaseStatus.h"

namespace wy {

// A fetch that runs out of time is logged as DoFetchRemoteData_TimeOut, so changing a text here,
// even its spelling, renames the event.
const char* Name(FirebaseStatus status) {
    switch (status) {
        case FirebaseStatus::UnAvailable:
            return "UnAvailable";
        case FirebaseStatus::Checking:
            return "Checking";
        case FirebaseStatus::Available:
            return "Available";
        case FirebaseStatus::Initialing:
            return "Initialing";
        case FirebaseStatus::Initialized:
            return "Initialized";
        case FirebaseStatus::Getting:
            return "Getting";
        case FirebaseStatus::Completed:
            return "Completed";
        case FirebaseStatus::Faulted:
            return "Faulted";
        case FirebaseStatus::Canceled:
            return "Canceled";
        case FirebaseStatus::TimeOut:
            return "TimeOut";
        case FirebaseStatus::NoInternet:
            return "NoInternet";
        case FirebaseStatus::UnkownError:
            return "UnkownError";
        case FirebaseStatus::Success:
            return "Success";
        case FirebaseStatus::Fetching:
            return "Fetching";
        case FirebaseStatus::Pending:
            return "Pending";
    }
    // Reached only by a value outside the listed cases, such as a bad cast; the caller still gets
    // a valid string, never null.
    return "UnAvailable";
}

}  // namespace wy
