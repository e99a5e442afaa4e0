#include "model/storage/dcx/VoruzaDCXPushJournal.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/VoruzaDCXManifest.h"
#include "platform/foundation/FileManager.h"

#include <mutex>

namespace {

constexpr long kJournalUnusable = 13;

std::mutex& readerMutex()
{
    static std::mutex m;
    return m;
}

VoruzaDCXPushJournal::Reader& installedReader()
{
    static VoruzaDCXPushJournal::Reader reader;
    return reader;
}

void fail(ns::ErrorPtr* error, const ns::ErrorPtr& underlying, const std::string& path, const std::string& details)
{
    if (error)
        *error = VoruzaStorageErrorUtils::ErrorWithCode(kJournalUnusable, VoruzaDCXErrorDomain, underlying, path,
                                                        details);
}

} // namespace

void VoruzaDCXPushJournal::setReader(Reader reader)
{
    std::lock_guard lock(readerMutex());
    installedReader() = std::move(reader);
}

VoruzaDCXPushJournal::Ptr VoruzaDCXPushJournal::journalForComposite(const VoruzaDCXComposite& composite,
                                                                    const std::string& fromFile, ns::ErrorPtr* error)
{
    if (!voruzadcx::existsAt(fromFile)) {
        fail(error, nullptr, fromFile, "Could not find journal file.");
        return nullptr;
    }
    ns::ErrorPtr readError;
    auto data = ns::FileManager::defaultManager()->contentsAtPath(fromFile, &readError);
    if (!data) {
        fail(error, readError, fromFile, "Failed to read from journal file.");
        return nullptr;
    }
    Reader reader;
    {
        std::lock_guard lock(readerMutex());
        reader = installedReader();
    }
    Ptr journal = reader ? reader(composite, fromFile, *data, error) : nullptr;
    if (!journal && !reader)
        fail(error, nullptr, fromFile, "Failed to parse the journal data.");
    return journal;
}

std::shared_ptr<VoruzaDCXMutableComponent>
VoruzaDCXPushJournal::getUploadedComponent(const VoruzaDCXComponent& component) const
{
    auto id = component.componentId();
    auto found = id ? uploaded_.find(*id) : uploaded_.end();
    if (found == uploaded_.end())
        return nullptr;
    auto copy = component.mutableCopy();
    copy->setEtag(found->second.etag);
    copy->setLength(found->second.length);
    copy->setMd5(found->second.md5);
    copy->setVersion(found->second.version);
    return copy;
}

bool VoruzaDCXPushJournal::componentIsPendingDeletion(const VoruzaDCXComponent& component) const
{
    auto id = component.componentId();
    return id && pendingDeletion_.count(*id);
}

bool VoruzaDCXPushJournal::componentHasBeenDeleted(const VoruzaDCXComponent& component) const
{
    auto id = component.componentId();
    return id && deleted_.count(*id);
}

bool VoruzaDCXPushJournal::updateManifestWithJournalEtag(VoruzaDCXManifest& manifest) const
{
    if (!manifestEtag_)
        return false;
    manifest.setEtag(manifestEtag_);
    return true;
}
