#pragma once

#include "model/storage/VoruzaDCXAbstractComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ns {
class DateFormatter;
}

// An entry of the path table: a node or a component.
struct VoruzaDCXPathEntry {
    std::shared_ptr<VoruzaDCXManifestNode> node;
    std::shared_ptr<VoruzaDCXComponent> component;
    bool empty() const { return !node && !component; }
};

// A composite's manifest in memory: the JSON document as a tree of shared containers, edited in place,
// with tables by node id, component id and lower-cased absolute path. One thread at a time.
class VoruzaDCXManifest : public std::enable_shared_from_this<VoruzaDCXManifest>, public VoruzaDCXAbstractManifest {
public:
    using ComponentTable = std::unordered_map<std::string, std::shared_ptr<VoruzaDCXComponent>>;
    using NodeTable = std::unordered_map<std::string, std::shared_ptr<VoruzaDCXManifestNode>>;
    using PathTable = std::unordered_map<std::string, VoruzaDCXPathEntry>;
    using ComponentList = std::vector<std::shared_ptr<VoruzaDCXComponent>>;
    using NodeList = std::vector<std::shared_ptr<VoruzaDCXManifestNode>>;

    // "id", "state", "local", "manifest-format-version": the entries kept apart from the root node.
    static const std::vector<std::string>& manifestSpecificProperties();

    // A new document of the current format with a new id; nil without a name or a type.
    static std::shared_ptr<VoruzaDCXManifest> manifestWithName(const std::optional<std::string>& name,
                                                               const std::optional<std::string>& andType);
    // A new dirty document of the current format with a new id and neither name nor type: the empty
    // manifest a composite made for a first pull holds until the pull fills it in.
    static std::shared_ptr<VoruzaDCXManifest> manifestToReceivePull();
    static std::shared_ptr<VoruzaDCXManifest> createWithName(const std::optional<std::string>& name,
                                                             const std::optional<std::string>& andType)
    {
        return manifestWithName(name, andType);
    }
    // Takes the parsed document over (its containers become the tree); nil and an error when it is no
    // manifest.
    static std::shared_ptr<VoruzaDCXManifest> createWithDictionary(ns::DictionaryPtr dictionary,
                                                                   ns::ErrorPtr* withError = nullptr);
    static std::shared_ptr<VoruzaDCXManifest> createWithData(const ns::Data& data, ns::ErrorPtr* withError = nullptr);
    static std::shared_ptr<VoruzaDCXManifest> manifestWithContentsOfFile(const std::string& path,
                                                                         ns::ErrorPtr* withError = nullptr);

    [[nodiscard]] bool verifyWithError(ns::ErrorPtr* error = nullptr) const;
    // A manifest read back from this one's local data: nothing shared, not dirty, no `modified`.
    std::shared_ptr<VoruzaDCXManifest> copy() const;
    std::shared_ptr<VoruzaDCXAbstractManifest> manifestCopy() const override { return copy(); }

    // Atomic: readers see the old or the new file. On failure error 2, still dirty, the new save id kept.
    [[nodiscard]] bool writeToFile(const std::string& path, bool generateNewSaveId, ns::ErrorPtr* withError = nullptr);
    // The same bytes to each path in turn (no new save id), serialised once and flushed together; answers how
    // many, from the first, were written. The first failure stops it with error 2 for that path.
    [[nodiscard]] std::size_t writeToFiles(const std::vector<std::string>& paths, ns::ErrorPtr* withError = nullptr);
    // The bytes those writes put in a file; nothing, with the error, when a value cannot be written as JSON.
    [[nodiscard]] std::optional<ns::Data> fileData(ns::ErrorPtr* error) const { return serialise(true, true, error); }
    // The whole document, "local" included, indented.
    ns::Data localData() const;
    // The document without "local", compact: what the storage service receives.
    ns::Data remoteData() const override;

    // Root properties.
    std::string compositeId() const override;
    void setCompositeId(const std::string& compositeId);
    std::optional<std::string> name() const;
    void setName(const std::optional<std::string>& name);
    std::optional<std::string> type() const;
    void setType(const std::optional<std::string>& type);
    ns::DictionaryPtr links() const;
    void setLinks(const ns::DictionaryPtr& links);
    std::string compositeState() const;
    void setCompositeState(const std::string& state);
    std::optional<std::string> etag() const override;
    void setEtag(const std::optional<std::string>& etag) override;
    bool isBound() const { return etag().has_value(); }
    std::optional<std::string> compositeHref() const override;
    // Raises while an href is stored, even the same one: reset first.
    void setCompositeHref(const std::optional<std::string>& href) override;
    long collaborationType() const;
    void setCollaborationType(long type) override;
    std::optional<std::string> saveId() const;
    ns::DictionaryPtr unmanagedComponents() const;
    const std::shared_ptr<VoruzaDCXMutableManifestNode>& rootNode() const { return rootNode_; }
    // The manifest-specific entries ("id", "state", "local", the format version), edited in place by the
    // storage schemes' local data.
    const ns::DictionaryPtr& dictionary() const { return dictionary_; }
    const ComponentTable& allComponents() const { return allComponents_; }
    const NodeTable& allChildren() const { return allChildren_; }
    const PathTable& absolutePaths() const { return absolutePaths_; }
    bool isDirty() const { return isDirty_; }
    void setIsDirty(bool dirty) { isDirty_ = dirty; }
    const std::optional<std::string>& modified() const { return modified_; }
    void setModified(std::optional<std::string> modified) { modified_ = std::move(modified); }

    bool componentIsBound(const VoruzaDCXComponent& component) const;

    // Generic keys: the manifest-specific ones in the manifest's own entries, the others in the root node.
    ns::Value valueForKey(const std::string& key) const;
    void setValue(ns::Value value, const std::string& forKey);
    void removeValueForKey(const std::string& key);

    // Per-component local entries.
    void setUCID(const std::optional<std::string>& ucid, const VoruzaDCXComponent& forComponent);
    std::optional<std::string> UCIDOfComponent(const VoruzaDCXComponent& component) const;
    void setSourceHref(const std::optional<std::string>& href, const VoruzaDCXComponent& forComponent);
    std::optional<std::string> sourceHrefOfComponent(const VoruzaDCXComponent& component) const;
    void updateSourceHrefOfComponent(const VoruzaDCXComponent& component, const VoruzaDCXComponent& fromComponent,
                                     const VoruzaDCXManifest& inManifest);
    static void updateUnmanagedComponentsOf(VoruzaDCXManifest& manifest, const VoruzaDCXManifest& fromManifest);

    // Reset, change tracking and dates.
    void resetIdentity() { resetWithRetainId(false); }
    void resetBinding() { resetWithRetainId(true); }
    void resetWithRetainId(bool retainId);
    void markAsModifiedAndDirty();
    static std::shared_ptr<ns::DateFormatter> dateFormatter();
    static std::optional<ns::Date> parseDate(const std::string& text);

    // Tree and lookups.
    void buildHashes();
    std::string parentPathForDescendantsOf(const VoruzaDCXManifestNode* node) const;
    std::shared_ptr<VoruzaDCXComponent> componentWithAbsolutePath(const std::string& path) const;
    std::shared_ptr<VoruzaDCXManifestNode> childWithAbsolutePath(const std::string& path) const;
    ComponentList components() const;
    ComponentList componentsOfChild(const VoruzaDCXManifestNode& node) const;
    NodeList children() const;
    NodeList childrenOf(const VoruzaDCXManifestNode& node) const;
    void componentsDescendedFromParent(const VoruzaDCXManifestNode& node, ComponentList& intoArray) const;
    std::shared_ptr<VoruzaDCXManifestNode> findParentOfComponent(const VoruzaDCXComponent& component) const;
    std::shared_ptr<VoruzaDCXManifestNode> findParentOfChild(const VoruzaDCXManifestNode& node,
                                                             long* foundIndex = nullptr) const;
    ns::DictionaryPtr findNodeById(const std::string& nodeId) const;
    ns::DictionaryPtr findParentOfNodeById(const std::string& nodeId, long* foundAtIndex = nullptr) const;
    ns::DictionaryPtr findNodeOfComponentById(const std::string& componentId, long* foundAtIndex = nullptr) const;
    static long indexOfChildWithId(const std::string& nodeId, const ns::Array& in);
    static long indexOfComponentWithId(const std::string& componentId, const ns::Array& in);
    long absoluteIndexOf(const VoruzaDCXManifestNode& node) const;
    // The inconsistencies between tree and tables, or nil; with logging, they go to the log as well.
    std::optional<std::vector<std::string>>
    verifyIntegrityWithLogging(bool log, const std::optional<std::string>& withBranchName) const;

    // Component editing. Every check comes first: a refused operation changes nothing. The manifest stores
    // copies of the given dictionaries; the results are the new entries of the component table.
    using ManifestPtr = std::shared_ptr<VoruzaDCXManifest>;
    using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
    ComponentPtr addComponent(const ComponentPtr& component, const ManifestPtr& fromManifest,
                              const std::optional<std::string>& newPath, ns::ErrorPtr* withError = nullptr);
    ComponentPtr addComponent(const ComponentPtr& component, const ManifestPtr& fromManifest, const NodePtr& toChild,
                              const std::optional<std::string>& newPath, ns::ErrorPtr* withError = nullptr);
    ComponentPtr replaceComponent(const ComponentPtr& component, const ManifestPtr& fromManifest,
                                  ns::ErrorPtr* withError = nullptr);
    ComponentPtr updateComponent(const ComponentPtr& component, ns::ErrorPtr* withError = nullptr);
    ComponentPtr setComponent(const ComponentPtr& component, bool modified);
    // A nil node is the root.
    ComponentPtr moveComponent(const ComponentPtr& component, const NodePtr& toChild,
                               ns::ErrorPtr* withError = nullptr);
    ComponentPtr removeComponent(const ComponentPtr& component);
    void removeAllComponents();
    void removeAllComponentsFromRoot();
    void removeAllComponentsFromChild(const NodePtr& node);

    // The cores, over the tree's own node dictionaries.
    ComponentPtr addComponent(const ComponentPtr& component, const ns::DictionaryPtr& to,
                              const std::optional<std::string>& newPath, bool replaceExisting, ns::ErrorPtr* withError);
    ComponentPtr updateComponent(const ComponentPtr& component, const ns::DictionaryPtr& at, long atIndex,
                                 ns::ErrorPtr* withError);
    ComponentPtr removeComponent(const ComponentPtr& component, const ns::DictionaryPtr& at, long atIndex);
    void removeAllComponentsAt(const ns::DictionaryPtr& node);
    void recursiveRemoveAllComponentsAt(const ns::DictionaryPtr& node);

    // Child-node editing. Subtree operations work on copies of the tables and install them only when the
    // whole subtree fits; the results are the new entries of the node table.
    NodePtr addChild(const NodePtr& node, ns::ErrorPtr* withError = nullptr);
    NodePtr addChild(const NodePtr& node, const NodePtr& toParent, ns::ErrorPtr* withError = nullptr);
    NodePtr insertChild(const NodePtr& node, unsigned long atIndex, ns::ErrorPtr* withError = nullptr);
    NodePtr insertChild(const NodePtr& node, const NodePtr& parent, unsigned long atIndex,
                        ns::ErrorPtr* withError = nullptr);
    NodePtr updateChild(const NodePtr& node, ns::ErrorPtr* withError = nullptr);
    // A subtree of another manifest, copied whole; a nil parent is the root. The lists, when given, get the
    // added components, their ids in the other manifest (same positions) and the removed components.
    NodePtr insertChild(const NodePtr& node, const ManifestPtr& fromManifest, const NodePtr& parent,
                        unsigned long atIndex, bool replaceExisting, const std::optional<std::string>& newPath,
                        bool forceNewIds, ComponentList* addedComponents,
                        std::vector<std::string>* addedComponentOrgIds, ComponentList* removedComponents,
                        ns::ErrorPtr* withError = nullptr);
    // The index counts in the new parent's children without the node.
    NodePtr moveChild(const NodePtr& node, const NodePtr& toParent, unsigned long toIndex,
                      ns::ErrorPtr* withError = nullptr);
    NodePtr moveChild(const NodePtr& node, unsigned long toIndex, ns::ErrorPtr* withError = nullptr);
    NodePtr removeChild(const NodePtr& node, ComponentList* removedComponents = nullptr);
    void removeAllChildrenWithRemovedComponents(ComponentList* removedComponents = nullptr);
    void removeAllChildrenFromParent(const NodePtr& node, ComponentList* removedComponents = nullptr);

    // The cores.
    NodePtr insertChild(const NodePtr& node, const ns::DictionaryPtr& in, unsigned long at,
                        const std::string& withParentPath, ns::ErrorPtr* withError);
    NodePtr moveChild(const NodePtr& node, const ns::DictionaryPtr& to, unsigned long at, ns::ErrorPtr* withError);
    void removeAllChildrenAt(const ns::DictionaryPtr& node, ComponentList* removedComponents);
    static void copyChildrenAndComponentsTo(ns::Dictionary& to, const ns::Dictionary& from);
    // The manifest's three tables, edited in place. With Undo::Kept each edit keeps what it replaced, so a
    // subtree that does not fit is taken back in its own size instead of being tried on copies of whole tables.
    class TableEdits {
    public:
        enum class Undo { Kept, Dropped };
        TableEdits(VoruzaDCXManifest& manifest, Undo undo);
        void eraseNode(const std::string& id) { erase(nodes_, id); }
        void setNode(const std::string& id, const NodePtr& node) { set(nodes_, id, node); }
        void eraseComponent(const std::string& id) { erase(components_, id); }
        void setComponent(const std::string& id, const ComponentPtr& component) { set(components_, id, component); }
        void erasePath(const std::string& key) { erase(paths_, key); }
        void setPath(const std::string& key, const VoruzaDCXPathEntry& entry) { set(paths_, key, entry); }
        const NodeTable& nodes() const { return nodes_; }
        const ComponentTable& components() const { return components_; }
        const PathTable& paths() const { return paths_; }
        // Unless committed, the kept edits are put back at the end, the last first: also when an exception leaves.
        ~TableEdits();
        void commit() { undos_.clear(); }
        TableEdits(const TableEdits&) = delete;
        TableEdits& operator=(const TableEdits&) = delete;

    private:
        template <class Table> void keep(Table& table, const std::string& key);
        template <class Table> void erase(Table& table, const std::string& key);
        template <class Table, class Value> void set(Table& table, const std::string& key, const Value& value);
        NodeTable& nodes_;
        ComponentTable& components_;
        PathTable& paths_;
        Undo mode_;
        std::vector<std::function<void()>> undos_;
    };
    void recursivelyRemoveNode(const NodePtr& node, TableEdits& tables, ComponentList* removedComponents) const;
    [[nodiscard]] bool recursivelyAddNode(const NodePtr& node, const ns::DictionaryPtr& withDict, bool assignNewIds,
                                          TableEdits& tables, ComponentList* addedComponents,
                                          std::vector<std::string>* addedComponentOrgIds,
                                          ns::ErrorPtr* withError) const;

    // Use the factories; public only for make_shared.
    struct PrivateTag {};
    explicit VoruzaDCXManifest(PrivateTag) {}

private:
    // Views made by const lookups still name the manifest they belong to.
    std::weak_ptr<VoruzaDCXManifest> mutableSelf() const
    {
        return std::const_pointer_cast<VoruzaDCXManifest>(weak_from_this().lock());
    }
    [[nodiscard]] bool takeInDictionary(const ns::DictionaryPtr& document, ns::ErrorPtr* error,
                                        bool checkNameAndType = true);
    void internalSetCompositeId(const std::string& compositeId);
    ns::DictionaryPtr localSection() const;
    void setLocalMapEntry(const std::string& mapKey, const std::optional<std::string>& value,
                          const std::string& componentId);
    [[nodiscard]] std::optional<std::string> localMapEntry(const std::string& mapKey,
                                                           const std::string& componentId) const;
    std::optional<ns::Data> serialise(bool withLocal, bool pretty, ns::ErrorPtr* error) const;
    void recursiveBuildHashesFrom(const ns::Dictionary& node, const std::string& parentPath);
    void resetComponentsOf(const ns::Dictionary& node, const std::string& parentPath);
    void removeSubtreeOf(const NodePtr& node, const ns::Dictionary& dict, TableEdits& tables,
                         ComponentList* removed) const;
    NodePtr nodeObjectForDict(const ns::Dictionary& dict) const;

    ns::DictionaryPtr dictionary_ = ns::Dictionary::create();
    std::shared_ptr<VoruzaDCXMutableManifestNode> rootNode_;
    bool isDirty_ = false;
    ComponentTable allComponents_;
    PathTable absolutePaths_;
    NodeTable allChildren_;
    // Where each component and child node was last seen: its parent's id and its index there. A hint, checked on
    // every use against the tree and the node table, so that a lookup costs one step instead of a walk; a stale
    // or missing one costs the walk it replaces and is set again. Tree dictionaries that share an id (only from a
    // file) keep the walk, whose first find is the answer.
    struct TreePlace {
        std::string parentId;
        std::size_t index = 0;
    };
    mutable std::unordered_map<std::string, TreePlace> componentPlaces_, nodePlaces_;
    bool idsRepeat_ = false;
    // The first node id the document lists a second time (the composite's own among them); such a document
    // is damaged and refused.
    std::optional<std::string> repeatedNodeId_;
    void notePlace(std::unordered_map<std::string, TreePlace>& places, const std::string& id,
                   const ns::Dictionary& parent, std::size_t index) const;
    ns::DictionaryPtr placedParent(std::unordered_map<std::string, TreePlace>& places, const std::string& id,
                                   const char* listKey, long* index) const;
    ns::DictionaryPtr liveNodeDict(const std::string& nodeId) const;
    std::optional<std::string> modified_;
};
