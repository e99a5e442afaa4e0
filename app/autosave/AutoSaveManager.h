#pragma once

#include <memory>
#include <string>
#include <vector>

class PageContents;

// The process-wide autosave manager, made by the model set-up; none before that or after a failed set-up.
class AutoSaveManager {
public:
    virtual ~AutoSaveManager() = default;
    virtual bool isStarted() const = 0;
    virtual void start() = 0;
    // Watches an opened page for changes to back up; ignored while the manager is stopped.
    virtual void registerPage(const std::shared_ptr<PageContents>& contents) = 0;

    static std::shared_ptr<AutoSaveManager> instance();
    static void setInstance(std::shared_ptr<AutoSaveManager> manager);
};

// Keeps the calls it receives, in order, in a log that may be shared with other stand-ins.
class RecordingAutoSaveManager : public AutoSaveManager {
public:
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
    void registerPage(const std::shared_ptr<PageContents>& contents) override
    {
        log_->push_back("AutoSaveManager.registerPage");
        registered_.push_back(contents);
    }
    const std::vector<std::shared_ptr<PageContents>>& registeredPages() const { return registered_; }
    const std::vector<std::string>& log() const { return *log_; }

private:
    std::shared_ptr<std::vector<std::string>> log_;
    std::vector<std::shared_ptr<PageContents>> registered_;
    bool started_ = false;
};
