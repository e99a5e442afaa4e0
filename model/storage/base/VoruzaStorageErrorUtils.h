#pragma once

#include "model/storage/base/VoruzaErrorTranslation.h"

#include <cstdint>
#include <memory>

class VoruzaNetworkHTTPResponse;

inline constexpr const char VoruzaAssetErrorDomain[] = "VoruzaAssetErrorDomain";
// The composite documents' domain; the composite requests build their errors in it.
inline constexpr const char VoruzaDCXErrorDomain[] = "VoruzaDCXErrorDomain";
// The content type of a composite's manifest on the storage service.
inline constexpr const char VoruzaDCXManifestType[] = "application/vnd.voruza.dcx-manifest+json";

// User-information keys of every kit error, beside the network keys of VoruzaNetworkError.h.
inline constexpr const char VoruzaErrorDetailsStringKey[] = "VoruzaErrorDetailsStringKey";
inline constexpr const char VoruzaErrorPathKey[] = "VoruzaErrorPathKey";

// Codes of the asset domain that the cloud foundation produces.
enum VoruzaAssetErrorCode : long {
    VoruzaAssetErrorUnexpectedResponse = 2,
    VoruzaAssetErrorPreconditionFailed = 7,
    VoruzaAssetErrorFileReadFailure = 8,
    VoruzaAssetErrorFileWriteFailure = 9,
    VoruzaAssetErrorExceedsQuota = 10,
    VoruzaAssetErrorMissingJSONData = 11,
    VoruzaAssetErrorUnsupportedMedia = 12,
    VoruzaAssetErrorInvalidLocation = 13,
};

// The error factory of everything that talks to cloud storage: builders with the kit's keys, and the
// translation of URL-loading, POSIX and file-system errors into the network and asset domains.
class VoruzaStorageErrorUtils {
public:
    VoruzaStorageErrorUtils() = delete;
    using Text = voruza::errors::Text;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

    // No user information at all without details.
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const Text& details);
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const ns::ErrorPtr& underlyingError,
                                      const Text& details);
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const ns::ErrorPtr& underlyingError,
                                      const Text& path, const Text& details);
    // The given user information, unchanged (moves an error into another domain and code).
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const ns::DictionaryPtr& userInfo);
    // The full builder: the body is kept as given, or "[no data]".
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const std::optional<ns::URL>& URL,
                                      const std::optional<ns::Data>& responseData, long httpStatusCode,
                                      const ns::DictionaryPtr& headers, const ns::ErrorPtr& underlyingError,
                                      const Text& details);
    // The full builder fed from a response, its own transport error underlying.
    static ns::ErrorPtr ErrorWithCode(std::int32_t code, const std::string& domain, const ResponsePtr& response,
                                      const Text& details);
    static ns::ErrorPtr ErrorWithCode(std::int32_t code, const std::string& domain, const ResponsePtr& response,
                                      const ns::ErrorPtr& underlyingError, const Text& details);

    // A platform error (or none) in kit terms, with the request's details; the body is kept as UTF-8 text.
    static ns::ErrorPtr ErrorFromOSNetworkError(const ns::ErrorPtr& error, long defaultCode,
                                                const std::string& defaultDomain, const std::optional<ns::URL>& URL,
                                                const std::optional<ns::Data>& responseData, long httpStatusCode,
                                                const ns::DictionaryPtr& headers, const Text& path,
                                                const Text& details);
    static ns::ErrorPtr ErrorFromResponse(const ResponsePtr& response, const Text& andPath, long defaultCode,
                                          const std::string& defaultDomain, const Text& details);

    // Builds the translation table once; every caller waits for the first.
    static void createHttpErrorMapping();
    static const voruza::errors::Mapping& httpErrorMapping();

    // Whether the error is already the kit's: the asset, composite or network domain.
    [[nodiscard]] static bool IsVoruzaError(const ns::ErrorPtr& error);
};
