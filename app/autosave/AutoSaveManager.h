#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <string>
#include <vector>

class PageAutoSaveMonitor;
class PageContents;

// The process-wide autosave manager, made by the model set-up; none before that or after a failed set-up.
// It keeps one backup of the open page in the current store's "backups" folder. Main thread only. The members
// are virtual so that start-up tests can record the calls.
class AutoSaveManager {
public:
    static std::shared_ptr<AutoSaveManager> create();
    AutoSaveManager();
    virtual ~AutoSaveManager();

    static std::shared_ptr<AutoSaveManager> instance();
    static void setInstance(std::shared_ptr<AutoSaveManager> manager);

    // The current store's root path followed by "backups"; empty while there is no store.
    virtual std::string backUpPath() const;
    virtual bool isStarted() const { return started_; }
    virtual void start() { started_ = true; }
    virtual void stop() { started_ = false; }

    // Only while started: the page is monitored from now on.
    virtual void registerPage(const std::shared_ptr<PageContents>& contents);
    // With keepBackup (a close whose save failed) the backup stays for the next launch's recovery.
    virtual void unregisterPage(const std::shared_ptr<PageContents>& contents, bool keepBackup = false);
    virtual bool isPageRegistered(const std::shared_ptr<PageContents>& contents) const;
    virtual void savingPage(const std::shared_ptr<PageContents>& contents);
    virtual void savedPage(const std::shared_ptr<PageContents>& contents);

    // The backup's dictionary as the only entry, or nullptr when there is no readable backup.
    virtual ns::ArrayPtr getBackups() const;
    virtual void removeBackups(const ns::ArrayPtr& backups);

    const std::shared_ptr<PageAutoSaveMonitor>& monitor() const { return monitor_; }

private:
    std::shared_ptr<PageAutoSaveMonitor> monitor_;
    bool started_ = false;
};
