#include "model/storage/dcx/VoruzaDCXMetadata.h"

#include "model/storage/dcx/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXManifest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UUID.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex gFactoryMutex;
std::shared_ptr<VoruzaDCXMetadataFactory> gFactory;

// Guards the creator tool, set by the application and read by every history record.
std::mutex gCreatorToolMutex;
std::optional<std::string> gCreatorTool;
std::optional<std::string> gFoundCreatorTool;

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
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// Removes the file when it goes out of scope, on every path.
class RemovedOnExit {
public:
    explicit RemovedOnExit(std::string path) : path_(std::move(path)) {}
    ~RemovedOnExit()
    {
        if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
            ns::logWarning("The metadata embedding's temporary file " + path_ + " could not be removed");
    }
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;

private:
    std::string path_;
};

// The data, written to a file that did not exist before; the descriptor or -1 when it could not be created.
int createExclusively(const std::string& path)
{
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
}

bool writeAndClose(int fd, const ns::Data& data)
{
    const std::uint8_t* at = data.bytes();
    size_t left = data.length();
    bool ok = true;
    while (left > 0) {
        const ssize_t put = ::write(fd, at, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        at += put;
        left -= size_t(put);
    }
    return ::close(fd) == 0 && ok;
}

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

std::string VoruzaDCXMetadata::creatorTool()
{
    std::lock_guard lock(gCreatorToolMutex);
    if (gCreatorTool)
        return *gCreatorTool;
    if (!gFoundCreatorTool)
        gFoundCreatorTool = findCreatorTool();
    return *gFoundCreatorTool;
}

void VoruzaDCXMetadata::setCreatorTool(const std::optional<std::string>& tool)
{
    std::lock_guard lock(gCreatorToolMutex);
    gCreatorTool = tool;
}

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
    if (!metadata)
        return false;
    auto factory = VoruzaDCXMetadataFactory::registeredFactory();
    return factory && factory->updateMetadataInFile(*metadata, toFile, withError);
}

ns::Data VoruzaDCXFileMetadata::addMetadata(const std::shared_ptr<VoruzaDCXMetadata>& metadata,
                                            const ns::Data& toDataObject)
{
    // Created exclusively, readable only by us, in the program's own temporary folder: no other process can
    // plant or read the file under this name.
    const std::string path =
        ns::FileManager::defaultManager()->temporaryDirectory() + "/" + ns::UUID::create().UUIDString();
    const int fd = createExclusively(path);
    if (fd < 0)
        return toDataObject;
    RemovedOnExit removed(path);
    if (!writeAndClose(fd, toDataObject))
        return toDataObject;
    // A toolkit error is not the caller's to handle here: the data then stays as it was.
    ns::ErrorPtr error;
    if (!addMetadata(metadata, path, &error) && error)
        ns::logInfo("Metadata was not embedded into the data: " + error->localizedDescription());
    std::optional<ns::Data> written = ns::Data::dataWithContentsOfFile(path);
    return written ? *written : toDataObject;
}
