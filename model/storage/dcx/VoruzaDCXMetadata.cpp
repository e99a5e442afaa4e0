#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include "model/storage/dcx/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXManifest.h"
#include "platform/foundation/Exception.h"

#include <mutex>

namespace {

std::mutex gFactoryMutex;
std::shared_ptr<VoruzaDCXMetadataFactory> gFactory;

std::shared_ptr<VoruzaDCXMutableMetadata> editable(const std::shared_ptr<VoruzaDCXMetadata>& metadata)
{
    if (!metadata)
        return nullptr;
    if (metadata->isMutable())
        return std::static_pointer_cast<VoruzaDCXMutableMetadata>(metadata);
    return metadata->mutableCopy();
}

[[noreturn]] void raiseNoPath()
{
    ns::raise(ns::kInternalInconsistencyException, "elementNode must have a path property");
}

} // namespace

std::shared_ptr<VoruzaDCXMetadataPath> VoruzaDCXMetadataPath::format()
{
    return createFromSchema("http://purl.org/dc/elements/1.1/", "format");
}

void VoruzaDCXMetadataFactory::registerFactory(std::shared_ptr<VoruzaDCXMetadataFactory> factory)
{
    std::lock_guard lock(gFactoryMutex);
    gFactory = std::move(factory);
}

std::shared_ptr<VoruzaDCXMetadataFactory> VoruzaDCXMetadataFactory::registeredFactory()
{
    std::lock_guard lock(gFactoryMutex);
    return gFactory;
}

const std::string& VoruzaDCXMetadata::getMetadataComponentAbsolutePath()
{
    static const std::string path = "/META-INF/metadata.xml";
    return path;
}

std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXMetadata::getMetadataComponentInBranch(const VoruzaDCXCompositeBranch& branch)
{
    return branch.getComponentWithAbsolutePath(getMetadataComponentAbsolutePath());
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXMetadata::createWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                             const std::shared_ptr<VoruzaDCXComponent>& andMetadataComponent)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && branch && andMetadataComponent
               ? factory->metadataWithCompositeBranch(branch, andMetadataComponent)
               : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXMetadata::createFromFile(const std::string& path)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory ? factory->metadataFromFile(path) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXMetadata::createFromManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && manifest ? factory->metadataFromManifest(*manifest) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXMetadata::createFromElement(const VoruzaDCXManifestNode& element)
{
    if (!element.path())
        raiseNoPath();
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory ? factory->metadataFromNode(element) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXMetadata::createFromElement(const VoruzaDCXComponent& element)
{
    if (!element.path())
        raiseNoPath();
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory ? factory->metadataFromComponent(element) : nullptr;
}

std::shared_ptr<VoruzaDCXMetadata>
VoruzaDCXMetadata::createDerivedFrom(const std::shared_ptr<VoruzaDCXMetadata>& metadata, const std::string& withAction,
                                     const std::optional<std::string>& andDocId)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && metadata ? factory->metadataDerivedFrom(*metadata, withAction, andDocId) : nullptr;
}

std::shared_ptr<VoruzaDCXMutableMetadata>
VoruzaDCXMutableMetadata::createFromManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest)
{
    return editable(VoruzaDCXMetadata::createFromManifest(manifest));
}

std::shared_ptr<VoruzaDCXMutableMetadata>
VoruzaDCXMutableMetadata::createDerivedFrom(const std::shared_ptr<VoruzaDCXMetadata>& metadata,
                                            const std::string& withAction, const std::optional<std::string>& andDocId)
{
    return editable(VoruzaDCXMetadata::createDerivedFrom(metadata, withAction, andDocId));
}

std::shared_ptr<VoruzaDCXMetadata> VoruzaDCXFileMetadata::getMetadataForFile(const std::string& path,
                                                                             ns::ErrorPtr* withError)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory ? factory->metadataForFile(path, withError) : nullptr;
}

std::shared_ptr<VoruzaDCXMutableMetadata> VoruzaDCXFileMetadata::getOrCreateMetadataForFile(const std::string& path,
                                                                                            ns::ErrorPtr* withError)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory ? editable(factory->metadataForFileOrNew(path, withError)) : nullptr;
}

bool VoruzaDCXFileMetadata::isMetadataUpdatableForFile(const std::string& path)
{
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && factory->isMetadataUpdatableForFile(path);
}

bool VoruzaDCXFileMetadata::updateMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata,
                                           const std::string& inFile, ns::ErrorPtr* withError)
{
    if (!metadata || !metadata->isDirty())
        return true;
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    // Without a factory no metadata can have been made, so there is nothing this could write.
    return factory && factory->updateMetadataInFile(*metadata, inFile, withError);
}
