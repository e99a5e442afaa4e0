#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXManifest;
class VoruzaDCXManifestNode;
class VoruzaDCXMetadata;
class VoruzaDCXMutableManifestNode;
class VoruzaDCXMutableMetadata;

// A read-only view of one manifest of a composite: lookups, the local files of its components through
// the composite's storage scheme, and the branch's XMP metadata. The composite is held weakly.
class VoruzaDCXCompositeBranch : public std::enable_shared_from_this<VoruzaDCXCompositeBranch> {
public:
    using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
    using MetadataPtr = std::shared_ptr<VoruzaDCXMetadata>;

    VoruzaDCXCompositeBranch(std::weak_ptr<VoruzaDCXComposite> composite, std::shared_ptr<VoruzaDCXManifest> manifest);
    virtual ~VoruzaDCXCompositeBranch() = default;
    static std::shared_ptr<VoruzaDCXCompositeBranch>
    compositeBranchWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                 std::shared_ptr<VoruzaDCXManifest> andManifest);

    std::shared_ptr<VoruzaDCXManifest> manifest() const;
    // Drops the cached metadata with the old manifest.
    void setManifest(std::shared_ptr<VoruzaDCXManifest> manifest);
    // An editable branch over a manifest read back from this one's local data, with an editable copy of
    // loaded metadata; nil when the data does not read back.
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> mutableCopy() const;

    std::shared_ptr<VoruzaDCXComposite> weakComposite() const { return weakComposite_.lock(); }
    void setWeakComposite(std::weak_ptr<VoruzaDCXComposite> composite) { weakComposite_ = std::move(composite); }

    // Forwarded to the manifest.
    std::optional<std::string> name() const;
    std::optional<std::string> type() const;
    ns::DictionaryPtr links() const;
    std::optional<std::string> compositeState() const;
    std::optional<std::string> etag() const;
    std::shared_ptr<VoruzaDCXMutableManifestNode> rootNode() const;

    // Metadata: loaded from "/META-INF/metadata.xml" on first use.
    MetadataPtr metadata();
    MetadataPtr loadedMetadata() const;
    bool isMetadataModified();
    // Caches the metadata as the composite's own.
    void setMetadata(MetadataPtr metadata);
    // Of a design-library element: the component at the node's path joined with "META-INF/metadata.xml".
    MetadataPtr metadataForElement(const VoruzaDCXManifestNode& elementNode);
    // The manifest file becomes the branch's manifest, not dirty.
    [[nodiscard]] bool loadManifestFrom(const std::string& path, ns::ErrorPtr* withError);

    // Lookups. A nil node is the root.
    ns::Value valueForKey(const std::string& key) const;
    std::vector<ComponentPtr> getComponentsOf(const NodePtr& node) const;
    ComponentPtr getComponentWithId(const std::string& componentId) const;
    ComponentPtr getComponentWithAbsolutePath(const std::string& absolutePath) const;
    NodePtr findParentOfComponent(const VoruzaDCXComponent& component) const;
    std::vector<ComponentPtr> getAllComponents() const;
    bool isComponentUnmanaged(const ComponentPtr& component) const;
    std::vector<NodePtr> getChildrenOf(const NodePtr& node) const;
    NodePtr getChildWithId(const std::string& nodeId) const;
    NodePtr getChildWithAbsolutePath(const std::string& absolutePath) const;
    NodePtr findParentOfChild(const VoruzaDCXManifestNode& node, long* foundIndex) const;

    // The component's local file: for the pulled branch whether or not it exists yet, for the others only
    // when it does. Raises once the composite is gone.
    std::optional<std::string> pathForComponent(const VoruzaDCXComponent& component, ns::ErrorPtr* withError) const;
    static std::string _pathForSideBySideXMP(const std::string& path);
    ComponentPtr _sideBySideMetadataComponentFor(const VoruzaDCXComponent& component) const;
    MetadataPtr metadataForComponent(const VoruzaDCXComponent& component, ns::ErrorPtr* withError) const;
    std::shared_ptr<VoruzaDCXMutableMetadata> getOrCreateMetadataForComponent(const VoruzaDCXComponent& component,
                                                                              ns::ErrorPtr* withError) const;

protected:
    mutable std::mutex lock_;
    std::shared_ptr<VoruzaDCXManifest> manifest_;
    MetadataPtr metadata_;
    std::weak_ptr<VoruzaDCXComposite> weakComposite_;
};
