#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaDCXTransferSessionProtocol.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/transfer/ComponentManagerWrapper.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXLocalStorage.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Progress.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <set>

namespace {

using OptString = std::optional<std::string>;
using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
using SessionPtr = std::shared_ptr<VoruzaDCXTransferSessionProtocol>;
using RequestPtr = std::shared_ptr<VoruzaNetworkCompositeRequest>;
using WrapperPtr = std::shared_ptr<ComponentManagerWrapper>;

constexpr long kNetworkCancelled = 4;
constexpr long kDCXBadComponentPath = 5;
constexpr long kDCXCopyFailed = 9;
constexpr long kDCXComponentMissing = 10;
constexpr long kDCXNoComponentManager = 28;

long httpStatusOf(const ns::ErrorPtr& error)
{
    auto info = error ? error->userInfo() : nullptr;
    if (!info)
        return 0;
    const auto& status = info->objectForKey(VoruzaNetworkHTTPStatusKey);
    return status.isNumber() ? static_cast<long>(status.integerValue()) : 0;
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// A 404 means the service has no such component.
ns::ErrorPtr downloadResultError(const ns::ErrorPtr& error)
{
    if (error && httpStatusOf(error) == 404)
        return VoruzaStorageErrorUtils::ErrorWithCode(kDCXComponentMissing, VoruzaDCXErrorDomain, error->userInfo());
    return error;
}

// What all components of one download share; every component lowers the pending count exactly once.
struct Download {
    CompositePtr composite;
    ManifestPtr destination;
    ManifestPtr current;
    bool pulled = false;
    SessionPtr session;
    RequestPtr request;
    WrapperPtr wrapper;
    long priority = 0;

    std::mutex mutex;
    std::condition_variable condition;
    long pending = 0;
    std::vector<ns::ErrorPtr> errors;

    void done(const ns::ErrorPtr& error)
    {
        std::lock_guard lock(mutex);
        if (error)
            errors.push_back(error);
        --pending;
        condition.notify_all();
    }
    void appendError(const ns::ErrorPtr& error)
    {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    }
    void wait()
    {
        std::unique_lock lock(mutex);
        condition.wait(lock, [this] { return pending <= 0; });
    }
};
using DownloadPtr = std::shared_ptr<Download>;

// One component's part of the download. The flag makes its end count once, whichever of the manager's
// answer and its cancellation comes first.
struct Item {
    DownloadPtr download;
    ComponentPtr component;
    OptString ucid;
    OptString path;
    OptString sourceHref;
    std::atomic<bool> ended{false};

    void done(const ns::ErrorPtr& error)
    {
        if (!ended.exchange(true))
            download->done(error);
    }
    void report(const ns::ErrorPtr& error)
    {
        if (ucid && download->wrapper)
            download->wrapper->didDownloadComponent(component, download->composite, ucid, error);
        done(error);
    }
};
using ItemPtr = std::shared_ptr<Item>;

void lockIfImmutable(const Download& d, const std::string& path)
{
    if (d.composite->localComponentAssetsAreImmutable() && d.composite->lockImmutableComponents()) {
        ns::ErrorPtr error;
        if (!VoruzaStorageFileUtils::setReadOnly(path, &error))
            ns::logWarning("Downloaded component not locked: " + (error ? error->localizedDescription() : path));
    }
}

void transfer(const ItemPtr& item)
{
    std::lock_guard access(VoruzaDCXCompositeXfer::accessLock());
    auto& d = *item->download;
    if (d.request->progress()->isCancelled()) {
        item->report(VoruzaStorageErrorUtils::ErrorWithCode(kNetworkCancelled, VoruzaNetworkErrorDomain, std::nullopt));
        return;
    }
    const std::string path = *item->path;
    if (item->sourceHref) {
        auto start = [&] {
            return d.session->downloadFromHref(
                *item->sourceHref, item->component, d.composite, path, d.priority, nullptr,
                [item, path](const VoruzaDCXTransferSessionProtocol::ComponentPtr& returned,
                             const ns::ErrorPtr& error) {
                    std::lock_guard access(VoruzaDCXCompositeXfer::accessLock());
                    auto& d = *item->download;
                    ns::ErrorPtr result = downloadResultError(error);
                    auto record = std::dynamic_pointer_cast<VoruzaDCXComponent>(returned);
                    if (!result && record) {
                        lockIfImmutable(d, path);
                        if (d.pulled) {
                            auto stored = d.destination->updateComponent(record, &result);
                            auto storage = d.composite->localStorage();
                            if (stored && storage) {
                                auto editable = stored->mutableCopy();
                                if (storage->updateComponent(*editable, *d.destination, *d.composite, path, &result))
                                    d.destination->updateComponent(editable, &result);
                            }
                        } else if (auto current = d.composite->current()) {
                            current->updateComponent(record, OptString(path), false, &result);
                        }
                    }
                    item->report(result);
                });
        };
        // A source href counts its fudge units only.
        VoruzaDCXCompositeXfer::accountTransfer(d.request, 0, start);
        return;
    }
    auto start = [&] {
        return d.session->downloadComponent(
            item->component, d.composite, path, d.priority, nullptr,
            [item, path](const VoruzaDCXTransferSessionProtocol::ComponentPtr&, const ns::ErrorPtr& error) {
                ns::ErrorPtr result = downloadResultError(error);
                if (!result)
                    lockIfImmutable(*item->download, path);
                item->report(result);
            });
    };
    const auto& length = item->component->length();
    if (length.isNumber() && !length.isBool())
        VoruzaDCXCompositeXfer::accountTransfer(d.request, length.integerValue(), start);
    else
        start(); // of no known length: neither accounted nor registered
}

// Under the access lock.
void fetch(const ItemPtr& item)
{
    auto& d = *item->download;
    auto fm = ns::FileManager::defaultManager();
    const std::string path = *item->path;
    // A folder that cannot be made shows in the download's own error when it writes the file.
    (void)fm->createDirectoryAtPath(ns::path::deletingLastComponent(path), true, nullptr);

    if (!item->sourceHref && d.current && d.composite->localStorage()) {
        auto id = item->component->componentId();
        auto found = id ? d.current->allComponents().find(*id) : d.current->allComponents().end();
        if (found != d.current->allComponents().end()) {
            const auto& local = found->second;
            auto state = local->state().value_or(VoruzaDCXAssetStateUnmodified);
            auto localPath =
                d.composite->localStorage()->pathOfComponent(*local, *d.current, *d.composite, false, nullptr);
            // The same file in both areas (a download into the current branch) is left to the checks below.
            if (localPath && *localPath != path && fileExists(*localPath) && local->etag() &&
                local->etag() == item->component->etag() && state != VoruzaDCXAssetStateModified &&
                state != VoruzaDCXAssetStatePendingDelete) {
                ns::ErrorPtr error;
                if (fm->fileExistsAtPath(path) && !fm->removeItemAtPath(path, &error)) {
                    // The old bytes would pass for this version: the copy has failed, so the next pull fetches.
                    item->done(VoruzaStorageErrorUtils::ErrorWithCode(kDCXCopyFailed, VoruzaDCXErrorDomain, error, path,
                                                                      std::nullopt));
                    return;
                }
                if (!fm->copyItemAtPath(*localPath, path, &error))
                    d.appendError(VoruzaStorageErrorUtils::ErrorWithCode(kDCXCopyFailed, VoruzaDCXErrorDomain, error,
                                                                         *localPath, std::nullopt));
                item->done(nullptr);
                return;
            }
        }
    }

    const auto& length = item->component->length();
    auto attributes = fm->attributesOfItemAtPath(path);
    if (attributes && length.isNumber() && !length.isBool() &&
        static_cast<std::int64_t>(attributes->size) == length.integerValue()) {
        VoruzaStorageUtils::MD5HashOfFile(path,
                                          [item](std::optional<std::string> md5, std::int64_t, ns::ErrorPtr error) {
                                              std::lock_guard access(VoruzaDCXCompositeXfer::accessLock());
                                              if (!md5) {
                                                  item->report(error);
                                                  return;
                                              }
                                              if (md5 == item->component->md5()) {
                                                  item->report(nullptr);
                                                  return;
                                              }
                                              transfer(item);
                                          });
        return;
    }
    transfer(item);
}

// Under the access lock.
void downloadComponent(const ItemPtr& item, const OptString& managerPath)
{
    auto& d = *item->download;
    const auto& component = *item->component;
    bool immutable = d.composite->localComponentAssetsAreImmutable();
    if (item->ucid) {
        if (!d.wrapper) {
            item->done(
                VoruzaStorageErrorUtils::ErrorWithCode(kDCXNoComponentManager, VoruzaDCXErrorDomain, std::nullopt));
            return;
        }
        item->path = managerPath;
    } else {
        ns::ErrorPtr pathError;
        auto storage = d.composite->localStorage();
        item->path = storage ? storage->pathOfComponent(component, *d.destination, *d.composite, d.pulled, &pathError)
                             : std::nullopt;
        if (!item->path) {
            item->done(VoruzaStorageErrorUtils::ErrorWithCode(kDCXBadComponentPath, VoruzaDCXErrorDomain, pathError,
                                                              std::nullopt));
            return;
        }
        if (immutable && fileExists(*item->path)) {
            item->done(nullptr);
            return;
        }
    }
    if (!item->path) {
        item->done(nullptr);
        return;
    }

    auto state = component.state();
    if (immutable && (state == VoruzaDCXAssetStateCommittedDelete || state == VoruzaDCXAssetStatePendingDelete)) {
        d.composite->removeComponent(item->component, d.destination);
        item->report(nullptr);
        return;
    }
    if (!immutable && state == VoruzaDCXAssetStateCommittedDelete) {
        item->report(nullptr);
        return;
    }
    if (!component.etag())
        item->sourceHref = d.destination->sourceHrefOfComponent(component);

    if (item->sourceHref || state == VoruzaDCXAssetStateUnmodified) {
        fetch(item);
        return;
    }
    if (!state || d.pulled) {
        auto editable = component.mutableCopy();
        editable->setState(VoruzaDCXAssetStateUnmodified);
        ns::ErrorPtr error;
        auto stored = d.destination->updateComponent(editable, &error);
        if (!stored) {
            item->report(error);
            return;
        }
        item->component = stored;
        if (d.pulled) {
            auto manifestPath = d.composite->pulledManifestPath();
            if (!manifestPath || !d.destination->writeToFile(*manifestPath, false, &error)) {
                item->report(error);
                return;
            }
        }
        fetch(item);
        return;
    }
    // A local change in the current branch is not overwritten.
    item->report(nullptr);
}

void askManager(const ItemPtr& item)
{
    auto& d = *item->download;
    d.wrapper->requestFileToDownloadComponent(
        item->component, d.composite, item->ucid,
        [item](const OptString& path, const OptString& ucid, const ns::ErrorPtr& error) {
            std::lock_guard access(VoruzaDCXCompositeXfer::accessLock());
            if (item->ended)
                return;
            if (error) {
                item->done(error);
                return;
            }
            auto& d = *item->download;
            d.destination->setUCID(ucid, *item->component);
            item->ucid = ucid;
            if (!ucid) {
                downloadComponent(item, std::nullopt);
                return;
            }
            auto storage = d.composite->localStorage();
            ns::ErrorPtr storageError;
            auto editable = item->component->mutableCopy();
            if (storage &&
                !storage->updateComponent(*editable, *d.destination, *d.composite, std::nullopt, &storageError)) {
                item->done(storageError);
                return;
            }
            if (!path) {
                item->done(nullptr);
                return;
            }
            downloadComponent(item, path);
        },
        [item] {
            item->done(
                VoruzaStorageErrorUtils::ErrorWithCode(kNetworkCancelled, VoruzaNetworkErrorDomain, std::nullopt));
        });
}

} // namespace

VoruzaDCXCompositeXfer::BranchPtr VoruzaDCXCompositeXfer::internalDownloadComponents(
    const std::optional<ComponentList>& components, const CompositePtr& ofComposite,
    const ManifestPtr& usingPulledManifest, const SessionPtr& usingSession, const RequestPtr& compositeRequest,
    ns::ErrorPtr* error)
{
    auto d = std::make_shared<Download>();
    d->composite = ofComposite;
    d->pulled = usingPulledManifest != nullptr;
    d->session = usingSession;
    d->request = compositeRequest;
    d->priority = compositeRequest->priority();
    d->current = ofComposite->manifest();
    if (!d->current) {
        if (auto path = ofComposite->currentManifestPath())
            d->current = VoruzaDCXManifest::manifestWithContentsOfFile(*path, nullptr);
    }
    if (!d->pulled) {
        if (auto current = ofComposite->current())
            d->current = current->manifest();
    }
    d->destination = d->pulled ? usingPulledManifest : d->current;
    if (!d->destination) {
        compositeRequest->allComponentsHaveBeenAdded();
        return nullptr;
    }
    d->wrapper = componentManagerWrapperForSession(usingSession, compositeRequest->progress());

    std::set<std::string> selected;
    if (components)
        for (const auto& c : *components)
            if (c && c->componentId())
                selected.insert(*c->componentId());

    std::vector<ComponentPtr> all;
    for (const auto& entry : d->destination->allComponents())
        all.push_back(entry.second);
    d->pending = static_cast<long>(all.size());

    for (const auto& component : all) {
        std::lock_guard access(accessLock());
        auto item = std::make_shared<Item>();
        item->download = d;
        item->component = component;
        item->ucid = d->destination->UCIDOfComponent(*component);
        if (components && !selected.count(component->componentId().value_or(std::string()))) {
            item->done(nullptr);
        } else if (d->wrapper) {
            askManager(item);
        } else {
            downloadComponent(item, std::nullopt);
        }
    }

    d->wait();
    std::vector<ns::ErrorPtr> errors;
    {
        std::lock_guard lock(d->mutex);
        errors = d->errors;
    }
    if (!errors.empty()) {
        if (error)
            *error = combinedError(errors);
        return nullptr;
    }
    compositeRequest->allComponentsHaveBeenAdded();
    if (d->pulled) {
        ofComposite->updatePulledBranchWithManifest(usingPulledManifest);
        return ofComposite->pulled();
    }
    return ofComposite->current();
}
