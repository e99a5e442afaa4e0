/*
 * Copies components and whole child nodes into a manifest of this composite, and removes
 * components from one. Both kinds of adding check their arguments, bring over the files, insert
 * the manifest entries and then have the storage scheme record which file belongs to which entry.
 * Files are copied only from another composite; within the same one the new entry is recorded with
 * the source's file. Each copy is registered as in flight until the scheme has recorded it, and
 * copies are deleted again when a later step fails.
 */
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

#include <map>

namespace {

[[noreturn]] void raiseNilArgument(const char* name)
{
    ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {std::string(name)});
}

ns::FileManager& files()
{
    return *ns::FileManager::defaultManager();
}

// The editable component a scheme records a copied file on. Its own edits are not kept (the manifest's entry
// stays as added), and the schemes set top-level keys only, so a copy of the top level does.
std::shared_ptr<VoruzaDCXMutableComponent> recordingCopyOf(const VoruzaDCXComponent& component)
{
    // The copy is shallow: nested dictionaries stay shared with the manifest's entry, so a scheme
    // that edited one in place would change the manifest too.
    return VoruzaDCXMutableComponent::createWithDictionary(std::make_shared<ns::Dictionary>(*component.dict()),
                                                           component.manifest(), component.parentPath());
}

} // namespace

namespace {
// The element arrives as a flag with its name because components and nodes have different types.
// Null checks come first, since the last check dereferences the destination manifest.
void checkCopyArguments(const VoruzaDCXComposite& self, bool hasElement, const char* elementName,
                        const VoruzaDCXComposite::ManifestPtr& fromManifest, const VoruzaDCXComposite::Ptr& ofComposite,
                        const VoruzaDCXComposite::ManifestPtr& ofManifest)
{
    if (!hasElement)
        raiseNilArgument(elementName);
    if (!fromManifest)
        raiseNilArgument("sourceManifest");
    if (!ofComposite)
        raiseNilArgument("sourceComposite");
    if (!ofManifest)
        raiseNilArgument("destManifest");
    // Ids are compared, not objects, so the manifest of any branch of this composite is accepted.
    if (ofManifest->compositeId() != self.compositeId())
        ns::raise(ns::kInvalidArgumentException, "Argument 'destManifest' must be a manifest of the composite");
}
} // namespace

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXComposite::addComponent(const std::shared_ptr<VoruzaDCXComponent>& component, const ManifestPtr& fromManifest,
                                 const Ptr& ofComposite, const std::shared_ptr<VoruzaDCXManifestNode>& toChild,
                                 const ManifestPtr& ofManifest, bool replaceExisting, const OptString& newPath,
                                 ns::ErrorPtr* withError)
{
    checkCopyArguments(*this, component != nullptr, "component", fromManifest, ofComposite, ofManifest);
    // Compares identity: a second object for the same composite counts as another composite, and
    // its files are copied.
    bool sameComposite = ofComposite.get() == this;
    auto scheme = localStorage();
    auto ucid = fromManifest->UCIDOfComponent(*component);

    OptString file;
    OptString copied;
    // A component with a UCID has no file to bring over; its UCID is carried to the new entry at
    // the end.
    if (!ucid) {
        auto sourceFile =
            ofComposite->localStorage()->pathOfComponent(*component, *fromManifest, *ofComposite, false, withError);
        if (sameComposite) {
            file = sourceFile;
        } else if (sourceFile && voruzadcx::existsAt(*sourceFile)) {
            auto target = scheme->newPathOfComponent(*component, *ofManifest, *this, withError);
            if (!target)
                return nullptr;
            // A folder that cannot be made shows in the copy's own error.
            (void)files().createDirectoryAtPath(ns::path::deletingLastComponent(*target), true);
            // Registered before the copy starts: until updateComponent has run, no record refers
            // to the file, and a clean-up in between could take it for unused.
            addPathToInflightLocalComponents(*target);
            if (!files().copyItemAtPath(*sourceFile, *target, withError)) {
                removePathFromInflightLocalComponents(*target);
                return nullptr;
            }
            // copied is set only for a file made here, while file may be the source's own.
            // Clean-up after a failure must go by copied, or it would delete the source within one
            // composite.
            copied = file = target;
        }
    }
    auto dropCopy = [&] {
        if (copied) {
            files().removeItemOrLog(*copied);
            removePathFromInflightLocalComponents(*copied);
        }
    };

    OptString pathToUse = newPath;
    // Across composites the component keeps its source path unless the caller gives another.
    // Within one composite the empty path goes to the manifest as it is.
    if (!sameComposite && !pathToUse)
        pathToUse = component->path();
    std::shared_ptr<VoruzaDCXComponent> added;
    // Replacing takes precedence: toChild and newPath are not used then.
    if (replaceExisting)
        added = ofManifest->replaceComponent(component, fromManifest, withError);
    else if (toChild)
        added = ofManifest->addComponent(component, fromManifest, toChild, pathToUse, withError);
    else
        added = ofManifest->addComponent(component, fromManifest, pathToUse, withError);
    if (!added) {
        dropCopy();
        return nullptr;
    }
    auto record = recordingCopyOf(*added);
    if (!scheme->updateComponent(*record, *ofManifest, *this, file, withError)) {
        // The entry stays as a component without a file of its own; the copy must not stay protected.
        dropCopy();
        return nullptr;
    }
    // Also called with an empty UCID, as removeComponent does to clear one, so an entry that now
    // has a file does not keep an earlier UCID.
    ofManifest->setUCID(ucid, *added);
    // The protection ends only now that the scheme has recorded the file.
    if (copied)
        removePathFromInflightLocalComponents(*copied);
    return added;
}

std::shared_ptr<VoruzaDCXManifestNode>
VoruzaDCXComposite::addChild(const std::shared_ptr<VoruzaDCXManifestNode>& node, const ManifestPtr& fromManifest,
                             const Ptr& ofComposite, const std::shared_ptr<VoruzaDCXManifestNode>& to,
                             unsigned long atIndex, const ManifestPtr& ofManifest, bool replaceExisting,
                             const OptString& newPath, ns::ErrorPtr* withError)
{
    checkCopyArguments(*this, node != nullptr, "node", fromManifest, ofComposite, ofManifest);
    bool sameComposite = ofComposite.get() == this;
    auto scheme = localStorage();

    VoruzaDCXManifest::ComponentList sources;
    fromManifest->componentsDescendedFromParent(*node, sources);
    // Maps a source component's id to the file for its new entry: a fresh copy, or the source's
    // own file within one composite.
    std::map<std::string, std::string> copyMap;
    auto undo = [&] {
        // Within one composite the map names files that the source still uses, so nothing may be
        // deleted.
        if (sameComposite)
            return;
        for (const auto& [id, path] : copyMap) {
            files().removeItemOrLog(path);
            removePathFromInflightLocalComponents(path);
        }
    };
    for (const auto& c : sources) {
        // Without an id a component's file could not be matched to its new entry below.
        auto id = c->componentId();
        if (!id)
            continue;
        // The error is dropped on purpose: a component without a local file is still inserted,
        // just without a file.
        auto sourceFile = ofComposite->localStorage()->pathOfComponent(*c, *fromManifest, *ofComposite, false, nullptr);
        if (!sourceFile || !voruzadcx::existsAt(*sourceFile))
            continue;
        if (sameComposite) {
            copyMap[*id] = *sourceFile;
            continue;
        }
        auto target = scheme->newPathOfComponent(*c, *ofManifest, *this, withError);
        if (!target) {
            undo();
            return nullptr;
        }
        // A folder that cannot be made shows in the copy's own error.
        (void)files().createDirectoryAtPath(ns::path::deletingLastComponent(*target), true);
        addPathToInflightLocalComponents(*target);
        if (!files().copyItemAtPath(*sourceFile, *target, withError)) {
            // This target is not in copyMap yet, so undo() would not reach it and its protection
            // has to be lifted here.
            removePathFromInflightLocalComponents(*target);
            undo();
            return nullptr;
        }
        copyMap[*id] = *target;
    }

    VoruzaDCXManifest::ComponentList added, removed;
    std::vector<std::string> addedOrgIds;
    auto inserted = ofManifest->insertChild(node, fromManifest, to, atIndex, replaceExisting, newPath, !sameComposite,
                                            &added, &addedOrgIds, &removed, withError);
    if (!inserted) {
        undo();
        return nullptr;
    }
    // Dropped before the new entries are recorded. If an id were in both lists, the reverse order
    // would drop the new record.
    for (const auto& c : removed)
        scheme->didRemoveComponent(*c, *ofManifest);
    for (size_t i = 0; i < added.size(); ++i) {
        const auto& record = added[i];
        // addedOrgIds runs parallel to added. With added {x, y}, original ids {a, b} and a file
        // only for a, x is recorded with a's file, while y looks up b in the source manifest and
        // takes over its UCID if there is one.
        const std::string orgId = i < addedOrgIds.size() ? addedOrgIds[i] : std::string();
        auto mapped = copyMap.find(orgId);
        if (mapped != copyMap.end()) {
            auto editable = recordingCopyOf(*record);
            if (!scheme->updateComponent(*editable, *ofManifest, *this, mapped->second, withError)) {
                // The entries stay as components without files of their own; no copy stays protected.
                undo();
                return nullptr;
            }
            ofManifest->setUCID(std::nullopt, *record);
        } else if (auto source = fromManifest->allComponents().find(orgId);
                   source != fromManifest->allComponents().end()) {
            if (auto ucid = fromManifest->UCIDOfComponent(*source->second))
                ofManifest->setUCID(ucid, *record);
        }
    }
    // Protection is lifted for all copies together, after the last entry is recorded. Within one
    // composite nothing was registered, so there is nothing to lift.
    if (!sameComposite)
        for (const auto& [id, path] : copyMap)
            removePathFromInflightLocalComponents(path);
    return inserted;
}

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXComposite::removeComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                    const ManifestPtr& fromManifest)
{
    // Without an explicit manifest the composite's own is used.
    auto m = fromManifest ? fromManifest : manifest();
    if (!m || !component)
        return nullptr;
    auto removed = m->removeComponent(component);
    if (removed) {
        // The scheme's record, the source href and the UCID are kept apart from the entry itself,
        // so each is dropped here. A leftover href entry would show up in verification as
        // belonging to an unknown component.
        localStorage()->didRemoveComponent(*removed, *m);
        m->setSourceHref(std::nullopt, *removed);
        m->setUCID(std::nullopt, *removed);
    }
    return removed;
}
