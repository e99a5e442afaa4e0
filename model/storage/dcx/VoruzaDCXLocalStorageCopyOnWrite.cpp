#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"

#include <unordered_set>

using voruzadcx::existsAt;
using voruzadcx::hasNul;
using voruzadcx::inComposite;
using voruzadcx::liesInside;
using voruzadcx::removeIfPresent;

namespace {

constexpr const char kComponentsFolder[] = "components";

ns::ErrorPtr reachesOut(long code, const std::optional<std::string>& path)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(
        code, VoruzaDCXErrorDomain,
        ns::format("Component path '%@' reaches out of composite directory", {voruzadcx::orNull(path)}));
}

std::optional<std::string> componentsFolder(const VoruzaDCXComposite& composite)
{
    auto folder = composite.path();
    if (!folder)
        return std::nullopt;
    return ns::path::appendingComponent(ns::path::standardizing(*folder), kComponentsFolder);
}

} // namespace

const VoruzaDCXLocalStorageCopyOnWrite* VoruzaDCXLocalStorageCopyOnWrite::instance()
{
    static const VoruzaDCXLocalStorageCopyOnWrite scheme;
    return &scheme;
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::clientDataPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "clientdata");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::currentManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::currentBaseManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "manifest.base");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::pullManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "pull.manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::pullBaseManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "pull.manifest.base");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::pushManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "push.manifest");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::pushBaseManifestPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "push.manifest.base");
}

std::optional<std::string>
VoruzaDCXLocalStorageCopyOnWrite::pushJournalPathForComposite(const VoruzaDCXComposite& c) const
{
    return inComposite(c, "push.journal");
}

// The storage-id map.

ns::DictionaryPtr VoruzaDCXLocalStorageCopyOnWrite::getStorageIdLookupOfManifest(const VoruzaDCXManifest& manifest,
                                                                                 bool createIfNecessary)
{
    // Read for every component a merge or a copy records.
    const std::string& mapKey = voruzadcx::keyString<VoruzaDCXLocalStorageAssetIdMapManifestKey>();
    const auto& entries = manifest.dictionary();
    auto local = entries->objectForKey(VoruzaDCXLocalDataManifestKey).dictionary();
    if (!local) {
        if (!createIfNecessary)
            return nullptr;
        auto map = ns::Dictionary::create();
        entries->setObject(ns::Dictionary::create({{VoruzaDCXLocalStorageAssetIdMapManifestKey, map}}),
                           VoruzaDCXLocalDataManifestKey);
        return map;
    }
    auto map = local->objectForKey(mapKey).dictionary();
    if (!map && createIfNecessary) {
        map = ns::Dictionary::create();
        local->setObject(map, mapKey);
    }
    return map;
}

std::string VoruzaDCXLocalStorageCopyOnWrite::storageIdWithPathExtension(const VoruzaDCXComponent& component)
{
    std::string id = VoruzaStorageUtils::generateUuid();
    std::string last = ns::path::lastComponent(component.path().value_or(std::string()));
    auto dot = last.rfind('.');
    if (dot != std::string::npos && dot + 1 < last.size())
        id += "." + last.substr(dot + 1);
    return id;
}

std::optional<std::string> VoruzaDCXLocalStorageCopyOnWrite::storageIdForComponent(const VoruzaDCXComponent& component,
                                                                                   VoruzaDCXManifest& ofManifest)
{
    auto componentId = component.componentId();
    if (!componentId)
        return std::nullopt;
    if (auto map = getStorageIdLookupOfManifest(ofManifest, false))
        if (auto recorded = voruzadcx::stringForKey(*map, *componentId))
            return recorded;
    if (ofManifest.UCIDOfComponent(component))
        return std::nullopt;
    std::string id = storageIdWithPathExtension(component);
    getStorageIdLookupOfManifest(ofManifest, true)->setObject(id, *componentId);
    return id;
}

void VoruzaDCXLocalStorageCopyOnWrite::setStorageId(const std::optional<std::string>& storageId,
                                                    const VoruzaDCXComponent& forComponent,
                                                    VoruzaDCXManifest& ofManifest)
{
    auto componentId = forComponent.componentId();
    if (!componentId)
        return;
    if (storageId)
        getStorageIdLookupOfManifest(ofManifest, true)->setObject(*storageId, *componentId);
    else if (auto map = getStorageIdLookupOfManifest(ofManifest, false))
        map->removeObjectForKey(*componentId);
}

// Component files.

std::optional<std::string> VoruzaDCXLocalStorageCopyOnWrite::newPathOfComponent(const VoruzaDCXComponent& component,
                                                                                VoruzaDCXManifest&,
                                                                                const VoruzaDCXComposite& ofComposite,
                                                                                ns::ErrorPtr* withError) const
{
    auto folder = componentsFolder(ofComposite);
    if (!folder)
        return std::nullopt;
    std::string storageId = storageIdWithPathExtension(component);
    std::string file = ns::path::standardizing(ns::path::appendingComponent(*folder, storageId));
    // The extension comes from the manifest: it must not carry the name out of the folder either.
    if (hasNul(storageId) || !liesInside(file, ns::path::standardizing(*folder))) {
        if (withError)
            *withError = reachesOut(VoruzaDCXErrorInvalidLocalStoragePath, component.path());
        return std::nullopt;
    }
    if (existsAt(file)) {
        if (withError)
            *withError =
                VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorComponentFileExists, VoruzaDCXErrorDomain,
                                                       ns::format("Component file already exists at %@.", {file}));
        return std::nullopt;
    }
    return file;
}

bool VoruzaDCXLocalStorageCopyOnWrite::updateComponent(VoruzaDCXMutableComponent& component,
                                                       VoruzaDCXManifest& inManifest,
                                                       const VoruzaDCXComposite& ofComposite,
                                                       const std::optional<std::string>& withNewPath,
                                                       ns::ErrorPtr* withError) const
{
    if (!withNewPath) {
        setStorageId(std::nullopt, component, inManifest);
        return true;
    }
    auto folder = componentsFolder(ofComposite);
    const std::string standardFolder = folder ? ns::path::standardizing(*folder) : std::string();
    std::string file = ns::path::standardizing(*withNewPath);
    // Directly inside: the storage id is the file's name, and the clean-up only looks at the folder's own
    // entries, so a file deeper down would be recorded under a name that is not there.
    if (!folder || hasNul(withNewPath) || !liesInside(file, standardFolder) ||
        ns::path::deletingLastComponent(file) != standardFolder) {
        if (withError)
            *withError = reachesOut(VoruzaDCXErrorComponentPathOutsideComposite, file);
        return false;
    }
    setStorageId(ns::path::lastComponent(file), component, inManifest);
    ns::ErrorPtr fileError;
    if (!VoruzaStorageFileUtils::touch(file, &fileError))
        ns::logWarning("Component file not dated: " + (fileError ? fileError->localizedDescription() : file));
    if (ofComposite.lockImmutableComponents() && !VoruzaStorageFileUtils::setReadOnly(file, &fileError))
        ns::logWarning("Component file not locked: " + (fileError ? fileError->localizedDescription() : file));
    if (auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(file))
        component.setLength(ns::Value(attributes->size));
    return true;
}

std::optional<std::string> VoruzaDCXLocalStorageCopyOnWrite::pathOfComponent(const VoruzaDCXComponent& component,
                                                                             VoruzaDCXManifest& inManifest,
                                                                             const VoruzaDCXComposite& ofComposite,
                                                                             bool, ns::ErrorPtr* withError) const
{
    if (inManifest.UCIDOfComponent(component))
        return std::nullopt;
    auto storageId = storageIdForComponent(component, inManifest);
    auto folder = componentsFolder(ofComposite);
    if (!storageId || !folder)
        return std::nullopt;
    std::string standardFolder = ns::path::standardizing(*folder);
    std::string file = ns::path::standardizing(ns::path::appendingComponent(standardFolder, *storageId));
    // Checked before standardising too: ".." could take a component with a NUL byte away.
    if (hasNul(storageId) || !liesInside(file, standardFolder)) {
        if (withError)
            *withError = reachesOut(VoruzaDCXErrorInvalidLocalStoragePath, component.path());
        return std::nullopt;
    }
    return file;
}

void VoruzaDCXLocalStorageCopyOnWrite::didRemoveComponent(const VoruzaDCXComponent& component,
                                                          VoruzaDCXManifest& fromManifest) const
{
    setStorageId(std::nullopt, component, fromManifest);
}

void VoruzaDCXLocalStorageCopyOnWrite::didRemoveLocalFileForComponent(const VoruzaDCXComponent& component,
                                                                      VoruzaDCXManifest& inManifest) const
{
    setStorageId(std::nullopt, component, inManifest);
}

void VoruzaDCXLocalStorageCopyOnWrite::updateLocalStorageDataInManifest(VoruzaDCXManifest& manifest,
                                                                        VoruzaDCXManifest& fromManifest) const
{
    for (const auto& [componentId, target] : manifest.allComponents()) {
        auto found = fromManifest.allComponents().find(componentId);
        auto source = found == fromManifest.allComponents().end() ? nullptr : found->second;
        if (source && fromManifest.UCIDOfComponent(*source))
            continue;
        std::optional<std::string> id;
        auto targetEtag = target->etag();
        if (source && targetEtag && targetEtag == source->etag())
            id = storageIdForComponent(*source, fromManifest);
        if (!id)
            id = storageIdWithPathExtension(*target);
        setStorageId(id, *target, manifest);
    }
}

std::map<std::string, std::string> VoruzaDCXLocalStorageCopyOnWrite::existingLocalStoragePathsForComponentsInBranch(
    const VoruzaDCXCompositeBranch& branch) const
{
    std::map<std::string, std::string> paths;
    auto composite = branch.weakComposite();
    auto manifest = branch.manifest();
    if (!composite || !manifest)
        return paths;
    auto map = getStorageIdLookupOfManifest(*manifest, false);
    if (!map)
        return paths;
    bool isPulled = composite->heldPulled().get() == &branch;
    for (const auto& component : branch.getAllComponents()) {
        auto componentId = component->componentId();
        if (!componentId || !map->containsKey(*componentId))
            continue;
        auto file = pathOfComponent(*component, *manifest, *composite, isPulled, nullptr);
        if (file && existsAt(*file))
            paths[*componentId] = *file;
    }
    return paths;
}

// Branches and the folder.

bool VoruzaDCXLocalStorageCopyOnWrite::acceptPulledManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest,
                                                            VoruzaDCXComposite& forComposite,
                                                            ns::ErrorPtr* withError) const
{
    auto current = currentManifestPathForComposite(forComposite);
    auto pull = pullManifestPathForComposite(forComposite);
    if (!current || !pull)
        return manifest == nullptr;
    auto fm = ns::FileManager::defaultManager();
    if (manifest) {
        if (!manifest->writeToFile(*current, true, withError))
            return false;
        if (fm->fileExistsAtPath(*pull))
            fm->removeItemOrLog(*pull);
    } else {
        if (!fm->fileExistsAtPath(*pull))
            return true;
        if (!VoruzaStorageFileUtils::moveFileAtomicallyFrom(*pull, *current, withError))
            return false;
    }
    bool moved = VoruzaStorageFileUtils::moveFileAtomicallyFrom(
        *pullBaseManifestPathForComposite(forComposite), *currentBaseManifestPathForComposite(forComposite), withError);
    forComposite.updateBaseBranch();
    return moved;
}

bool VoruzaDCXLocalStorageCopyOnWrite::discardPullOfComposite(VoruzaDCXComposite& composite,
                                                              ns::ErrorPtr* withError) const
{
    return removeIfPresent(pullManifestPathForComposite(composite), withError) &&
           removeIfPresent(pullBaseManifestPathForComposite(composite), withError);
}

bool VoruzaDCXLocalStorageCopyOnWrite::discardPushOfComposite(VoruzaDCXComposite& composite,
                                                              ns::ErrorPtr* withError) const
{
    auto journal = pushJournalPathForComposite(composite);
    if ((journal && !VoruzaDCXPushJournal::removeJournalFilesAt(*journal, withError)) ||
        !removeIfPresent(pushManifestPathForComposite(composite), withError) ||
        !removeIfPresent(pushBaseManifestPathForComposite(composite), withError))
        return false;
    removeUnusedLocalFilesOfComposite(composite, nullptr);
    return true;
}

bool VoruzaDCXLocalStorageCopyOnWrite::discardBaseOfComposite(VoruzaDCXComposite& composite, ns::ErrorPtr* withError)
{
    if (!removeIfPresent(instance()->currentBaseManifestPathForComposite(composite), withError))
        return false;
    composite.updateBaseBranch();
    return true;
}

bool VoruzaDCXLocalStorageCopyOnWrite::resetBindingOfComposite(VoruzaDCXComposite& composite,
                                                               ns::ErrorPtr* withError) const
{
    return discardPullOfComposite(composite, withError) && discardBaseOfComposite(composite, withError) &&
           discardPushOfComposite(composite, withError);
}

bool VoruzaDCXLocalStorageCopyOnWrite::removeLocalFilesOfComposite(VoruzaDCXComposite& composite,
                                                                   ns::ErrorPtr* withError) const
{
    auto folder = composite.path();
    if (!folder)
        return true;
    auto fm = ns::FileManager::defaultManager();
    std::string components = ns::path::appendingComponent(*folder, kComponentsFolder);
    bool isDirectory = false;
    if (fm->fileExistsAtPath(components, &isDirectory) && isDirectory) {
        auto names = fm->contentsOfDirectoryAtPath(components, withError);
        if (!names)
            return false;
        for (const auto& name : *names) {
            std::string item = ns::path::appendingComponent(components, name);
            auto attributes = fm->attributesOfItemAtPath(item);
            if (attributes && attributes->immutable)
                // the removal below reports what stays in the way
                (void)fm->setImmutable(item, false);
        }
    }
    return fm->removeItemAtPath(*folder, withError);
}

std::optional<std::uint64_t>
VoruzaDCXLocalStorageCopyOnWrite::removeUnusedLocalFilesOfComposite(const VoruzaDCXComposite& composite,
                                                                    ns::ErrorPtr* withError) const
{
    auto folder = composite.path();
    if (!folder)
        return 0;
    auto fm = ns::FileManager::defaultManager();
    // The cut-off: nothing newer than any manifest on disk or than the last commit goes.
    std::optional<ns::Date> cutOff;
    std::vector<ns::DictionaryPtr> maps;
    auto consider = [&](const ns::Date& date) {
        if (!cutOff || date < *cutOff)
            cutOff = date;
    };
    for (const char* name :
         {"manifest", "manifest.base", "pull.manifest", "pull.manifest.base", "push.manifest", "push.manifest.base"}) {
        std::string file = ns::path::appendingComponent(*folder, name);
        if (!fm->fileExistsAtPath(file))
            continue;
        ns::ErrorPtr error;
        auto attributes = fm->attributesOfItemAtPath(file, &error);
        auto manifest = attributes ? VoruzaDCXManifest::manifestWithContentsOfFile(file, &error) : nullptr;
        if (!manifest) {
            if (withError)
                *withError = error;
            return std::nullopt;
        }
        consider(attributes->modificationDate);
        if (auto map = getStorageIdLookupOfManifest(*manifest, false))
            maps.push_back(map);
    }
    if (auto committed = composite.currentBranchCommittedAtDate())
        consider(*committed);
    if (auto active = composite.activePushManifest())
        if (auto map = getStorageIdLookupOfManifest(*active, false))
            maps.push_back(map);
    if (maps.empty())
        return 0;

    std::unordered_set<std::string> used;
    for (const auto& map : maps)
        for (const auto& [componentId, storageId] : *map)
            if (const std::string* id = storageId.string())
                used.insert(*id);

    std::string components = ns::path::appendingComponent(*folder, kComponentsFolder);
    bool isDirectory = false;
    if (!fm->fileExistsAtPath(components, &isDirectory) || !isDirectory)
        return 0;
    ns::ErrorPtr listError;
    auto names = fm->contentsOfDirectoryAtPath(components, &listError);
    if (!names) {
        if (withError)
            *withError = listError;
        return std::nullopt;
    }
    auto inflight = composite.inflightLocalComponentFiles();

    std::uint64_t total = 0;
    ns::ErrorPtr firstFailure;
    for (const auto& name : *names) {
        if (used.count(name) || inflight.count(name))
            continue;
        std::string item = ns::path::appendingComponent(components, name);
        ns::ErrorPtr error;
        auto attributes = fm->attributesOfItemAtPath(item, &error);
        // Without a manifest file or a commit date the cut-off is the far future.
        if (attributes && cutOff && !(attributes->modificationDate < *cutOff))
            continue;
        if (attributes && VoruzaStorageFileUtils::clearReadOnly(item, &error) && fm->removeItemAtPath(item, &error)) {
            total += attributes->size;
            continue;
        }
        if (!firstFailure)
            firstFailure = error;
    }
    if (firstFailure) {
        if (withError)
            *withError = firstFailure;
        if (total == 0)
            return std::nullopt;
    }
    return total;
}
