#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

class VoruzaDCXComponent;
class VoruzaDCXCompositeBranch;
class VoruzaDCXMutableMetadata;

// Builds the metadata of a rendition: derived from the branch's metadata, with an ingredient entry for
// each component (or file) it was made from.
class VoruzaDCXRenditionMetadataBuilder {
public:
    using OptString = std::optional<std::string>;

    // Nil when the branch has no metadata to derive from.
    static std::shared_ptr<VoruzaDCXRenditionMetadataBuilder>
    renditionMetadataBuilderForCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                               const std::string& withType);

    // Each component once per target part.
    [[nodiscard]] bool addComponent(const VoruzaDCXComponent& component, const VoruzaDCXCompositeBranch& fromBranch,
                                    const OptString& fromPart, const OptString& fromDescription,
                                    const OptString& toPart, const OptString& toDescription, ns::ErrorPtr* withError);
    [[nodiscard]] bool addComponent(const VoruzaDCXComponent& component, const VoruzaDCXCompositeBranch& fromBranch,
                                    const OptString& fromPart, const OptString& toPart, ns::ErrorPtr* withError);
    // addComponent:fromBranch:toPart:toDescription:withError:, which overloading cannot tell from the above.
    [[nodiscard]] bool addComponentToPart(const VoruzaDCXComponent& component,
                                          const VoruzaDCXCompositeBranch& fromBranch, const OptString& toPart,
                                          const OptString& toDescription, ns::ErrorPtr* withError);
    [[nodiscard]] bool addFile(const std::string& path, const OptString& fromPart, const OptString& fromDescription,
                               const OptString& toPart, const OptString& toDescription, ns::ErrorPtr* withError);
    [[nodiscard]] bool addFile(const std::string& path, const OptString& fromPart, const OptString& toPart,
                               ns::ErrorPtr* withError);

    const std::shared_ptr<VoruzaDCXMutableMetadata>& metadata() const { return metadata_; }

    explicit VoruzaDCXRenditionMetadataBuilder(std::shared_ptr<VoruzaDCXMutableMetadata> metadata)
        : metadata_(std::move(metadata))
    {
    }

private:
    std::set<std::string> addedComponents_;
    std::shared_ptr<VoruzaDCXMutableMetadata> metadata_;
};
