/*
 * Derives a rendition's metadata from a branch's metadata and adds ingredients to it. Components
 * are resolved to a file through the branch, and from there share the path of plain files: the
 * file's own metadata is read and handed to the derived metadata as an ingredient. The shorter
 * overloads fill the values they lack with nullopt and forward to the full ones. The set of added
 * keys guards the component calls only, so a file added twice by path is handed over twice.
 */
#include "model/storage/dcx/VoruzaDCXRenditionMetadataBuilder.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"

std::shared_ptr<VoruzaDCXRenditionMetadataBuilder>
VoruzaDCXRenditionMetadataBuilder::renditionMetadataBuilderForCompositeBranch(
    const std::shared_ptr<VoruzaDCXCompositeBranch>& branch, const std::string& withType)
{
    auto metadata =
        branch ? VoruzaDCXMutableMetadata::createDerivedFrom(branch->metadata(), "converted", std::nullopt) : nullptr;
    // Covers both a nil branch and a derivation that gave nothing, so a builder made here holds
    // metadata and addFile can use it unchecked.
    if (!metadata)
        return nullptr;
    metadata->setPropertyWithPath(*VoruzaDCXMetadataPath::format(), withType);
    return std::make_shared<VoruzaDCXRenditionMetadataBuilder>(std::move(metadata));
}

bool VoruzaDCXRenditionMetadataBuilder::addComponent(const VoruzaDCXComponent& component,
                                                     const VoruzaDCXCompositeBranch& fromBranch,
                                                     const OptString& fromPart, const OptString& fromDescription,
                                                     const OptString& toPart, const OptString& toDescription,
                                                     ns::ErrorPtr* withError)
{
    // Component "c1" for part "p" has the key "c1/p", and without a part just "c1", so one
    // component can serve several parts. The source part and the descriptions are not in the key:
    // a second call that differs only in those adds nothing and still answers yes.
    std::string key = component.componentId().value_or(std::string());
    if (toPart)
        key += "/" + *toPart;
    if (!addedComponents_.insert(key).second)
        return true;
    auto file = fromBranch.pathForComponent(component, withError);
    if (!file)
        return false;
    return addFile(*file, fromPart, fromDescription, toPart, toDescription, withError);
}

bool VoruzaDCXRenditionMetadataBuilder::addComponent(const VoruzaDCXComponent& component,
                                                     const VoruzaDCXCompositeBranch& fromBranch,
                                                     const OptString& fromPart, const OptString& toPart,
                                                     ns::ErrorPtr* withError)
{
    return addComponent(component, fromBranch, fromPart, std::nullopt, toPart, std::nullopt, withError);
}

bool VoruzaDCXRenditionMetadataBuilder::addComponentToPart(const VoruzaDCXComponent& component,
                                                           const VoruzaDCXCompositeBranch& fromBranch,
                                                           const OptString& toPart, const OptString& toDescription,
                                                           ns::ErrorPtr* withError)
{
    return addComponent(component, fromBranch, std::nullopt, std::nullopt, toPart, toDescription, withError);
}

bool VoruzaDCXRenditionMetadataBuilder::addFile(const std::string& path, const OptString& fromPart,
                                                const OptString& fromDescription, const OptString& toPart,
                                                const OptString& toDescription, ns::ErrorPtr* withError)
{
    auto ingredient = VoruzaDCXFileMetadata::getMetadataForFile(path, withError);
    if (!ingredient)
        return false;
    // A no from here comes without an error, as withError is only passed to the reading of the
    // file's metadata.
    return metadata_->addIngredient(ingredient, fromPart, fromDescription, toPart, toDescription);
}

bool VoruzaDCXRenditionMetadataBuilder::addFile(const std::string& path, const OptString& fromPart,
                                                const OptString& toPart, ns::ErrorPtr* withError)
{
    return addFile(path, fromPart, std::nullopt, toPart, std::nullopt, withError);
}
