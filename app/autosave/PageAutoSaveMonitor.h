#pragma once

#include "engine/base/jobs/Progress.h"
#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <memory>
#include <string>

class PageContents;
class TWKDocumentAsset;

namespace artwork {
struct Touched;
}
namespace ns::dispatch {
class Group;
}

// The backup writer's cancel flag: set on the main thread, read by the SVG writer on its queue.
class PageAutoSaveProgress : public base::Progress {
public:
    bool cancelProgress() const override { return cancel_.load(); }
    void setCancel(bool cancel) { cancel_.store(cancel); }

private:
    std::atomic<bool> cancel_{false};
};

// Watches one page's artwork and keeps its backup ("autosaved.svg" and "autosaved.plist") in a folder: a
// backup is written on a global queue a while after the first change, and every change first stops a
// running write, so the writer never reads an artwork that is being changed. Main thread, except the writer.
class PageAutoSaveMonitor : public ns::Object {
public:
    static constexpr const char* kSVGName = "autosaved.svg";
    static constexpr const char* kPlistName = "autosaved.plist";

    static std::shared_ptr<PageAutoSaveMonitor> create();
    PageAutoSaveMonitor();
    ~PageAutoSaveMonitor() override;

    bool isMonitoring(const std::shared_ptr<PageContents>& contents) const;
    void startMonitoring(const std::shared_ptr<PageContents>& contents, const std::string& backupTo);
    // Removes the backup, unless told to keep it.
    void stopMonitoring(bool keepBackup = false);
    void cancelBackup();
    void removeBackup();

    void handleAboutToTouchArtwork(const artwork::Touched* event);
    void saveAfterDelay(double delay);
    void cancelSaveAfterDelay();
    void saveNow();
    void saveDelayExpired();
    void savePage();
    // True when a running write was stopped.
    bool cancelSave();

    // Component name to [MIME type, file name] for the project's and the page's components.
    static ns::DictionaryPtr componentsForPage(const std::shared_ptr<TWKDocumentAsset>& page);

    double timeInterval() const { return timeInterval_; }
    void setTimeInterval(double seconds) { timeInterval_ = seconds; }
    bool willSaveBackup() const { return willSaveBackup_; }
    bool savingBackup() const { return savingBackup_.load(); }
    const std::shared_ptr<PageContents>& page() const { return page_; }
    const std::string& rootPath() const { return rootPath_; }
    // Holds the writer while it runs.
    const std::shared_ptr<ns::dispatch::Group>& group() const { return group_; }

private:
    std::shared_ptr<PageContents> page_;
    std::string rootPath_;
    std::shared_ptr<ns::dispatch::Group> group_;
    std::shared_ptr<PageAutoSaveProgress> progress_ = std::make_shared<PageAutoSaveProgress>();
    double timeInterval_ = 10.0;
    bool willSaveBackup_ = false;
    // Set here, cleared by the writer.
    std::atomic<bool> savingBackup_{false};
};
