#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VoruzaDCXComponent;
class VoruzaDCXCompositeBranch;
class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXManifest;
class VoruzaDCXManifestNode;
class VoruzaDCXMutableMetadata;

// The Creative Commons rights expression namespace, registered under "cc" by the XMP-backed metadata.
inline constexpr const char VoruzaDCXCreativeCommonsNS[] = "http://creativecommons.org/ns#";

// Option bits of the metadata toolkit's iterator.
inline constexpr std::uint64_t VoruzaDCXXMPIterJustChildren = 0x0100;
inline constexpr std::uint64_t VoruzaDCXXMPIterSkipSubtree = 0x0001;
inline constexpr std::uint64_t VoruzaDCXXMPIterSkipSiblings = 0x0002;

// The toolkit's tree iterator, as the composite's iterator walks it.
class VoruzaDCXXMPIterator {
public:
    virtual ~VoruzaDCXXMPIterator() = default;
    // The next node: namespace URI, prefixed property path ("dc:title"), value and option bits; false at
    // the end.
    virtual bool next(std::string& schemaNS, std::string& propPath, std::string& propValue, std::uint64_t& options) = 0;
    // 1 skips the current node's subtree, 2 its remaining siblings.
    virtual void skip(std::uint64_t options) = 0;
};

// The toolkit's metadata object behind a metadata.
class VoruzaDCXXMPMeta {
public:
    virtual ~VoruzaDCXXMPMeta() = default;
    // Over the whole tree without a schema, else over that one property.
    virtual std::unique_ptr<VoruzaDCXXMPIterator> iterator(const std::optional<std::string>& schemaNS,
                                                           const std::optional<std::string>& propName,
                                                           std::uint64_t options) = 0;
};

// One property: the namespace URI of its top-level schema and a path inside it in the toolkit's syntax
// ("DocumentID", "DerivedFrom/stRef:documentID", "subject[2]"). Immutable; may be shared between threads.
class VoruzaDCXMetadataPath {
public:
    using Ptr = std::shared_ptr<VoruzaDCXMetadataPath>;

    VoruzaDCXMetadataPath(std::string schema, std::string name) : schema_(std::move(schema)), name_(std::move(name)) {}
    static Ptr createFromSchema(std::string schema, std::string andName)
    {
        return std::make_shared<VoruzaDCXMetadataPath>(std::move(schema), std::move(andName));
    }

    // The compositions are the toolkit's and raise its error for an unregistered schema, an empty name or an
    // index below -1.
    Ptr withSchema(const std::string& fieldSchema, const std::string& andName) const;
    // 1 is the first item.
    Ptr withIndex(std::uint64_t index) const;
    Ptr lastItem() const;
    // The receiver with its name's first characters (as many as the prefix's name has) replaced by the
    // replacement's name, under the replacement's schema; nil when the schemas differ or the name does not
    // start with the prefix's name. Matched by characters, not by path steps.
    Ptr replacePrefix(const VoruzaDCXMetadataPath& prefix, const VoruzaDCXMetadataPath& with) const;

    // Well-known properties, each one shared object for the life of the process.
    static const Ptr& documentId();
    static const Ptr& instanceId();
    static const Ptr& derivedFrom();
    static const Ptr& originalDocumentId();
    static const Ptr& history();
    static const Ptr& ingredients();
    static const Ptr& pantry();
    static const Ptr& creatorTool();
    static const Ptr& createDate();
    static const Ptr& modifyDate();
    static const Ptr& metadataDate();
    static const Ptr& rightsMarked();
    static const Ptr& usageTerms();
    static const Ptr& format();
    static const Ptr& subject();
    static const Ptr& rights();
    static const Ptr& creator();
    static const Ptr& attributionURL();
    static const Ptr& attributionName();

    const std::string& schema() const { return schema_; }
    const std::string& name() const { return name_; }
    bool operator==(const VoruzaDCXMetadataPath& other) const
    {
        return schema_ == other.schema_ && name_ == other.name_;
    }

private:
    std::string schema_, name_;
};

// A composite's or component's XMP metadata. The makers go through the registered metadata factory and
// answer nil while none is registered.
class VoruzaDCXMetadata {
public:
    virtual ~VoruzaDCXMetadata() = default;

    // Namespace URIs of the schemas the metadata writes. Only the Creative Commons one ("cc") is registered
    // here; the toolkit knows the others.
    static const std::string& XMP_NS_XMP();
    static const std::string& XMP_NS_XMP_MM();
    static const std::string& XMP_NS_XMP_ResourceRef();
    static const std::string& XMP_NS_XMP_ResourceEvent();
    static const std::string& XMP_NS_XMP_Rights();
    static const std::string& XMP_NS_Tamsor();
    static const std::string& XMP_NS_EXIF();
    static const std::string& XMP_NS_DC();
    static const std::string& XMP_NS_XMP_Image();
    static const std::string& XMP_NS_CREATIVE_COMMONS();

    // "/META-INF/metadata.xml"
    static const std::string& getMetadataComponentAbsolutePath();
    static std::shared_ptr<VoruzaDCXComponent> getMetadataComponentInBranch(const VoruzaDCXCompositeBranch& branch);

    // Read from the component's local file; nil without a file or when it cannot be read.
    static std::shared_ptr<VoruzaDCXMetadata>
    createWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                              const std::shared_ptr<VoruzaDCXComponent>& andMetadataComponent);
    static std::shared_ptr<VoruzaDCXMetadata> createFromFile(const std::string& path);
    static std::shared_ptr<VoruzaDCXMetadata> createFromManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest);
    // Raises when the element has no path.
    static std::shared_ptr<VoruzaDCXMetadata> createFromElement(const VoruzaDCXManifestNode& element);
    static std::shared_ptr<VoruzaDCXMetadata> createFromElement(const VoruzaDCXComponent& element);
    static std::shared_ptr<VoruzaDCXMetadata> createDerivedFrom(const std::shared_ptr<VoruzaDCXMetadata>& metadata,
                                                                const std::string& withAction,
                                                                const std::optional<std::string>& andDocId);

    // The process-wide tool name of history records: the set name, else the bundle's display name, its name
    // or the program's name, found once.
    static std::string creatorTool();
    static void setCreatorTool(const std::optional<std::string>& tool);
    // "XMP error <id>, <message>": stored as an "XMPError" error when asked for, else raised as an invalid
    // argument unless the id is one of the toolkit's malformed-data errors (201 to 211). Always NO.
    static bool handleXMPError(std::int32_t xmpErrorId, const std::string& xmpMessage, ns::ErrorPtr* withError);

    virtual bool isMutable() const { return false; }
    virtual bool isDirty() const = 0;
    virtual std::shared_ptr<VoruzaDCXMutableMetadata> mutableCopy() const = 0;

    [[nodiscard]] virtual bool saveInCompositeBranch(VoruzaDCXCompositeMutableBranch& branch,
                                                     ns::ErrorPtr* withError) = 0;
    virtual std::shared_ptr<VoruzaDCXComponent> saveAsComponentOf(const std::shared_ptr<VoruzaDCXManifestNode>& parent,
                                                                  VoruzaDCXCompositeMutableBranch& inBranch,
                                                                  const std::string& withPath,
                                                                  ns::ErrorPtr* withError) = 0;
    virtual std::shared_ptr<VoruzaDCXComponent> updateComponent(const std::shared_ptr<VoruzaDCXComponent>& component,
                                                                VoruzaDCXCompositeMutableBranch& inBranch,
                                                                ns::ErrorPtr* withError) = 0;
    virtual void _appendSavedEvent() = 0;
    virtual void _markAsCompositeMetadata() = 0;
    // The toolkit object, shared with the metadata.
    virtual std::shared_ptr<VoruzaDCXXMPMeta> _getXMPMeta() const = 0;
};

// The editable form, which the composite and the editable branch hold as a branch's metadata.
class VoruzaDCXMutableMetadata : public VoruzaDCXMetadata {
public:
    // The same makers, answering editable metadata.
    static std::shared_ptr<VoruzaDCXMutableMetadata>
    createFromManifest(const std::shared_ptr<VoruzaDCXManifest>& manifest);
    static std::shared_ptr<VoruzaDCXMutableMetadata>
    createDerivedFrom(const std::shared_ptr<VoruzaDCXMetadata>& metadata, const std::string& withAction,
                      const std::optional<std::string>& andDocId);

    bool isMutable() const override { return true; }
    virtual void fixDerivedCompositeWithDocId(const std::string& docId) = 0;
    // Raises without a source.
    virtual bool mergeMetadataFrom(const std::shared_ptr<VoruzaDCXMetadata>& source,
                                   const std::shared_ptr<VoruzaDCXMetadata>& withBase) = 0;
    virtual void setPropertyWithPath(const VoruzaDCXMetadataPath& path, const std::string& andValue) = 0;
    virtual bool addIngredient(const std::shared_ptr<VoruzaDCXMetadata>& ingredient,
                               const std::optional<std::string>& fromPart,
                               const std::optional<std::string>& fromDescription,
                               const std::optional<std::string>& toPart,
                               const std::optional<std::string>& toDescription) = 0;
    // Makes sure the metadata holds a file's minimal XMP: a document id from the file's MD5 when it has none,
    // a new instance id, the metadata date, the format when a type is given and a "saved" event. NO when a
    // missing document id cannot be derived because the file cannot be read.
    virtual bool ensureMinimalXMPForFile(const std::string& path, const std::optional<std::string>& andType,
                                         const std::optional<std::string>& andAgent);
};

// Metadata embedded in files, through the metadata file handlers.
class VoruzaDCXFileMetadata {
public:
    VoruzaDCXFileMetadata() = delete;
    static std::shared_ptr<VoruzaDCXMetadata> getMetadataForFile(const std::string& path, ns::ErrorPtr* withError);
    static std::shared_ptr<VoruzaDCXMutableMetadata> getOrCreateMetadataForFile(const std::string& path,
                                                                                ns::ErrorPtr* withError);
    static bool isMetadataUpdatableForFile(const std::string& path);
    // Embeds the metadata's packet into the file; NO with no error when the file cannot be opened for it.
    [[nodiscard]] static bool addMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata, const std::string& toFile,
                                          ns::ErrorPtr* withError);
    // The data with the metadata embedded, or the data as given when that cannot be done.
    static ns::Data addMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata, const ns::Data& toDataObject);
    [[nodiscard]] static bool updateMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata,
                                             const std::string& inFile, ns::ErrorPtr* withError);
};

// Where metadata objects come from. The XMP-backed factory registers itself at start-up; tests register
// doubles. Makers answer nil for "no metadata".
class VoruzaDCXMetadataFactory {
public:
    virtual ~VoruzaDCXMetadataFactory() = default;

    // None unregisters.
    static void registerFactory(std::shared_ptr<VoruzaDCXMetadataFactory> factory);
    static std::shared_ptr<VoruzaDCXMetadataFactory> registeredFactory();

    virtual std::shared_ptr<VoruzaDCXMetadata>
    metadataWithCompositeBranch(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                const std::shared_ptr<VoruzaDCXComponent>& metadataComponent) = 0;
    virtual std::shared_ptr<VoruzaDCXMetadata> metadataFromFile(const std::string& path) = 0;
    // New, dirty.
    virtual std::shared_ptr<VoruzaDCXMetadata> metadataFromManifest(const VoruzaDCXManifest& manifest) = 0;
    virtual std::shared_ptr<VoruzaDCXMetadata> metadataFromNode(const VoruzaDCXManifestNode& node) = 0;
    virtual std::shared_ptr<VoruzaDCXMetadata> metadataFromComponent(const VoruzaDCXComponent& component) = 0;
    virtual std::shared_ptr<VoruzaDCXMetadata> metadataDerivedFrom(const VoruzaDCXMetadata& metadata,
                                                                   const std::string& action,
                                                                   const std::optional<std::string>& docId) = 0;

    virtual std::shared_ptr<VoruzaDCXMetadata> metadataForFile(const std::string& path, ns::ErrorPtr* error) = 0;
    virtual std::shared_ptr<VoruzaDCXMetadata> metadataForFileOrNew(const std::string& path, ns::ErrorPtr* error) = 0;
    virtual bool isMetadataUpdatableForFile(const std::string& path) = 0;
    [[nodiscard]] virtual bool updateMetadataInFile(const VoruzaDCXMetadata& metadata, const std::string& path,
                                                    ns::ErrorPtr* error) = 0;
};
