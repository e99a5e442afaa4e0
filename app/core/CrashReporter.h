#pragma once

#include "app/core/CrashReporterKit.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// Starts the crash-reporting kit under the analytics opt-in and keeps an extra log that travels with the
// next crash report. Main thread, except the log operations, which are safe on any thread.
class CrashReporter {
public:
    static void startCrashReporter(const std::string& identifier, bool isSendUserEmail,
                                   const std::optional<std::string>& userEmail);
    static void setOptIn(bool optIn);
    static bool optIn();
    static void startCrashReporterNow();

    static void logAdditionalCrashInfo(const std::string& message);
    static std::string extraLogFilePath();
    static std::string readExtraLogFile();
    static void writeExtraLogFile(const std::string& text);
    // Reads the log and empties the file in one step, so no entry logged meanwhile is lost.
    static std::string takeExtraLogFile();

    // The log keeps at most this many bytes, dropping its oldest entries first.
    static constexpr std::size_t kMaxExtraLogBytes = 64 * 1024;
    // Sent in place of the e-mail of a user who is not signed in.
    static constexpr const char* kSignedOutUserEmail = "signed-out-user@pelloc.invalid";

    ~CrashReporter();

private:
    template <class> friend struct ns::testing::SharedInstance;
    struct State;

    CrashReporter();
    // The start-up choices and the kit's delegate, made on first use; a test starts afresh by dropping them.
    static ns::SharedSlot<CrashReporter>& sharedSlot();
    static State& state();

    std::unique_ptr<State> state_;
};

// Hands the extra log to the kit with a crash report and empties it.
class CrashReporterDelegate : public CrashReporterKitDelegate {
public:
    std::optional<std::string> applicationLogForCrashManager() override;
};
