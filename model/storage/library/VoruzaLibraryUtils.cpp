#include "model/storage/library/VoruzaLibraryUtils.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/RegularExpression.h"

#include <chrono>
#include <cmath>
#include <set>

namespace {

const std::set<std::string>& renderableTypes()
{
    // Built once; a function-local static is the one-time initialiser.
    static const auto* types = new std::set<std::string>{
        "application/x-pagera",
        "application/postscript",
        "application/linovar",
        "application/pdf",
        "application/vnd.voruza.plumo",
        "image/jpeg",
        "image/jpg",
        "image/pjpeg",
        "image/tiff",
        "image/gif",
        "image/bmp",
        "image/x-ms-bmp",
        "image/svg+xml",
        "image/png",
        "image/x-png",
        "image/jp2",
        "image/psd",
        "image/vnd.voruza.tamsor",
        "application/tamsor",
        "application/x-tamsor",
        "image/raw",
        "image/dng",
        "image/x-voruza-dng",
        "video/mp4",
        "video/mpeg",
        "video/x-ms-wmv",
        "video/3gpp",
        "video/3gpp2",
        "video/quicktime",
        "video/x-msvideo",
        "video/x-flv",
        "video/x-ms-asf",
        "video/x-m4v",
        "video/mp2t",
        "application/mxf",
        "application/x-shockwave-flash",
        "application/vnd.voruza.brushes.brush+ucf",
        "application/msword",
        "application/msexcel",
        "application/mspowerpoint",
        "application/vnd.ms-publisher",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        "application/vnd.openxmlformats-officedocument.presentationml.presentation",
        "text/plain",
        "text/rtf",
        // The maker's own formats: its swatch exchange files and four of its mobile applications' documents.
        "application/vnd.voruza.swatch-exchange",
        "application/vnd.voruza.pelloc.document",
        "application/vnd.voruza.sketchline.document",
        "application/vnd.voruza.shapeform.document",
        "application/vnd.voruza.tintara.document",
    };
    return *types;
}

bool isLink(const ns::FileManager& files, const std::string& path)
{
    auto attributes = files.attributesOfItemAtPath(path);
    return attributes && attributes->type == ns::FileAttributes::Type::SymbolicLink;
}

bool isRealFolder(const ns::FileManager& files, const std::string& path)
{
    auto attributes = files.attributesOfItemAtPath(path);
    return attributes && attributes->type == ns::FileAttributes::Type::Directory;
}

} // namespace

ns::ErrorPtr VoruzaLibraryUtils::ErrorWithCode(long code, const ns::ErrorPtr& underlyingError,
                                               const std::optional<std::string>& path,
                                               const std::optional<std::string>& details)
{
    auto info = ns::Dictionary::create();
    if (underlyingError)
        info->setObject(ns::Value(underlyingError), ns::kUnderlyingErrorKey);
    if (path)
        info->setObject(*path, ns::kFilePathErrorKey);
    if (details)
        info->setObject(*details, VoruzaLibraryErrorDetailsKey);
    return ns::Error::create(VoruzaLibraryErrorDomain, code, info);
}

bool VoruzaLibraryUtils::setError(ns::ErrorPtr* error, long code, const ns::ErrorPtr& underlyingError,
                                  const std::optional<std::string>& path, const std::optional<std::string>& details)
{
    if (error)
        *error = ErrorWithCode(code, underlyingError, path, details);
    return false;
}

bool VoruzaLibraryUtils::canComputerRenditionForType(const std::string& type)
{
    return renderableTypes().count(type) != 0;
}

double VoruzaLibraryUtils::millisecondsFromSeconds(double seconds)
{
    return std::round(seconds * 1000.0); // std::round takes halves away from zero
}

double VoruzaLibraryUtils::getCurrentTimeInMilliseconds()
{
    // The wall clock in the program; a test's manual clock counts from 1970 so stamps follow it.
    auto clock = ns::Clock::current();
    if (!clock || dynamic_cast<ns::SystemClock*>(clock.get()))
        return millisecondsFromSeconds(ns::Date::now().timeIntervalSince1970());
    return millisecondsFromSeconds(std::chrono::duration<double>(clock->now().time_since_epoch()).count());
}

std::string VoruzaLibraryUtils::getActiveAppName()
{
    return ns::Bundle::mainBundle()->bundleIdentifier();
}

std::string VoruzaLibraryUtils::getActiveAppVersion()
{
    return ns::Bundle::mainBundle()->infoValue("CFBundleVersion").stringOr();
}

std::string VoruzaLibraryUtils::getDeviceOSVersion()
{
    return ns::Device::systemName() + " " + ns::Device::systemVersion();
}

std::string VoruzaLibraryUtils::getShortElementType(const std::string& elementType)
{
    static const auto expression = ns::RegularExpression::create("application/vnd.voruza.element.(.+)\\+dcx");
    if (!expression)
        return elementType;
    auto match = expression->firstMatchInString(elementType);
    if (!match)
        return elementType;
    auto group = match->rangeAtIndex(1);
    if (!group)
        return elementType;
    return elementType.substr(group->location, group->length);
}

bool VoruzaLibraryUtils::isSinglePathComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool VoruzaLibraryUtils::isCompatibleType(const std::string& requestedType, const std::string& sourceType)
{
    return requestedType == sourceType ||
           (requestedType == "image/svg+xml" && sourceType == "image/vnd.voruza.shape+svg");
}

void VoruzaLibraryUtils::removeLocalLibraryFilesInRootFolder(const std::string& rootFolder, ns::ErrorPtr* error)
{
    auto files = ns::FileManager::defaultManager();
    const std::string libraries = ns::path::appendingComponent(rootFolder, "libraries");
    // A linked libraries folder is only unlinked: listing through it would reach outside the root.
    if (isRealFolder(*files, libraries)) {
        for (const std::string& name :
             files->contentsOfDirectoryAtPath(libraries).value_or(std::vector<std::string>{})) {
            if (name.empty() || name[0] == '.')
                continue;
            const std::string library = ns::path::appendingComponent(libraries, name);
            const std::string components = ns::path::appendingComponent(library, "components");
            if (!isLink(*files, library) && isRealFolder(*files, components)) {
                ns::ErrorPtr listError;
                auto entries = files->contentsOfDirectoryAtPath(components, &listError);
                if (!entries && error)
                    *error = listError;
                for (const std::string& entry : entries.value_or(std::vector<std::string>{})) {
                    const std::string file = ns::path::appendingComponent(components, entry);
                    auto attributes = files->attributesOfItemAtPath(file);
                    // Permissions are never changed through a link.
                    if (attributes && attributes->type != ns::FileAttributes::Type::SymbolicLink &&
                        attributes->immutable) {
                        ns::ErrorPtr flagError;
                        if (!files->setImmutable(file, false, &flagError))
                            ns::logWarning("Could not clear the read-only flag of " + file + ": " +
                                           flagError->description());
                    }
                }
            }
            ns::ErrorPtr removeError;
            if (!files->removeItemAtPath(library, &removeError) && error)
                *error = removeError;
        }
    }
    // The last two removals are not reported: either folder may never have been made.
    ns::ErrorPtr ignored;
    if (files->fileExistsAtPath(libraries) || isLink(*files, libraries))
        (void)files->removeItemAtPath(libraries, &ignored);
    const std::string renditions = ns::path::appendingComponent(rootFolder, "renditions");
    if (files->fileExistsAtPath(renditions) || isLink(*files, renditions))
        (void)files->removeItemAtPath(renditions, &ignored);
}
