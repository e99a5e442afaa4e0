/*
 * Connects callers that read, derive or write metadata to one factory registered for the whole
 * process, and composes the XMP paths used to address properties. The static creation functions
 * check their input, take the registered factory and hand the work over; while none is registered
 * they return null. Mutable variants run the same way and then make the result editable. Embedding
 * into data in memory goes through a temporary file, so that it shares the path of embedding into
 * a file. The factory and the creator tool are shared state, each behind its own mutex.
 */
#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/UUID.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex gFactoryMutex;
// Read and replaced only under gFactoryMutex.
std::shared_ptr<VoruzaDCXMetadataFactory> gFactory;

// Guards the creator tool, set by the application and read by every history record.
std::mutex gCreatorToolMutex;
// The tool set by the application; it wins over the one found below.
std::optional<std::string> gCreatorTool;
// The result of findCreatorTool, kept after the first lookup. Being optional, it also remembers an
// empty result, so the search is not repeated.
std::optional<std::string> gFoundCreatorTool;

// Tries the bundle's display name, then its name, then the program's file name. An entry that is
// missing, empty or not text passes on to the next.
std::string findCreatorTool()
{
    if (auto bundle = ns::Bundle::mainBundle()) {
        if (ns::DictionaryPtr info = bundle->infoDictionary()) {
            for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
                if (const std::string* text = info->objectForKey(key).string(); text && !text->empty())
                    return *text;
            }
        }
    }
    std::string program = program_invocation_name ? program_invocation_name : "";
    // For "/usr/bin/viewer" the last slash is at 8 and the text from 9 on is "viewer"; a name
    // without a slash is taken whole.
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// Removes the file when it goes out of scope, on every path.
class RemovedOnExit {
public:
    explicit RemovedOnExit(std::string path) : path_(std::move(path)) {}
    ~RemovedOnExit()
    {
        // A file that is already gone is the wanted outcome, so ENOENT is not reported. Other
        // failures are only logged, as a destructor has no result to return.
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
            ns::logWarning("The metadata embedding's temporary file " + path_ + " could not be removed");
    }
    // A copy would remove the same path a second time, possibly while the other object still needs
    // the file.
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;

private:
    std::string path_;
};

// The data, written to a file that did not exist before; the descriptor or -1 when it could not be created.
int createExclusively(const std::string& path)
{
    // With O_EXCL the call fails if the name exists, even as a symbolic link, so an existing file
    // is never opened or cut short. Mode 0600 limits access to the owner, and O_CLOEXEC keeps the
    // descriptor from programs started meanwhile.
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
}

// Takes over the descriptor and closes it on success and failure alike, so the caller must not use
// it afterwards. Empty data skips the loop and succeeds.
bool writeAndClose(int fd, const ns::Data& data)
{
    const std::uint8_t* at = data.bytes();
    size_t left = data.length();
    bool ok = true;
    while (left > 0) {
        const ssize_t put = ::write(fd, at, left);
        // A signal came before anything was written, so the same bytes are tried again.
        if (put < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too; otherwise the loop could run on without progress.
        if (put <= 0) {
            ok = false;
            break;
        }
        // A write may take fewer bytes than asked: if 4 of 10 go out, the next round starts at the
        // fifth with 6 left.
        at += put;
        left -= size_t(put);
    }
    // close stands first so that it runs even when writing failed. Its own failure counts, since
    // some file systems report a write error only then.
    return ::close(fd) == 0 && ok;
}

// Gives back the same object when it is already mutable, so edits then show in the original, and a
// separate copy otherwise. Null passes through, which lets callers wrap a factory result without
// checking it.
std::shared_ptr<VoruzaDCXMutableMetadata> editable(const std::shared_ptr<VoruzaDCXMetadata>& metadata)
{
    if (!metadata)
        return nullptr;
    // The static cast is unchecked: it relies on isMutable being true only for objects of the
    // mutable class.
    if (metadata->isMutable())
        return std::static_pointer_cast<VoruzaDCXMutableMetadata>(metadata);
    return metadata->mutableCopy();
}

[[noreturn]] void raiseNoPath()
{
    ns::raise(ns::kInternalInconsistencyException, "elementNode must have a path property");
}

} // namespace

VoruzaDCXMetadataPath::Ptr VoruzaDCXMetadataPath::withSchema(const std::string& fieldSchema,
                                                             const std::string& andName) const
{
    // The toolkit has to be initialised before its path functions are used, hence this call at the
    // start of each composing method.
    VoruzaDCXInitializeXMPToolkit();
    std::string composed;
    // The composed text is the full path from the root property, which is why the result keeps
    // schema_ and not the field's schema. From "DerivedFrom" and the field "documentID" it makes
    // "DerivedFrom/" followed by the field name with its namespace prefix.
    SXMPUtils::ComposeStructFieldPath(schema_.c_str(), name_.c_str(), fieldSchema.c_str(), andName.c_str(), &composed);
    return createFromSchema(schema_, std::move(composed));
}

// The index goes to the toolkit unchanged, and the toolkit counts array items from 1: "History"
// with 2 becomes "History[2]".
VoruzaDCXMetadataPath::Ptr VoruzaDCXMetadataPath::withIndex(std::uint64_t index) const
{
    VoruzaDCXInitializeXMPToolkit();
    std::string composed;
    // The toolkit takes the index as a signed 32-bit number.
    SXMPUtils::ComposeArrayItemPath(schema_.c_str(), name_.c_str(), static_cast<XMP_Index>(index), &composed);
    return createFromSchema(schema_, std::move(composed));
}

VoruzaDCXMetadataPath::Ptr VoruzaDCXMetadataPath::lastItem() const
{
    VoruzaDCXInitializeXMPToolkit();
    std::string composed;
    // Composes "[last()]" instead of a number, so the path is resolved when it is used and follows
    // the array as it grows.
    SXMPUtils::ComposeArrayItemPath(schema_.c_str(), name_.c_str(), kXMP_ArrayLastItem, &composed);
    return createFromSchema(schema_, std::move(composed));
}

// Moves a path from one root to another: "Ingredients[1]" with prefix "Ingredients" and
// replacement "Pantry" becomes "Pantry[1]". The schema is taken from the replacement as well.
VoruzaDCXMetadataPath::Ptr VoruzaDCXMetadataPath::replacePrefix(const VoruzaDCXMetadataPath& prefix,
                                                                const VoruzaDCXMetadataPath& with) const
{
    // Null tells the caller that this path does not start with the prefix. The check also makes
    // sure that the name is at least as long as the prefix, which the substr below needs.
    if (schema_ != prefix.schema_ || name_.compare(0, prefix.name_.size(), prefix.name_) != 0)
        return nullptr;
    return createFromSchema(with.schema_, with.name_ + name_.substr(prefix.name_.size()));
}

// Each accessor builds its path on first use and then returns a reference to the same shared
// object, so the reference stays valid until the program ends and does not depend on the order of
// static initialisation.
#define VORUZA_DCX_WELL_KNOWN_PATH(member, ns, text)                                                                   \
    const VoruzaDCXMetadataPath::Ptr& VoruzaDCXMetadataPath::member()                                                  \
    {                                                                                                                  \
        static const Ptr path = createFromSchema(ns, text);                                                            \
        return path;                                                                                                   \
    }

VORUZA_DCX_WELL_KNOWN_PATH(documentId, kXMP_NS_XMP_MM, "DocumentID")
VORUZA_DCX_WELL_KNOWN_PATH(instanceId, kXMP_NS_XMP_MM, "InstanceID")
VORUZA_DCX_WELL_KNOWN_PATH(derivedFrom, kXMP_NS_XMP_MM, "DerivedFrom")
VORUZA_DCX_WELL_KNOWN_PATH(originalDocumentId, kXMP_NS_XMP_MM, "OriginalDocumentID")
VORUZA_DCX_WELL_KNOWN_PATH(history, kXMP_NS_XMP_MM, "History")
VORUZA_DCX_WELL_KNOWN_PATH(ingredients, kXMP_NS_XMP_MM, "Ingredients")
VORUZA_DCX_WELL_KNOWN_PATH(pantry, kXMP_NS_XMP_MM, "Pantry")
VORUZA_DCX_WELL_KNOWN_PATH(creatorTool, kXMP_NS_XMP, "CreatorTool")
VORUZA_DCX_WELL_KNOWN_PATH(createDate, kXMP_NS_XMP, "CreateDate")
VORUZA_DCX_WELL_KNOWN_PATH(modifyDate, kXMP_NS_XMP, "ModifyDate")
VORUZA_DCX_WELL_KNOWN_PATH(metadataDate, kXMP_NS_XMP, "MetadataDate")
VORUZA_DCX_WELL_KNOWN_PATH(rightsMarked, kXMP_NS_XMP_Rights, "Marked")
VORUZA_DCX_WELL_KNOWN_PATH(usageTerms, kXMP_NS_XMP_Rights, "UsageTerms")
VORUZA_DCX_WELL_KNOWN_PATH(format, kXMP_NS_DC, "format")
VORUZA_DCX_WELL_KNOWN_PATH(subject, kXMP_NS_DC, "subject")
VORUZA_DCX_WELL_KNOWN_PATH(rights, kXMP_NS_DC, "rights")
VORUZA_DCX_WELL_KNOWN_PATH(creator, kXMP_NS_DC, "creator")
VORUZA_DCX_WELL_KNOWN_PATH(attributionURL, VoruzaDCXCreativeCommonsNS, "attributionURL")
VORUZA_DCX_WELL_KNOWN_PATH(attributionName, VoruzaDCXCreativeCommonsNS, "attributionName")

#undef VORUZA_DCX_WELL_KNOWN_PATH

#define VORUZA_DCX_NAMESPACE(member, uri)                                                                              \
    const std::string& VoruzaDCXMetadata::member()                                                                     \
    {                                                                                                                  \
        static const std::string text = uri;                                                                           \
        return text;                                                                                                   \
    }

VORUZA_DCX_NAMESPACE(XMP_NS_XMP, kXMP_NS_XMP)
VORUZA_DCX_NAMESPACE(XMP_NS_XMP_MM, kXMP_NS_XMP_MM)
VORUZA_DCX_NAMESPACE(XMP_NS_XMP_ResourceRef, kXMP_NS_XMP_ResourceRef)
VORUZA_DCX_NAMESPACE(XMP_NS_XMP_ResourceEvent, kXMP_NS_XMP_ResourceEvent)
VORUZA_DCX_NAMESPACE(XMP_NS_XMP_Rights, kXMP_NS_XMP_Rights)
VORUZA_DCX_NAMESPACE(XMP_NS_Tamsor, kXMP_NS_Tamsor)
VORUZA_DCX_NAMESPACE(XMP_NS_EXIF, kXMP_NS_EXIF)
VORUZA_DCX_NAMESPACE(XMP_NS_DC, kXMP_NS_DC)
VORUZA_DCX_NAMESPACE(XMP_NS_XMP_Image, kXMP_NS_XMP_Image)
VORUZA_DCX_NAMESPACE(XMP_NS_CREATIVE_COMMONS, VoruzaDCXCreativeCommonsNS)

#undef VORUZA_DCX_NAMESPACE

void VoruzaDCXMetadataFactory::registerFactory(std::shared_ptr<VoruzaDCXMetadataFactory> factory)
{
    std::lock_guard lock(gFactoryMutex);
    gFactory = std::move(factory);
}

std::shared_ptr<VoruzaDCXMetadataFactory> VoruzaDCXMetadataFactory::registeredFactory()
{
    std::lock_guard lock(gFactoryMutex);
    // Returned as a shared pointer copied under the lock, so a caller's factory lives on through
    // its call even if another one is registered meanwhile.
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
    // Checked before the factory is looked up, so an element without a path raises even when no
    // factory is registered.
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
    // Null comes back when there is no factory or when the factory gives none; withError is set by
    // the factory alone.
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
    // Nothing to write counts as success, so metadata without changes leaves the file untouched
    // and needs no factory.
    if (!metadata || !metadata->isDirty())
        return true;
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    // Without a factory no metadata can have been made, so there is nothing this could write.
    return factory && factory->updateMetadataInFile(*metadata, inFile, withError);
}

// Returns a copy, so the text stays valid for the caller when another thread sets a different
// tool.
std::string VoruzaDCXMetadata::creatorTool()
{
    std::lock_guard lock(gCreatorToolMutex);
    if (gCreatorTool)
        return *gCreatorTool;
    // Looked up while the lock is held, so two threads asking at once cannot both store a result.
    if (!gFoundCreatorTool)
        gFoundCreatorTool = findCreatorTool();
    return *gFoundCreatorTool;
}

void VoruzaDCXMetadata::setCreatorTool(const std::optional<std::string>& tool)
{
    std::lock_guard lock(gCreatorToolMutex);
    // Passing nullopt takes the application's choice back, and creatorTool then returns the name
    // found from the bundle or program again.
    gCreatorTool = tool;
}

// With an error pointer every id is reported through it and false is returned. Without one, ids
// 201 to 211 return false silently and any other id throws: 203 returns, 200 and 212 throw.
bool VoruzaDCXMetadata::handleXMPError(std::int32_t xmpErrorId, const std::string& xmpMessage, ns::ErrorPtr* withError)
{
    const std::string text = "XMP error " + std::to_string(xmpErrorId) + ", " + xmpMessage;
    if (withError) {
        *withError = ns::Error::create("XMPError", xmpErrorId,
                                       ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(text)}}));
    } else if (xmpErrorId < 201 || xmpErrorId > 211) {
        throw ns::InvalidArgumentException(text);
    }
    return false;
}

bool VoruzaDCXMutableMetadata::ensureMinimalXMPForFile(const std::string& path, const std::optional<std::string>&,
                                                       const std::optional<std::string>&)
{
    ns::logWarning("This metadata cannot hold minimal XMP for " + path);
    return false;
}

bool VoruzaDCXFileMetadata::addMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata, const std::string& toFile,
                                        ns::ErrorPtr* withError)
{
    // Differs from updateMetadata in two ways: missing metadata is a failure here, and the
    // metadata is written even when it is not dirty.
    if (!metadata)
        return false;
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && factory->updateMetadataInFile(*metadata, toFile, withError);
}

namespace {

// The file name extension of the image format the bytes begin with: the file framework picks a format's handler
// by it, and without one only the packet scanner is tried, which cannot add a packet to an image that has none.
std::string imageExtension(const ns::Data& data)
{
    const std::string_view bytes = data.view();
    // substr cuts at the end of the data, so data shorter than the signature compares as unequal
    // and is not read past its end; empty data gets no extension.
    const auto startsWith = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
    if (startsWith("\xFF\xD8\xFF"))
        return ".jpg";
    if (startsWith("\x89PNG\r\n\x1A\n"))
        return ".png";
    if (startsWith("II*\0") || startsWith("MM\0*"))
        return ".tif";
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return ".gif";
    return {};
}

} // namespace

ns::Data VoruzaDCXFileMetadata::addMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata,
                                            const ns::Data& toDataObject)
{
    // Created exclusively, readable only by us, in the program's own temporary folder: no other process can
    // plant or read the file under this name.
    const std::string path = ns::FileManager::defaultManager()->temporaryDirectory() + "/" +
                             ns::UUID::create().UUIDString() + imageExtension(toDataObject);
    const int fd = createExclusively(path);
    if (fd < 0)
        return toDataObject;
    // Set up only once the file has been created here, so a file that already had this name is not
    // removed. From this point every return removes the temporary file.
    RemovedOnExit removed(path);
    if (!writeAndClose(fd, toDataObject))
        return toDataObject;
    // A toolkit error is not the caller's to handle here: the data then stays as it was.
    ns::ErrorPtr error;
    // The path selects the overload that writes to a file. It can fail without setting an error,
    // as with null metadata or no factory, so error is tested before it is used.
    if (!addMetadata(metadata, path, &error) && error)
        ns::logInfo("Metadata was not embedded into the data: " + error->localizedDescription());
    // Read back by path while the file still exists, since removed deletes it when the function
    // returns. If it cannot be read, the caller gets the original data.
    std::optional<ns::Data> written = ns::Data::dataWithContentsOfFile(path);
    return written ? *written : toDataObject;
}
