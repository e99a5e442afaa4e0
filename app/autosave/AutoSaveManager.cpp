/*
 * Joins the open page to a PageAutoSaveMonitor and finds its backup again on disk. The folder is
 * worked out from the current model at each call, while a running monitor keeps the folder it got
 * at registration. start() has to come before registerPage, which otherwise does nothing.
 */
#include "app/autosave/AutoSaveManager.h"

#include "app/autosave/PageAutoSaveMonitor.h"
#include "app/model/Model.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"

#include <filesystem>

namespace {
std::shared_ptr<AutoSaveManager>& slot()
{
    static std::shared_ptr<AutoSaveManager> manager;
    return manager;
}
} // namespace

std::shared_ptr<AutoSaveManager> AutoSaveManager::create()
{
    return std::make_shared<AutoSaveManager>();
}

AutoSaveManager::AutoSaveManager() : monitor_(PageAutoSaveMonitor::create())
{
    monitor_->setTimeInterval(10.0);
}

AutoSaveManager::~AutoSaveManager() = default;

std::shared_ptr<AutoSaveManager> AutoSaveManager::instance()
{
    return slot();
}
void AutoSaveManager::setInstance(std::shared_ptr<AutoSaveManager> manager)
{
    slot() = std::move(manager);
}

std::string AutoSaveManager::backUpPath() const
{
    auto model = Model::instance();
    if (!model || !model->assetContext())
        return {};
    return (std::filesystem::path(model->assetContext()->rootPath()) / "backups").string();
}

void AutoSaveManager::registerPage(const std::shared_ptr<PageContents>& contents)
{
    if (!isStarted())
        return;
    const std::string folder = backUpPath();
    // An empty path means no store; going on would put the backup files relative to the working
    // directory.
    if (folder.empty())
        return;
    monitor_->startMonitoring(contents, folder);
}

void AutoSaveManager::unregisterPage(const std::shared_ptr<PageContents>&, bool keepBackup)
{
    // The page argument is not looked at: the monitor has one page at a time, and that one is
    // stopped.
    monitor_->stopMonitoring(keepBackup);
}

bool AutoSaveManager::isPageRegistered(const std::shared_ptr<PageContents>& contents) const
{
    return monitor_->isMonitoring(contents);
}

void AutoSaveManager::savingPage(const std::shared_ptr<PageContents>&)
{
    // Ends a running write and drops the pending delay but leaves the files, so a save that then
    // fails still has the earlier backup behind it.
    monitor_->cancelBackup();
}

void AutoSaveManager::savedPage(const std::shared_ptr<PageContents>&)
{
    monitor_->removeBackup();
}

ns::ArrayPtr AutoSaveManager::getBackups() const
{
    const std::string folder = backUpPath();
    if (folder.empty())
        return nullptr;
    const std::string plist = (std::filesystem::path(folder) / PageAutoSaveMonitor::kPlistName).string();
    if (!ns::FileManager::defaultManager()->fileExistsAtPath(plist))
        return nullptr;
    auto value = ns::PropertyListSerialization::propertyListWithContentsOfFile(plist);
    if (!value || !value->isDictionary())
        return nullptr;
    return ns::Array::create({*value});
}

void AutoSaveManager::removeBackups(const ns::ArrayPtr&)
{
    // The array is not read; the whole folder goes, not just the two backup files.
    const std::string folder = backUpPath();
    if (!folder.empty())
        ns::FileManager::defaultManager()->removeItemOrLog(folder);
}
