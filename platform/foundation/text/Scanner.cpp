/*
 * Reads numbers and strings from a text held by the Scanner, moving location_ past what each read
 * takes. A scan first passes the characters in skipped_, then tries to read; if nothing fits, it
 * puts location_ back to where it stood before the skipping. Result pointers may be null, which
 * reads past a value without storing it. Numbers out of range still succeed and are consumed
 * whole: integers stop at the limit, reals become infinity or zero. The free functions at the end
 * run a temporary Scanner over a whole string.
 */
#include "platform/foundation/text/Scanner.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

namespace ns {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Folds ASCII letters only, which is enough for the fixed words it is compared with.
bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void Scanner::skip()
{
    while (location_ < text_.size() && skipped_.find(text_[location_]) != std::string::npos)
        ++location_;
}

// Looks past skipped characters without moving location_, so text with nothing but those left
// counts as at its end.
bool Scanner::isAtEnd() const
{
    std::size_t i = location_;
    while (i < text_.size() && skipped_.find(text_[i]) != std::string::npos)
        ++i;
    return i >= text_.size();
}

bool Scanner::scanSignedDigits(long long min, long long max, long long* value)
{
    std::size_t start = location_;
    skip();
    std::size_t i = location_;
    bool negative = false;
    if (i < text_.size() && (text_[i] == '+' || text_[i] == '-'))
        negative = text_[i++] == '-';
    // A sign with no digit after it is no number, so "-x" fails and the sign stays unread.
    if (i >= text_.size() || !isDigit(text_[i])) {
        location_ = start;
        return false;
    }
    // Accumulate toward the sign so that the most negative value fits.
    long long acc = 0;
    bool overflow = false;
    // After an overflow the loop keeps going without accumulating, so the rest of the digits are
    // not left behind to be read as another number.
    for (; i < text_.size() && isDigit(text_[i]); ++i) {
        int d = text_[i] - '0';
        if (!overflow) {
            if (negative) {
                // The test comes before the multiplication, as signed overflow is undefined. For
                // INT_MIN, acc -214748364 and digit 8 compare with -214748364 and give
                // -2147483648; digit 9 compares with -214748363 and overflows.
                if (acc < (min + d) / 10)
                    overflow = true;
                else
                    acc = acc * 10 - d;
            } else {
                if (acc > (max - d) / 10)
                    overflow = true;
                else
                    acc = acc * 10 + d;
            }
        }
    }
    location_ = i;
    if (value)
        *value = overflow ? (negative ? min : max) : acc;
    return true;
}

bool Scanner::scanInt(int* value)
{
    long long v;
    if (!scanSignedDigits(INT_MIN, INT_MAX, &v))
        return false;
    // The limits passed in keep v within int, so the cast loses nothing.
    if (value)
        *value = int(v);
    return true;
}

bool Scanner::scanInteger(long* value)
{
    long long v;
    if (!scanSignedDigits(LONG_MIN, LONG_MAX, &v))
        return false;
    if (value)
        *value = long(v);
    return true;
}

bool Scanner::scanLongLong(long long* value)
{
    return scanSignedDigits(LLONG_MIN, LLONG_MAX, value);
}

bool Scanner::scanUnsignedLongLong(unsigned long long* value)
{
    std::size_t start = location_;
    skip();
    std::size_t i = location_;
    // A plus sign is accepted but a minus is not, so "-5" fails.
    if (i < text_.size() && text_[i] == '+')
        ++i;
    if (i >= text_.size() || !isDigit(text_[i])) {
        location_ = start;
        return false;
    }
    unsigned long long acc = 0;
    bool overflow = false;
    for (; i < text_.size() && isDigit(text_[i]); ++i) {
        unsigned d = unsigned(text_[i] - '0');
        // At acc 1844674407370955161 a digit 5 still fits and gives ULLONG_MAX, while a 6 lowers
        // the bound to 1844674407370955160 and overflows.
        if (acc > (ULLONG_MAX - d) / 10)
            overflow = true;
        else if (!overflow)
            acc = acc * 10 + d;
    }
    location_ = i;
    if (value)
        *value = overflow ? ULLONG_MAX : acc;
    return true;
}

// `max` must be all one bits, as UINT_MAX and ULLONG_MAX are: then acc up to max >> 4 has room for
// one more digit of four bits, whatever the digit.
bool Scanner::scanHex(unsigned long long max, unsigned long long* value)
{
    std::size_t start = location_;
    skip();
    std::size_t i = location_;
    // The prefix counts only with a hex digit behind it. "0x1F" gives 31, but "0xZ" reads the 0
    // alone and stops at the "x".
    if (i + 2 < text_.size() && text_[i] == '0' && (text_[i + 1] == 'x' || text_[i + 1] == 'X') &&
        hexDigit(text_[i + 2]) >= 0)
        i += 2;
    if (i >= text_.size() || hexDigit(text_[i]) < 0) {
        location_ = start;
        return false;
    }
    unsigned long long acc = 0;
    bool overflow = false;
    for (; i < text_.size() && hexDigit(text_[i]) >= 0; ++i) {
        if (acc > (max >> 4))
            overflow = true;
        else if (!overflow)
            acc = acc << 4 | unsigned(hexDigit(text_[i]));
    }
    location_ = i;
    if (value)
        *value = overflow ? max : acc;
    return true;
}

bool Scanner::scanHexInt(unsigned* value)
{
    unsigned long long v;
    if (!scanHex(UINT_MAX, &v))
        return false;
    if (value)
        *value = unsigned(v);
    return true;
}

bool Scanner::scanHexLongLong(unsigned long long* value)
{
    return scanHex(ULLONG_MAX, value);
}

// Measures the real number at `from` without moving location_; 0 means there is none. Digits may
// stand on either side of the point, so "5." and ".5" both have length 2, but "." has 0.
std::size_t Scanner::realLength(std::size_t from) const
{
    std::size_t i = from, n = text_.size();
    if (i < n && (text_[i] == '+' || text_[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(text_[i]))
        ++i, ++digits;
    if (i < n && text_[i] == '.') {
        std::size_t j = i + 1, fraction = 0;
        while (j < n && isDigit(text_[j]))
            ++j, ++fraction;
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text_[j] == '+' || text_[j] == '-'))
            ++j;
        // An exponent needs a digit of its own. "1e+" therefore has length 1 and the "e+" stays
        // unread, while "1.5e3x" has length 5.
        if (j < n && isDigit(text_[j])) {
            while (j < n && isDigit(text_[j]))
                ++j;
            i = j;
        }
    }
    return i - from;
}

namespace {

// Expects a non-empty range measured by realLength, so the first character can be read and the
// syntax is known to be good.
template <typename T> T parseReal(const char* first, const char* last)
{
    // from_chars does not accept a leading plus, so the sign is taken off here and put back at the
    // end, which also turns "-0" into negative zero.
    bool negative = *first == '-';
    if (*first == '+' || *first == '-')
        ++first;
    T v = 0;
    auto res = std::from_chars(first, last, v, std::chars_format::general);
    // from_chars leaves v untouched in this case, so the result has to be chosen between infinity
    // and zero.
    if (res.ec == std::errc::result_out_of_range) {
        // Too large or too small: the decimal exponent of the first significant digit tells which.
        long magnitude = 0;
        bool seenPoint = false, seenDigit = false;
        const char* p = first;
        // Counts the power of ten of the first significant digit: "123" gives 2 and "0.001" gives
        // -3. The written exponent is added afterwards, so "1e400" has 400 and becomes infinity,
        // and "1e-400" has -400 and becomes 0.
        for (; p < last && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                seenPoint = true;
            } else if (!seenDigit && *p == '0') {
                if (seenPoint)
                    --magnitude;
            } else if (!seenDigit) {
                seenDigit = true;
                if (seenPoint)
                    --magnitude;
            } else if (!seenPoint) {
                ++magnitude;
            }
        }
        // strtol saturates an exponent past a long's range; bounded by half of it, the digits' count added cannot
        // overflow and turn a huge number into zero (or a tiny one into infinity).
        constexpr long kExponentBound = std::numeric_limits<long>::max() / 2;
        if (p < last)
            magnitude +=
                std::clamp(std::strtol(std::string(p + 1, last).c_str(), nullptr, 10), -kExponentBound, kExponentBound);
        v = magnitude >= 0 ? std::numeric_limits<T>::infinity() : T(0);
    }
    return negative ? -v : v;
}

} // namespace

bool Scanner::scanDouble(double* value)
{
    std::size_t start = location_;
    skip();
    std::size_t len = realLength(location_);
    if (len == 0) {
        location_ = start;
        return false;
    }
    if (value)
        *value = parseReal<double>(text_.data() + location_, text_.data() + location_ + len);
    location_ += len;
    return true;
}

bool Scanner::scanFloat(float* value)
{
    std::size_t start = location_;
    skip();
    std::size_t len = realLength(location_);
    if (len == 0) {
        location_ = start;
        return false;
    }
    // Parsed as a float directly rather than through double, so it is rounded once and "1e39" is
    // already out of range and gives infinity.
    if (value)
        *value = parseReal<float>(text_.data() + location_, text_.data() + location_ + len);
    location_ += len;
    return true;
}

bool Scanner::scanString(std::string_view text, std::string* into)
{
    std::size_t start = location_;
    skip();
    // An empty `text` would match anywhere without moving on, so it counts as a failure.
    if (text.empty() || text_.compare(location_, text.size(), text) != 0) {
        location_ = start;
        return false;
    }
    location_ += text.size();
    if (into)
        *into = std::string(text);
    return true;
}

bool Scanner::scanUpToString(std::string_view stop, std::string* into)
{
    std::size_t start = location_;
    skip();
    // With an empty `stop`, or one that does not occur, the rest of the text is taken.
    std::size_t end = stop.empty() ? std::string::npos : text_.find(stop, location_);
    if (end == std::string::npos)
        end = text_.size();
    // Nothing lies before `stop`, so the scan fails and even the skipped characters are given
    // back. On success location_ rests at the start of `stop`, ready for scanString to take it.
    if (end == location_) {
        location_ = start;
        return false;
    }
    if (into)
        *into = text_.substr(location_, end - location_);
    location_ = end;
    return true;
}

long long stringLongLongValue(std::string_view text)
{
    Scanner s{std::string(text)};
    long long v = 0;
    // Text after the number is ignored: "42 apples" gives 42, and "apples" gives 0.
    return s.scanLongLong(&v) ? v : 0;
}

double stringDoubleValue(std::string_view text)
{
    Scanner s{std::string(text)};
    double v = 0;
    return s.scanDouble(&v) ? v : 0;
}

bool stringBoolValue(std::string_view text)
{
    std::size_t b = text.find_first_not_of(" \t\n\r");
    std::size_t e = text.find_last_not_of(" \t\n\r");
    // An all-blank text has no first character to cut from, so it becomes an empty view, which
    // matches no word and ends up false.
    std::string_view t = b == std::string_view::npos ? std::string_view() : text.substr(b, e - b + 1);
    if (equalsIgnoringCase(t, "yes") || equalsIgnoringCase(t, "true"))
        return true;
    if (equalsIgnoringCase(t, "no") || equalsIgnoringCase(t, "false"))
        return false;
    // Anything but the four words is judged by its leading whole number: "12abc" is true, while
    // "abc" and "0.5" both read as 0 and are false.
    return stringLongLongValue(t) != 0;
}

} // namespace ns
