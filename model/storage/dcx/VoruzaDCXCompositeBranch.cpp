/*
 * Resolves the components of one manifest to nodes, local files and XMP metadata. Lookups take
 * their own reference to the manifest through manifest() and work on it after lock_ is released,
 * so a concurrent setManifest cannot destroy it under them. File paths need the composite, which
 * is locked from its weak pointer for the length of a call. The same mutex guards the cached
 * metadata, and since it is not recursive, no method may call manifest() or loadedMetadata() while
 * holding it.
 */
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"

// Instances must be owned by a shared_ptr: metadata() and metadataForElement() call
// shared_from_this(), which throws std::bad_weak_ptr on a branch that is not.
VoruzaDCXCompositeBranch::VoruzaDCXCompositeBranch(std::weak_ptr<VoruzaDCXComposite> composite,
                                                   std::shared_ptr<VoruzaDCXManifest> manifest)
    : manifest_(std::move(manifest)), weakComposite_(std::move(composite))
{
}

std::shared_ptr<VoruzaDCXCompositeBranch>
VoruzaDCXCompositeBranch::compositeBranchWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                       std::shared_ptr<VoruzaDCXManifest> andManifest)
{
    // The composite is turned into a weak pointer here, so a branch does not keep its composite
    // alive.
    return std::make_shared<VoruzaDCXCompositeBranch>(composite, std::move(andManifest));
}

std::shared_ptr<VoruzaDCXManifest> VoruzaDCXCompositeBranch::manifest() const
{
    // The lock covers copying the pointer, not later use of the manifest, so changes to the
    // manifest's content are not serialised by it.
    std::lock_guard lock(lock_);
    return manifest_;
}

void VoruzaDCXCompositeBranch::setManifest(std::shared_ptr<VoruzaDCXManifest> manifest)
{
    std::lock_guard lock(lock_);
    manifest_ = std::move(manifest);
    // The cached metadata came from a component of the old manifest. After the reset the next
    // metadata() call loads from the new one.
    metadata_.reset();
}

std::shared_ptr<VoruzaDCXCompositeMutableBranch> VoruzaDCXCompositeBranch::mutableCopy() const
{
    auto source = manifest();
    if (!source)
        return nullptr;
    // Going through the local data gives the copy a manifest of its own, so edits to it do not
    // reach this branch.
    auto copy = VoruzaDCXManifest::createWithData(source->localData());
    if (!copy)
        return nullptr;
    auto branch = std::make_shared<VoruzaDCXCompositeMutableBranch>(weakComposite_, copy);
    // Asks loadedMetadata() and not metadata(), so copying a branch does not make it load its
    // metadata. The copy gets its own mutable object, which leaves the cache here unchanged.
    if (auto loaded = loadedMetadata())
        branch->setMetadata(loaded->mutableCopy());
    return branch;
}

std::optional<std::string> VoruzaDCXCompositeBranch::name() const
{
    auto m = manifest();
    // A branch without a manifest answers like a manifest without a name; callers cannot tell the
    // two apart from the result.
    return m ? m->name() : std::nullopt;
}

std::optional<std::string> VoruzaDCXCompositeBranch::type() const
{
    auto m = manifest();
    return m ? m->type() : std::nullopt;
}

ns::DictionaryPtr VoruzaDCXCompositeBranch::links() const
{
    auto m = manifest();
    return m ? m->links() : nullptr;
}

std::optional<std::string> VoruzaDCXCompositeBranch::compositeState() const
{
    auto m = manifest();
    return m ? std::optional<std::string>(m->compositeState()) : std::nullopt;
}

std::optional<std::string> VoruzaDCXCompositeBranch::etag() const
{
    auto m = manifest();
    return m ? m->etag() : std::nullopt;
}

std::shared_ptr<VoruzaDCXMutableManifestNode> VoruzaDCXCompositeBranch::rootNode() const
{
    auto m = manifest();
    return m ? m->rootNode() : nullptr;
}

// Metadata.

VoruzaDCXCompositeBranch::MetadataPtr VoruzaDCXCompositeBranch::metadata()
{
    if (auto cached = loadedMetadata())
        return cached;
    // Looking up and loading run with lock_ released, because both are handed this branch and a
    // call back into manifest() would deadlock.
    auto component = VoruzaDCXMetadata::getMetadataComponentInBranch(*this);
    if (!component)
        return nullptr;
    auto loaded = VoruzaDCXMetadata::createWithCompositeBranch(shared_from_this(), component);
    std::lock_guard lock(lock_);
    // Two threads may both get here with an object of their own. The first one stored wins and
    // both return it, so edits are not split over two objects. A failed load stores null, and the
    // next call tries again.
    if (!metadata_)
        metadata_ = loaded;
    return metadata_;
}

VoruzaDCXCompositeBranch::MetadataPtr VoruzaDCXCompositeBranch::loadedMetadata() const
{
    // Null means that nothing is cached, not that the branch has no metadata.
    std::lock_guard lock(lock_);
    return metadata_;
}

bool VoruzaDCXCompositeBranch::isMetadataModified()
{
    // Unsaved edits sit in the cached object before the component's state shows them, so the cache
    // is asked first. Without a dirty cache the component's state decides.
    if (auto cached = loadedMetadata(); cached && cached->isDirty())
        return true;
    auto component = VoruzaDCXMetadata::getMetadataComponentInBranch(*this);
    return component && component->state() == std::string(VoruzaDCXAssetStateModified);
}

void VoruzaDCXCompositeBranch::setMetadata(MetadataPtr metadata)
{
    // Marked before it is published under the lock, so other threads do not get an unmarked object
    // from the cache. Passing null empties the cache.
    if (metadata)
        metadata->_markAsCompositeMetadata();
    std::lock_guard lock(lock_);
    metadata_ = std::move(metadata);
}

VoruzaDCXCompositeBranch::MetadataPtr
VoruzaDCXCompositeBranch::metadataForElement(const VoruzaDCXManifestNode& elementNode)
{
    auto nodePath = elementNode.absolutePath();
    if (!elementNode.path() || !nodePath)
        ns::raise(ns::kInternalInconsistencyException, "elementNode must have a path property");
    // A node at "/elements/a" gives "/elements/a/META-INF/metadata.xml". The result is created
    // anew on each call and does not enter metadata_, which belongs to the composite as a whole.
    auto component = getComponentWithAbsolutePath(ns::path::appendingComponent(*nodePath, "META-INF/metadata.xml"));
    return component ? VoruzaDCXMetadata::createWithCompositeBranch(shared_from_this(), component) : nullptr;
}

bool VoruzaDCXCompositeBranch::loadManifestFrom(const std::string& path, ns::ErrorPtr* withError)
{
    auto loaded = VoruzaDCXManifest::manifestWithContentsOfFile(path, withError);
    if (!loaded)
        return false;
    // The flag is cleared before the manifest is published, so readers do not see a freshly loaded
    // one as dirty. When loading fails, the present manifest and metadata stay.
    loaded->setIsDirty(false);
    setManifest(loaded);
    return true;
}

// Lookups.

ns::Value VoruzaDCXCompositeBranch::valueForKey(const std::string& key) const
{
    auto m = manifest();
    return m ? m->valueForKey(key) : ns::Value();
}

std::vector<VoruzaDCXCompositeBranch::ComponentPtr> VoruzaDCXCompositeBranch::getComponentsOf(const NodePtr& node) const
{
    auto m = manifest();
    if (!m)
        return {};
    return node ? m->componentsOfChild(*node) : m->components();
}

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeBranch::getComponentWithId(const std::string& componentId) const
{
    auto m = manifest();
    if (!m)
        return nullptr;
    // The iterator is compared with end() from a second call, so allComponents() has to return the
    // same container each time and not a copy.
    auto found = m->allComponents().find(componentId);
    return found == m->allComponents().end() ? nullptr : found->second;
}

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeBranch::getComponentWithAbsolutePath(const std::string& absolutePath) const
{
    auto m = manifest();
    return m ? m->componentWithAbsolutePath(absolutePath) : nullptr;
}

VoruzaDCXCompositeBranch::NodePtr
VoruzaDCXCompositeBranch::findParentOfComponent(const VoruzaDCXComponent& component) const
{
    auto m = manifest();
    return m ? m->findParentOfComponent(component) : nullptr;
}

std::vector<VoruzaDCXCompositeBranch::ComponentPtr> VoruzaDCXCompositeBranch::getAllComponents() const
{
    std::vector<ComponentPtr> all;
    if (auto m = manifest()) {
        // The vector is a snapshot with its own references, so callers may add or remove
        // components while they walk through it.
        all.reserve(m->allComponents().size());
        for (const auto& [id, component] : m->allComponents())
            all.push_back(component);
    }
    return all;
}

bool VoruzaDCXCompositeBranch::isComponentUnmanaged(const ComponentPtr& component) const
{
    auto m = manifest();
    // A component counts as unmanaged when the manifest records a UCID for it. A null component or
    // a missing manifest gives false.
    return component && m && m->UCIDOfComponent(*component).has_value();
}

std::vector<VoruzaDCXCompositeBranch::NodePtr> VoruzaDCXCompositeBranch::getChildrenOf(const NodePtr& node) const
{
    auto m = manifest();
    if (!m)
        return {};
    return node ? m->childrenOf(*node) : m->children();
}

VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeBranch::getChildWithId(const std::string& nodeId) const
{
    auto m = manifest();
    if (!m)
        return nullptr;
    auto found = m->allChildren().find(nodeId);
    return found == m->allChildren().end() ? nullptr : found->second;
}

VoruzaDCXCompositeBranch::NodePtr
VoruzaDCXCompositeBranch::getChildWithAbsolutePath(const std::string& absolutePath) const
{
    auto m = manifest();
    return m ? m->childWithAbsolutePath(absolutePath) : nullptr;
}

VoruzaDCXCompositeBranch::NodePtr VoruzaDCXCompositeBranch::findParentOfChild(const VoruzaDCXManifestNode& node,
                                                                              long* foundIndex) const
{
    auto m = manifest();
    // Without a manifest *foundIndex is not written, so look at the returned node before reading
    // the index.
    return m ? m->findParentOfChild(node, foundIndex) : nullptr;
}

// Files.

std::optional<std::string> VoruzaDCXCompositeBranch::pathForComponent(const VoruzaDCXComponent& component,
                                                                      ns::ErrorPtr* withError) const
{
    auto composite = weakComposite();
    if (!composite)
        ns::raise(ns::kInternalInconsistencyException, "Using branch after the composite has been released");
    auto m = manifest();
    if (!m)
        return std::nullopt;
    // Compares identity: a copy of the pulled branch counts as another branch and gets the
    // existence check below.
    bool isPulled = composite->heldPulled().get() == this;
    auto path = composite->localStorage()->pathOfComponent(component, *m, *composite, isPulled, withError);
    if (!path || isPulled)
        return path;
    // A file that is not there gives nullopt without setting withError, so an empty result may
    // come with no error.
    return ns::FileManager::defaultManager()->fileExistsAtPath(*path) ? path : std::nullopt;
}

std::string VoruzaDCXCompositeBranch::_pathForSideBySideXMP(const std::string& path)
{
    // "/images/a.jpg" gives "/images/a.xmp" and "/images/a" the same. Only the last extension is
    // replaced, and a path ending in ".xmp" maps to itself.
    return ns::path::appendingExtension(ns::path::deletingExtension(path), "xmp");
}

VoruzaDCXCompositeBranch::ComponentPtr
VoruzaDCXCompositeBranch::_sideBySideMetadataComponentFor(const VoruzaDCXComponent& component) const
{
    auto absolute = component.absolutePath();
    if (!absolute)
        return nullptr;
    auto sideBySide = getComponentWithAbsolutePath(_pathForSideBySideXMP(*absolute));
    if (!sideBySide || sideBySide->relationship() != std::string("metadata"))
        return nullptr;
    // Equal folders in the absolute paths do not prove a common parent, since a component's own
    // path may contain slashes. The node ids are therefore compared as well.
    auto parent = findParentOfComponent(component);
    auto sideParent = findParentOfComponent(*sideBySide);
    if (!parent || !sideParent || parent->nodeId() != sideParent->nodeId())
        return nullptr;
    return sideBySide;
}

VoruzaDCXCompositeBranch::MetadataPtr
VoruzaDCXCompositeBranch::metadataForComponent(const VoruzaDCXComponent& component, ns::ErrorPtr* withError) const
{
    if (auto sideBySide = _sideBySideMetadataComponentFor(component)) {
        // No error is passed on here, because a side-by-side component without a local file is no
        // failure: the component's own file is read instead. Once the file is found it decides,
        // and one that does not parse ends the search with an error.
        if (auto file = pathForComponent(*sideBySide, nullptr)) {
            if (auto metadata = VoruzaDCXMetadata::createFromFile(*file))
                return metadata;
            if (withError)
                *withError =
                    VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorUnparsableMetadata, VoruzaDCXErrorDomain,
                                                           std::string("Metadata could not be parsed"));
            return nullptr;
        }
    }
    if (auto file = pathForComponent(component, withError))
        return VoruzaDCXFileMetadata::getMetadataForFile(*file, withError);
    return nullptr;
}

std::shared_ptr<VoruzaDCXMutableMetadata>
VoruzaDCXCompositeBranch::getOrCreateMetadataForComponent(const VoruzaDCXComponent& component,
                                                          ns::ErrorPtr* withError) const
{
    if (auto metadata = metadataForComponent(component, withError))
        return metadata->mutableCopy();
    // Reached when no metadata could be read. The first attempt may have left an error in
    // withError even if this one succeeds, so judge by the result and not by the error.
    auto file = pathForComponent(component, withError);
    return file ? VoruzaDCXFileMetadata::getOrCreateMetadataForFile(*file, withError) : nullptr;
}
