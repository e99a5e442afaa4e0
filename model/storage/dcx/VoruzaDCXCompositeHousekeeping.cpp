// The composite's local-file housekeeping: clean-up at once and in the background, eviction, the bytes
// its files take, and verification of its branches against their files.
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"

#include <unordered_set>

bool VoruzaDCXComposite::removeLocalStorage(ns::ErrorPtr* withError)
{
    return localStorage_->removeLocalFilesOfComposite(*this, withError);
}

std::optional<std::uint64_t> VoruzaDCXComposite::removeUnusedLocalFilesWithError(ns::ErrorPtr* withError)
{
    // Zero is a success with nothing freed, while an empty optional is a failure. Composites whose
    // local files may change in place are left alone.
    if (!localComponentAssetsAreImmutable())
        return 0;
    return localStorage_->removeUnusedLocalFilesOfComposite(*this, withError);
}

bool VoruzaDCXComposite::removeUnusedLocalFiles(ns::ErrorPtr* withError)
{
    return removeUnusedLocalFilesWithError(withError).has_value();
}

// Folds requests into as few runs as possible. The first raises the counter from 0 to 1 and starts
// a run; two more during that run raise it to 3 and return at once. At its end the run sees 3,
// resets the counter to 0 and asks for one more run that serves both.
void VoruzaDCXComposite::requestDeletionOfUnsusedLocalFiles()
{
    if (!autoRemoveUnusedLocalFiles_ || !localComponentAssetsAreImmutable())
        return;
    if (deleteFilesInBackgroundRequestCounter_.fetch_add(1) + 1 != 1)
        return; // the running clean-up runs once more for this request
    // The block captures this strong reference, so the composite lives until the background run is
    // over.
    Ptr composite = self();
    // Begin before the run is dispatched: a quick run would otherwise end before it began.
    if (auto begin = gcBeginCallback())
        begin(composite);
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Background), [composite] {
        // Whatever the run meets, the counter is reset below, or no clean-up would ever run again.
        try {
            bool succeeded =
                composite->localStorage_->removeUnusedLocalFilesOfComposite(*composite, nullptr).has_value();
            // The end callback runs only after a successful run. A run that fails or throws leaves
            // its begin callback without a matching end.
            if (succeeded)
                if (auto end = composite->gcEndCallback())
                    end(composite);
        } catch (const std::exception& e) {
            ns::logError(std::string("Background clean-up of a composite failed: ") + e.what());
        }
        std::int32_t seen = composite->deleteFilesInBackgroundRequestCounter_.load();
        // Swaps the count for 0 in one atomic step. If a request arrives after the load, say
        // raising 1 to 2, the exchange fails, seen becomes 2 and the loop tries again, so the
        // request is not lost. The weak form may also fail without cause, which the loop absorbs.
        while (!composite->deleteFilesInBackgroundRequestCounter_.compare_exchange_weak(seen, 0)) {
        }
        // Goes through the normal request, so the switch for automatic removal is checked again
        // and the new run gets its own begin callback.
        if (seen > 1)
            composite->requestDeletionOfUnsusedLocalFiles();
    });
}

std::uint64_t VoruzaDCXComposite::localStorageBytesConsumed()
{
    auto fm = ns::FileManager::defaultManager();
    bool immutable = localComponentAssetsAreImmutable();
    std::uint64_t total = 0;
    // Holds paths, not component ids, because branches can share files: a file of 500 bytes used
    // by both current and base adds 500, not 1000.
    std::unordered_set<std::string> counted;
    BranchPtr branches[] = {current(), base(), pushed(), pulled()};
    for (const auto& branch : branches) {
        if (!branch)
            continue;
        auto existing = localStorage_->existingLocalStoragePathsForComponentsInBranch(*branch);
        for (const auto& component : branch->getAllComponents()) {
            auto componentId = component->componentId();
            // Components with a UCID are left out of the total, as are those without an id to look
            // up.
            if (!componentId || branch->isComponentUnmanaged(component))
                continue;
            auto found = existing.find(*componentId);
            // insert() reports false in second when an earlier branch has already counted this
            // path.
            if (found == existing.end() || !counted.insert(found->second).second)
                continue;
            ns::Value length = component->length();
            // An immutable file cannot drift from the length in its manifest, so that length is
            // taken without asking the file system. Otherwise, or when no length is recorded, the
            // size on disk counts.
            if (immutable && length.isNumber()) {
                total += length.unsignedValue();
            } else if (auto attributes = fm->attributesOfItemAtPath(found->second)) {
                total += attributes->size;
            }
        }
    }
    for (const OptString& file : {currentManifestPath(), baseManifestPath(), pushJournalPath(), pushedManifestPath(),
                                  pulledManifestPath(), pushedManifestBasePath(), pulledManifestBasePath()}) {
        if (!file)
            break;
        // A manifest or journal that is not on disk has no attributes and adds nothing.
        if (auto attributes = fm->attributesOfItemAtPath(*file))
            total += attributes->size;
    }
    return total;
}

// Evicts the local files of the given components and returns the bytes freed. One component's
// failure does not stop the others; errors are gathered and handed over at the end. The components
// stay in their manifests, and only the record of their local file is dropped.
std::uint64_t
VoruzaDCXComposite::removeLocalFilesForComponentsWithIDs(const std::optional<std::vector<std::string>>& componentIDs,
                                                         std::vector<ns::ErrorPtr>* errorList)
{
    // A missing list is a caller's mistake and raises, whereas an empty list is accepted and frees
    // nothing.
    if (!componentIDs)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"componentIDs"});
    auto fm = ns::FileManager::defaultManager();
    std::vector<ns::ErrorPtr> errors;
    std::unordered_set<std::string> removed;
    std::uint64_t freed = 0;
    auto currentBranch = current();
    auto committedBranch = localCommitted();
    auto baseBranch = base();
    const std::string& metadataPath = VoruzaDCXMetadata::getMetadataComponentAbsolutePath();
    auto find = [](const BranchPtr& branch, const std::string& componentId) {
        return branch ? branch->getComponentWithId(componentId) : nullptr;
    };
    auto isModified = [](const std::shared_ptr<VoruzaDCXComponent>& c) {
        return c && c->state() == std::string(VoruzaDCXAssetStateModified);
    };
    for (const std::string& componentId : *componentIDs) {
        auto inCurrent = find(currentBranch, componentId);
        auto inCommitted = find(committedBranch, componentId);
        auto inBase = find(baseBranch, componentId);
        bool isMetadata = false;
        // The composite's own metadata component is passed over without an error. It is known by
        // its path, and one match among the three branches is enough.
        for (const auto& c : {inCurrent, inCommitted, inBase})
            if (c && c->absolutePath() == metadataPath)
                isMetadata = true;
        if (isMetadata)
            continue;
        // Local changes may exist nowhere else, so the file has to stay. The id is reported and
        // the loop goes on with the next one.
        if (isModified(inCurrent) || isModified(inCommitted)) {
            errors.push_back(VoruzaStorageErrorUtils::ErrorWithCode(
                VoruzaDCXErrorComponentHasLocalChanges, VoruzaDCXErrorDomain,
                ns::format("Component with ID %@ cannot be evicted because it has local changes.", {componentId})));
            continue;
        }
        // Ties a component to the manifest that records it and to the file that manifest is saved
        // in. The current branch has no such file here, because currentManifestPath() holds the
        // committed manifest; its change stays in memory.
        struct Entry {
            std::shared_ptr<VoruzaDCXComponent> component;
            ManifestPtr manifest;
            OptString file;
        };
        Entry entries[] = {
            {inCurrent, currentBranch ? currentBranch->manifest() : nullptr, std::nullopt},
            {inCommitted, committedBranch ? committedBranch->manifest() : nullptr, currentManifestPath()},
            {inBase, baseBranch ? baseBranch->manifest() : nullptr, baseManifestPath()},
        };
        // The branches may share one file. If all three use the same file of 2000 bytes, the first
        // entry deletes it and adds 2000; the other two find it in removed, skip the deletion and
        // still drop their own records.
        for (const auto& entry : entries) {
            if (!entry.component || !entry.manifest || entry.manifest->UCIDOfComponent(*entry.component))
                continue;
            ns::ErrorPtr error;
            auto file = localStorage_->pathOfComponent(*entry.component, *entry.manifest, *this, false, &error);
            bool failed = !file;
            if (failed && error)
                errors.push_back(error);
            // A file that is already gone is no failure: the record of it is dropped all the same.
            if (file && !removed.count(*file) && fm->fileExistsAtPath(*file)) {
                // The size has to be read before the removal, as it cannot be asked for
                // afterwards.
                auto attributes = fm->attributesOfItemAtPath(*file);
                if (fm->removeItemAtPath(*file, &error)) {
                    freed += attributes ? attributes->size : 0;
                    removed.insert(*file);
                } else {
                    errors.push_back(error);
                    failed = true;
                }
            }
            // When the deletion failed the file is still there, so its record must stay too.
            if (failed)
                continue;
            // The record is dropped before the manifest is written, so that the saved manifest no
            // longer refers to the deleted file.
            localStorage_->didRemoveLocalFileForComponent(*entry.component, *entry.manifest);
            if (entry.file && !entry.manifest->writeToFile(*entry.file, false, &error))
                errors.push_back(error);
        }
    }
    // Written only when there are errors, so on success the caller's list keeps what it held
    // before.
    if (!errors.empty() && errorList)
        *errorList = std::move(errors);
    // Reported whether or not something was freed, provided that the composite still has a
    // controller.
    if (auto c = controller())
        c->reportLocalStorageChangeToCompositeWithID(compositeId().value_or(std::string()));
    return freed;
}

// Verification.

namespace {

void finishReport(std::vector<std::string>& findings, bool log, const std::string& header)
{
    if (findings.empty() || !log)
        return;
    // The header joins the caller's findings, so a report holds it only when logging is on. Two
    // findings come back as three strings with logging and as two without. The count in the header
    // is formatted before this call and leaves the header out.
    findings.insert(findings.begin(), header);
    std::string joined;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        if (i)
            joined += "\n   ";
        joined += findings[i];
    }
    const std::string stars(50, '*');
    ns::logWarning(stars + "\n" + joined + "\n" + stars);
}

// The two formats must match the arguments in number and order: name, composite id and count for
// the first, composite id and count for the second.
std::string headerFor(const char* withBranch, const char* withoutBranch, const std::optional<std::string>& branchName,
                      const std::string& compositeId, long count)
{
    if (branchName)
        return ns::format(withBranch, {*branchName, compositeId, count});
    return ns::format(withoutBranch, {compositeId, count});
}

} // namespace

VoruzaDCXComposite::Report VoruzaDCXComposite::verifyIntegrityWithLogging(bool log, bool shouldBeComplete)
{
    // Stays an empty optional unless a branch yields a finding, so callers can test it directly.
    Report inconsistencies;
    std::pair<BranchPtr, const char*> branches[] = {
        {current(), "current"}, {localCommitted(), "local committed"}, {base(), "base"}, {pulled(), "pulled"},
        {pushed(), "pushed"},
    };
    for (const auto& [branch, name] : branches)
        if (branch)
            verifyBranch(branch, log, shouldBeComplete, std::string(name), inconsistencies);
    return inconsistencies;
}

void VoruzaDCXComposite::verifyBranch(const BranchPtr& branch, bool withLogging, bool shouldBeComplete,
                                      const OptString& withBranchName, Report& inconsistencies)
{
    if (!branch || !branch->manifest())
        return;
    // Creates the report with the first finding, so results from several checks and branches add
    // up in one list.
    auto append = [&](Report found) {
        if (!found)
            return;
        if (!inconsistencies)
            inconsistencies.emplace();
        inconsistencies->insert(inconsistencies->end(), found->begin(), found->end());
    };
    append(branch->manifest()->verifyIntegrityWithLogging(withLogging, withBranchName));
    append(verifyLocalStorageOfBranch(branch, withLogging, shouldBeComplete, withBranchName));
    append(verifySourceHrefsOBranch(branch, withLogging, withBranchName));
}

VoruzaDCXComposite::Report VoruzaDCXComposite::verifyLocalStorageOfBranch(const BranchPtr& branch, bool withLogging,
                                                                          bool shouldBeComplete,
                                                                          const OptString& withBranchName)
{
    auto manifest = branch ? branch->manifest() : nullptr;
    if (!manifest)
        return std::nullopt;
    std::vector<std::string> findings;
    // Looks for records that outlived their component: an id in the mapping that the manifest does
    // not know. A manifest without such a mapping skips this check.
    if (auto map = VoruzaDCXLocalStorageCopyOnWrite::getStorageIdLookupOfManifest(*manifest, false))
        for (const auto& [componentId, storageId] : *map)
            if (!manifest->allComponents().count(componentId))
                findings.push_back(
                    ns::format("Unknown component %@ has an entry in the local storage mapping.", {componentId}));
    // Checks the other direction, and only on request, because a component may rightly have no
    // local file, for instance after eviction. For the pulled branch pathForComponent returns a
    // path even when no file exists, so only a component without a path is found there.
    if (shouldBeComplete)
        for (const auto& component : branch->getAllComponents())
            if (!branch->pathForComponent(*component, nullptr))
                findings.push_back(ns::format("Component %@ doesn't have a local file.",
                                              {voruzadcx::orNull(component->componentId())}));
    if (findings.empty())
        return std::nullopt;
    finishReport(findings, withLogging,
                 headerFor("Local storage of branch %@ of composite %@ shows %ld inconsistencies:",
                           "Local storage of manifest %@ shows %ld inconsistencies:", withBranchName,
                           manifest->compositeId(), long(findings.size())));
    return findings;
}

VoruzaDCXComposite::Report VoruzaDCXComposite::verifySourceHrefsOBranch(const BranchPtr& branch, bool withLogging,
                                                                        const OptString& withBranchName)
{
    auto manifest = branch ? branch->manifest() : nullptr;
    if (!manifest)
        return std::nullopt;
    std::vector<std::string> findings;
    auto local = manifest->dictionary()->objectForKey(VoruzaDCXLocalDataManifestKey).dictionary();
    // Both dictionaries are optional; when either is absent there are no entries to check.
    auto map = local ? local->objectForKey(VoruzaDCXComponentsPendingServerCopyManifestKey).dictionary() : nullptr;
    if (map) {
        for (const auto& [componentId, href] : *map) {
            auto found = manifest->allComponents().find(componentId);
            if (found == manifest->allComponents().end())
                findings.push_back(
                    ns::format("Unknown component %@ has an entry in the sourceHref mapping.", {componentId}));
            else if (found->second->state() == std::string(VoruzaDCXAssetStateUnmodified))
                findings.push_back(ns::format(
                    "Component %@ has an entry in the sourceHref mapping but its state is Unmodified", {componentId}));
        }
    }
    if (findings.empty())
        return std::nullopt;
    finishReport(findings, withLogging,
                 headerFor("SourceHref mapping of branch %@ of composite %@ shows %ld inconsistencies:",
                           "SourceHref mapping of manifest %@ shows %ld inconsistencies:", withBranchName,
                           manifest->compositeId(), long(findings.size())));
    return findings;
}
