// The rendition cache: pictures of elements by size, kept in library.plist, fetched from a rendition of the
// size or rendered by the storage service. No operation here takes the library lock.
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageDCXServiceMapping.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <filesystem>

namespace {

std::string keyFor(unsigned long size, bool fullSize)
{
    return fullSize ? std::string("full") : std::to_string(size);
}

double sideOf(const ns::Value& value)
{
    return value.isNumber() ? value.doubleValue() : 0.0;
}

bool isRelationship(const std::optional<std::string>& relationship, const char* expected)
{
    return relationship == std::string(expected);
}

} // namespace

bool VoruzaLibraryComposite::isOwnedRenditionPath(const std::string& elementId, const std::string& relativePath)
{
    // Exactly "<element>/<file>": one file name right inside the element's folder, nothing to normalise.
    // Read on every cache hit, so it stays a few comparisons.
    if (relativePath.size() <= elementId.size() + 1 || relativePath.compare(0, elementId.size(), elementId) != 0 ||
        relativePath[elementId.size()] != '/' || !VoruzaLibraryUtils::isSinglePathComponent(elementId))
        return false;
    return VoruzaLibraryUtils::isSinglePathComponent(relativePath.substr(elementId.size() + 1));
}

namespace {

// A stored path as a file system path: absolute ones as they are, owned ones inside the renditions folder.
std::optional<std::string> resolve(const std::string& renditionsFolder, const std::string& elementId,
                                   const std::string& stored)
{
    if (!stored.empty() && stored[0] == '/')
        return stored;
    if (renditionsFolder.empty() || !VoruzaLibraryComposite::isOwnedRenditionPath(elementId, stored))
        return std::nullopt;
    std::string path;
    path.reserve(renditionsFolder.size() + 1 + stored.size());
    path += renditionsFolder;
    if (path.back() != '/')
        path += '/';
    path += stored;
    return path;
}

} // namespace

std::map<std::string, std::string> VoruzaLibraryComposite::getElementRenditions(const std::string& elementId)
{
    std::lock_guard guard(renditionsMutex_);
    return renditions_[elementId];
}

VoruzaLibraryComposite::RenditionMap VoruzaLibraryComposite::renditions() const
{
    std::lock_guard guard(renditionsMutex_);
    return renditions_;
}

std::optional<std::string> VoruzaLibraryComposite::getRenditionPathFromCache(const std::string& elementId,
                                                                             unsigned long withSize, bool isFullSize,
                                                                             ns::ErrorPtr* withError)
{
    if (!hasElementWithId(elementId)) {
        VoruzaLibraryUtils::setError(withError, VoruzaLibraryErrorBadArgument);
        return std::nullopt;
    }
    std::lock_guard guard(renditionsMutex_);
    auto entry = renditions_.find(elementId);
    if (entry == renditions_.end())
        return std::nullopt;
    auto found = entry->second.find(keyFor(withSize, isFullSize));
    if (found == entry->second.end())
        return std::nullopt;
    return resolve(renditionsPath_, elementId, found->second);
}

bool VoruzaLibraryComposite::getRenditionPath(const std::string& elementId, unsigned long withSize, bool isFullSize,
                                              const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                              PathHandler onCompletion, ErrorHandler onError)
{
    return internalGetRenditionPath(elementId, withSize, isFullSize, handlerQueue, std::move(onCompletion),
                                    std::move(onError), nullptr);
}

bool VoruzaLibraryComposite::internalGetRenditionPath(const std::string& elementId, unsigned long withSize,
                                                      bool isFullSize,
                                                      const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                      PathHandler onCompletion, ErrorHandler onError,
                                                      std::shared_ptr<VoruzaNetworkHTTPRequest>* request)
{
    auto fail = [&](const ns::ErrorPtr& error) {
        if (onError)
            callErrorHandler(onError, handlerQueue, error);
        return false;
    };
    auto element = elementWithId(elementId);
    // An id that is no single folder name never becomes one.
    if (!element || !VoruzaLibraryUtils::isSinglePathComponent(elementId))
        return fail(VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorBadArgument));
    const std::string key = keyFor(withSize, isFullSize);
    if (onCompletion) {
        if (auto cached = getRenditionPathFromCache(elementId, withSize, isFullSize, nullptr)) {
            callCompletionHandler(onCompletion, handlerQueue, *cached);
            return true;
        }
    }
    auto self = shared_from_this();
    RepresentationPtr candidate;
    double candidateSide = 0;
    bool candidatePrimary = false;
    for (const auto& representation : representationsForElement(element)) {
        const auto relationship = representation->relationship();
        const bool rendition = isRelationship(relationship, VoruzaLibraryRepresenationRelationshipTypeRendition);
        const bool primary = isRelationship(relationship, VoruzaLibraryRepresenationRelationshipTypePrimary);
        const double side = std::max(sideOf(representation->width()), sideOf(representation->height()));
        const bool matches = isFullSize ? representation->isFullSize() : (withSize != 0 && side == double(withSize));
        if (rendition && matches) {
            // Its own file, once here, is the picture.
            return fileRenditionOfRepresentation(representation, elementId, key, handlerQueue, onCompletion, onError,
                                                 request);
        }
        bool may = !candidate || (primary && !candidatePrimary) ||
                   (!primary && !candidatePrimary && rendition && (candidateSide == 0 || candidateSide < side));
        const auto& component = representation->component();
        if (may && component && VoruzaLibraryUtils::canComputerRenditionForType(representation->type().value_or("")) &&
            component->state() == std::string(VoruzaDCXAssetStateUnmodified)) {
            candidate = representation;
            candidateSide = side;
            candidatePrimary = primary;
        }
    }
    if (!candidate)
        return fail(VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorNoRendition));

    const std::string folder = ns::path::appendingComponent(renditionsPath(), elementId);
    ns::ErrorPtr folderError;
    if (renditionsPath().empty() ||
        !ns::FileManager::defaultManager()->createDirectoryAtPath(folder, true, &folderError))
        return fail(VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorLibraryFolder, folderError, folder));
    const std::string destination =
        ns::path::appendingComponent(folder, key + "." + VoruzaLibraryRenditionFileExtension);
    auto composite = dcxComposite();
    auto resource =
        VoruzaStorageDCXServiceMapping::resourceForComponent(*candidate->component(), *composite, destination, false);
    auto manager = VoruzaLibraryManager::sharedInstance();
    auto session = manager ? manager->getStorageSession() : nullptr;
    if (!resource || !session)
        return fail(VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorServerRendition, nullptr, destination));
    auto started = session->getRendition(
        resource, isFullSize ? 0 : withSize, VoruzaLibraryRenditionContentType, 0, 4, nullptr,
        [self, elementId, key, destination, handlerQueue, onCompletion, onError](const std::optional<ns::Data>& data,
                                                                                 const ns::ErrorPtr& error) {
            self->tookServerRendition(data, error, elementId, key, destination, handlerQueue, onCompletion, onError);
        });
    if (request)
        *request = started;
    return true;
}

// A rendition the library holds as a representation of the element's: its own file, once here, is the picture,
// and the cache records it.
bool VoruzaLibraryComposite::fileRenditionOfRepresentation(const RepresentationPtr& representation,
                                                           const std::string& elementId, const std::string& key,
                                                           const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                           PathHandler onCompletion, ErrorHandler onError,
                                                           std::shared_ptr<VoruzaNetworkHTTPRequest>* request)
{
    auto self = shared_from_this();
    return internalFilePathForRepresentation(
        representation, nullptr,
        [self, elementId, key, handlerQueue, onCompletion](const std::string& path) {
            {
                std::lock_guard guard(self->renditionsMutex_);
                self->renditions_[elementId][key] = path;
                (void)self->writeLibraryPlistLocked(); // the map in memory is right either way
            }
            if (onCompletion)
                callCompletionHandler(onCompletion, handlerQueue, path);
        },
        [onError, handlerQueue](const ns::ErrorPtr& error) {
            if (onError)
                callErrorHandler(onError, handlerQueue, error);
        },
        request);
}

// The service's answer to a rendition asked for: written to `destination` unless a picture is there already, kept
// and recorded in the cache only where it decodes.
void VoruzaLibraryComposite::tookServerRendition(const std::optional<ns::Data>& data, const ns::ErrorPtr& error,
                                                 const std::string& elementId, const std::string& key,
                                                 const std::string& destination,
                                                 const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                 const PathHandler& onCompletion, const ErrorHandler& onError)
{
    if (error) {
        if (onError)
            callErrorHandler(onError, handlerQueue,
                             VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorServerRendition, error, destination));
        return;
    }
    auto files = ns::FileManager::defaultManager();
    auto written = [&destination] {
        std::error_code ignored; // an unreadable size is no file
        return std::filesystem::is_regular_file(destination, ignored) &&
               std::filesystem::file_size(destination, ignored) > 0;
    };
    ns::ErrorPtr writeError;
    if (!written() && data && data->length() > 0 && !files->writeData(*data, destination, true, &writeError))
        ns::logWarning("could not write the rendition " + destination + ": " +
                       (writeError ? writeError->description() : std::string()));
    // An error page or a cut answer sent with success is no picture: whoever wrote it, it goes, so nothing
    // is cached that did not decode. Decoded here, on the session's queue, off the main thread.
    const auto picture = [&destination] {
        try {
            return !cg::decodeImageFile(destination).isNull();
        } catch (const cg::ImageError& e) {
            ns::logWarning("the rendition " + destination + " is no picture: " + e.what());
            return false;
        }
    };
    if (written() && !picture())
        (void)files->removeItemAtPath(destination); // gone or not, it is not cached below
    // An answer that left no picture is a failed rendition: it caches nothing, and the next request
    // asks again. Not 35 (nothing to render from), which only a request refused before any fetch gives.
    if (!written()) {
        if (files->fileExistsAtPath(destination))
            (void)files->removeItemAtPath(destination); // an empty file is no picture; gone or not

        if (onError)
            callErrorHandler(
                onError, handlerQueue,
                VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorServerRendition, nullptr, destination));
        return;
    }
    {
        std::lock_guard guard(renditionsMutex_);
        renditions_[elementId][key] = elementId + "/" + key + "." + VoruzaLibraryRenditionFileExtension;
        (void)writeLibraryPlistLocked(); // the map in memory is right either way
    }
    if (onCompletion)
        callCompletionHandler(onCompletion, handlerQueue, destination);
}

bool VoruzaLibraryComposite::setRenditionCache(const std::string& elementId, const std::string& withFilePath,
                                               unsigned long withSize, bool isFullSize, VoruzaLibraryRenditionCopy copy,
                                               ns::ErrorPtr* andError)
{
    if (!elementWithId(elementId) || !VoruzaLibraryUtils::isSinglePathComponent(elementId) || withFilePath.empty() ||
        (withSize == 0 && !isFullSize))
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument);
    auto files = ns::FileManager::defaultManager();
    bool directory = false;
    if (!files->fileExistsAtPath(withFilePath, &directory) || directory)
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument, nullptr, withFilePath);
    const std::string key = keyFor(withSize, isFullSize);
    if (copy == VoruzaLibraryRenditionCopy::Reference) {
        const std::string absolute = std::filesystem::absolute(withFilePath).lexically_normal().string();
        std::lock_guard guard(renditionsMutex_);
        renditions_[elementId][key] = absolute;
        (void)writeLibraryPlistLocked(); // the map in memory is right either way
        return true;
    }
    const std::string folder = ns::path::appendingComponent(renditionsPath(), elementId);
    ns::ErrorPtr folderError;
    if (renditionsPath().empty() || !files->createDirectoryAtPath(folder, true, &folderError)) {
        ns::logWarning("Failed to create element renditions directory: " +
                       (folderError ? folderError->description() : std::string()));
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorLibraryFolder, folderError, folder);
    }
    const std::string extension = ns::path::extension(withFilePath);
    const std::string name = extension.empty() ? key : key + "." + extension;
    const std::string destination = ns::path::appendingComponent(folder, name);
    if (files->fileExistsAtPath(destination))
        (void)files->removeItemAtPath(destination); // the copy below reports what stays in the way
    ns::ErrorPtr copyError;
    if (!files->copyItemAtPath(withFilePath, destination, &copyError))
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorRenditionCopy, copyError, withFilePath);
    std::lock_guard guard(renditionsMutex_);
    renditions_[elementId][key] = elementId + "/" + name;
    (void)writeLibraryPlistLocked(); // the map in memory is right either way
    return true;
}

bool VoruzaLibraryComposite::setRenditionCache(const std::string& elementId, const cg::Image* withImage,
                                               bool isFullSize, ns::ErrorPtr* andError)
{
    if (!elementWithId(elementId) || !VoruzaLibraryUtils::isSinglePathComponent(elementId) || !withImage)
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorBadArgument);
    const double scale = withImage->scale() > 0 ? withImage->scale() : 1.0;
    const auto side = static_cast<unsigned long>(std::max(withImage->width(), withImage->height()) / scale);
    const std::string key = keyFor(side, isFullSize);
    auto files = ns::FileManager::defaultManager();
    const std::string folder = ns::path::appendingComponent(renditionsPath(), elementId);
    ns::ErrorPtr folderError;
    if (renditionsPath().empty() || !files->createDirectoryAtPath(folder, true, &folderError)) {
        ns::logWarning("Failed to create element renditions directory: " +
                       (folderError ? folderError->description() : std::string()));
        return VoruzaLibraryUtils::setError(andError, VoruzaLibraryErrorLibraryFolder, folderError, folder);
    }
    const std::string name = key + "." + VoruzaLibraryRenditionFileExtension;
    try {
        // Written beside and renamed over whatever was there.
        cg::writeImageFile(*withImage, ns::path::appendingComponent(folder, name), cg::ImageType::PNG);
    } catch (const cg::ImageError& error) {
        ns::logWarning(std::string("could not write the rendition ") + name + ": " + error.what());
        return false;
    }
    std::lock_guard guard(renditionsMutex_);
    renditions_[elementId][key] = elementId + "/" + name;
    (void)writeLibraryPlistLocked(); // the map in memory is right either way
    return true;
}

bool VoruzaLibraryComposite::removeRenditionCacheForElement(const std::string& elementId)
{
    if (!elementWithId(elementId))
        return false;
    std::lock_guard guard(renditionsMutex_);
    if (auto entry = renditions_.find(elementId); entry != renditions_.end()) {
        for (const auto& [key, stored] : entry->second) {
            // Only the library's own files go, and only from inside the element's folder.
            if (stored.empty() || stored[0] == '/' || !isOwnedRenditionPath(elementId, stored))
                continue;
            if (auto file = resolve(renditionsPath_, elementId, stored))
                (void)ns::FileManager::defaultManager()->removeItemAtPath(*file); // a missing file is gone anyway
        }
        renditions_.erase(entry);
    }
    (void)writeLibraryPlistLocked(); // a failed write keeps the old file; the map in memory is already right
    return true;
}
