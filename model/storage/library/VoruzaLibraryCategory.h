#pragma once

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXManifestNode;
class VoruzaDCXMutableManifestNode;
class VoruzaLibraryMutableCategory;

// A named group of elements: a node of the library's categories node. Membership lives on the elements.
class VoruzaLibraryCategory {
public:
    explicit VoruzaLibraryCategory(std::shared_ptr<VoruzaDCXManifestNode> node);
    virtual ~VoruzaLibraryCategory() = default;
    static std::shared_ptr<VoruzaLibraryCategory> initWithManifestNode(std::shared_ptr<VoruzaDCXManifestNode> node);

    const std::shared_ptr<VoruzaDCXManifestNode>& node() const { return node_; }
    std::optional<std::string> name() const;
    std::optional<std::string> categoryId() const;
    std::shared_ptr<VoruzaLibraryMutableCategory> mutableCopy() const;

protected:
    std::shared_ptr<VoruzaDCXManifestNode> node_;
};

class VoruzaLibraryMutableCategory : public VoruzaLibraryCategory {
public:
    explicit VoruzaLibraryMutableCategory(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    static std::shared_ptr<VoruzaLibraryMutableCategory>
    initWithMutableManifestNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    // A new category, part of a library only once the library adds it.
    static std::shared_ptr<VoruzaLibraryMutableCategory> categoryWithName(const std::string& name);
    static std::shared_ptr<VoruzaDCXMutableManifestNode> createManifestNodeWithName(const std::string& name);

    const std::shared_ptr<VoruzaDCXMutableManifestNode>& mutableNode() const { return mutableNode_; }
    void setName(const std::string& name);

private:
    std::shared_ptr<VoruzaDCXMutableManifestNode> mutableNode_;
};
