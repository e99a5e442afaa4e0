#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <string>

namespace ns {

inline constexpr const char kLocalizedDescriptionKey[] = "NSLocalizedDescription";
inline constexpr const char kLocalizedFailureReasonErrorKey[] = "NSLocalizedFailureReason";
inline constexpr const char kUnderlyingErrorKey[] = "NSUnderlyingError";
inline constexpr const char kFilePathErrorKey[] = "NSFilePath";

inline constexpr const char kPOSIXErrorDomain[] = "NSPOSIXErrorDomain";
inline constexpr const char kCocoaErrorDomain[] = "NSCocoaErrorDomain";

// Codes of the Cocoa domain that this layer reports.
enum CocoaErrorCode : long {
    kFileNoSuchFileError = 4,
    kFileReadUnknownError = 256,
    kFileReadNoPermissionError = 257,
    kFileReadNoSuchFileError = 260,
    kFileReadCorruptFileError = 259,
    kFileWriteUnknownError = 512,
    kFileWriteNoPermissionError = 513,
    kFileWriteFileExistsError = 516,
    kFileWriteOutOfSpaceError = 640,
    kPropertyListReadCorruptError = 3840,
    kPropertyListWriteInvalidError = 3852,
};

// An error (NSError): immutable once made, shared as ErrorPtr (nullptr is nil). Subclasses override
// the description, which is why it is virtual.
class Error {
public:
    Error(std::string domain, long code, DictionaryPtr userInfo = nullptr);
    virtual ~Error() = default;

    static ErrorPtr create(std::string domain, long code, DictionaryPtr userInfo = nullptr);
    // A POSIX-domain error for `errnum`; its description is `description` when given, else the platform's
    // sentence with the system's text.
    static ErrorPtr posix(int errnum, const std::string& description = {});
    // An error that says what failed, for a failure whose code alone would read "<domain> error <code>": its
    // description is `whatFailed` and, where the cause is known, the cause's description is its reason and the cause
    // itself is underneath. The entries of `info` come with it.
    static ErrorPtr sayingWhatFailed(std::string domain, long code, const std::string& whatFailed,
                                     const ErrorPtr& cause, const DictionaryPtr& info = nullptr);

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    // Never null; empty when the error has no user information. Read it, do not change it.
    DictionaryPtr userInfo() const { return userInfo_; }

    // The user-information description when there is one, else the platform's generic sentence.
    // Subclasses may return an empty string to say "none".
    virtual std::string localizedDescription() const;
    // Empty when there is none.
    virtual std::string localizedFailureReason() const;
    ErrorPtr underlyingError() const;

    // "Error Domain=<domain> Code=<code> "<description>"", for logs and `%@`.
    std::string description() const;

private:
    std::string domain_;
    long code_;
    DictionaryPtr userInfo_;
};

} // namespace ns
