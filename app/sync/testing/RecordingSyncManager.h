#pragma once

#include "app/sync/SyncManager.h"

#include <memory>
#include <string>
#include <vector>

// Keeps the calls it receives, in order, in a log that may be shared with other stand-ins. It syncs
// nothing: the asset context's reports are dropped.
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
    void TWKAssetContextTokenInvalid(TWKAnyAssetContext&) override {}
    void TWKAssetContextDownloadedChanges(TWKAnyAssetContext&, const std::shared_ptr<TWKAnyProjectAsset>&) override {}
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
    bool started_ = false;
};
