#pragma once

#include "model/storage/VoruzaDCXAbstractComponent.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXManifest;
class VoruzaDCXMutableComponent;

// A read-only view of one component of a manifest: the tree's own dictionary, the parent path and the
// manifest, held weakly.
class VoruzaDCXComponent : public virtual VoruzaDCXAbstractComponent {
public:
    VoruzaDCXComponent(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> manifest, std::string parentPath);
    static std::shared_ptr<VoruzaDCXComponent> componentFromDictionary(ns::DictionaryPtr dictionary,
                                                                       std::weak_ptr<VoruzaDCXManifest> andManifest,
                                                                       std::string withParentPath);

    std::optional<std::string> componentId() const override;
    std::optional<std::string> path() const;
    std::optional<std::string> name() const;
    std::optional<std::string> type() const override;
    std::optional<std::string> relationship() const;
    std::optional<std::string> state() const;
    std::optional<std::string> etag() const override;
    std::optional<std::string> md5() const override;
    std::optional<std::string> version() const override;
    // Numbers; null when absent.
    ns::Value length() const override;
    ns::Value width() const;
    ns::Value height() const;
    ns::DictionaryPtr links() const;
    // The parent path joined with the path; none for a component without a path.
    std::optional<std::string> absolutePath() const;
    const std::string& parentPath() const { return parentPath_; }
    const ns::DictionaryPtr& dict() const { return dict_; }
    std::shared_ptr<VoruzaDCXManifest> manifest() const { return manifest_.lock(); }

    // Components reserve no keys.
    ns::Value valueForKey(const std::string& key) const { return dict_->objectForKey(key); }
    // No once the manifest is gone; otherwise whether the manifest and the component both have an etag.
    bool isBound() const;
    // A component over a deep copy of the dictionary, with the same manifest and parent path.
    std::shared_ptr<VoruzaDCXMutableComponent> mutableCopy() const;
    std::shared_ptr<VoruzaDCXAbstractMutableComponent> mutableComponentCopy() const override;

    std::string description() const;

protected:
    ns::DictionaryPtr dict_;
    std::weak_ptr<VoruzaDCXManifest> manifest_;
    std::string parentPath_;
};

class VoruzaDCXMutableComponent : public VoruzaDCXComponent, public VoruzaDCXAbstractMutableComponent {
public:
    // An empty component over a new dictionary.
    VoruzaDCXMutableComponent();
    // The view over the given dictionary, which it also edits (taken, not copied).
    VoruzaDCXMutableComponent(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> manifest,
                              std::string parentPath);

    static std::shared_ptr<VoruzaDCXMutableComponent> create();
    // "id" is the given id or a new UUID; the others when given ("_links" as a copy).
    static std::shared_ptr<VoruzaDCXMutableComponent>
    createWithId(const std::optional<std::string>& componentId, const std::optional<std::string>& path,
                 const std::optional<std::string>& name, const std::optional<std::string>& type,
                 const ns::DictionaryPtr& links, const std::optional<std::string>& state);
    // As createWithId without links and with state "modified", then "rel".
    static std::shared_ptr<VoruzaDCXMutableComponent> componentWithId(const std::optional<std::string>& componentId,
                                                                      const std::optional<std::string>& path,
                                                                      const std::optional<std::string>& name,
                                                                      const std::optional<std::string>& type,
                                                                      const std::optional<std::string>& relationship);
    static std::shared_ptr<VoruzaDCXMutableComponent> createWithDictionary(ns::DictionaryPtr dictionary,
                                                                           std::weak_ptr<VoruzaDCXManifest> andManifest,
                                                                           std::string withParentPath);

    void setComponentId(const std::optional<std::string>& v);
    void setPath(const std::optional<std::string>& v);
    void setName(const std::optional<std::string>& v);
    void setType(const std::optional<std::string>& v);
    void setRelationship(const std::optional<std::string>& v);
    void setEtag(const std::optional<std::string>& v) override;
    void setMd5(const std::optional<std::string>& v) override;
    void setVersion(const std::optional<std::string>& v) override;
    void setState(const std::optional<std::string>& v);
    // A null value removes the key.
    void setLength(const ns::Value& v) override;
    void setWidth(const ns::Value& v);
    void setHeight(const ns::Value& v);
    void setLinks(const ns::DictionaryPtr& v);
    void setParentPath(std::string parentPath) { parentPath_ = std::move(parentPath); }
    void setValue(ns::Value value, const std::string& forKey) { dict_->setObject(std::move(value), forKey); }
    void removeValueForKey(const std::string& key) { dict_->removeObjectForKey(key); }

    const ns::DictionaryPtr& mutableDict() const { return dict_; }
};
