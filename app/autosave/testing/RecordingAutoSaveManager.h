/*
 * Stands in for the autosave manager and writes down the calls instead of passing them to the
 * monitor. The base constructor still makes a monitor, but registerPage does not reach it, so the
 * inherited isPageRegistered stays false for a page recorded here.
 */
#pragma once

#include "app/autosave/AutoSaveManager.h"

#include <memory>
#include <string>
#include <vector>

// Keeps the calls it receives, in order, in a log that may be shared with other stand-ins.
class RecordingAutoSaveManager : public AutoSaveManager {
public:
    // Without a log the object makes its own, so log_ is never null and the calls need no check.
    explicit RecordingAutoSaveManager(std::shared_ptr<std::vector<std::string>> log = nullptr)
        : log_(log ? std::move(log) : std::make_shared<std::vector<std::string>>())
    {
    }
    bool isStarted() const override { return started_; }
    void start() override
    {
        log_->push_back("AutoSaveManager.start");
        started_ = true;
    }
    void stop() override
    {
        log_->push_back("AutoSaveManager.stop");
        started_ = false;
    }
    void registerPage(const std::shared_ptr<PageContents>& contents) override
    {
        log_->push_back("AutoSaveManager.registerPage");
        // Kept whether or not start() came first, and not taken out by unregisterPage, so the list
        // is a history that also keeps the pages alive.
        registered_.push_back(contents);
    }
    void unregisterPage(const std::shared_ptr<PageContents>&, bool) override
    {
        log_->push_back("AutoSaveManager.unregisterPage");
    }
    void savingPage(const std::shared_ptr<PageContents>&) override { log_->push_back("AutoSaveManager.savingPage"); }
    void savedPage(const std::shared_ptr<PageContents>&) override { log_->push_back("AutoSaveManager.savedPage"); }
    const std::vector<std::shared_ptr<PageContents>>& registeredPages() const { return registered_; }
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
    std::vector<std::shared_ptr<PageContents>> registered_;
    bool started_ = false;
};
