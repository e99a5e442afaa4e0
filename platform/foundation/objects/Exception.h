#pragma once

#include "platform/foundation/text/Format.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace ns {

// The platform's named exceptions: programming errors raised with a name and a reason. Each of the
// standard kinds is also the matching std exception, so generic code can catch it as such.
class NamedException {
public:
    virtual ~NamedException() = default;
    virtual const std::string& name() const = 0;
    virtual const std::string& reason() const = 0;
};

namespace detail {
template <class Std> class NamedExceptionOf : public Std, public NamedException {
public:
    NamedExceptionOf(std::string name, std::string reason)
        : Std(reason), name_(std::move(name)), reason_(std::move(reason))
    {
    }
    const std::string& name() const override { return name_; }
    const std::string& reason() const override { return reason_; }

private:
    std::string name_;
    std::string reason_;
};
} // namespace detail

inline constexpr const char* kInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* kInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* kRangeException = "NSRangeException";

class InvalidArgumentException : public detail::NamedExceptionOf<std::invalid_argument> {
public:
    explicit InvalidArgumentException(std::string reason)
        : NamedExceptionOf(kInvalidArgumentException, std::move(reason))
    {
    }
};

class InternalInconsistencyException : public detail::NamedExceptionOf<std::logic_error> {
public:
    explicit InternalInconsistencyException(std::string reason)
        : NamedExceptionOf(kInternalInconsistencyException, std::move(reason))
    {
    }
};

class RangeException : public detail::NamedExceptionOf<std::out_of_range> {
public:
    explicit RangeException(std::string reason) : NamedExceptionOf(kRangeException, std::move(reason)) {}
};

// Any other name (a kit's own, such as a version mismatch).
class GenericNamedException : public detail::NamedExceptionOf<std::runtime_error> {
public:
    GenericNamedException(std::string name, std::string reason) : NamedExceptionOf(std::move(name), std::move(reason))
    {
    }
};

// Raises the exception of that name with the reason formatted through the checked formatter
// ("Argument '%@' must not be nil." with "componentIDs").
[[noreturn]] void raise(const std::string& name, std::string_view format, std::initializer_list<FormatArg> args = {});

} // namespace ns
