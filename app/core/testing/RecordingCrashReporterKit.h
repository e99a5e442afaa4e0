#pragma once

#include "app/core/CrashReporterKit.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Keeps what the application asked of the kit; sends nothing.
class RecordingCrashReporterKit : public CrashReporterKit {
public:
    void configureWithIdentifier(const std::string& identifier,
                                 std::weak_ptr<CrashReporterKitDelegate> delegate) override;
    void setUserEmail(const std::string& email) override;
    void setCrashManagerStatus(int status) override;
    void startManager() override;

    // Each call as its name and argument ("configure:<id>", "email:<address>", "status:2", "start").
    std::vector<std::string> calls() const;
    std::shared_ptr<CrashReporterKitDelegate> delegate() const;
    int crashManagerStatus() const;
    bool isStarted() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::weak_ptr<CrashReporterKitDelegate> delegate_;
    int status_ = CrashManagerStatusAlwaysAsk;
    bool started_ = false;
};
