/*
 * Applies edits to a DCX composite through its manifest and keeps the local files that storage
 * records for components in step with it. An edit first gets the manifest, and where files or
 * other branches are involved the composite too, and raises if either is gone. New file content is
 * then placed at a path chosen by the local storage scheme, recorded there, and entered in the
 * manifest last, so that a refused manifest change can be rolled back. Copies between branches are
 * handed to the composite with both manifests. Misuse such as a nil argument raises an exception,
 * while failures of files, storage or manifest come back as a null or false result, in many calls
 * with an error filled in.
 */
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/VoruzaDCXLocalStoragePaths.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char* kReleased = "Using branch after the composite has been released";
constexpr const char* kFromReleased = "Using 'from' branch after its composite has been released";

// Raised for an argument that is itself nil. An object that is present but lacks a needed id or
// path goes to raiseNilProperty instead, which uses a different exception name, so handlers can
// tell the two apart.
[[noreturn]] void mutableBranchRaiseNilArgument(const char* name)
{
    ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {std::string(name)});
}

[[noreturn]] void raiseNilProperty(const char* name)
{
    ns::raise(ns::kInternalInconsistencyException, "Property '%@' must not be nil.", {std::string(name)});
}

ns::FileManager& mutableBranchFiles()
{
    return *ns::FileManager::defaultManager();
}

// Copies or moves `from` to `to`; whatever is at `to` gives way, and a moved file keeps its own metadata.
[[nodiscard]] bool placeFile(const std::string& from, const std::string& to, bool copy, ns::ErrorPtr* error)
{
    // The target is deleted before the source is read, so `from` and `to` must not name the same
    // file: the removal would destroy the source. The callers that place new content test samePath
    // first for this reason. A failed removal stops here, with the source still in place.
    if (voruzadcx::existsAt(to) && !mutableBranchFiles().removeItemAtPath(to, error))
        return false;
    return copy ? mutableBranchFiles().copyItemAtPath(from, to, error)
                : mutableBranchFiles().moveItemAtPath(from, to, error);
}

// Compares the standardized forms, so two spellings of one path count as equal. A match means the
// file already sits at its target, and neither placing nor a later undo applies to it.
bool samePath(const std::string& a, const std::string& b)
{
    return ns::path::standardizing(a) == ns::path::standardizing(b);
}

// Undoes a placed file: a copy goes, a moved file goes back where it came from.
void unplaceFile(const std::string& placed, const std::string& source, bool copy)
{
    // The undo runs while another failure is being reported, so its own error stays local and ends
    // in the log rather than replacing the caller's error.
    ns::ErrorPtr error;
    if (copy)
        mutableBranchFiles().removeItemOrLog(placed);
    else if (!placeFile(placed, source, false, &error))
        // The file is not lost, only left where it was placed: the log says where.
        ns::logWarning("File " + source + " not moved back from " + placed + ": " +
                       (error ? error->description() : std::string()));
}

// Returns the very same object when the component is already mutable, and a copy otherwise.
// Changes made through the result are therefore visible to a caller who passed a mutable
// component, and invisible to one who passed an immutable one.
std::shared_ptr<VoruzaDCXMutableComponent> mutableBranchEditable(const VoruzaDCXCompositeBranch::ComponentPtr& c)
{
    if (auto m = std::dynamic_pointer_cast<VoruzaDCXMutableComponent>(c))
        return m;
    return c->mutableCopy();
}

// The generated UUID is the whole file name, which keeps temporary files of separate calls apart.
// Nothing is created on disk here; the caller copies to the path and must remove whatever is left
// there.
std::string newTemporaryPath()
{
    return ns::path::appendingComponent(mutableBranchFiles().temporaryDirectory(), VoruzaStorageUtils::generateUuid());
}

// Guards the methods that hand a node straight to the manifest. A nil node raises the
// invalid-argument exception, a node without an id the internal-inconsistency one.
void checkNode(const VoruzaDCXCompositeBranch::NodePtr& node)
{
    if (!node)
        mutableBranchRaiseNilArgument("node");
    if (!node->nodeId())
        raiseNilProperty("node.nodeId");
}

// Same two-step test as checkNode, for components. A component passed to an update, move or
// removal must already carry an id; adding is different, as componentToAdd generates a missing
// one.
void checkComponent(const VoruzaDCXCompositeBranch::ComponentPtr& component)
{
    if (!component)
        mutableBranchRaiseNilArgument("component");
    if (!component->componentId())
        raiseNilProperty("component.componentId");
}

} // namespace

std::shared_ptr<VoruzaDCXCompositeMutableBranch>
VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                              std::shared_ptr<VoruzaDCXManifest> andManifest)
{
    return std::make_shared<VoruzaDCXCompositeMutableBranch>(composite, std::move(andManifest));
}

// The branch does not keep its composite alive by itself. The shared pointer returned here does,
// so callers hold it in a local variable for as long as they use the composite or its storage
// scheme.
std::shared_ptr<VoruzaDCXComposite> VoruzaDCXCompositeMutableBranch::requireComposite() const
{
    auto composite = weakComposite();
    if (!composite)
        ns::raise(ns::kInternalInconsistencyException, kReleased);
    return composite;
}

// Turns a missing manifest into an exception before anything is changed. The message is a
// parameter because callers word it differently.
std::shared_ptr<VoruzaDCXManifest> VoruzaDCXCompositeMutableBranch::requireManifest(const char* message) const
{
    auto m = manifest();
    if (!m)
        ns::raise(ns::kInternalInconsistencyException, message);
    return m;
}

// Checks the branch that content is copied from. It must run before `from` is dereferenced, which
// is why the copying methods call it first and read from->manifest() afterwards.
std::shared_ptr<VoruzaDCXComposite>
VoruzaDCXCompositeMutableBranch::requireSourceComposite(const std::shared_ptr<VoruzaDCXCompositeBranch>& from)
{
    if (!from)
        mutableBranchRaiseNilArgument("branch");
    auto composite = from->weakComposite();
    if (!composite)
        ns::raise(ns::kInternalInconsistencyException, kFromReleased);
    return composite;
}

// A branch without a manifest counts as not dirty. Unlike the setters below, this query does not
// raise in that case.
bool VoruzaDCXCompositeMutableBranch::isDirty() const
{
    auto m = manifest();
    return m && m->isDirty();
}

void VoruzaDCXCompositeMutableBranch::setName(const OptString& name)
{
    requireManifest("Manifest must be loaded.")->setName(name);
}
void VoruzaDCXCompositeMutableBranch::setType(const OptString& type)
{
    requireManifest("Manifest must be loaded.")->setType(type);
}
void VoruzaDCXCompositeMutableBranch::setLinks(const ns::DictionaryPtr& links)
{
    requireManifest("Manifest must be loaded.")->setLinks(links);
}
void VoruzaDCXCompositeMutableBranch::setEtag(const OptString& etag)
{
    requireManifest("Manifest must be loaded.")->setEtag(etag);
}

void VoruzaDCXCompositeMutableBranch::setCompositeState(const std::string& state)
{
    requireManifest("Manifest must be loaded.")->setCompositeState(state);
}

void VoruzaDCXCompositeMutableBranch::setValue(ns::Value value, const std::string& forKey)
{
    requireManifest("Manifest must be loaded.")->setValue(std::move(value), forKey);
}

void VoruzaDCXCompositeMutableBranch::removeValueForKey(const std::string& key)
{
    requireManifest("Manifest must be loaded.")->removeValueForKey(key);
}

// Marks the manifest as pending delete and removes nothing itself. A composite whose deletion is
// already committed raises, since going back from committed to pending would reverse the state
// order; marking a pending one again just sets the same state.
void VoruzaDCXCompositeMutableBranch::markCompositeForDeletion()
{
    auto m = requireManifest("Manifest must be loaded.");
    if (m->compositeState() == VoruzaDCXAssetStateCommittedDelete)
        ns::raise(ns::kInternalInconsistencyException, "Composite has already been deleted from server.");
    m->setCompositeState(VoruzaDCXAssetStatePendingDelete);
}

// --- adding ---

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::addComponent(const OptString& name, const OptString& withId, const OptString& withType,
                                              const OptString& withRelationship, const OptString& withPath,
                                              const NodePtr& toChild, const OptString& fromFile, bool copy,
                                              const OptString& fromHref, ns::ErrorPtr* withError)
{
    // The path is required here because the component is built from it. A nil id is allowed:
    // componentToAdd, reached through the overload called below, fills in a generated one and sets
    // the modified state.
    if (!withPath)
        mutableBranchRaiseNilArgument("path");
    auto c = VoruzaDCXMutableComponent::componentWithId(withId, withPath, name, withType, withRelationship);
    return addComponent(c, toChild, fromFile, copy, fromHref, withError);
}

// Supplies neither href nor UCID, so fromFile is the single possible source of content. If it is
// nil, internalAddComponent raises its invalid-argument exception.
VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::addComponent(
    const OptString& name, const OptString& withId, const OptString& withType, const OptString& withRelationship,
    const OptString& withPath, const NodePtr& toChild, const OptString& fromFile, bool copy, ns::ErrorPtr* withError)
{
    if (!withPath)
        mutableBranchRaiseNilArgument("path");
    auto c = VoruzaDCXMutableComponent::componentWithId(withId, withPath, name, withType, withRelationship);
    return internalAddComponent(c, toChild, fromFile, copy, std::nullopt, std::nullopt, withError);
}

// Adds a component whose content is identified by a UCID or an href, with no local file involved.
// At least one of the two must be given, otherwise internalAddComponent raises.
VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::addComponentWithUCID(
    const OptString& name, const OptString& withId, const OptString& withType, const OptString& withRelationship,
    const OptString& withPath, const NodePtr& toChild, const OptString& withUCID, const OptString& fromHref,
    ns::ErrorPtr* withError)
{
    if (!withPath)
        mutableBranchRaiseNilArgument("path");
    auto c = VoruzaDCXMutableComponent::componentWithId(withId, withPath, name, withType, withRelationship);
    return addComponent(c, toChild, fromHref, withUCID, withError);
}

namespace {
// Prepares a caller's component for adding. All changes go to a mutable copy, so the caller's
// object keeps its state and id. The copy is marked modified whatever state it had before, and an
// existing id is kept, so a duplicate id is left for the manifest to judge.
std::shared_ptr<VoruzaDCXMutableComponent> componentToAdd(const VoruzaDCXCompositeBranch::ComponentPtr& component)
{
    if (!component)
        mutableBranchRaiseNilArgument("componentToAdd");
    if (!component->path())
        raiseNilProperty("componentToAdd.path");
    auto c = component->mutableCopy();
    c->setState(std::string(VoruzaDCXAssetStateModified));
    if (!c->componentId())
        c->setComponentId(VoruzaStorageUtils::generateUuid());
    return c;
}
} // namespace

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::addComponent(const ComponentPtr& component, const NodePtr& toChild,
                                              const OptString& fromFile, bool copy, const OptString& fromHref,
                                              ns::ErrorPtr* withError)
{
    return internalAddComponent(componentToAdd(component), toChild, fromFile, copy, fromHref, std::nullopt, withError);
}

VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::addComponent(const ComponentPtr& component,
                                                                                     const NodePtr& toChild,
                                                                                     const OptString& fromFile,
                                                                                     bool copy, ns::ErrorPtr* withError)
{
    return addComponent(component, toChild, fromFile, copy, std::nullopt, withError);
}

// The two optional strings are an href and a UCID, not a file path. The file is passed on as nil
// with copy false, so the local storage steps of internalAddComponent are skipped.
VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::addComponent(const ComponentPtr& component,
                                                                                     const NodePtr& toChild,
                                                                                     const OptString& fromHref,
                                                                                     const OptString& withUCID,
                                                                                     ns::ErrorPtr* withError)
{
    return internalAddComponent(componentToAdd(component), toChild, std::nullopt, false, fromHref, withUCID, withError);
}

// Common end point of the add overloads. With a file it runs in three stages: place the file,
// record its path with the storage scheme, enter the component in the manifest. Without a file it
// goes straight to the manifest. A null result means that the component was not added.
VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::internalAddComponent(const ComponentPtr& component, const NodePtr& toChild,
                                                      const OptString& fromFile, bool copy, const OptString& fromHref,
                                                      const OptString& withUCID, ns::ErrorPtr* withError)
{
    auto m = requireManifest("Manifest must be loaded.");
    // A file may come with an href, but not with a UCID. For example, file plus href passes both
    // tests, file plus UCID stops at this one, and three nil values stop at the next.
    if (fromFile && withUCID)
        ns::raise(ns::kInvalidArgumentException, "UCID and sourceFile both cannot be specified");
    if (!fromFile && !fromHref && !withUCID)
        ns::raise(ns::kInvalidArgumentException, "sourceFile and sourceHref must not both be nil");
    auto composite = requireComposite();
    auto scheme = composite->localStorage();
    auto c = mutableBranchEditable(component);

    // Stays empty unless a file was really copied or moved. When the source already lay at its
    // target, a later failure must not delete it or move it away.
    OptString placed;
    if (fromFile) {
        auto target = scheme->newPathOfComponent(*c, *m, *composite, withError);
        if (!target)
            return nullptr;
        // A folder that cannot be made shows in the placing's own error.
        (void)mutableBranchFiles().createDirectoryAtPath(ns::path::deletingLastComponent(*target), true);
        if (!samePath(*fromFile, *target)) {
            // The target is registered as in flight before the file appears there, and is taken
            // off again once the scheme has recorded it or a step has failed. Any new exit added
            // between these points has to take it off as well.
            composite->addPathToInflightLocalComponents(*target);
            if (!placeFile(*fromFile, *target, copy, withError)) {
                composite->removePathFromInflightLocalComponents(*target);
                return nullptr;
            }
            placed = target;
        }
        bool recorded = scheme->updateComponent(*c, *m, *composite, target, withError);
        // Comes before the test of `recorded` so that the path leaves the in-flight set on success
        // and failure alike.
        composite->removePathFromInflightLocalComponents(*target);
        // A recorded-but-unused file is left for the clean-up.
        if (!recorded)
            return nullptr;
    }

    // Without a parent node the manifest overload that takes no node is used; a null node is not
    // passed on.
    auto added = toChild ? m->addComponent(c, nullptr, toChild, std::nullopt, withError)
                         : m->addComponent(c, nullptr, std::nullopt, withError);
    if (added) {
        // Href and UCID are set after the add and on the component the manifest returned, so a
        // rejected component leaves neither behind. Both calls also run with nil values, which
        // gives the new entry exactly the sources named in this call.
        m->setSourceHref(fromHref, *added);
        m->setUCID(withUCID, *added);
        return added;
    }
    // The manifest refused the component, so the file is taken back and the scheme is told to drop
    // the record it made above. This happens just for a file placed by this call, in a scheme
    // whose component files are immutable.
    if (placed && scheme->localComponentAssetsAreImmutable()) {
        unplaceFile(*placed, *fromFile, copy);
        scheme->didRemoveComponent(*c, *m);
    }
    return nullptr;
}

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::addComponent(const ComponentPtr& component, const NodePtr& toChild,
                                              const OptString& fromFile, bool copy, const MetadataPtr& withMetadata,
                                              ns::ErrorPtr* withError)
{
    // From here on workFile is what gets added. It is either the caller's file or a temporary copy
    // that already has the metadata written into it. Metadata that cannot be embedded ends up in a
    // separate component next to the added one.
    OptString workFile = fromFile;
    OptString temporary;
    bool embedded = false;
    if (fromFile && withMetadata && VoruzaDCXFileMetadata::isMetadataUpdatableForFile(*fromFile)) {
        // With copy true the caller's file must stay as it is, so the metadata goes into a
        // temporary copy. With copy false the file is being given away anyway and is edited in
        // place, before the add.
        if (copy) {
            temporary = newTemporaryPath();
            if (mutableBranchFiles().copyItemAtPath(*fromFile, *temporary))
                workFile = temporary;
            else
                temporary.reset(); // the file goes in as a plain copy with its metadata beside it
        }
        // The condition excludes the case where a copy was asked for but the temporary one could
        // not be made: workFile is then still the caller's own file, and writing metadata would
        // alter it.
        if (!copy || temporary)
            embedded = VoruzaDCXFileMetadata::updateMetadata(withMetadata, *workFile, nullptr);
    }
    // A temporary copy is ours to move in.
    auto added = addComponent(component, toChild, workFile, temporary ? false : copy, withError);
    // After a successful add the temporary file has been moved away. It can still be here when the
    // add failed, either because it never left or because unplaceFile moved it back, and then it
    // is deleted.
    if (temporary && voruzadcx::existsAt(*temporary))
        mutableBranchFiles().removeItemOrLog(*temporary);
    // Runs after the add because the parent is looked up from the component's place in the branch.
    // A failure here is not reported: the component itself is in and is still returned.
    if (added && withMetadata && !embedded)
        _addSideBySideMetadata(withMetadata, added, nullptr);
    return added;
}

// --- updating ---

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::updateComponent(const ComponentPtr& component, const OptString& fromFile, bool copy,
                                                 const OptString& withUCID, ns::ErrorPtr* withError)
{
    // Replaces a component's content with a file or a UCID, or with neither, in which case just
    // the component's manifest entry is updated. The old path and href are read first, since the
    // steps below overwrite them and the rollback at the end needs them.
    auto m = requireManifest("Manifest not loaded");
    checkComponent(component);
    if (fromFile && withUCID)
        ns::raise(ns::kInvalidArgumentException, "Both sourceFile and UCID cannot be provided");
    auto composite = requireComposite();
    auto scheme = composite->localStorage();
    bool immutable = scheme->localComponentAssetsAreImmutable();

    auto oldUCID = m->UCIDOfComponent(*component);
    auto mc = mutableBranchEditable(component);
    OptString oldPath;
    // The old path must be asked for before the scheme records the new one. It is needed just for
    // the rollback, which is limited to immutable component files, and it is not looked up for a
    // component that had a UCID.
    if (!oldUCID && immutable)
        oldPath = scheme->pathOfComponent(*component, *m, *composite, false, nullptr);
    auto oldHref = m->sourceHrefOfComponent(*component);

    OptString newPath;
    bool placedFile = false;
    if (fromFile || withUCID) {
        if (withUCID) {
            // The length belonged to the previous content and does not hold for what the UCID
            // refers to, so it is cleared. The state moves to modified just from unmodified, so
            // that a pending deletion, for instance, is not overwritten.
            mc->setLength(ns::Value());
            if (mc->state() == VoruzaDCXAssetStateUnmodified)
                mc->setState(std::string(VoruzaDCXAssetStateModified));
        } else {
            newPath = scheme->newPathOfComponent(*mc, *m, *composite, withError);
            if (!newPath)
                return nullptr;
            // A folder that cannot be made shows in the placing's own error.
            (void)mutableBranchFiles().createDirectoryAtPath(ns::path::deletingLastComponent(*newPath), true);
            // A file already lying at the new path is neither moved nor marked: the state stays as
            // it was, and placedFile stays false so that the rollback leaves the file alone.
            if (!samePath(*fromFile, *newPath)) {
                composite->addPathToInflightLocalComponents(*newPath);
                if (!placeFile(*fromFile, *newPath, copy, withError)) {
                    composite->removePathFromInflightLocalComponents(*newPath);
                    return nullptr;
                }
                if (mc->state() == VoruzaDCXAssetStateUnmodified)
                    mc->setState(std::string(VoruzaDCXAssetStateModified));
                placedFile = true;
            }
        }
        // For a UCID newPath is empty, and the scheme is told so, which replaces the record of a
        // local file. If recording fails the method returns before UCID, href or component are
        // changed in the manifest.
        bool recorded = scheme->updateComponent(*mc, *m, *composite, newPath, withError);
        if (newPath)
            composite->removePathFromInflightLocalComponents(*newPath);
        if (!recorded)
            return nullptr;
        // The new content replaces both earlier references. A file update passes a nil UCID, which
        // clears an old one, and the old href goes in either case because it described the
        // previous content.
        m->setUCID(withUCID, *mc);
        m->setSourceHref(std::nullopt, *component);
    }

    // Last step, because it is the one that makes the change visible in the manifest. With a file,
    // everything done before it is undone below if it fails.
    auto stored = m->updateComponent(mc, withError);
    if (!stored && newPath) {
        // Rollback in reverse: the scheme's record goes back to the old path first, then the
        // placed file is removed or returned. A copied file is deleted, a moved one goes back to
        // fromFile, so the caller can try again with the same arguments.
        if (immutable) {
            ns::ErrorPtr restoreError;
            // the update's own failure is the one reported; a record left on the new path is logged
            if (oldPath && !scheme->updateComponent(*mc, *m, *composite, oldPath, &restoreError))
                ns::logWarning("Component " + mc->componentId().value_or("") + " not recorded back at " + *oldPath +
                               ": " + (restoreError ? restoreError->description() : std::string()));
            if (placedFile)
                unplaceFile(*newPath, *fromFile, copy);
        }
        if (oldHref)
            m->setSourceHref(oldHref, *component);
    }
    return stored;
}

VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::updateComponent(const ComponentPtr& component,
                                                                                        const OptString& fromFile,
                                                                                        bool copy,
                                                                                        ns::ErrorPtr* withError)
{
    return updateComponent(component, fromFile, copy, std::nullopt, withError);
}

VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::updateComponent(const ComponentPtr& component,
                                                                                        const OptString& withUCID,
                                                                                        ns::ErrorPtr* withError)
{
    return updateComponent(component, std::nullopt, false, withUCID, withError);
}

// --- moving, copying, removing ---

VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::moveComponent(const ComponentPtr& component,
                                                                                      const NodePtr& toChild,
                                                                                      ns::ErrorPtr* withError)
{
    checkComponent(component);
    return requireManifest("Manifest must be loaded.")->moveComponent(component, toChild, withError);
}

// The composite does the copying, since it can reach the storage of both sides. `source` and
// `composite` stay in local variables so that neither can be released during the call. They may be
// the same composite when both branches belong to it.
VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::copyComponent(
    const ComponentPtr& component, const std::shared_ptr<VoruzaDCXCompositeBranch>& from, const NodePtr& toChild,
    const OptString& newPath, ns::ErrorPtr* withError)
{
    auto source = requireSourceComposite(from);
    auto composite = requireComposite();
    return composite->addComponent(component, from->manifest(), source, toChild, manifest(), false, newPath, withError);
}

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::copyComponent(const ComponentPtr& component,
                                               const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                                               const NodePtr& toChild, ns::ErrorPtr* withError)
{
    return copyComponent(component, from, toChild, std::nullopt, withError);
}

// Takes the other branch's version of a component this branch already has. It is the same
// composite call as in copyComponent, but with the flag set to true and without a target node or
// new path.
VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::updateComponent(
    const ComponentPtr& component, const std::shared_ptr<VoruzaDCXCompositeBranch>& from, ns::ErrorPtr* withError)
{
    auto source = requireSourceComposite(from);
    auto composite = requireComposite();
    return composite->addComponent(component, from->manifest(), source, nullptr, manifest(), true, std::nullopt,
                                   withError);
}

// Goes through the composite and not directly to the manifest, so a released composite raises
// here, whereas removeChild carries on without one.
VoruzaDCXCompositeBranch::ComponentPtr VoruzaDCXCompositeMutableBranch::removeComponent(const ComponentPtr& component)
{
    checkComponent(component);
    auto composite = requireComposite();
    return composite->removeComponent(component, manifest());
}

// --- child nodes ---

VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeMutableBranch::updateChild(const NodePtr& node,
                                                                               ns::ErrorPtr* withError)
{
    checkNode(node);
    return requireManifest("Manifest must be loaded.")->updateChild(node, withError);
}

// The node must already have an id; none is generated here. A null toParent selects the manifest
// overload without a parent, and the same holds for insertChild and moveChild.
VoruzaDCXCompositeBranch::NodePtr
VoruzaDCXCompositeMutableBranch::addChild(const NodePtr& node, const NodePtr& toParent, ns::ErrorPtr* withError)
{
    checkNode(node);
    auto m = requireManifest("Manifest must be loaded.");
    return toParent ? m->addChild(node, toParent, withError) : m->addChild(node, withError);
}

VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeMutableBranch::insertChild(const NodePtr& node,
                                                                               const NodePtr& parent,
                                                                               unsigned long atIndex,
                                                                               ns::ErrorPtr* withError)
{
    checkNode(node);
    auto m = requireManifest("Manifest must be loaded.");
    return parent ? m->insertChild(node, parent, atIndex, withError) : m->insertChild(node, atIndex, withError);
}

VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeMutableBranch::moveChild(const NodePtr& node,
                                                                             const NodePtr& toParent,
                                                                             unsigned long toIndex,
                                                                             ns::ErrorPtr* withError)
{
    checkNode(node);
    auto m = requireManifest("Manifest must be loaded.");
    return toParent ? m->moveChild(node, toParent, toIndex, withError) : m->moveChild(node, toIndex, withError);
}

// Removes a node and then cleans up after each component the manifest reports as removed with it.
// The list is filled by the manifest call, so the loop has to follow it.
VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeMutableBranch::removeChild(const NodePtr& node)
{
    checkNode(node);
    auto m = requireManifest("Manifest must be loaded.");
    VoruzaDCXManifest::ComponentList removed;
    auto answer = m->removeChild(node, &removed);
    // A released composite is accepted here. The storage notice is then skipped, while the hrefs
    // and UCIDs are still cleared from the manifest.
    auto composite = weakComposite();
    for (const auto& c : removed) {
        if (composite)
            composite->localStorage()->didRemoveComponent(*c, *m);
        m->setSourceHref(std::nullopt, *c);
        m->setUCID(std::nullopt, *c);
    }
    return answer;
}

VoruzaDCXCompositeBranch::NodePtr
VoruzaDCXCompositeMutableBranch::copyChild(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                                           const NodePtr& toParent, unsigned long toIndex, const OptString& withPath,
                                           ns::ErrorPtr* withError)
{
    auto source = requireSourceComposite(from);
    auto composite = requireComposite();
    return composite->addChild(node, from->manifest(), source, toParent, toIndex, manifest(), false, withPath,
                               withError);
}

VoruzaDCXCompositeBranch::NodePtr
VoruzaDCXCompositeMutableBranch::copyChild(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                                           const NodePtr& toParent, unsigned long toIndex, ns::ErrorPtr* withError)
{
    return copyChild(node, from, toParent, toIndex, std::nullopt, withError);
}

// Takes the other branch's version of a node. The parent is null and the index 0, and the true
// flag tells the composite that this is an update, where copyChild passes false.
VoruzaDCXCompositeBranch::NodePtr
VoruzaDCXCompositeMutableBranch::updateChild(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                                             ns::ErrorPtr* withError)
{
    auto source = requireSourceComposite(from);
    auto composite = requireComposite();
    return composite->addChild(node, from->manifest(), source, nullptr, 0, manifest(), true, std::nullopt, withError);
}

// Copies a node so that its components have files of their own. copyChild makes the node, then
// each component is given a fresh copy of its local file through updateComponent. It is all or
// nothing: if a file is missing or an update fails, the new node is removed again and null is
// returned.
VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeMutableBranch::copyChildAsNewNode(
    const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from, const NodePtr& toParent,
    unsigned long toIndex, const std::string& withPath, ns::ErrorPtr* withError)
{
    auto copy = copyChild(node, from, toParent, toIndex, OptString(withPath), withError);
    if (!copy)
        return nullptr;
    // Component names may start with the id of their node and a plus sign. With source node "n1"
    // and copy "n2", the name "n1+cover" matches the three characters "n1+", keeps "cover" and
    // becomes "n2+cover". Names without that prefix stay unchanged.
    const std::string oldPrefix = node->nodeId().value_or("") + "+";
    const std::string newPrefix = copy->nodeId().value_or("") + "+";
    // The copy lists its components in the source's order; the source tells what the user deleted.
    const auto sources = from->getComponentsOf(node);
    // Both lists are taken before the loop, which removes and updates components as it goes.
    // Indexes therefore keep matching between source and copy even after a removal.
    const auto copies = getComponentsOf(copy);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const auto& component = copies[i];
        // The state comes from the source component at the same position; the copy's own state is
        // used if the source list is shorter. Pending and committed deletions are both dropped,
        // and this test precedes the file check so that a deleted component without a file does
        // not fail the whole copy.
        const auto state = i < sources.size() ? sources[i]->state() : component->state();
        if (state == std::string(VoruzaDCXAssetStatePendingDelete) ||
            state == std::string(VoruzaDCXAssetStateCommittedDelete)) {
            removeComponent(component);
            continue;
        }
        // The path lookup's own error is discarded, because a missing path and a path without a
        // file are reported alike, with one error naming the component and the source node.
        auto file = pathForComponent(*component, nullptr);
        if (!file || !voruzadcx::existsAt(*file)) {
            // Half a copy would share or lose files: the copy goes again and the caller hears which one.
            removeChild(copy);
            if (withError) {
                auto info = ns::Dictionary::create();
                info->setObject("Component " + component->componentId().value_or("") + " of node " +
                                    node->nodeId().value_or("") + " has no local file.",
                                ns::kLocalizedDescriptionKey);
                *withError = ns::Error::create(VoruzaDCXErrorDomain, VoruzaDCXErrorMissingComponentFile, info);
            }
            return nullptr;
        }
        auto own = component->mutableCopy();
        const auto name = own->name().value_or("");
        if (!oldPrefix.empty() && name.compare(0, oldPrefix.size(), oldPrefix) == 0)
            own->setName(newPrefix + name.substr(oldPrefix.size()));
        // Passing the component's current file with copy true makes updateComponent place a second
        // file and leave the first where it is. The renamed component is stored by the same call.
        if (!updateComponent(own, file, true, withError)) {
            removeChild(copy);
            return nullptr;
        }
    }
    // Looked up again by id, since `copy` was obtained before the components were updated or
    // removed.
    return getChildWithId(copy->nodeId().value_or(""));
}

// --- writing ---

bool VoruzaDCXCompositeMutableBranch::writeManifestTo(const std::string& path, ns::ErrorPtr* withError)
{
    auto m = requireManifest("Manifest must be loaded.");
    // A bare file name has no folder part, and creating a folder from an empty path is skipped.
    // Otherwise the folder is created first, as the write needs it.
    std::string folder = ns::path::deletingLastComponent(path);
    if (!folder.empty() && !mutableBranchFiles().createDirectoryAtPath(folder, true, withError))
        return false;
    if (!m->writeToFile(path, true, withError))
        return false;
    // Asked for after the manifest has been written. Requesting it earlier could drop files that
    // the manifest still on disk refers to if the write then failed.
    requireComposite()->requestDeletionOfUnsusedLocalFiles();
    return true;
}

// --- metadata ---

std::shared_ptr<VoruzaDCXMutableMetadata> VoruzaDCXCompositeMutableBranch::mutableMetadata()
{
    // Gives the caller metadata that can be edited in place. Metadata that is already mutable is
    // returned as it is. Otherwise a mutable copy is handed to setMetadata first, so that edits
    // are made to the object the branch was given. Null means the branch has no metadata.
    auto held = metadata();
    if (!held)
        return nullptr;
    if (held->isMutable())
        return std::static_pointer_cast<VoruzaDCXMutableMetadata>(held);
    auto editableCopy = held->mutableCopy();
    setMetadata(editableCopy);
    return editableCopy;
}

std::shared_ptr<VoruzaDCXMutableMetadata>
VoruzaDCXCompositeMutableBranch::getOrCreateMetadataForElement(const NodePtr& element, ns::ErrorPtr*)
{
    // Finds the element's metadata or creates it and saves it as a component of that element. The
    // result is a mutable copy, so edits to it have to be saved by the caller. Null is returned
    // when no metadata could be created.
    if (!element)
        mutableBranchRaiseNilArgument("element");
    auto found = metadataForElement(*element);
    if (!found) {
        found = VoruzaDCXMetadata::createFromElement(*element);
        if (!found)
            return nullptr;
        found->saveAsComponentOf(element, *this, "META-INF/metadata.xml", nullptr);
    }
    return found->mutableCopy();
}

// Brings over the composite's metadata in one of two ways. Metadata loaded in the source is saved
// into this branch, as it may differ from the stored component; otherwise the stored component is
// copied. A source with neither leaves this branch unchanged and counts as success.
bool VoruzaDCXCompositeMutableBranch::copyMetadataFrom(VoruzaDCXCompositeBranch& source, ns::ErrorPtr* withError)
{
    if (auto loaded = source.loadedMetadata()) {
        if (!loaded->saveInCompositeBranch(*this, withError))
            return false;
        auto theirs = VoruzaDCXMetadata::getMetadataComponentInBranch(source);
        auto ours = VoruzaDCXMetadata::getMetadataComponentInBranch(*this);
        if (theirs && ours) {
            auto updated = ours->mutableCopy();
            // Saving goes through this branch, so the etag of the source's component is carried
            // over separately. The update passes no file and no UCID, which changes the manifest
            // entry and leaves the content alone.
            updated->setEtag(theirs->etag());
            if (!updateComponent(updated, std::nullopt, false, withError))
                return false;
        }
        return true;
    }
    if (auto theirs = VoruzaDCXMetadata::getMetadataComponentInBranch(source)) {
        // shared_from_this needs `source` to be owned by a shared pointer already; a branch on the
        // stack cannot be passed here.
        if (!updateComponent(theirs, std::static_pointer_cast<VoruzaDCXCompositeBranch>(source.shared_from_this()),
                             withError))
            return false;
        // Metadata held from before the copy no longer matches the component just brought in, so
        // it is dropped.
        setMetadata(nullptr);
    }
    return true;
}

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeMutableBranch::_addSideBySideMetadata(const MetadataPtr& metadata, const ComponentPtr& forComponent,
                                                        ns::ErrorPtr* withError)
{
    // Returns null without filling in withError when there is nothing to attach or no path to
    // derive the new one from.
    if (!metadata || !forComponent || !forComponent->path())
        return nullptr;
    // The metadata component gets the same parent as the component it describes, and its path is
    // derived from that component's path. The component must therefore already be in this branch.
    auto parent = findParentOfComponent(*forComponent);
    return metadata->saveAsComponentOf(parent, *this, _pathForSideBySideXMP(*forComponent->path()), withError);
}

bool VoruzaDCXCompositeMutableBranch::updateMetadata(const MetadataPtr& metadata, const ComponentPtr& forComponent,
                                                     ns::ErrorPtr* withError)
{
    if (!metadata)
        mutableBranchRaiseNilArgument("metadata");
    checkComponent(forComponent);
    // A separate metadata component that already exists takes precedence over embedding, so an
    // update does not leave two diverging sets of metadata.
    if (auto sideBySide = _sideBySideMetadataComponentFor(*forComponent))
        return metadata->updateComponent(sideBySide, *this, withError) != nullptr;
    auto file = pathForComponent(*forComponent, withError);
    if (!file)
        return false;
    if (VoruzaDCXFileMetadata::isMetadataUpdatableForFile(*file)) {
        // The metadata is written into a temporary copy and not into the stored file, which stays
        // intact if writing fails. updateComponent then moves the copy in as new content.
        auto temporary = newTemporaryPath();
        if (!mutableBranchFiles().copyItemAtPath(*file, temporary, withError))
            return false;
        if (VoruzaDCXFileMetadata::updateMetadata(metadata, temporary, withError) &&
            updateComponent(forComponent, temporary, false, withError))
            return true;
        // Reached when embedding or the component update failed. A temporary file still present is
        // deleted, and the method falls through to a separate metadata component. A failed copy
        // above returns false at once, without this fallback.
        if (voruzadcx::existsAt(temporary))
            mutableBranchFiles().removeItemOrLog(temporary);
    }
    return _addSideBySideMetadata(metadata, forComponent, withError) != nullptr;
}
