#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXComponent;
class VoruzaDCXManifestNode;
class VoruzaDCXMutableComponent;
class VoruzaDCXMutableManifestNode;
class VoruzaLibraryMutableRepresentation;

// One form of an element's content: a child node of the element (its data in namespaced values) or a
// component of the element (a file). Exactly one of node and component is set.
class VoruzaLibraryRepresentation {
public:
    VoruzaLibraryRepresentation() = default;
    virtual ~VoruzaLibraryRepresentation() = default;
    static std::shared_ptr<VoruzaLibraryRepresentation>
    initWithManifestNode(std::shared_ptr<VoruzaDCXManifestNode> node);
    static std::shared_ptr<VoruzaLibraryRepresentation>
    initWithComponent(std::shared_ptr<VoruzaDCXComponent> component);

    const std::shared_ptr<VoruzaDCXManifestNode>& node() const { return node_; }
    const std::shared_ptr<VoruzaDCXComponent>& component() const { return component_; }
    // Keeps the component and clears the node.
    void setComponent(std::shared_ptr<VoruzaDCXComponent> component);
    // Set only on a new representation made from a local file or a cloud file.
    const std::optional<std::string>& filePath() const { return filePath_; }
    const std::optional<std::string>& sourceHref() const { return sourceHref_; }

    std::optional<std::string> representationId() const;
    std::optional<std::string> type() const;
    std::optional<std::string> relationship() const;
    ns::Value width() const;
    ns::Value height() const;
    std::optional<std::string> md5() const;
    bool isFullSize() const;
    // The value stored under "<namespace>#<key>"; null without a namespace.
    ns::Value valueForKey(const std::string& key, const std::optional<std::string>& forNamespace) const;
    bool isCompatibleType(const std::string& contentType) const;

    // filePath and sourceHref are not carried over.
    std::shared_ptr<VoruzaLibraryMutableRepresentation> mutableCopy() const;

protected:
    ns::Value rawValue(const std::string& key) const;

    std::shared_ptr<VoruzaDCXManifestNode> node_;
    std::shared_ptr<VoruzaDCXComponent> component_;
    std::optional<std::string> filePath_;
    std::optional<std::string> sourceHref_;
};

class VoruzaLibraryMutableRepresentation : public VoruzaLibraryRepresentation {
public:
    static std::shared_ptr<VoruzaLibraryMutableRepresentation>
    initWithMutableManifestNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    static std::shared_ptr<VoruzaLibraryMutableRepresentation>
    initWithMutableComponent(std::shared_ptr<VoruzaDCXMutableComponent> component);
    // Node form: content kept in namespaced values (colours, themes, character styles).
    static std::shared_ptr<VoruzaLibraryMutableRepresentation>
    representationWithContentType(const std::string& contentType, const std::string& andRelationship);
    // Component form; the library copies the file in when the representation is added.
    static std::shared_ptr<VoruzaLibraryMutableRepresentation>
    representationWithFilePath(const std::string& filePath, const std::string& contentType,
                               const std::string& andRelationship);
    // Component form whose content comes from an existing cloud file.
    static std::shared_ptr<VoruzaLibraryMutableRepresentation>
    representationWithSourceHref(const std::string& sourceHref, const std::string& contentType,
                                 const std::string& andRelationship);
    static std::shared_ptr<VoruzaDCXMutableManifestNode>
    createManifestNodeWithContentType(const std::string& contentType);
    // A fresh id; its path is the id, a full stop and the extension of `filePath` (case kept).
    static std::shared_ptr<VoruzaDCXMutableComponent> createComponentWithContentType(const std::string& contentType,
                                                                                     const std::string& andFilePath);

    const std::shared_ptr<VoruzaDCXMutableManifestNode>& mutableNode() const { return mutableNode_; }
    const std::shared_ptr<VoruzaDCXMutableComponent>& mutableComponent() const { return mutableComponent_; }

    void setRelationship(const std::string& relationship);
    void setFullSize(bool fullSize);
    void setWidth(const ns::Value& width);
    void setHeight(const ns::Value& height);
    // False with error 19 for the library's own namespace and 23 for none; nothing is stored then.
    [[nodiscard]] bool setValue(const ns::Value& value, const std::string& forKey,
                                const std::optional<std::string>& forNamespace, ns::ErrorPtr* andError);

private:
    void storeValue(const ns::Value& value, const std::string& key);

    std::shared_ptr<VoruzaDCXMutableManifestNode> mutableNode_;
    std::shared_ptr<VoruzaDCXMutableComponent> mutableComponent_;
};
