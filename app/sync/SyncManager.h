#pragma once

#include <memory>
#include <string>
#include <vector>

// The process-wide sync manager, made by the model set-up; none before that or after a failed set-up.
class SyncManager {
public:
    virtual ~SyncManager() = default;
    virtual bool isStarted() const = 0;
    virtual void start() = 0;
    virtual void mergeAllDownloadedProjects() = 0;

    static std::shared_ptr<SyncManager> instance();
    static void setInstance(std::shared_ptr<SyncManager> manager);
};

// Keeps the calls it receives, in order, in a log that may be shared with other stand-ins.
class RecordingSyncManager : public SyncManager {
public:
    explicit RecordingSyncManager(std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>())
    {
    }
    bool isStarted() const override { return started_; }
    void start() override
    {
        log_->push_back("SyncManager.start");
        started_ = true;
    }
    void mergeAllDownloadedProjects() override { log_->push_back("SyncManager.mergeAllDownloadedProjects"); }
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
    bool started_ = false;
};
