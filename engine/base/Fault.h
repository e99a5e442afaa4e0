#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace ns {
class Error;
using ErrorPtr = std::shared_ptr<const Error>;
} // namespace ns

// The engine's fault: files, images and the platform fail with it.
class BaseFault : public std::exception {
public:
    enum Code : std::int32_t {
        NSErrorAttached = 0, // carries a platform error
        XMLParseError = 1,
        BadImageFile = 2,
        PlatformError = 3,
    };

    explicit BaseFault(Code code) : code_(code) {}
    Code code() const { return code_; }

private:
    Code code_;
};

namespace base {

class Fault : public BaseFault {
public:
    explicit Fault(Code code);
    explicit Fault(ns::ErrorPtr error);
    // A fault of that code that keeps the platform error which caused it.
    Fault(Code code, ns::ErrorPtr error);
    ~Fault() override;

    // A fault carrying the POSIX error errnum (about the file at path, when given).
    static Fault fromErrno(int errnum, const std::string& path = {});

    const char* what() const noexcept override;
    // Null when the fault was made from a code.
    const ns::ErrorPtr& error() const { return error_; }

private:
    ns::ErrorPtr error_;
};

// Turns whatever an engine call threw into the platform error the application presents.
ns::ErrorPtr NSErrorWithException(const std::exception& exception);

// Throws std::logic_error with the formatted message (cut at 1024 bytes) when the condition is false.
void require(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Hook for the graphics layer's internal errors.
void debug_break();

} // namespace base
