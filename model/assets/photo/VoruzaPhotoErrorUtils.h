#pragma once

#include "model/storage/base/VoruzaErrorTranslation.h"

#include <cstdint>
#include <memory>

class VoruzaNetworkHTTPResponse;

inline constexpr const char VoruzaPhotoErrorDomain[] = "VoruzaPhotoErrorDomain";

// Codes of the photo domain.
enum VoruzaPhotoErrorCode : long {
    VoruzaPhotoErrorUnexpectedResponse = 2,
    VoruzaPhotoErrorPreconditionFailed = 7,
    VoruzaPhotoErrorFileReadFailure = 8,
    VoruzaPhotoErrorFileWriteFailure = 9,
    VoruzaPhotoErrorExceedsQuota = 10,
    VoruzaPhotoErrorMissingJSONData = 11,
    VoruzaPhotoErrorUnsupportedMedia = 12,
};

// The photo service's error factory: the kit's builders, and the translation of URL-loading, POSIX and
// file-system errors into the network and photo domains.
class VoruzaPhotoErrorUtils {
public:
    VoruzaPhotoErrorUtils() = delete;
    using Text = voruza::errors::Text;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

    // Builds the translation table once; every caller waits for the first.
    static void createHttpErrorMapping();
    static const voruza::errors::Mapping& httpErrorMapping();

    // A platform error (or none) in kit terms, with the request's details; the body is kept as UTF-8 text.
    static ns::ErrorPtr ErrorFromOSNetworkError(const ns::ErrorPtr& error, long defaultCode,
                                                const std::string& defaultDomain, const std::optional<ns::URL>& URL,
                                                const std::optional<ns::Data>& responseData, long httpStatusCode,
                                                const ns::DictionaryPtr& headers, const Text& path,
                                                const Text& details);
    static ns::ErrorPtr ErrorFromResponse(const ResponsePtr& response, const Text& andPath, long defaultCode,
                                          const std::string& defaultDomain, const Text& details);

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
    // No user information at all without details.
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const Text& details);
    // Only the given ones of the underlying error and details (an empty dictionary when neither).
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const ns::ErrorPtr& underlyingError,
                                      const Text& details);
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const ns::ErrorPtr& underlyingError,
                                      const Text& path, const Text& details);
    static ns::ErrorPtr ErrorWithCode(long code, const std::string& domain, const ns::DictionaryPtr& userInfo);

    // Whether the error is already the kit's: the photo or the network domain.
    [[nodiscard]] static bool IsVoruzaError(const ns::ErrorPtr& error);
};
