#pragma once

#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/foundation/objects/Error.h"

#include <optional>
#include <string>

// Stateless helpers of the design libraries: their errors, time stamps, names of the running program, type
// questions and the wipe of a root folder.
class VoruzaLibraryUtils {
public:
    // An error of VoruzaLibraryErrorDomain; the user info holds each given part.
    static ns::ErrorPtr ErrorWithCode(long code, const ns::ErrorPtr& underlyingError = nullptr,
                                      const std::optional<std::string>& path = std::nullopt,
                                      const std::optional<std::string>& details = std::nullopt);
    // Sets *error when the caller asked for one; always false, so failures read `return fail(...)`.
    static bool setError(ns::ErrorPtr* error, long code, const ns::ErrorPtr& underlyingError = nullptr,
                         const std::optional<std::string>& path = std::nullopt,
                         const std::optional<std::string>& details = std::nullopt);

    // Whether the storage service can render a picture of that content type (exact match).
    static bool canComputerRenditionForType(const std::string& type);
    // Milliseconds since 1970 on the process clock, rounded half away from zero.
    static double getCurrentTimeInMilliseconds();
    // The rounding of getCurrentTimeInMilliseconds for a time in seconds.
    static double millisecondsFromSeconds(double seconds);
    static std::string getActiveAppName();
    static std::string getActiveAppVersion();
    static std::string getDeviceOSVersion();
    // "color" for "application/vnd.voruza.element.color+dcx"; anything else as it is.
    static std::string getShortElementType(const std::string& elementType);
    // A name that can stand as one item inside a folder: not empty, ".", "..", and without "/" or NUL.
    static bool isSinglePathComponent(const std::string& name);
    static bool isCompatibleType(const std::string& requestedType, const std::string& sourceType);
    // Deletes every library folder under root/libraries, then that folder and root/renditions. A symbolic
    // link is removed as a link, never followed out of the root. The last failure, if any, goes to *error.
    static void removeLocalLibraryFilesInRootFolder(const std::string& rootFolder, ns::ErrorPtr* error);
};
