#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ns {

// Reads numbers and words from text the way the platform's NSScanner does, independent of the process
// locale (the decimal separator is always "."). Each scan first skips the characters to be skipped;
// a failed scan leaves the location where it was. Locations are byte offsets into the UTF-8 text.
class Scanner {
public:
    explicit Scanner(std::string text) : text_(std::move(text)) {}

    const std::string& string() const { return text_; }
    std::size_t scanLocation() const { return location_; }
    void setScanLocation(std::size_t location) { location_ = location < text_.size() ? location : text_.size(); }
    // ASCII characters skipped before each scan; white space and newlines by default, empty for none.
    void setCharactersToBeSkipped(std::string characters) { skipped_ = std::move(characters); }
    // True when only skipped characters remain.
    bool isAtEnd() const;

    // Integers take an optional sign and decimal digits; values out of range give the type's limit and
    // still succeed, as on the platform.
    bool scanInt(int* value);
    bool scanInteger(long* value);
    bool scanLongLong(long long* value);
    bool scanUnsignedLongLong(unsigned long long* value);
    // Hexadecimal digits with an optional "0x" or "0X" before them.
    bool scanHexInt(unsigned* value);
    bool scanHexLongLong(unsigned long long* value);
    // [sign] digits [. digits] [e|E [sign] digits], or a leading "." before digits.
    bool scanFloat(float* value);
    bool scanDouble(double* value);

    // The exact text, consumed when it comes next.
    bool scanString(std::string_view text, std::string* into = nullptr);
    // Everything before `stop` (or to the end); fails when nothing is consumed.
    bool scanUpToString(std::string_view stop, std::string* into = nullptr);

private:
    void skip();
    bool scanSignedDigits(long long min, long long max, long long* value);
    bool scanHex(unsigned long long max, unsigned long long* value);
    // Length of the decimal number at `from`, 0 when there is none.
    std::size_t realLength(std::size_t from) const;

    std::string text_;
    std::size_t location_ = 0;
    std::string skipped_ = " \t\n\r\v\f";
};

// NSString's numeric readings: leading white space, then a number prefix; 0 when there is none.
long long stringLongLongValue(std::string_view text);
double stringDoubleValue(std::string_view text);
// How a defaults value held as text reads as a Boolean: "YES"/"true" (any case) are true,
// "NO"/"false" false, anything else by its integer value.
bool stringBoolValue(std::string_view text);

} // namespace ns
