#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ns {

// One argument of a checked format, remembering what kind of value it is.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text, Object };

    FormatArg(bool v) : kind_(Kind::Signed), i_(v ? 1 : 0) {}
    FormatArg(char v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(short v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(int v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(long v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Signed), i_(v) {}
    FormatArg(unsigned char v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned short v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(unsigned long long v) : kind_(Kind::Unsigned), u_(v) {}
    FormatArg(float v) : kind_(Kind::Real), d_(v) {}
    FormatArg(double v) : kind_(Kind::Real), d_(v) {}
    // Text is referenced, not copied: arguments live only for the call.
    FormatArg(const char* v) : kind_(v ? Kind::Text : Kind::Object), text_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const Value& v) : kind_(Kind::Object), value_(&v) {}

    Kind kind() const { return kind_; }
    std::int64_t signedValue() const { return i_; }
    std::uint64_t unsignedValue() const { return u_; }
    double realValue() const { return d_; }
    std::string_view text() const { return text_; }
    // Null for a nil C string.
    const Value* value() const { return value_; }

private:
    Kind kind_;
    std::int64_t i_ = 0;
    std::uint64_t u_ = 0;
    double d_ = 0;
    std::string_view text_;
    const Value* value_ = nullptr;
};

// The one formatter for format strings, above all those from string tables, language packs and the
// network: printf-style conversions (%@ %d %i %u %x %X %o %c %f %e %g %a %s %% with flags, width,
// precision, the length modifiers h hh l ll q z t j L, and positional forms such as %1$@) are each checked
// against the kind of their argument, and numbers are written independently of the process locale.
// %n, %p, "*" widths and widths or precisions above 4096 are refused.
//
// nullopt (and a message in `problem`) when the format does not fit the arguments.
std::optional<std::string> formatChecked(std::string_view format, std::span<const FormatArg> args,
                                         std::string* problem = nullptr);
inline std::optional<std::string> formatChecked(std::string_view format, std::initializer_list<FormatArg> args,
                                                std::string* problem = nullptr)
{
    return formatChecked(format, std::span<const FormatArg>(args.begin(), args.size()), problem);
}

// For the program's own format strings: a mismatch is a programming error and throws
// std::invalid_argument.
std::string format(std::string_view format, std::initializer_list<FormatArg> args);

// For a localised or downloaded format with the program's own format as the fallback: the localised
// one when it fits the arguments, else the fallback.
std::string formatLocalized(std::string_view localized, std::string_view fallback,
                            std::initializer_list<FormatArg> args);

} // namespace ns
