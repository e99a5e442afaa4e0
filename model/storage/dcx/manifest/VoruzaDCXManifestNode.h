#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXManifest;
class VoruzaDCXMutableManifestNode;

// A read-only view of one node of a manifest: the tree's own dictionary (not a copy), the parent path and
// the manifest, held weakly.
class VoruzaDCXManifestNode {
public:
    VoruzaDCXManifestNode(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> manifest,
                          std::string parentPath);
    virtual ~VoruzaDCXManifestNode() = default;
    static std::shared_ptr<VoruzaDCXManifestNode> nodeFromDictionary(ns::DictionaryPtr dictionary,
                                                                     std::weak_ptr<VoruzaDCXManifest> andManifest,
                                                                     std::string withParentPath);

    std::optional<std::string> nodeId() const;
    std::optional<std::string> name() const;
    std::optional<std::string> type() const;
    // "/" for a root; otherwise the node's "path", when it has one.
    std::optional<std::string> path() const;
    // The parent path joined with the path; none for a node without a path.
    std::optional<std::string> absolutePath() const;
    const std::string& parentPath() const { return parentPath_; }
    bool isRoot() const { return isRoot_; }
    const ns::DictionaryPtr& dict() const { return dict_; }
    std::shared_ptr<VoruzaDCXManifest> manifest() const { return manifest_.lock(); }

    // Any key but "children" and "components", which raise: the tree is edited through the manifest.
    ns::Value valueForKey(const std::string& key) const;
    // VoruzaDCXNotFound once the manifest is gone, or for a node that never had one.
    long absoluteIndex() const;
    // A node over a deep copy of every key but "children" and "components", without a manifest.
    std::shared_ptr<VoruzaDCXMutableManifestNode> mutableCopy() const;

    // For messages and %@.
    std::string description() const;

protected:
    ns::DictionaryPtr dict_;
    std::weak_ptr<VoruzaDCXManifest> manifest_;
    std::string parentPath_;
    bool isRoot_ = false;
};

// A node that can be changed and handed to the manifest's update operations, which store a copy.
class VoruzaDCXMutableManifestNode : public VoruzaDCXManifestNode {
public:
    // An empty node over a new dictionary.
    VoruzaDCXMutableManifestNode();
    // Over the given dictionary (taken, not copied), with the parent path; not a root, no manifest.
    VoruzaDCXMutableManifestNode(ns::DictionaryPtr dictionary, std::string withParentPath);

    static std::shared_ptr<VoruzaDCXMutableManifestNode> create();
    // "id" is the given id or a new UUID; "name" when given.
    static std::shared_ptr<VoruzaDCXMutableManifestNode> createWithId(const std::optional<std::string>& nodeId,
                                                                      const std::optional<std::string>& name);
    static std::shared_ptr<VoruzaDCXMutableManifestNode> nodeWithName(const std::optional<std::string>& name);
    static std::shared_ptr<VoruzaDCXMutableManifestNode> nodeWithId(const std::optional<std::string>& nodeId);
    // A new UUID as "id", and "type", "path" and "name" when given.
    static std::shared_ptr<VoruzaDCXMutableManifestNode> nodeWithType(const std::optional<std::string>& type,
                                                                      const std::optional<std::string>& path,
                                                                      const std::optional<std::string>& name);
    static std::shared_ptr<VoruzaDCXMutableManifestNode> createWithDictionary(ns::DictionaryPtr dictionary,
                                                                              std::string withParentPath);
    // The root node of a manifest: its dictionary, the empty parent path and the root flag.
    static std::shared_ptr<VoruzaDCXMutableManifestNode> rootNodeFromDict(ns::DictionaryPtr dictionary,
                                                                          std::weak_ptr<VoruzaDCXManifest> andManifest);

    void setName(const std::optional<std::string>& name);
    void setType(const std::optional<std::string>& type);
    void setNodeId(const std::optional<std::string>& nodeId);
    // Raises on a root: its path is "/" by definition.
    void setPath(const std::optional<std::string>& path);
    void setParentPath(std::string parentPath) { parentPath_ = std::move(parentPath); }
    void setIsRoot(bool isRoot) { isRoot_ = isRoot; }

    // Any key but "children", "components" and "path", which raise.
    void setValue(ns::Value value, const std::string& forKey);
    void removeValueForKey(const std::string& key);

    // The dictionary itself; the manifest edits the tree through it.
    const ns::DictionaryPtr& getMutableDictionary() const { return dict_; }
    const ns::DictionaryPtr& mutableDict() const { return dict_; }
};
