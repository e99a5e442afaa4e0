/*
 * Formats printf-style text from typed arguments instead of C varargs. formatChecked copies plain
 * text, has readSpec parse each conversion into a Spec, picks the argument by position or in turn,
 * and lets convert hand both to the function for that conversion. The converters check the
 * argument's kind and append through pad, directly or by way of emitNumber. A failure travels up
 * as false with a reason and becomes nullopt; format turns that into an exception, while
 * formatLocalized first tries its fallback.
 */
#include "platform/foundation/text/Format.h"

#include "platform/foundation/text/StringEncoding.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace ns {

namespace {

// Upper limit for both width and precision. It bounds the padding, and convertReal sizes its
// buffer by it.
constexpr long kMaxWidth = 4096;

// Width and precision are -1 when not given. For precision this differs from 0: "%d" shows zero as
// "0", "%.0d" shows it as nothing.
struct Spec {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    long width = -1, precision = -1;
    int length = 0; // 0 none, 1 h, 2 hh, 3 l, 4 ll (also q, z, t, j), 5 L
    char conversion = 0;
    long position = 0; // 1-based, 0 for sequential
};

std::size_t utf8Length(std::string_view s)
{
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so "é" with its two bytes
    // counts as one.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// At most `count` code points of `s`.
std::string_view utf8Prefix(std::string_view s, std::size_t count)
{
    // The cut falls just before the lead byte of the first code point too many, so no sequence is
    // split: one code point of "€5" is three bytes.
    std::size_t points = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (points == count)
                return s.substr(0, i);
            ++points;
        }
    }
    return s;
}

// Width is a minimum counted in code points, and longer text goes out whole. The fill is spaces;
// zeros have to be in the body already.
void pad(std::string& out, std::string_view body, const Spec& spec)
{
    std::size_t len = utf8Length(body);
    std::size_t width = spec.width > 0 ? std::size_t(spec.width) : 0;
    if (len >= width) {
        out += body;
        return;
    }
    if (spec.left) {
        out += body;
        out.append(width - len, ' ');
    } else {
        out.append(width - len, ' ');
        out += body;
    }
}

// Sign and digits are assembled separately so zero padding goes between them.
void emitNumber(std::string& out, std::string_view sign, std::string_view prefix, std::string digits, const Spec& spec,
                bool zeroAllowed)
{
    std::size_t width = spec.width > 0 ? std::size_t(spec.width) : 0;
    std::size_t len = sign.size() + prefix.size() + digits.size();
    // "%06d" of -42 has a sign and two digits, so three zeros go in front of the digits and give
    // "-00042". The body then has its full width and pad adds nothing. A "-" flag switches the
    // zeros off.
    if (spec.zero && !spec.left && zeroAllowed && len < width)
        digits.insert(0, width - len, '0');
    std::string body = std::string(sign) + std::string(prefix) + digits;
    pad(out, body, spec);
}

// The integer an argument holds, if it is one (numbers inside values count).
bool integerOf(const FormatArg& a, bool& negative, std::uint64_t& magnitude, std::int64_t& asSigned)
{
    // Gives the value twice: as sign and magnitude for printing, and as signed 64 bits for
    // conversions that show or narrow the bits. An unsigned value above the signed range keeps its
    // bits in asSigned but is reported as not negative. The outputs count only when the result is
    // true.
    switch (a.kind()) {
    case FormatArg::Kind::Signed:
        asSigned = a.signedValue();
        break;
    case FormatArg::Kind::Unsigned:
        negative = false;
        magnitude = a.unsignedValue();
        asSigned = std::int64_t(magnitude);
        return true;
    case FormatArg::Kind::Object: {
        const Value* v = a.value();
        if (!v || !(v->isInteger() || v->isBool()))
            return false;
        if (v->kind() == Value::Kind::Unsigned) {
            negative = false;
            magnitude = v->unsignedValue();
            asSigned = std::int64_t(magnitude);
            return true;
        }
        asSigned = v->integerValue();
        break;
    }
    default:
        return false;
    }
    negative = asSigned < 0;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude 2^63 has
    // no signed form.
    magnitude = negative ? std::uint64_t(0) - std::uint64_t(asSigned) : std::uint64_t(asSigned);
    return true;
}

// Integers are accepted for real conversions and widened, which rounds beyond 2^53. A bool inside
// a value is refused here, although integerOf takes it.
bool realOf(const FormatArg& a, double& d)
{
    switch (a.kind()) {
    case FormatArg::Kind::Real:
        d = a.realValue();
        return true;
    case FormatArg::Kind::Signed:
        d = double(a.signedValue());
        return true;
    case FormatArg::Kind::Unsigned:
        d = double(a.unsignedValue());
        return true;
    case FormatArg::Kind::Object:
        if (a.value() && a.value()->isNumber() && !a.value()->isBool()) {
            d = a.value()->doubleValue();
            return true;
        }
        return false;
    default:
        return false;
    }
}

std::string describe(const FormatArg& a)
{
    switch (a.kind()) {
    case FormatArg::Kind::Signed:
        return std::to_string(a.signedValue());
    case FormatArg::Kind::Unsigned:
        return std::to_string(a.unsignedValue());
    case FormatArg::Kind::Real:
        // Wrapped in a Value so that a bare real reads the same as one held in an object.
        return Value(a.realValue()).description();
    case FormatArg::Kind::Text:
        return std::string(a.text());
    case FormatArg::Kind::Object:
        return a.value() ? a.value()->description() : "(null)";
    }
    return {};
}

// %@: the argument's description.
bool convertObject(std::string& out, const Spec& spec, const FormatArg& arg)
{
    std::string text = describe(arg);
    std::string_view body = text;
    if (spec.precision >= 0)
        body = utf8Prefix(body, std::size_t(spec.precision));
    pad(out, body, spec);
    return true;
}

// %s: a string argument, or "(null)" for no object.
bool convertString(std::string& out, const Spec& spec, const FormatArg& arg, std::string& problem)
{
    // Numbers are not turned into text here, unlike for "%@"; they end in the problem message.
    std::string_view body;
    if (arg.kind() == FormatArg::Kind::Text)
        body = arg.text();
    else if (arg.kind() == FormatArg::Kind::Object && arg.value() && arg.value()->isString())
        body = *arg.value()->string();
    else if (arg.kind() == FormatArg::Kind::Object && !arg.value())
        body = "(null)";
    else {
        problem = "%s needs a string argument";
        return false;
    }
    if (spec.precision >= 0)
        body = utf8Prefix(body, std::size_t(spec.precision));
    pad(out, body, spec);
    return true;
}

// %c and %C: the character an integer names, U+FFFD for a negative one.
bool convertCharacter(std::string& out, const Spec& spec, const FormatArg& arg, std::string& problem)
{
    bool negative = false;
    std::uint64_t mag = 0;
    std::int64_t s = 0;
    if (!integerOf(arg, negative, mag, s)) {
        problem = "%c needs an integer argument";
        return false;
    }
    std::string body;
    // Clamped before the cast to 32 bits, since 0x100000041 would otherwise wrap round to "A".
    // 0x110000 is the first number past Unicode.
    ns::appendUTF8(body, negative ? 0xFFFD : std::uint32_t(std::min<std::uint64_t>(mag, 0x110000)));
    pad(out, body, spec);
    return true;
}

// %d, %i, %u, %x, %X and %o, narrowed as "h" and "hh" ask and shown as printf does.
bool convertInteger(std::string& out, char c, const Spec& spec, const FormatArg& arg, std::string& problem)
{
    bool negative = false;
    std::uint64_t mag = 0;
    std::int64_t s = 0;
    if (!integerOf(arg, negative, mag, s)) {
        problem = std::string("%") + c + " needs an integer argument";
        return false;
    }
    bool isSigned = c == 'd' || c == 'i';
    // "%hhd" of 200 keeps the bits 0xC8 and shows -56; "%hhu" of -1 shows 255.
    if (spec.length == 1 || spec.length == 2) {
        // "h" and "hh" ask for the narrow type, as printf converts to it.
        std::uint64_t bits = std::uint64_t(s) & (spec.length == 1 ? 0xFFFFu : 0xFFu);
        if (isSigned) {
            std::int64_t narrow = spec.length == 1 ? std::int64_t(std::int16_t(bits)) : std::int64_t(std::int8_t(bits));
            negative = narrow < 0;
            mag = negative ? std::uint64_t(-narrow) : std::uint64_t(narrow);
        } else {
            mag = bits;
            negative = false;
        }
    } else if (!isSigned && negative) {
        // Unsigned conversions show the bits, as wide as the length modifier says.
        std::uint64_t bits = std::uint64_t(s);
        // "%x" of -1 gives eight f digits, "%lx" sixteen. Only negative arguments are cut like
        // this: "%u" of 5000000000 prints in full.
        if (spec.length == 0)
            bits &= 0xFFFFFFFFu;
        mag = bits;
        negative = false;
    }
    int base = c == 'x' || c == 'X' ? 16 : c == 'o' ? 8 : 10;
    // Enough for 64 bits in the longest base used, octal, which takes 22 digits.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, mag, base);
    std::string digits(buf, res.ptr);
    if (c == 'X')
        for (char& ch : digits)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // Precision is the least number of digits: "%.3d" of 7 gives "007".
    if (spec.precision >= 0) {
        if (spec.precision == 0 && mag == 0)
            digits.clear();
        if (digits.size() < std::size_t(spec.precision))
            digits.insert(0, std::size_t(spec.precision) - digits.size(), '0');
    }
    // A plus wins over a space. Unsigned conversions have cleared negative by now, so they show no
    // sign.
    std::string_view sign = negative ? "-" : isSigned && spec.plus ? "+" : isSigned && spec.space ? " " : "";
    std::string_view prefix;
    if (spec.alt && mag != 0)
        prefix = c == 'x' ? "0x" : c == 'X' ? "0X" : "";
    // The octal mark is a leading zero among the digits. It comes after the precision step so that
    // zeros added there count: "%#.3o" of 8 is already "010" and gets no other, while "%#.0o" of 0
    // gets its single "0" back.
    if (spec.alt && c == 'o' && (digits.empty() || digits[0] != '0'))
        digits.insert(0, "0");
    // A given precision turns zero padding off, as in printf: "%05.3d" of 7 gives two spaces and
    // "007".
    emitNumber(out, sign, prefix, digits, spec, spec.precision < 0);
    return true;
}

// %f, %F, %e, %E, %g, %G, %a and %A, as printf shows them.
bool convertReal(std::string& out, char c, const Spec& spec, const FormatArg& arg, std::string& problem)
{
    double d = 0;
    if (!realOf(arg, d)) {
        problem = std::string("%") + c + " needs a number argument";
        return false;
    }
    bool upper = std::isupper(static_cast<unsigned char>(c));
    char lower = char(std::tolower(static_cast<unsigned char>(c)));
    // signbit, unlike a comparison with zero, also sees the sign of -0.0, which prints as
    // "-0.000000".
    bool negative = std::signbit(d);
    double mag = std::fabs(d);
    std::string digits;
    bool finite = std::isfinite(mag);
    if (!finite) {
        digits = std::isnan(mag) ? "nan" : "inf";
    } else {
        // The largest double has 309 digits before the point, and with the point and 4096 decimals
        // that makes 4406 characters, below the 4496 here. Raising the precision limit alone keeps
        // this true, as the size follows it.
        std::vector<char> buf(std::size_t(kMaxWidth) + 400);
        std::chars_format fmt = lower == 'f'   ? std::chars_format::fixed
                                : lower == 'e' ? std::chars_format::scientific
                                : lower == 'g' ? std::chars_format::general
                                               : std::chars_format::hex;
        std::to_chars_result res;
        // Without a precision "%a" writes the shortest exact hexadecimal form; the other
        // conversions fall back to 6 digits.
        if (lower == 'a' && spec.precision < 0)
            res = std::to_chars(buf.data(), buf.data() + buf.size(), mag, fmt);
        else
            res = std::to_chars(buf.data(), buf.data() + buf.size(), mag, fmt,
                                int(spec.precision < 0 ? 6 : spec.precision));
        if (res.ec != std::errc()) {
            problem = "number too long to format";
            return false;
        }
        digits.assign(buf.data(), res.ptr);
        // "#" keeps the point even with no decimals, and it belongs before an exponent: "%#.0f" of
        // 3 gives "3." and "%#.0e" gives "3.e+00".
        if (spec.alt && lower != 'g' && digits.find('.') == std::string::npos) {
            auto e = digits.find_first_of("ep");
            digits.insert(e == std::string::npos ? digits.size() : e, ".");
        }
    }
    if (upper)
        for (char& ch : digits)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
    std::string_view sign = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
    // to_chars writes no "0x" of its own. Passed as a prefix, it stays in front of any padding
    // zeros.
    std::string_view prefix = finite && lower == 'a' ? (upper ? "0X" : "0x") : "";
    // Infinity and NaN are padded with spaces even under the "0" flag.
    emitNumber(out, sign, prefix, digits, spec, finite);
    return true;
}

// The letter is judged here and not in readSpec, so an unknown one is refused only after its
// argument was found.
bool convert(std::string& out, const Spec& spec, const FormatArg& arg, std::string& problem)
{
    char c = spec.conversion;
    switch (c) {
    case '@':
        return convertObject(out, spec, arg);
    case 's':
        return convertString(out, spec, arg, problem);
    case 'c':
    case 'C':
        return convertCharacter(out, spec, arg, problem);
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        return convertInteger(out, c, spec, arg, problem);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return convertReal(out, c, spec, arg, problem);
    default:
        problem = std::string("unsupported conversion %") + c;
        return false;
    }
}

// Without a digit at i it returns false and leaves both i and value alone, so callers can test for
// an optional number.
bool readNumber(std::string_view f, std::size_t& i, long& value)
{
    if (i >= f.size() || !std::isdigit(static_cast<unsigned char>(f[i])))
        return false;
    value = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
        // Capping at each step keeps the product small, so a digit run of any length cannot
        // overflow.
        value = value * 10 + (f[i++] - '0');
        if (value > kMaxWidth)
            value = kMaxWidth + 1; // refused below; keep reading the digits
    }
    return true;
}

} // namespace

namespace {

// Sets the reason and returns false, so readSpec can refuse in one return statement.
[[nodiscard]] bool specError(std::string& why, std::string message)
{
    why = std::move(message);
    return false;
}

// The flags after the "%" and any position: left, plus, space, alternate form, zero padding, grouping.
void readFlags(std::string_view f, std::size_t& i, Spec& spec)
{
    // Flags may come in any order and may repeat. A leading 0 is taken here, so "%08d" leaves 8 as
    // the width.
    for (; i < f.size(); ++i) {
        char fl = f[i];
        if (fl == '-')
            spec.left = true;
        else if (fl == '+')
            spec.plus = true;
        else if (fl == ' ')
            spec.space = true;
        else if (fl == '#')
            spec.alt = true;
        else if (fl == '0')
            spec.zero = true;
        else if (fl == '\'')
            continue; // grouping: not applied, the output stays locale-independent
        else
            break;
    }
}

// "h", "hh", "l", "ll" (and "q", "z", "t", "j" as "ll"), "L".
void readLengthModifier(std::string_view f, std::size_t& i, Spec& spec)
{
    // The second letter is looked at only after the first matched, so "hh" and "ll" are read whole
    // and a single "h" or "l" leaves the conversion character in place.
    if (i < f.size() && f[i] == 'h') {
        ++i;
        spec.length = 1;
        if (i < f.size() && f[i] == 'h') {
            ++i;
            spec.length = 2;
        }
    } else if (i < f.size() && f[i] == 'l') {
        ++i;
        spec.length = 3;
        if (i < f.size() && f[i] == 'l') {
            ++i;
            spec.length = 4;
        }
    } else if (i < f.size() && (f[i] == 'q' || f[i] == 'z' || f[i] == 't' || f[i] == 'j')) {
        ++i;
        spec.length = 4;
    } else if (i < f.size() && f[i] == 'L') {
        ++i;
        spec.length = 5;
    }
}

// One conversion's spec from just past its "%" (at `start`) to just past its conversion character; why not, where
// it cannot be read or is refused.
[[nodiscard]] bool readSpec(std::string_view f, std::size_t& i, std::size_t start, Spec& spec, std::string& why)
{
    // A positional argument: digits then "$".
    std::size_t save = i;
    long pos = 0;
    // In "%12d" the digits are read but no "$" follows, so i goes back and they are read again as
    // flags and width.
    if (readNumber(f, i, pos) && i < f.size() && f[i] == '$') {
        // Positions count from 1, and 0 in the Spec means sequential, so "%0$d" has to be refused
        // here.
        if (pos < 1)
            return specError(why, "bad argument position in " + std::string(f.substr(start, i - start + 1)));
        spec.position = pos;
        ++i;
    } else {
        i = save;
    }
    readFlags(f, i, spec);
    if (i < f.size() && f[i] == '*')
        return specError(why, "\"*\" widths are not supported");
    long number;
    if (readNumber(f, i, number))
        spec.width = number;
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*')
            return specError(why, "\"*\" precisions are not supported");
        // A point without digits means precision 0, as in printf.
        spec.precision = readNumber(f, i, number) ? number : 0;
    }
    if (spec.width > kMaxWidth || spec.precision > kMaxWidth)
        return specError(why, "width or precision too large");
    readLengthModifier(f, i, spec);
    // Reached by a format such as "50%", where nothing follows the percent sign.
    if (i >= f.size())
        return specError(why, "format ends inside a conversion");
    spec.conversion = f[i++];
    // In printf "%n" writes through its argument and "%p" shows an address; neither has a meaning
    // for these typed arguments.
    if (spec.conversion == 'n' || spec.conversion == 'p')
        return specError(why, std::string("%") + spec.conversion + " is not allowed");
    return true;
}

} // namespace

std::optional<std::string> formatChecked(std::string_view f, std::span<const FormatArg> args, std::string* problem)
{
    std::string out, why;
    std::size_t next = 0;
    // The first conversion settles the mode, and a later one of the other kind fails the whole
    // call. "%%" takes no argument and leaves the mode as it is.
    int mode = 0; // 0 unknown, 1 sequential, 2 positional
    auto failWith = [&](std::string message) -> std::optional<std::string> {
        if (problem)
            *problem = std::move(message);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < f.size();) {
        char ch = f[i];
        if (ch != '%') {
            out += ch;
            ++i;
            continue;
        }
        // start stays on the "%" so that messages can quote the conversion as written.
        std::size_t start = i++;
        if (i < f.size() && f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Spec spec;
        if (!readSpec(f, i, start, spec, why))
            return failWith(why);
        std::size_t index;
        if (spec.position) {
            if (mode == 1)
                return failWith("positional and sequential conversions mixed");
            mode = 2;
            index = std::size_t(spec.position - 1);
        } else {
            if (mode == 2)
                return failWith("positional and sequential conversions mixed");
            mode = 1;
            index = next++;
        }
        // Arguments that no conversion uses are not an error; only a missing one is.
        if (index >= args.size())
            return failWith("too few arguments for " + std::string(f.substr(start, i - start)));
        // Text already built is dropped on failure, so the caller gets the complete result or
        // none.
        if (!convert(out, spec, args[index], why))
            return failWith(why + " (argument " + std::to_string(index + 1) + ")");
    }
    return out;
}

std::string format(std::string_view f, std::initializer_list<FormatArg> args)
{
    std::string problem;
    auto out = formatChecked(f, std::span<const FormatArg>(args.begin(), args.size()), &problem);
    // A mismatch between format and arguments is raised as an exception that carries the format
    // and the reason.
    if (!out)
        throw std::invalid_argument("format \"" + std::string(f) + "\": " + problem);
    return *out;
}

std::string formatLocalized(std::string_view localized, std::string_view fallback,
                            std::initializer_list<FormatArg> args)
{
    std::span<const FormatArg> span(args.begin(), args.size());
    // The reason is not asked for, so a localized text that does not suit the arguments gives way
    // silently to the fallback. That one goes through format and can still throw.
    if (auto out = formatChecked(localized, span))
        return *out;
    return format(fallback, args);
}

} // namespace ns
