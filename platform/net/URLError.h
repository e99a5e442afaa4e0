#pragma once

#include "platform/foundation/Error.h"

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
};

// A URL-domain error with the platform's description and the failing address.
ErrorPtr URLErrorWithCode(long code, const std::string& failingURL);
// The URL-domain code for a libcurl result, by what the failure means.
long URLErrorCodeForCurlCode(int curlCode);

} // namespace ns
