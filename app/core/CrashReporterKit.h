#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The kit's delegate: asked, when a crash report is sent, for an application log to attach.
// The kit may ask on its own thread.
class CrashReporterKitDelegate {
public:
    virtual ~CrashReporterKitDelegate() = default;
    virtual std::optional<std::string> applicationLogForCrashManager() { return std::nullopt; }
};

// Statuses of the kit's crash manager.
enum CrashManagerStatus : int {
    CrashManagerStatusDisabled = 0,
    CrashManagerStatusAlwaysAsk = 1,
    CrashManagerStatusAutoSend = 2,
};

// The outside crash-reporting kit, as the application uses it.
class CrashReporterKit {
public:
    virtual ~CrashReporterKit() = default;
    virtual void configureWithIdentifier(const std::string& identifier,
                                         std::weak_ptr<CrashReporterKitDelegate> delegate) = 0;
    virtual void setUserEmail(const std::string& email) = 0;
    virtual void setCrashManagerStatus(int status) = 0;
    virtual void startManager() = 0;

    // The process's kit; one that sends nothing until a real one is installed.
    static std::shared_ptr<CrashReporterKit> sharedManager();
    static void setSharedManager(std::shared_ptr<CrashReporterKit> kit);
};
