/*
 * Turns touches of the watched artwork into delayed background backups. A touch goes through
 * handleAboutToTouchArtwork to saveAfterDelay; when the run loop fires, saveDelayExpired calls
 * savePage, which gathers its data on the main thread and leaves the file work to a block in
 * group_. Two flags carry the state: willSaveBackup_ for a pending delay and savingBackup_ for a
 * queued or running write. cancelSave sets the progress flag and waits for the group, and the code
 * that stops a backup or deletes its files relies on that wait.
 */
#include "app/autosave/PageAutoSaveMonitor.h"

#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Serialization.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <filesystem>

namespace {

std::string lastPathComponent(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Each name gets a [type, file] pair; a component that cannot be fetched still gets one, with two
// empty strings. Only the last part of the path is kept, so "/a/b/x.png" is recorded as "x.png".
template <class Owner> ns::DictionaryPtr componentRecords(const Owner& owner)
{
    auto records = ns::Dictionary::create();
    for (const std::string& name : owner.allComponentNames()) {
        auto component = owner.getComponent(name);
        std::string type, file;
        if (component) {
            type = component->mimetype().value_or("");
            file = lastPathComponent(component->filePath().value_or(""));
        }
        records->setObject(ns::Array::create({type, file}), name);
    }
    return records;
}

std::string joinPath(const std::string& folder, const char* name)
{
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

std::shared_ptr<PageAutoSaveMonitor> PageAutoSaveMonitor::create()
{
    return std::make_shared<PageAutoSaveMonitor>();
}

PageAutoSaveMonitor::PageAutoSaveMonitor() : group_(ns::dispatch::Group::create()) {}

PageAutoSaveMonitor::~PageAutoSaveMonitor()
{
    // Whoever drops the monitor stops it first; a writer still running holds the monitor itself.
    if (page_ && page_->artwork())
        page_->artwork()->removeEventListener(base::EventName<artwork::Touched>::get(),
                                              std::shared_ptr<PageAutoSaveMonitor>(std::shared_ptr<void>(), this),
                                              &PageAutoSaveMonitor::handleAboutToTouchArtwork);
}

bool PageAutoSaveMonitor::isMonitoring(const std::shared_ptr<PageContents>& contents) const
{
    return contents && page_ == contents;
}

void PageAutoSaveMonitor::startMonitoring(const std::shared_ptr<PageContents>& contents, const std::string& backupTo)
{
    // Registering the same page again must not reach stopMonitoring below, which would delete its
    // backup and drop its pending delay.
    if (!contents || isMonitoring(contents))
        return;
    // Has to run before rootPath_ changes, because it deletes the previous page's files through
    // that path.
    stopMonitoring();
    page_ = contents;
    rootPath_ = backupTo;
    if (page_->artwork())
        page_->artwork()->addEventListener(base::EventName<artwork::Touched>::get(),
                                           std::static_pointer_cast<PageAutoSaveMonitor>(shared_from_this()),
                                           &PageAutoSaveMonitor::handleAboutToTouchArtwork);
}

void PageAutoSaveMonitor::stopMonitoring(bool keepBackup)
{
    if (!page_)
        return;
    if (keepBackup)
        cancelBackup();
    else
        removeBackup();
    if (page_->artwork())
        page_->artwork()->removeEventListener(base::EventName<artwork::Touched>::get(),
                                              std::static_pointer_cast<PageAutoSaveMonitor>(shared_from_this()),
                                              &PageAutoSaveMonitor::handleAboutToTouchArtwork);
    // Cleared last: the steps above return early or have no artwork to detach from once page_ is
    // null.
    page_ = nullptr;
}

void PageAutoSaveMonitor::removeBackup()
{
    if (!page_)
        return;
    // The writer must have ended before the files are deleted, or it could create them again
    // afterwards.
    cancelBackup();
    auto files = ns::FileManager::defaultManager();
    files->removeItemOrLog(joinPath(rootPath_, kPlistName));
    files->removeItemOrLog(joinPath(rootPath_, kSVGName));
}

void PageAutoSaveMonitor::cancelBackup()
{
    if (!page_)
        return;
    cancelSave();
    cancelSaveAfterDelay();
}

void PageAutoSaveMonitor::handleAboutToTouchArtwork(const artwork::Touched*)
{
    // When a running write was stopped, its backup is lost, so the next try comes after 1 second
    // instead of the full interval, 10 seconds by default.
    saveAfterDelay(cancelSave() ? 1.0 : timeInterval_);
}

void PageAutoSaveMonitor::saveAfterDelay(double delay)
{
    // A pending backup is not put off by later changes.
    if (willSaveBackup_)
        return;
    willSaveBackup_ = true;
    auto self = std::static_pointer_cast<PageAutoSaveMonitor>(shared_from_this());
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(self, "saveDelayExpired", &PageAutoSaveMonitor::saveDelayExpired),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(delay)));
}

void PageAutoSaveMonitor::cancelSaveAfterDelay()
{
    if (!willSaveBackup_)
        return;
    // Cancels by target, so the pending saveDelayExpired no longer arrives and the flag can be
    // cleared here in its place.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    willSaveBackup_ = false;
}

void PageAutoSaveMonitor::saveNow()
{
    cancelSaveAfterDelay();
    savePage();
}

void PageAutoSaveMonitor::saveDelayExpired()
{
    // Cleared before savePage, which may return early; left set, it would make saveAfterDelay
    // ignore all later changes.
    willSaveBackup_ = false;
    savePage();
}

void PageAutoSaveMonitor::savePage()
{
    // One write at a time: a call during a running write is dropped, not queued.
    if (!page_ || savingBackup_.load())
        return;
    auto artwork = page_->artwork();
    auto page = page_->page();
    if (!artwork || !page)
        return;
    auto project = page->parentProject();
    if (!project)
        return;
    // Set after the last early return, since only the writer block clears it, and before the block
    // is queued, so that a change arriving in between already sees a write to stop.
    savingBackup_.store(true);

    const std::string svgPath = joinPath(rootPath_, kSVGName);
    const std::string plistPath = joinPath(rootPath_, kPlistName);
    const std::string basePath = page->componentDirectory() + "/";
    // Built here on the main thread, so the writer does not have to ask the project or page for
    // anything.
    auto backup = ns::Dictionary::create({{"project", project->guid()},
                                          {"page", page->guid()},
                                          {"components", componentsForPage(page)},
                                          {"svg", kSVGName}});
    // Cleared here, before the writer starts: a change that lands before the writer runs still stops it.
    progress_->setCancel(false);

    // The block's reference keeps the monitor, and with it the progress and the saving flag, alive
    // until the write is over.
    auto self = std::static_pointer_cast<PageAutoSaveMonitor>(shared_from_this());
    const std::string folder = rootPath_;
    // The contents keep the artwork alive; every change of it waits for the writer first.
    auto contents = page_;
    ns::dispatch::async(
        group_, ns::dispatch::globalQueue(), [self, contents, folder, svgPath, plistPath, basePath, backup, artwork] {
            // Clears the flag on every way out of the block, including the early returns and an
            // exception. This happens inside the block, so the flag is already false when a wait
            // on the group returns.
            struct Done {
                std::atomic<bool>& flag;
                ~Done() { flag.store(false); }
            } done{self->savingBackup_};
            auto files = ns::FileManager::defaultManager();
            if (!files->createDirectoryAtPath(folder, true))
                return;
            try {
                artwork::SVGSerialization serialization(*artwork);
                serialization.setAllowBinary(true);
                // A stopped or failed write ends here, before the property list is touched, so the
                // list of an earlier backup stays as it was.
                if (!serialization.write(svgPath, &basePath, *self->progress_))
                    return;
            } catch (const std::exception& e) {
                ns::log(ns::LogLevel::Error, std::string("autosave: the backup was not written: ") + e.what());
                return;
            }
            if (!ns::PropertyListSerialization::writePropertyList(ns::Value(backup), plistPath,
                                                                  ns::PropertyListFormat::XML)) {
                // Both files go, so the new drawing is not left beside a missing or partly written
                // list.
                files->removeItemOrLog(plistPath);
                files->removeItemOrLog(svgPath);
            }
        });
}

bool PageAutoSaveMonitor::cancelSave()
{
    if (!savingBackup_.load())
        return false;
    progress_->setCancel(true);
    // Blocks the main thread until the block has returned. The result is true even if the writer
    // finished by itself just before it could see the flag.
    group_->wait();
    return true;
}

ns::DictionaryPtr PageAutoSaveMonitor::componentsForPage(const std::shared_ptr<TWKDocumentAsset>& page)
{
    auto components = ns::Dictionary::create();
    if (!page)
        return components;
    auto project = page->parentProject();
    // Both keys are present for any page: without a parent project, "project" holds an empty
    // dictionary. A null page gives a dictionary with neither.
    components->setObject(project ? componentRecords(*project) : ns::Dictionary::create(), "project");
    components->setObject(componentRecords(*page), "page");
    return components;
}
