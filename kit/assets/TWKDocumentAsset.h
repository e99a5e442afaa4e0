#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cg {
class Image;
}
class TWKAssetComponent;
class TWKProjectAsset;
class VoruzaDCXMutableManifestNode;

// One page of a project: a copy of its node in the project's current branch, written back by every save
// of the project. Component and thumbnail operations are the project's with the page's GUID as owner.
class TWKDocumentAsset {
public:
    static std::shared_ptr<TWKDocumentAsset>
    initWithParentProject(const std::shared_ptr<TWKProjectAsset>& project,
                          std::shared_ptr<VoruzaDCXMutableManifestNode> dcxNode);

    std::shared_ptr<TWKProjectAsset> parentProject() const { return parentProject_.lock(); }
    const std::shared_ptr<VoruzaDCXMutableManifestNode>& dcxNode() const { return dcxNode_; }
    std::string guid() const;
    std::optional<std::string> name() const;
    void setName(const std::optional<std::string>& name);
    // Stored empty on the node on first use; callers change it in place.
    ns::DictionaryPtr metadata();

    std::shared_ptr<TWKAssetComponent> addComponentWithFile(const std::string& file, const std::string& mimetype,
                                                            const std::string& name);
    std::shared_ptr<TWKAssetComponent> getComponent(const std::string& name) const;
    std::vector<std::string> allComponentNames() const;
    std::vector<std::string> allComponentNamesWithPrefix(const std::string& prefix) const;
    void removeComponentWithName(const std::string& name);
    void removeAllComponents();
    std::string componentDirectory() const;

    [[nodiscard]] ns::ErrorPtr setThumbnail(const cg::Image* image);
    // The thumbnail from bytes already encoded as PNG.
    [[nodiscard]] ns::ErrorPtr setThumbnailPNG(const std::vector<std::uint8_t>& png);
    std::optional<cg::Image> getThumbnail() const;
    std::optional<std::string> getThumbnailFilePath() const;

    TWKDocumentAsset(std::weak_ptr<TWKProjectAsset> project, std::shared_ptr<VoruzaDCXMutableManifestNode> node)
        : parentProject_(std::move(project)), dcxNode_(std::move(node))
    {
    }

private:
    std::weak_ptr<TWKProjectAsset> parentProject_;
    std::shared_ptr<VoruzaDCXMutableManifestNode> dcxNode_;
};
