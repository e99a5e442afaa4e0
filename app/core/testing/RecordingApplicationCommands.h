#pragma once

#include "app/core/ApplicationCommands.h"
#include "platform/foundation/objects/Error.h"

#include <memory>
#include <string>
#include <vector>

// Keeps each call, in order, in a log that may be shared with other stand-ins. Initialising answers
// the responder with `initializationError` (a fault) when one is set, else with a result, at once.
class RecordingApplicationCommands : public ApplicationCommandsImplementation {
public:
    explicit RecordingApplicationCommands(std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>())
    {
    }
    void initializeWithStoragePath(const std::string& storagePath, const TWKCommandResponderPtr& responder,
                                   bool async) override;
    void finishInitialization() override { log_->push_back("ApplicationCommands.finishInitialization"); }
    void resumeApplication() override { log_->push_back("ApplicationCommands.resumeApplication"); }
    void applicationDidBecomeActive() override { log_->push_back("ApplicationCommands.applicationDidBecomeActive"); }
    void applicationWillResignActive() override { log_->push_back("ApplicationCommands.applicationWillResignActive"); }
    void suspendApplication() override { log_->push_back("ApplicationCommands.suspendApplication"); }

    const std::vector<std::string>& log() const { return *log_; }
    const std::string& storagePath() const { return storagePath_; }
    ns::ErrorPtr initializationError;

private:
    std::shared_ptr<std::vector<std::string>> log_;
    std::string storagePath_;
};
