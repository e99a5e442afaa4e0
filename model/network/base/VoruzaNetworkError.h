#pragma once

#include "platform/foundation/objects/Error.h"

// The domain of the cloud kit's transport and HTTP-layer failures, and the detail keys its errors carry.
inline constexpr const char VoruzaNetworkErrorDomain[] = "VoruzaNetworkErrorDomain";
inline constexpr const char VoruzaNetworkHTTPStatusKey[] = "VoruzaNetworkHTTPStatus";
inline constexpr const char VoruzaNetworkRequestURLStringKey[] = "VoruzaNetworkRequestURLStringKey";
inline constexpr const char VoruzaNetworkResponseHeadersKey[] = "VoruzaNetworkResponseHeaders";
inline constexpr const char VoruzaNetworkResponseDataKey[] = "VoruzaNetworkResponseData";

// Codes of the network domain; stored errors and callers compare the numbers.
enum VoruzaNetworkErrorCode : long {
    VoruzaNetworkErrorBadRequest = 0,
    VoruzaNetworkErrorNetworkFailure = 1,
    VoruzaNetworkErrorOffline = 3,
    VoruzaNetworkErrorCancelled = 4,
    VoruzaNetworkErrorAuthenticationFailed = 5,
    VoruzaNetworkErrorServiceDisconnected = 6,
    VoruzaNetworkErrorFileNotFound = 7,
    VoruzaNetworkErrorServiceInvalidated = 8,
    VoruzaNetworkErrorNoCloudSpecified = 9,
    VoruzaNetworkErrorNetworkErrorWhileOnline = 10,
    VoruzaNetworkErrorForbidden = 11,
};

// Classifies errors by their network code, looking through one underlying error.
class VoruzaNetworkError {
public:
    VoruzaNetworkError() = delete;

    [[nodiscard]] static bool isNetworkError(const ns::ErrorPtr& error, long forCode);
    [[nodiscard]] static bool isCancelError(const ns::ErrorPtr& error);
    [[nodiscard]] static bool isFileNotFoundError(const ns::ErrorPtr& error);
    [[nodiscard]] static bool isDisconnectedServiceError(const ns::ErrorPtr& error);
    // A plain network failure counts as offline too.
    [[nodiscard]] static bool isNetworkOfflineError(const ns::ErrorPtr& error);
};
