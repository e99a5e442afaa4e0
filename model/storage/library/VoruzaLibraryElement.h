#pragma once

#include "model/storage/library/VoruzaLibraryConstants.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXManifestNode;
class VoruzaDCXMutableManifestNode;
class VoruzaLibraryMutableElement;

// One item of a design library: a read view of its element node, computed afresh on every call.
class VoruzaLibraryElement {
public:
    explicit VoruzaLibraryElement(std::shared_ptr<VoruzaDCXManifestNode> node);
    static std::shared_ptr<VoruzaLibraryElement> initWithManifestNode(std::shared_ptr<VoruzaDCXManifestNode> node);
    virtual ~VoruzaLibraryElement() = default;

    const std::shared_ptr<VoruzaDCXManifestNode>& node() const { return node_; }

    // The element type; brushes are VoruzaDesignLibraryBrushElementType. Empty when the node has none.
    virtual std::string type() const;
    virtual std::string name() const;
    virtual std::string elementId() const;
    // Seconds since 1970; 0 when not stamped.
    virtual double created() const;
    virtual double modified() const;
    // None while the element is uncategorised.
    virtual std::optional<std::string> categoryId() const;

    // An editable element over a copy of the node, detached from the library.
    std::shared_ptr<VoruzaLibraryMutableElement> mutableCopy() const;

protected:
    // For stand-ins that answer the virtual members themselves.
    VoruzaLibraryElement() = default;
    std::shared_ptr<VoruzaDCXManifestNode> node_;
};

class VoruzaLibraryMutableElement : public VoruzaLibraryElement {
public:
    explicit VoruzaLibraryMutableElement(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    static std::shared_ptr<VoruzaLibraryMutableElement>
    initWithMutableManifestNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    // A new element of that name and type, in memory until a library adds it.
    static std::shared_ptr<VoruzaLibraryMutableElement> elementWithName(const std::string& name,
                                                                        const std::string& andType);
    // The node of a new element: a fresh id that is also its path, the name and type, both times now.
    static std::shared_ptr<VoruzaDCXMutableManifestNode> createManifestNodeWithName(const std::string& name,
                                                                                    const std::string& type);

    const std::shared_ptr<VoruzaDCXMutableManifestNode>& mutableNode() const { return mutableNode_; }
    void setName(const std::string& name);
    // None makes the element uncategorised (the key goes).
    void setCategoryId(const std::optional<std::string>& categoryId);
    void updateModified();

private:
    std::shared_ptr<VoruzaDCXMutableManifestNode> mutableNode_;
};
