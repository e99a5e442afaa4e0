#pragma once

// Metadata over the XMP toolkit's tree, and the factory that makes it and reads and writes component files
// through the file framework. The application registers the factory at start-up.

#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include <memory>

template <class tStringObj> class TXMPMeta;
using SXMPMeta = TXMPMeta<std::string>;

// The toolkit tree behind a metadata, shared with it.
class VoruzaDCXToolkitXMPMeta : public VoruzaDCXXMPMeta {
public:
    explicit VoruzaDCXToolkitXMPMeta(std::shared_ptr<SXMPMeta> xmp) : xmp_(std::move(xmp)) {}
    std::unique_ptr<VoruzaDCXXMPIterator> iterator(const std::optional<std::string>& schemaNS,
                                                   const std::optional<std::string>& propName,
                                                   std::uint64_t options) override;
    const std::shared_ptr<SXMPMeta>& xmp() const { return xmp_; }

private:
    std::shared_ptr<SXMPMeta> xmp_;
};

class VoruzaDCXXMPMetadata : public VoruzaDCXMutableMetadata {
public:
    enum class Kind { Immutable, Mutable };

    // Shares the tree; clean. An edit copies the tree first while anyone else holds it.
    static std::shared_ptr<VoruzaDCXXMPMetadata> initWithXMP(std::shared_ptr<SXMPMeta> xmp, Kind kind);
    // Empty and clean.
    static std::shared_ptr<VoruzaDCXXMPMetadata> create(Kind kind);

    VoruzaDCXXMPMetadata(std::shared_ptr<SXMPMeta> xmp, Kind kind);

    bool isMutable() const override { return kind_ == Kind::Mutable; }
    bool isDirty() const override { return generation_ != cleanGeneration_; }
    std::shared_ptr<VoruzaDCXMutableMetadata> mutableCopy() const override;
    std::shared_ptr<VoruzaDCXXMPMeta> _getXMPMeta() const override;
    // The tree for the file framework; null when there is none.
    std::shared_ptr<SXMPMeta> xmpTree() const { return xmp_; }

    bool ensureMinimalXMPForFile(const std::string& path, const std::optional<std::string>& andType,
                                 const std::optional<std::string>& andAgent) override;
    void setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue) override;

    // Storage, merge, derivation and ingredients belong to the composite metadata; until then they refuse.
    bool saveInCompositeBranch(VoruzaDCXCompositeMutableBranch& branch, ns::ErrorPtr* withError) override;
    std::shared_ptr<VoruzaDCXComponent> saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& parent,
                                                          VoruzaDCXCompositeMutableBranch& inBranch,
                                                          const std::string& withPath,
                                                          ns::ErrorPtr* withError) override;
    std::shared_ptr<VoruzaDCXComponent> updateComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                        VoruzaDCXCompositeMutableBranch& inBranch,
                                                        ns::ErrorPtr* withError) override;
    void _appendSavedEvent() override;
    void _markAsCompositeMetadata() override;
    void fixDerivedCompositeWithDocId(const std::string& docId) override;
    bool mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>& source,
                           const std::shared_ptr<VoruzaDCXMetadata>& withBase) override;
    bool addIngredient(const std::shared_ptr<VoruzaDCXMetadata>& ingredient, const std::optional<std::string>& fromPart,
                       const std::optional<std::string>& fromDescription, const std::optional<std::string>& toPart,
                       const std::optional<std::string>& toDescription) override;

private:
    // The tree, made private to this object, for an edit.
    SXMPMeta& makeDirty();

    std::shared_ptr<SXMPMeta> xmp_;
    Kind kind_;
    std::uint64_t generation_ = 0;
    std::uint64_t cleanGeneration_ = 0;
};

class VoruzaDCXXMPMetadataFactory : public VoruzaDCXMetadataFactory {
public:
    // Registers the factory for the process; the file framework is initialised once, on first use.
    static void registerFactory();

    std::shared_ptr<VoruzaDCXMetadata>
    metadataWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                const std::shared_ptr<VoruzaDCXComponent>& metadataComponent) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromFile(const std::string& path) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromManifest(const VoruzaDCXManifest& manifest) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromNode(const VoruzaDCXManifestNode& node) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataFromComponent(const VoruzaDCXComponent& component) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataDerivedFrom(const VoruzaDCXMetadata& metadata, const std::string& action,
                                                           const std::optional<std::string>& docId) override;

    std::shared_ptr<VoruzaDCXMetadata> metadataForFile(const std::string& path, ns::ErrorPtr* error) override;
    std::shared_ptr<VoruzaDCXMetadata> metadataForFileOrNew(const std::string& path, ns::ErrorPtr* error) override;
    bool isMetadataUpdatableForFile(const std::string& path) override;
    bool updateMetadataInFile(const VoruzaDCXMetadata& metadata, const std::string& path, ns::ErrorPtr* error) override;
};
