#pragma once

#include "platform/foundation/objects/Error.h"

#include <string>

namespace ns {

inline constexpr const char kURLErrorDomain[] = "NSURLErrorDomain";
inline constexpr const char kURLErrorFailingURLStringErrorKey[] = "NSErrorFailingURLStringKey";

// The platform's URL loading error codes.
enum URLErrorCode : long {
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorResourceUnavailable = -1008,
    kURLErrorNotConnectedToInternet = -1009,
    kURLErrorBadServerResponse = -1011,
    kURLErrorCannotDecodeContentData = -1016,
    kURLErrorDataLengthExceedsMaximum = -1103,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
    kURLErrorClientCertificateRejected = -1205,
    kURLErrorCannotLoadFromNetwork = -2000,
    kURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
    // The rest of the platform's codes, which the kits' error tables translate.
    kURLErrorDNSLookupFailed = -1006,
    kURLErrorRedirectToNonExistentLocation = -1010,
    kURLErrorUserCancelledAuthentication = -1012,
    kURLErrorUserAuthenticationRequired = -1013,
    kURLErrorZeroByteResource = -1014,
    kURLErrorCannotDecodeRawData = -1015,
    kURLErrorCannotParseResponse = -1017,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorFileIsDirectory = -1101,
    kURLErrorNoPermissionsToReadFile = -1102,
    kURLErrorServerCertificateHasBadDate = -1201,
    kURLErrorServerCertificateHasUnknownRoot = -1203,
    kURLErrorServerCertificateNotYetValid = -1204,
    kURLErrorCannotCreateFile = -3000,
    kURLErrorCannotOpenFile = -3001,
    kURLErrorCannotCloseFile = -3002,
    kURLErrorCannotWriteToFile = -3003,
    kURLErrorCannotRemoveFile = -3004,
    kURLErrorCannotMoveFile = -3005,
    kURLErrorDownloadDecodingFailedMidStream = -3006,
    kURLErrorDownloadDecodingFailedToComplete = -3007,
};

// A URL-domain error with the platform's description and the failing address.
ErrorPtr URLErrorWithCode(long code, const std::string& failingURL);
// The URL-domain code for a libcurl result, by what the failure means.
long URLErrorCodeForCurlCode(int curlCode);

} // namespace ns
