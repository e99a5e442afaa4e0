#pragma once

#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"

class VoruzaDCXMutableComponent;

// The branch being edited: the composite's current branch. Changes land in the held manifest at once;
// component files are placed in the composite's folder through its storage scheme, and each placed file
// stays registered in flight until the scheme has recorded it, so the background clean-up leaves it be.
class VoruzaDCXCompositeMutableBranch : public VoruzaDCXCompositeBranch {
public:
    using VoruzaDCXCompositeBranch::VoruzaDCXCompositeBranch;
    using OptString = std::optional<std::string>;
    static std::shared_ptr<VoruzaDCXCompositeMutableBranch>
    compositeBranchWithComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                 std::shared_ptr<VoruzaDCXManifest> andManifest);

    // Whether the manifest has changes not yet written; no without a manifest.
    bool isDirty() const;
    // The branch's metadata as an editable object; the same object on every call.
    std::shared_ptr<VoruzaDCXMutableMetadata> mutableMetadata();
    // Makes the folder, writes the manifest atomically with a new save id, then asks the composite for a
    // background clean-up. Raises when the composite is gone after a successful write.
    [[nodiscard]] bool writeManifestTo(const std::string& path, ns::ErrorPtr* withError);

    // Composite-level properties, forwarded to the manifest.
    void setName(const OptString& name);
    void setType(const OptString& type);
    void setLinks(const ns::DictionaryPtr& links);
    void setEtag(const OptString& etag);
    void setCompositeState(const std::string& state);
    void setValue(ns::Value value, const std::string& forKey);
    void removeValueForKey(const std::string& key);
    // Raises on a composite already deleted on the service.
    void markCompositeForDeletion();

    // Adding components. Each answers the component as the manifest added it, or nil. The caller's
    // component is never changed. A nil child is the root.
    ComponentPtr addComponent(const OptString& name, const OptString& withId, const OptString& withType,
                              const OptString& withRelationship, const OptString& withPath, const NodePtr& toChild,
                              const OptString& fromFile, bool copy, const OptString& fromHref, ns::ErrorPtr* withError);
    ComponentPtr addComponent(const OptString& name, const OptString& withId, const OptString& withType,
                              const OptString& withRelationship, const OptString& withPath, const NodePtr& toChild,
                              const OptString& fromFile, bool copy, ns::ErrorPtr* withError);
    ComponentPtr addComponentWithUCID(const OptString& name, const OptString& withId, const OptString& withType,
                                      const OptString& withRelationship, const OptString& withPath,
                                      const NodePtr& toChild, const OptString& withUCID, const OptString& fromHref,
                                      ns::ErrorPtr* withError);
    ComponentPtr addComponent(const ComponentPtr& component, const NodePtr& toChild, const OptString& fromFile,
                              bool copy, const OptString& fromHref, ns::ErrorPtr* withError);
    ComponentPtr addComponent(const ComponentPtr& component, const NodePtr& toChild, const OptString& fromFile,
                              bool copy, ns::ErrorPtr* withError);
    ComponentPtr addComponent(const ComponentPtr& component, const NodePtr& toChild, const OptString& fromHref,
                              const OptString& withUCID, ns::ErrorPtr* withError);
    ComponentPtr addComponent(const ComponentPtr& component, const NodePtr& toChild, const OptString& fromFile,
                              bool copy, const MetadataPtr& withMetadata, ns::ErrorPtr* withError);
    ComponentPtr internalAddComponent(const ComponentPtr& component, const NodePtr& toChild, const OptString& fromFile,
                                      bool copy, const OptString& fromHref, const OptString& withUCID,
                                      ns::ErrorPtr* withError);

    // Updating a component from a file or making it unmanaged with a UCID. A mutable component given is
    // changed in place.
    ComponentPtr updateComponent(const ComponentPtr& component, const OptString& fromFile, bool copy,
                                 const OptString& withUCID, ns::ErrorPtr* withError);
    ComponentPtr updateComponent(const ComponentPtr& component, const OptString& fromFile, bool copy,
                                 ns::ErrorPtr* withError);
    ComponentPtr updateComponent(const ComponentPtr& component, const OptString& withUCID, ns::ErrorPtr* withError);

    // Moving, copying and removing components.
    ComponentPtr moveComponent(const ComponentPtr& component, const NodePtr& toChild, ns::ErrorPtr* withError);
    ComponentPtr copyComponent(const ComponentPtr& component, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                               const NodePtr& toChild, const OptString& newPath, ns::ErrorPtr* withError);
    ComponentPtr copyComponent(const ComponentPtr& component, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                               const NodePtr& toChild, ns::ErrorPtr* withError);
    // The component of this branch with the same id takes the source component's data and file.
    ComponentPtr updateComponent(const ComponentPtr& component, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                                 ns::ErrorPtr* withError);
    ComponentPtr removeComponent(const ComponentPtr& component);

    // Child nodes; a nil parent is the root.
    NodePtr updateChild(const NodePtr& node, ns::ErrorPtr* withError);
    NodePtr addChild(const NodePtr& node, const NodePtr& toParent, ns::ErrorPtr* withError);
    NodePtr insertChild(const NodePtr& node, const NodePtr& parent, unsigned long atIndex, ns::ErrorPtr* withError);
    NodePtr moveChild(const NodePtr& node, const NodePtr& toParent, unsigned long toIndex, ns::ErrorPtr* withError);
    // Also drops the storage ids, source hrefs and UCIDs of every component of the subtree.
    NodePtr removeChild(const NodePtr& node);
    NodePtr copyChild(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                      const NodePtr& toParent, unsigned long toIndex, ns::ErrorPtr* withError);
    NodePtr copyChild(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                      const NodePtr& toParent, unsigned long toIndex, const OptString& withPath,
                      ns::ErrorPtr* withError);
    NodePtr updateChild(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                        ns::ErrorPtr* withError);
    // Copies `node` of `from` as a node of its own: under the fresh path `withPath`, with new ids for it and its
    // components, each component then holding its own copy of its file. What `from` marks deleted stays out,
    // and component names that begin with the node's id and "+" follow the new id. A component without a
    // local file takes the whole copy back and fails with VoruzaDCXErrorMissingComponentFile.
    NodePtr copyChildAsNewNode(const NodePtr& node, const std::shared_ptr<VoruzaDCXCompositeBranch>& from,
                               const NodePtr& toParent, unsigned long toIndex, const std::string& withPath,
                               ns::ErrorPtr* withError);

    // Metadata.
    std::shared_ptr<VoruzaDCXMutableMetadata> getOrCreateMetadataForElement(const NodePtr& element,
                                                                            ns::ErrorPtr* withError);
    [[nodiscard]] bool copyMetadataFrom(VoruzaDCXCompositeBranch& source, ns::ErrorPtr* withError);
    ComponentPtr _addSideBySideMetadata(const MetadataPtr& metadata, const ComponentPtr& forComponent,
                                        ns::ErrorPtr* withError);
    [[nodiscard]] bool updateMetadata(const MetadataPtr& metadata, const ComponentPtr& forComponent,
                                      ns::ErrorPtr* withError);

private:
    std::shared_ptr<VoruzaDCXComposite> requireComposite() const;
    std::shared_ptr<VoruzaDCXManifest> requireManifest(const char* message) const;
    static std::shared_ptr<VoruzaDCXComposite>
    requireSourceComposite(const std::shared_ptr<VoruzaDCXCompositeBranch>& from);
};
