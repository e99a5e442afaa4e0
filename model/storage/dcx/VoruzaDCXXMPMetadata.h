#pragma once

// Metadata over the XMP toolkit's tree, and the factory that makes it and reads and writes component files
// through the file framework. The application registers the factory at start-up.

#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/dates/DateFormatter.h"

#include <functional>
#include <memory>
#include <vector>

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

// Initialises the toolkit and registers the Creative Commons namespace, once per process.
void VoruzaDCXInitializeXMPToolkit();

// A composite's, node's or component's XMP metadata over one toolkit tree. Copies and derivations share the
// tree until one of them edits (copy-on-write), so readers and iterators holding the old tree are never
// disturbed. One thread per object at a time.
class VoruzaDCXXMPMetadata : public VoruzaDCXMutableMetadata {
public:
    enum class Kind { Immutable, Mutable };
    using Ptr = std::shared_ptr<VoruzaDCXXMPMetadata>;
    using OptString = std::optional<std::string>;

    // componentId of the composite-level packet: found or created by path when saved.
    static const std::string& compositeMarker();

    // Shares the tree; clean.
    static Ptr initWithXMP(std::shared_ptr<SXMPMeta> xmp, Kind kind);
    // Empty and clean.
    static Ptr create(Kind kind);
    // Composite metadata from the manifest's id, type and dates; dirty.
    static Ptr initFromManifest(const VoruzaDCXManifest& manifest, Kind kind);
    // Node (or component) metadata from its id; dirty. Raises when the element has no path.
    static Ptr initFromElement(const std::optional<std::string>& elementId, bool hasPath, Kind kind);
    // One packet; nil when the bytes do not parse.
    static Ptr initFromData(const std::string& bytes, Kind kind);
    static Ptr initFromFile(const std::string& path, Kind kind);
    // The component's local file in the branch; nil when it has none.
    static Ptr initWithCompositeBranch(const VoruzaDCXCompositeBranch& branch, const VoruzaDCXComponent& component,
                                       Kind kind);
    // A copy recording its source in DerivedFrom, a new document id (docId, else a UUID) and an event.
    static Ptr initDerivedFrom(const VoruzaDCXXMPMetadata& source, const std::string& action, const OptString& docId,
                               Kind kind);

    VoruzaDCXXMPMetadata(std::shared_ptr<SXMPMeta> xmp, Kind kind);

    // Dates: the shared formatter ("2015-06-01T14:03:22.123+02:00" in the device's zone) and the time source,
    // which tests may replace (none restores the system clock).
    static ns::DateFormatter& dateFormatter();
    static void setDateSource(std::function<ns::Date()> source);
    static ns::Date currentDate();
    static std::string nowText();
    static OptString convertToTZLocalDate(const OptString& manifestDate);
    static std::string convertToTZLocalDateOrNowIfNull(const OptString& manifestDate);
    static void registerNamespace(const std::string& uri, const std::string& as);

    bool isMutable() const override { return kind_ == Kind::Mutable; }
    bool isDirty() const override { return generation_ != cleanGeneration_; }
    std::uint64_t generation() const { return generation_; }
    std::uint64_t cleanGeneration() const { return cleanGeneration_; }
    const OptString& componentId() const { return componentId_; }
    void setComponentId(OptString id) { componentId_ = std::move(id); }
    const std::string& updatableHistoryId() const { return updatableHistoryId_; }
    void _clearUpdatableHistory() const { updatableHistoryId_.clear(); }

    // Share the tree and the component id; clean.
    std::shared_ptr<VoruzaDCXMetadata> copy() const;
    std::shared_ptr<VoruzaDCXMutableMetadata> mutableCopy() const override;
    std::shared_ptr<VoruzaDCXXMPMeta> _getXMPMeta() const override;
    // A shared reference to the tree; null when there is none.
    std::shared_ptr<SXMPMeta> xmpTree() const { return xmp_; }
    // The tree made private to this object, counted as an edit.
    SXMPMeta& _makeDirty();
    void _markAsCompositeMetadata() override { componentId_ = compositeMarker(); }

    // Reading: nil for an absent property. Toolkit errors go to handleXMPError without an error pointer.
    OptString getPropertyWithSchema(const std::string& schema, const std::string& andName) const;
    OptString getLocalizedPropertyWithSchema(const std::string& schema, const std::string& andName) const;
    OptString getPropertyWithPath(const VoruzaDCXMetadataPath& path, std::uint64_t* returningOptions = nullptr) const;
    OptString getPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& qualifierSchema,
                                  const std::string& qualifierName, std::uint64_t* returningOptions = nullptr) const;
    OptString getLocalizedPropertyWithPath(const VoruzaDCXMetadataPath& path,
                                           std::uint64_t* returningOptions = nullptr) const;
    // Some direct item of dc "subject" equals the tag exactly.
    bool hasTag(const std::string& tag) const;

    // History.
    void _appendHistoryEvent(const std::string& action, ns::Date when, bool updateLast = false);
    void _appendSavedEvent() override;
    void _makeDerivedWithAction(const std::string& action, const OptString& docId);

    // Compact RDF/XML, UTF-8, no packet wrapper, no padding.
    std::string serializeAsString() const;
    ns::Data serializeAsUTF8Data() const;
    std::string description() const;

    // Storage as a component of a branch.
    OptString serializeToTempFile(ns::ErrorPtr* withError) const;
    [[nodiscard]] bool saveInCompositeBranch(VoruzaDCXCompositeMutableBranch& branch, ns::ErrorPtr* withError) override;
    std::shared_ptr<VoruzaDCXComponent> updateOrCreateAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& node,
                                                                    VoruzaDCXCompositeMutableBranch& inBranch,
                                                                    const std::string& withPath,
                                                                    ns::ErrorPtr* withError);
    std::shared_ptr<VoruzaDCXComponent> saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& parent,
                                                          VoruzaDCXCompositeMutableBranch& inBranch,
                                                          const std::string& withPath,
                                                          ns::ErrorPtr* withError) override;
    std::shared_ptr<VoruzaDCXComponent> updateComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                        VoruzaDCXCompositeMutableBranch& inBranch,
                                                        ns::ErrorPtr* withError) override;

    // Generic editing. Toolkit errors go to handleXMPError without an error pointer.
    void setPropertyWithSchema(const std::string& schema, const std::string& andName, const std::string& andValue);
    void setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue) override;
    // Options with any composite bit (0x1F00) make an empty struct or array and ignore the value.
    void setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue, std::uint64_t andOptions);
    // Replaces the property by its "x-default" alternative.
    void setLocalizedPropertyWithSchema(const std::string& schema, const std::string& andName,
                                        const std::string& andValue);
    void setLocalizedPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue,
                                      std::uint64_t andOptions = 0);
    void appendToOrderedArrayWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue);
    void appendToUnorderedArrayWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue);
    void appendStructItemToOrderedArrayWithPath(const VoruzaDCXMetadataPath& path);
    void appendStructItemToUnorderedArrayWithPath(const VoruzaDCXMetadataPath& path);
    void deletePropertyWithPath(const VoruzaDCXMetadataPath& path);
    void deletePropertyWithSchema(const std::string& schema, const std::string& andName);
    void copySubTree(const VoruzaDCXXMPMetadata& source, const VoruzaDCXMetadataPath& fromPath,
                     const VoruzaDCXMetadataPath& toPath);
    void appendHistoryEvent(const std::string& action, const OptString& withParam);

    // Operations with a fixed meaning; the toolkit's errors reach the caller.
    void assignNewDocumentId();
    void fixDerivedCompositeWithDocId(const std::string& docId) override;
    void addTag(const std::string& tag);
    void addTags(const std::vector<std::string>* tags);
    void addOriginUrl(const OptString& manageTo, const OptString& withManageUI);
    void addLicenseInfo(const OptString& code, const OptString& attributionURL, const OptString& attributionName);
    void deleteThumbnails();
    void addJPEGThumbnail(const ns::Data& jpeg, std::int64_t width, std::int64_t height);
    bool ensureMinimalXMPForFile(const std::string& path, const OptString& andType, const OptString& andAgent) override;
    [[nodiscard]] bool updateFile(const std::string& path, ns::ErrorPtr* withError);

    // Three-way merge of mine (this) with theirs over base, then of the two histories by date. YES when mine
    // changed; a "merged" event has then been appended.
    bool mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>& source,
                           const std::shared_ptr<VoruzaDCXMetadata>& withBase) override;

    // Ingredients, and with them the sources' whole metadata in a flat pantry without repeats.
    bool addIngredient(const std::shared_ptr<VoruzaDCXMetadata>& ingredient, const OptString& fromPart,
                       const OptString& fromDescription, const OptString& toPart,
                       const OptString& toDescription) override;
    bool addIngredientAndPantry(const std::shared_ptr<VoruzaDCXMetadata>& ingredient, const OptString& fromPart,
                                const OptString& fromDescription, const OptString& toPart,
                                const OptString& toDescription);

    // The last History item: "History[last()]".
    static const std::string& historyLastPath();

private:
    bool addIngredientWorker(const std::shared_ptr<VoruzaDCXMetadata>& ingredient, const OptString& fromPart,
                             const OptString& fromDescription, const OptString& toPart, const OptString& toDescription,
                             bool withPantry);
    // After a successful save.
    std::shared_ptr<VoruzaDCXComponent> savedAs(const std::shared_ptr<VoruzaDCXComponent>& written,
                                                const std::string& temporary);

    std::shared_ptr<SXMPMeta> xmp_;
    Kind kind_;
    std::uint64_t generation_ = 0;
    std::uint64_t cleanGeneration_ = 0;
    OptString componentId_;
    // Emptied when the object serves as a derivation's source, which does not edit it.
    mutable std::string updatableHistoryId_;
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
    [[nodiscard]] bool updateMetadataInFile(const VoruzaDCXMetadata& metadata, const std::string& path,
                                            ns::ErrorPtr* error) override;
};
