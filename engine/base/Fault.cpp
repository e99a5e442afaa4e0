/*
 * Carries engine failures as C++ exceptions and turns them into platform errors for the caller. A
 * fault holds a code, a platform error or both; fromErrno builds one from an errno value, and
 * NSErrorWithException reads it back, preferring the attached error to the code. A failed
 * require() throws std::logic_error instead, which the conversion reports through its what() text.
 */
#include "engine/base/Fault.h"

#include "platform/foundation/objects/Error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace base {

namespace {
const char kPellocErrorDomain[] = "PellocError";

ns::ErrorPtr pellocError(const std::string& description)
{
    return ns::Error::create(kPellocErrorDomain, -1,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value(description)}}));
}
} // namespace

Fault::Fault(Code code) : BaseFault(code) {}

Fault::Fault(ns::ErrorPtr error) : BaseFault(NSErrorAttached), error_(std::move(error)) {}

Fault::Fault(Code code, ns::ErrorPtr error) : BaseFault(code), error_(std::move(error)) {}

Fault::~Fault() = default;

const char* Fault::what() const noexcept
{
    // The text of a fault lives in error(), so NSErrorWithException has to test for Fault before
    // it falls back on what().
    return "";
}

Fault Fault::fromErrno(int errnum, const std::string& path)
{
    // Without a path the plain POSIX error is enough; with one, the path goes in under its own key
    // beside the message text.
    if (path.empty())
        return Fault(ns::Error::posix(errnum));
    char text[256];
    // The GNU strerror_r returns its text, which may not be in the buffer.
    const char* message = strerror_r(errnum, text, sizeof text);
    auto info = ns::Dictionary::create(
        {{ns::kLocalizedDescriptionKey, ns::Value(std::string(message))}, {ns::kFilePathErrorKey, ns::Value(path)}});
    return Fault(ns::Error::create(ns::kPOSIXErrorDomain, errnum, info));
}

ns::ErrorPtr NSErrorWithException(const std::exception& exception)
{
    if (const auto* fault = dynamic_cast<const Fault*>(&exception)) {
        if (fault->error())
            return fault->error();
        switch (fault->code()) {
        case BaseFault::XMLParseError:
            return pellocError("XML Parse Error");
        case BaseFault::BadImageFile:
            return pellocError("Bad Image File");
        default:
            return pellocError("Platform Error");
        }
    }
    if (dynamic_cast<const std::bad_alloc*>(&exception))
        return ns::Error::create(ns::kPOSIXErrorDomain, 12);
    return pellocError(exception.what());
}

void require(bool condition, const char* format, ...)
{
    if (condition)
        return;
    char message[1024];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 1023 characters plus the terminator. The exception copies the
    // text, so the local buffer may go away.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    throw std::logic_error(message);
}

void debug_break() {}

} // namespace base
