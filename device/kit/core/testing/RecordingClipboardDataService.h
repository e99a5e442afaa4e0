#pragma once

#include "device/kit/core/VoruzaClipboardDataService.h"

#include <memory>
#include <string>
#include <vector>

namespace device_testing {

// The clipboard service for the length of a test: every client the kit makes records its calls here and
// leaves its callbacks waiting until the test answers them (main thread only); each keeps the delegate it is
// given.
class RecordingClipboardDataService {
public:
    struct Pending {
        std::string call;
        std::string penName;
        VoruzaClipboardDataService::Completed completed;
        VoruzaClipboardDataService::MatchSuccess matched;
        VoruzaClipboardDataService::Failure failure;
    };

    RecordingClipboardDataService();
    ~RecordingClipboardDataService();
    RecordingClipboardDataService(const RecordingClipboardDataService&) = delete;
    RecordingClipboardDataService& operator=(const RecordingClipboardDataService&) = delete;

    // "register <name>", "match", "updateName <name>", in order.
    std::vector<std::string> calls() const;
    int clientsMade() const;
    std::size_t pendingCount() const;
    // Answers the oldest waiting call: a registration or a name update completes, a match answers `match`.
    void succeed(bool match = false);
    void fail(const ns::ErrorPtr& error);

    // What every client shares with the recorder.
    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace device_testing
