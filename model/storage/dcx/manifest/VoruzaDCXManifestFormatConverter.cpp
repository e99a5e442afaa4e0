/*
 * Rewrites a manifest dictionary from an older format version into the current layout, editing it
 * where it lies. updateManifestDictionary runs the version steps in order and then brings the
 * local data section up to its own version. From version 2 on, each step changes the top level
 * itself and leaves the components to a recursive method, which sends a visitor through the tree
 * by way of walk. The dictionary is the only state passed between steps, and each step looks for
 * the key names the previous one wrote, so the steps cannot be reordered or skipped.
 */
#include "model/storage/dcx/manifest/VoruzaDCXManifestFormatConverter.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"

#include <functional>

namespace {

// The names of one link change with the versions. In version 2 a component's latest-version
// becomes nimbrook#asset and its self becomes nimbrook#asset-version, while the manifest's own
// self becomes nimbrook#asset. Version 4 removes these nimbrook links again.
constexpr const char kSelf[] = "self";
constexpr const char kLatestVersion[] = "latest-version";
constexpr const char kHref[] = "href";
constexpr const char kContainer[] = "container";
constexpr const char kDmaContainer[] = "dma#container";
constexpr const char kDmaDocument[] = "dma#document";
constexpr const char kAsset[] = "nimbrook#asset";
constexpr const char kAssetVersion[] = "nimbrook#asset-version";
constexpr const char kService[] = "service";
constexpr const char kNimbrook[] = "nimbrook";
constexpr const char kLocalStorageAssetId[] = "localStorageAssetId";

// Null when the key is missing or holds something other than a dictionary, so callers test the
// result. It points at the dictionary inside the document, which is why the steps can edit through
// it without storing it back.
ns::DictionaryPtr dictFor(const ns::Dictionary& dict, const char* key)
{
    return dict.objectForKey(key).dictionary();
}

// Renames a key, replacing whatever was stored under the new name. Callers check that the old key
// exists first, because a missing one would still lead to a write under the new name.
void move(ns::Dictionary& dict, const char* from, const char* to)
{
    ns::Value value = dict.objectForKey(from);
    dict.removeObjectForKey(from);
    dict.setObject(std::move(value), to);
}

// The steps call this last, so a step that returns early leaves the earlier version number in
// place.
void setVersion(ns::Dictionary& manifest, unsigned long version)
{
    manifest.setObject(ns::Value(version), VoruzaDCXFormatVersionManifestKey);
}

// Components of the node, then its children, depth first; a NO ends the walk.
bool walk(const ns::DictionaryPtr& node, const std::function<bool(ns::Dictionary&)>& visit)
{
    // A missing list is skipped, and so are entries that are not dictionaries. The loop runs over
    // the live array, so a visitor may edit the component it is given but must not add or remove
    // entries in the list.
    if (auto components = node->objectForKey(VoruzaDCXComponentsManifestKey).array())
        for (const auto& value : *components)
            if (auto component = value.dictionary())
                if (!visit(*component))
                    return false;
    if (auto children = node->objectForKey(VoruzaDCXChildrenManifestKey).array())
        for (const auto& value : *children)
            if (auto child = value.dictionary())
                if (!walk(child, visit))
                    return false;
    return true;
}

} // namespace

const std::unordered_map<std::string, std::string>& VoruzaDCXManifestFormatConverter::DCXTypeMapperToVersion4()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. No new type is also an old one, so mapping a type twice gives the same result
    // as mapping it once.
    static const std::unordered_map<std::string, std::string> table = {
        {"application/vnd.voruza.html+cd", "application/vnd.voruza.html+dcx"},
        {"application/vnd.voruza.zintel.pellocBook+cd", "application/vnd.voruza.pelloc.project+dcx"},
        {"application/vnd.voruza.test+cd", "application/vnd.voruza.test+dcx"},
    };
    return table;
}

bool VoruzaDCXManifestFormatConverter::updateManifestDictionary(const ns::DictionaryPtr& manifest,
                                                                unsigned long fromVersion, ns::ErrorPtr* withError)
{
    using Step = bool (*)(const ns::DictionaryPtr&, ns::ErrorPtr*);
    // The entry at index v takes a document from version v to v + 1. From version 3, steps[3]
    // makes it version 4 and steps[4] makes it version 5. Raising the format version constant
    // needs a new entry here, or the loop would read past the end of the array.
    static const Step steps[] = {updateManifestDictionaryToVersion1, updateManifestDictionaryToVersion2,
                                 updateManifestDictionaryToVersion3, updateManifestDictionaryToVersion4,
                                 updateManifestDictionaryToVersion5};
    for (unsigned long v = fromVersion; v < VoruzaDCXManifestFormatVersion; ++v)
        if (!steps[v](manifest, withError))
            return false;
    ns::DictionaryPtr local = dictFor(*manifest, VoruzaDCXLocalDataManifestKey);
    // The local data section has its own version number, checked even when the loop above had
    // nothing to do. A missing section, a version that is not a number and a version of 0 all lead
    // to the update.
    ns::Value localVersion = local ? local->objectForKey(VoruzaDCXLocalVersionManifestKey) : ns::Value();
    if (!localVersion.isNumber() || localVersion.integerValue() == 0)
        return updateLocalDataInManifestDictionaryToVersion1(manifest, withError);
    return true;
}

bool VoruzaDCXManifestFormatConverter::updateManifestDictionaryToVersion1(const ns::DictionaryPtr& manifest,
                                                                          ns::ErrorPtr* withError)
{
    ns::DictionaryPtr links = dictFor(*manifest, VoruzaDCXLinksManifestKey);
    // Version 0 keeps its component list inside the links dictionary, so without one there is
    // nothing to convert. The error object is built only when the caller passed somewhere to put
    // it.
    if (!links) {
        if (withError)
            *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorInvalidManifest, VoruzaDCXErrorDomain,
                                                                std::nullopt);
        return false;
    }
    if (ns::DictionaryPtr self = dictFor(*links, kSelf)) {
        // The manifest's etag moves from the self link to the top level, where the version 3 step
        // looks for it.
        if (self->containsKey(VoruzaDCXEtagManifestKey)) {
            manifest->setObject(self->objectForKey(VoruzaDCXEtagManifestKey), VoruzaDCXEtagManifestKey);
            self->removeObjectForKey(VoruzaDCXEtagManifestKey);
        }
    }
    if (ns::ArrayPtr components = links->objectForKey(VoruzaDCXComponentsManifestKey).array()) {
        for (const auto& value : *components) {
            ns::DictionaryPtr component = value.dictionary();
            if (!component)
                continue;
            // An existing id is kept, so references to the component by id still hold.
            if (!component->containsKey(VoruzaDCXIdManifestKey))
                component->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
            ns::Value href = component->objectForKey(kHref);
            // Two separate dictionaries are made so that a later change to one link does not show
            // up in the other. A component with href "a/b" ends up with self {href: "a/b"} and
            // latest-version {href: "a/b"}; one without an href gets two empty links.
            auto self = ns::Dictionary::create();
            auto latest = ns::Dictionary::create();
            if (component->containsKey(kHref)) {
                self->setObject(href, kHref);
                latest->setObject(href, kHref);
            }
            component->setObject(ns::Dictionary::create({{kSelf, self}, {kLatestVersion, latest}}),
                                 VoruzaDCXLinksManifestKey);
            component->removeObjectForKey(kHref);
        }
        // The list moves to the top level, where walk expects it in the later steps. Entries
        // skipped above stay in it unchanged.
        manifest->setObject(components, VoruzaDCXComponentsManifestKey);
        links->removeObjectForKey(VoruzaDCXComponentsManifestKey);
    }
    if (links->containsKey(kContainer))
        move(*links, kContainer, kDmaContainer);
    setVersion(*manifest, 1);
    return true;
}

bool VoruzaDCXManifestFormatConverter::updateManifestDictionaryToVersion2(const ns::DictionaryPtr& manifest,
                                                                          ns::ErrorPtr* withError)
{
    if (ns::DictionaryPtr links = dictFor(*manifest, VoruzaDCXLinksManifestKey)) {
        // The service entry is added before the rename, while the container can still be found
        // under its old name. A container that is not a dictionary is renamed without it.
        if (links->containsKey(kDmaContainer)) {
            if (ns::DictionaryPtr container = dictFor(*links, kDmaContainer))
                container->setObject(kNimbrook, kService);
            move(*links, kDmaContainer, kDmaDocument);
        }
        if (links->containsKey(kSelf))
            move(*links, kSelf, kAsset);
    }
    if (!recursiveUpdateComponentsToVersion2(manifest, withError))
        return false;
    setVersion(*manifest, 2);
    return true;
}

bool VoruzaDCXManifestFormatConverter::recursiveUpdateComponentsToVersion2(const ns::DictionaryPtr& node, ns::ErrorPtr*)
{
    return walk(node, [](ns::Dictionary& component) {
        ns::DictionaryPtr links = dictFor(component, VoruzaDCXLinksManifestKey);
        if (!links)
            return true;
        bool hasLatest = links->containsKey(kLatestVersion), hasSelf = links->containsKey(kSelf);
        // Both values are read before any rename, because move removes the old keys and the copies
        // below still need them.
        ns::Value latest = links->objectForKey(kLatestVersion), self = links->objectForKey(kSelf);
        auto copyOf = [](const ns::Value& v) {
            auto d = v.dictionary();
            return d ? ns::Value(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(d)) : v;
        };
        // Afterwards a component that had either link has both. With only latest-version L,
        // nimbrook#asset is L and nimbrook#asset-version a deep copy of L; with only self S, it is
        // the other way round. The copy matters because the version 3 step writes an etag into
        // nimbrook#asset, and a shared dictionary would show it under both names.
        if (hasLatest)
            move(*links, kLatestVersion, kAsset);
        if (hasSelf) {
            move(*links, kSelf, kAssetVersion);
            if (!hasLatest)
                links->setObject(copyOf(self), kAsset);
        } else if (hasLatest) {
            links->setObject(copyOf(latest), kAssetVersion);
        }
        return true;
    });
}

bool VoruzaDCXManifestFormatConverter::updateManifestDictionaryToVersion3(const ns::DictionaryPtr& manifest,
                                                                          ns::ErrorPtr* withError)
{
    ns::DictionaryPtr links = dictFor(*manifest, VoruzaDCXLinksManifestKey);
    // The etag moves into the asset link. If there are links but no asset dictionary among them,
    // the etag is dropped; if there are no links at all, it stays at the top level.
    if (links && manifest->containsKey(VoruzaDCXEtagManifestKey)) {
        if (ns::DictionaryPtr asset = dictFor(*links, kAsset))
            asset->setObject(manifest->objectForKey(VoruzaDCXEtagManifestKey), VoruzaDCXEtagManifestKey);
        manifest->removeObjectForKey(VoruzaDCXEtagManifestKey);
    }
    if (!recursiveUpdateComponentsToVersion3(manifest, withError))
        return false;
    setVersion(*manifest, 3);
    return true;
}

bool VoruzaDCXManifestFormatConverter::recursiveUpdateComponentsToVersion3(const ns::DictionaryPtr& node, ns::ErrorPtr*)
{
    return walk(node, [](ns::Dictionary& component) {
        ns::DictionaryPtr links = dictFor(component, VoruzaDCXLinksManifestKey);
        // Components without links keep their etag where it is, as the manifest does.
        if (!links || !component.containsKey(VoruzaDCXEtagManifestKey))
            return true;
        if (ns::DictionaryPtr asset = dictFor(*links, kAsset))
            asset->setObject(component.objectForKey(VoruzaDCXEtagManifestKey), VoruzaDCXEtagManifestKey);
        component.removeObjectForKey(VoruzaDCXEtagManifestKey);
        return true;
    });
}

bool VoruzaDCXManifestFormatConverter::updateManifestDictionaryToVersion4(const ns::DictionaryPtr& manifest,
                                                                          ns::ErrorPtr* withError)
{
    if (ns::DictionaryPtr links = dictFor(*manifest, VoruzaDCXLinksManifestKey)) {
        // Only these links go. Any other link survives, and the links dictionary itself is removed
        // only once it is empty.
        links->removeObjectForKey(kAsset);
        links->removeObjectForKey(kDmaDocument);
        if (links->empty())
            manifest->removeObjectForKey(VoruzaDCXLinksManifestKey);
    }
    if (!recursiveUpdateComponentsToVersion4(manifest, withError))
        return false;
    // Types are matched as whole strings, so "application/vnd.voruza.test+cd" becomes
    // "application/vnd.voruza.test+dcx", while a type outside the table, or a missing one, is left
    // alone.
    if (auto type = voruzadcx::stringForKey(*manifest, VoruzaDCXTypeManifestKey)) {
        const auto& table = DCXTypeMapperToVersion4();
        auto it = table.find(*type);
        if (it != table.end())
            manifest->setObject(it->second, VoruzaDCXTypeManifestKey);
    }
    setVersion(*manifest, 4);
    return true;
}

bool VoruzaDCXManifestFormatConverter::recursiveUpdateComponentsToVersion4(const ns::DictionaryPtr& node, ns::ErrorPtr*)
{
    return walk(node, [](ns::Dictionary& component) {
        ns::DictionaryPtr links = dictFor(component, VoruzaDCXLinksManifestKey);
        if (!links)
            return true;
        links->removeObjectForKey(kAsset);
        links->removeObjectForKey(kAssetVersion);
        if (links->empty())
            component.removeObjectForKey(VoruzaDCXLinksManifestKey);
        return true;
    });
}

bool VoruzaDCXManifestFormatConverter::updateManifestDictionaryToVersion5(const ns::DictionaryPtr& manifest,
                                                                          ns::ErrorPtr* withError)
{
    auto lookup = ns::Dictionary::create();
    if (!recursiveUpdateComponentsToVersion5(manifest, lookup, withError))
        return false;
    // The local data section is created only if some component had an asset id to move. The new
    // map replaces one already stored under that key.
    if (!lookup->empty()) {
        ns::DictionaryPtr local = dictFor(*manifest, VoruzaDCXLocalDataManifestKey);
        if (!local) {
            local = ns::Dictionary::create();
            manifest->setObject(local, VoruzaDCXLocalDataManifestKey);
        }
        local->setObject(lookup, VoruzaDCXLocalStorageAssetIdMapManifestKey);
    }
    setVersion(*manifest, 5);
    return true;
}

ns::DictionaryPtr VoruzaDCXManifestFormatConverter::recursiveUpdateComponentsToVersion5(const ns::DictionaryPtr& node,
                                                                                        const ns::DictionaryPtr& lookup,
                                                                                        ns::ErrorPtr*)
{
    bool ok = walk(node, [&](ns::Dictionary& component) {
        if (!component.containsKey(kLocalStorageAssetId))
            return true;
        // Without an id the file would lose its link; the id the table build would give it keeps it.
        std::optional<std::string> id = voruzadcx::stringForKey(component, VoruzaDCXIdManifestKey);
        if (!id) {
            id = VoruzaStorageUtils::generateUuid();
            component.setObject(*id, VoruzaDCXIdManifestKey);
        }
        // A component {id: "a", localStorageAssetId: "x"} becomes {id: "a"}, and the map gains "a"
        // -> "x". If two components share an id, the later one in the walk wins.
        lookup->setObject(component.objectForKey(kLocalStorageAssetId), *id);
        component.removeObjectForKey(kLocalStorageAssetId);
        return true;
    });
    return ok ? lookup : nullptr;
}

bool VoruzaDCXManifestFormatConverter::updateLocalDataInManifestDictionaryToVersion1(const ns::DictionaryPtr& manifest,
                                                                                     ns::ErrorPtr*)
{
    ns::DictionaryPtr local = dictFor(*manifest, VoruzaDCXLocalDataManifestKey);
    if (!local) {
        local = ns::Dictionary::create();
        manifest->setObject(local, VoruzaDCXLocalDataManifestKey);
    }
    // An etag still at the top level is one the version 3 step did not move: the document started
    // at version 3 or later, or had no links then. It moves into the local data unless a manifest
    // etag is already there, in which case both stay as they are.
    if (!local->containsKey(VoruzaDCXManifestEtagManifestKey) && manifest->containsKey(VoruzaDCXEtagManifestKey)) {
        local->setObject(manifest->objectForKey(VoruzaDCXEtagManifestKey), VoruzaDCXManifestEtagManifestKey);
        manifest->removeObjectForKey(VoruzaDCXEtagManifestKey);
    }
    local->setObject(ns::Value(1L), VoruzaDCXLocalVersionManifestKey);
    return true;
}
