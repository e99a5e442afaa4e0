/*
 * Ties one page's manifest node to the project that owns it. The name is read and written directly
 * on the node held here, while component and thumbnail calls pass through to the project with this
 * page's GUID added as the owner. The project is held weakly, so these calls lock it first and
 * settle for a null, empty or no-op result once it is gone.
 */
#include "kit/assets/TWKDocumentAsset.h"

#include "kit/assets/TWKProjectAsset.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/graphics/Image.h"

std::shared_ptr<TWKDocumentAsset>
TWKDocumentAsset::initWithParentProject(const std::shared_ptr<TWKProjectAsset>& project,
                                        std::shared_ptr<VoruzaDCXMutableManifestNode> dcxNode)
{
    return std::make_shared<TWKDocumentAsset>(project, std::move(dcxNode));
}

std::string TWKDocumentAsset::guid() const
{
    // A node without an id gives an empty string here, so callers get a plain string to use as a
    // map key.
    return dcxNode_->nodeId().value_or("");
}

std::optional<std::string> TWKDocumentAsset::name() const
{
    return dcxNode_->name();
}

void TWKDocumentAsset::setName(const std::optional<std::string>& name)
{
    dcxNode_->setName(name);
}

ns::DictionaryPtr TWKDocumentAsset::metadata()
{
    auto project = parentProject();
    if (!project)
        return nullptr;
    // The key comes from the project because it depends on the project's naming scheme, so the
    // project and its pages file their metadata under the same key.
    auto key = project->fullMetadataKey();
    if (auto existing = dcxNode_->valueForKey(key).dictionary())
        return existing;
    auto fresh = ns::Dictionary::create();
    // Merely asking for metadata changes the node the first time, since the new dictionary is
    // attached to it before being returned.
    dcxNode_->setValue(fresh, key);
    return fresh;
}

std::shared_ptr<TWKAssetComponent>
TWKDocumentAsset::addComponentWithFile(const std::string& file, const std::string& mimetype, const std::string& name)
{
    auto project = parentProject();
    return project ? project->addComponentWithFile(file, mimetype, name, guid()) : nullptr;
}

std::shared_ptr<TWKAssetComponent> TWKDocumentAsset::getComponent(const std::string& name) const
{
    auto project = parentProject();
    return project ? project->getComponent(name, guid()) : nullptr;
}

std::vector<std::string> TWKDocumentAsset::allComponentNames() const
{
    auto project = parentProject();
    return project ? project->allComponentNamesForGuid(guid()) : std::vector<std::string>{};
}

std::vector<std::string> TWKDocumentAsset::allComponentNamesWithPrefix(const std::string& prefix) const
{
    auto project = parentProject();
    return project ? project->allComponentNamesWithPrefix(prefix, guid()) : std::vector<std::string>{};
}

void TWKDocumentAsset::removeComponentWithName(const std::string& name)
{
    if (auto project = parentProject())
        project->removeComponentWithName(name, guid());
}

void TWKDocumentAsset::removeAllComponents()
{
    if (auto project = parentProject())
        project->removeAllComponentsForGuid(guid());
}

std::string TWKDocumentAsset::componentDirectory() const
{
    auto project = parentProject();
    // No GUID is passed: the folder is shared by the project and its pages.
    return project ? project->componentDirectory() : std::string();
}

ns::ErrorPtr TWKDocumentAsset::setThumbnail(const cg::Image* image)
{
    auto project = parentProject();
    return project ? project->setThumbnail(image, guid()) : nullptr;
}

ns::ErrorPtr TWKDocumentAsset::setThumbnailPNG(const std::vector<std::uint8_t>& png)
{
    auto project = parentProject();
    return project ? project->setThumbnailPNG(png, guid()) : nullptr;
}

std::optional<cg::Image> TWKDocumentAsset::getThumbnail() const
{
    auto project = parentProject();
    return project ? project->getThumbnail(guid()) : std::nullopt;
}

std::optional<std::string> TWKDocumentAsset::getThumbnailFilePath() const
{
    auto project = parentProject();
    return project ? project->getThumbnailFilePath(guid()) : std::nullopt;
}
