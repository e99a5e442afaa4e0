/*
 * Reads and writes the XML form of property lists, and decides for both forms whether a value can
 * be written. Reading is a loop: next() cuts the text into tokens, open() pushes a frame for an
 * element, and close() pops it, turns its text into a value and hands that to the parent frame.
 * Writing recurses over the tree once checkValue has walked it and found nothing to refuse. The
 * date and number helpers come in pairs, one for each direction, so a change to one needs its
 * match in the other.
 */
#include "platform/foundation/archives/PropertyListFormats.h"

#include "platform/foundation/text/StringEncoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace ns::plist {

namespace {

// Characters XML 1.0 can carry at all (so a zero byte cannot be written, even as a reference).
bool isXMLChar(std::uint32_t c)
{
    // The gaps leave out the surrogates D800 to DFFF, FFFE and FFFF, and the control characters
    // below space other than tab, line feed and carriage return.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes one UTF-8 character of valid text.
std::uint32_t nextChar(std::string_view s, std::size_t& i)
{
    // The first byte tells how many follow (n) and gives the top bits; each later byte adds six.
    // For C3 A9, n is 1 and the value 3, then 3 * 64 + 0x29 = 0xE9. A wrong byte goes unnoticed
    // here, so the text must have passed isValidUTF8.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    std::uint32_t cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    ++i;
    for (; n > 0 && i < s.size(); --n, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Needs valid UTF-8, which the reader and checkValue both test first. Empty text passes.
bool isXMLText(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();)
        if (!isXMLChar(nextChar(s, i)))
            return false;
    return true;
}

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is taken to begin in March, which puts the leap day last and lets one formula give
    // the start of each month. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // The correction rounds down for negative years, where plain division would round toward zero
    // and make yoe negative.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Day 0 goes back through the numbers of daysFromCivil: era 4, doe 135080, yoe 369, doy 306,
    // then mp 10, which is January, and d = 1. January and February belong to the next civil year,
    // so the last step turns 1969 into 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 does not run into the next
    // year near the end of a cycle.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    // Indexed by m - 1, so m must be 1 to 12. February has 29 days in 2000 and 28 in 1900.
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// "YYYY-MM-DDTHH:MM:SSZ", or a prefix of it down to the year, closed by "Z" (as plistlib reads).
bool parseDate(std::string_view s, double& seconds)
{
    // Takes exactly n digits at a fixed place, without sign or blank, and fails where the text is
    // too short.
    auto digits = [&](std::size_t at, std::size_t n, unsigned& v) {
        if (at + n > s.size())
            return false;
        v = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            v = v * 10 + unsigned(s[i] - '0');
        }
        return true;
    };
    // Parts the text leaves out keep these values, so 2024-02Z is midnight on 1 February 2024.
    unsigned year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (!digits(0, 4, year))
        return false;
    std::size_t at = 4;
    const char seps[] = {'-', '-', 'T', ':', ':'};
    unsigned* fields[] = {&month, &day, &hour, &minute, &second};
    // Each turn takes a separator and two digits. The first character that is not the expected
    // separator ends the loop and has to be the closing Z: a full date stops at 4 + 5 * 3 = 19,
    // the last of its 20 characters.
    for (int f = 0; f < 5 && at < s.size() && s[at] == seps[f]; ++f) {
        if (!digits(at + 1, 2, *fields[f]))
            return false;
        at += 3;
    }
    if (at + 1 != s.size() || s[at] != 'Z')
        return false;
    // The month's range is tested before daysInMonth uses it as an index. A leap second, written
    // as 60, is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return false;
    seconds = double(daysFromCivil(year, month, day)) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
    return true;
}

std::string formatDate(double seconds)
{
    // Rounding down, here and for the days, keeps times before 1970 right: -0.5 becomes -1, which
    // is day -1 with 86399 seconds left, or 1969-12-31T23:59:59Z. Truncation would give a negative
    // time of day.
    const double whole = std::floor(seconds);
    std::int64_t days = std::int64_t(std::floor(whole / 86400.0));
    std::int64_t rest = std::int64_t(whole - double(days) * 86400.0);
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(y), m, d,
                  int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
    return text;
}

// Gives a signed value where the number fits and an unsigned one above that, so
// 9223372036854775808 comes out unsigned. Blanks around the number must already be gone.
bool parseInteger(std::string_view s, Value& out)
{
    bool negative = false;
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '-' || s[at] == '+'))
        negative = s[at++] == '-';
    int base = 10;
    // Needs something after the prefix: a bare 0x stays decimal and then fails at the x.
    if (s.size() - at > 2 && s[at] == '0' && (s[at + 1] == 'x' || s[at + 1] == 'X')) {
        base = 16;
        at += 2;
    }
    if (at == s.size())
        return false;
    std::uint64_t magnitude = 0;
    // With an unsigned target from_chars refuses a second sign, as in --5, and reports numbers
    // beyond 64 bits. The test of `end` refuses anything left over, as in 12a.
    const auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return false;
    if (!negative) {
        if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            out = Value(static_cast<unsigned long long>(magnitude));
        else
            out = Value(static_cast<long long>(magnitude));
        return true;
    }
    // The lowest signed value has a magnitude one above the highest, so 2^63 is let through.
    // Negating in unsigned arithmetic cannot overflow: 0 - 5 wraps to 2^64 - 5, which converts to
    // -5.
    if (magnitude > std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1)
        return false;
    out = Value(static_cast<long long>(std::int64_t(0 - magnitude)));
    return true;
}

bool parseReal(std::string_view s, double& d)
{
    // realText writes nan, +infinity and -infinity, so these three spellings must stay readable;
    // the others are accepted besides.
    if (s == "nan" || s == "NaN") {
        d = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (s == "+infinity" || s == "infinity" || s == "inf" || s == "+inf" || s == "Infinity") {
        d = std::numeric_limits<double>::infinity();
        return true;
    }
    if (s == "-infinity" || s == "-inf" || s == "-Infinity") {
        d = -std::numeric_limits<double>::infinity();
        return true;
    }
    // from_chars takes a minus but no plus, so a leading plus is stepped over. It ignores the
    // locale, so the decimal point is a dot everywhere.
    std::size_t at = s.size() && s[0] == '+' ? 1 : 0;
    if (at == s.size())
        return false;
    const auto [end, ec] = std::from_chars(s.data() + at, s.data() + s.size(), d);
    return ec == std::errc() && end == s.data() + s.size();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A small XML reader for the plist vocabulary: elements, text with the five entities and character
// references, CDATA, comments, processing instructions and one DOCTYPE, all iterative, so depth costs no stack.
class XMLReader {
public:
    explicit XMLReader(std::string_view s) : s_(s) {}

    // The plist element is never pushed on stack_; plistOpen_ follows it instead, and `done` is
    // set once the root value is complete. A root value with no plist element around it is
    // accepted too.
    bool read(Value& out, std::string& problem)
    {
        // Checked over the whole input at once, because nextChar later decodes pieces of it
        // without testing them.
        if (!isValidUTF8(s_))
            return fail(problem, "Property list text must be UTF-8");
        if (s_.substr(0, 3) == "\xEF\xBB\xBF")
            pos_ = 3;
        bool seenPlist = false, done = false;
        for (;;) {
            std::string text;
            Token token;
            if (!next(token, text))
                return fail(problem, problem_);
            if (token.kind == Token::End) {
                if (!stack_.empty() || !done)
                    return fail(problem, "Truncated property list");
                break;
            }
            if (token.kind == Token::Text) {
                // Blank text between elements is layout and passes. Other text needs an open leaf
                // element to belong to.
                if (!trimmed(text).empty() && (stack_.empty() || !stack_.back().leaf))
                    return fail(problem, "Stray text in a property list");
                // Appended, not assigned, because a comment or a CDATA section inside an element
                // splits its text into several tokens.
                if (!stack_.empty() && stack_.back().leaf)
                    stack_.back().text += text;
                continue;
            }
            if (token.kind == Token::Open) {
                // Only the first plist element, outside all others and before the root value, is
                // taken here. A later one falls through and is refused as unexpected or unknown.
                if (token.name == "plist" && !seenPlist && stack_.empty() && !done) {
                    seenPlist = true;
                    plistOpen_ = true;
                    if (token.selfClosing)
                        return fail(problem, "Empty property list");
                    continue;
                }
                if (done || (!stack_.empty() && stack_.back().leaf))
                    return fail(problem, "Unexpected element in a property list");
                if (!open(token.name))
                    return fail(problem, problem_);
                // A self-closing tag has no end tag to wait for, so it is closed at once. For a
                // string that gives an empty string, for an integer an error.
                if (token.selfClosing && !close(token.name, done))
                    return fail(problem, problem_);
                continue;
            }
            // Close
            if (token.name == "plist" && stack_.empty() && plistOpen_) {
                plistOpen_ = false;
                if (!done)
                    return fail(problem, "Empty property list");
                continue;
            }
            if (!close(token.name, done))
                return fail(problem, problem_);
        }
        // The root value was complete, but the input ended before the plist end tag.
        if (plistOpen_)
            return fail(problem, "Truncated property list");
        out = std::move(root_);
        return true;
    }

private:
    struct Token {
        enum Kind { Open, Close, Text, End } kind = End;
        std::string name;
        bool selfClosing = false;
    };
    // An open element. A leaf gathers text until it closes, while a dict or array gathers members
    // in `container`. In a dict, `key` is set from the end of a key element until the value after
    // it closes.
    struct Frame {
        std::string name;
        bool leaf = false;
        std::string text;
        Value container;
        std::optional<std::string> key; // a dictionary's key waiting for its value
        bool inKey = false;
    };

    static bool fail(std::string& problem, const std::string& why)
    {
        problem = why.empty() ? "Damaged property list" : why;
        return false;
    }
    bool bad(const char* why)
    {
        if (problem_.empty())
            problem_ = why;
        return false;
    }

    bool open(const std::string& name)
    {
        Frame frame;
        frame.name = name;
        if (name == "dict" || name == "array") {
            // Counts open containers only; close() takes it down again. A failure here needs no
            // undoing, since it ends the read.
            if (++depth_ > kMaxDepth)
                return bad("Property list nested too deeply");
            frame.container = name == "dict" ? Value(Dictionary::create()) : Value(Array::create());
        } else if (name == "key") {
            // close() depends on this test: when a key ends, the frame under it is sure to be a
            // dict with no key waiting.
            if (stack_.empty() || stack_.back().name != "dict" || stack_.back().key)
                return bad("A key outside a dictionary, or two keys in a row");
            frame.leaf = true;
        } else if (name == "string" || name == "integer" || name == "real" || name == "date" || name == "data" ||
                   name == "true" || name == "false") {
            frame.leaf = true;
        } else {
            return bad("Unknown element in a property list");
        }
        // The new frame is not pushed yet, so back() is still the parent.
        if (!stack_.empty() && stack_.back().name == "dict" && name != "key" && !stack_.back().key)
            return bad("A dictionary value without its key");
        // Keys count as well, so a dictionary entry uses up at least two.
        if (++nodes_ > kMaxNodes)
            return bad("Property list holds too many values");
        stack_.push_back(std::move(frame));
        return true;
    }

    bool close(const std::string& name, bool& done)
    {
        // Refuses an end tag with nothing open as well as one in the wrong order.
        if (stack_.empty() || stack_.back().name != name)
            return bad("Mismatched element in a property list");
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        Value value;
        if (name == "key") {
            // No test for an empty stack is needed, because open() allows a key only inside a
            // dict. The key's blanks are kept.
            stack_.back().key = std::move(frame.text);
            return true;
        }
        if (name == "dict" || name == "array") {
            --depth_;
            if (name == "dict" && frame.key)
                return bad("A dictionary key without its value");
            value = std::move(frame.container);
        } else if (name == "string") {
            // Strings are not trimmed, unlike numbers, dates and booleans, because their blanks
            // are content.
            value = Value(std::move(frame.text));
        } else if (name == "true" || name == "false") {
            if (!trimmed(frame.text).empty())
                return bad("Text inside a boolean");
            value = Value(name == "true");
        } else if (name == "integer") {
            if (!parseInteger(trimmed(frame.text), value))
                return bad("Not an integer");
        } else if (name == "real") {
            double d = 0;
            if (!parseReal(trimmed(frame.text), d))
                return bad("Not a real number");
            value = Value(d);
        } else if (name == "date") {
            double seconds = 0;
            if (!parseDate(trimmed(frame.text), seconds))
                return bad("Not a date");
            value = Value(Date::dateWithTimeIntervalSince1970(seconds));
        } else if (name == "data") {
            auto data = Data::fromBase64(frame.text);
            if (!data)
                return bad("Not Base64 data");
            value = Value(std::move(*data));
        }
        // Nothing left open means this was the outermost value, and read() accepts no further
        // element.
        if (stack_.empty()) {
            root_ = std::move(value);
            done = true;
            return true;
        }
        // The parent can only be a dict or an array, as read() refuses elements inside a leaf. In
        // a dict the key is set, or open() would have refused the value; clearing it makes room
        // for the next key.
        Frame& parent = stack_.back();
        if (parent.name == "dict") {
            parent.container.dictionary()->setObject(std::move(value), *parent.key);
            parent.key.reset();
        } else {
            parent.container.array()->addObject(std::move(value));
        }
        return true;
    }

    bool startsWith(std::string_view prefix) const { return s_.substr(pos_, prefix.size()) == prefix; }

    bool skipPast(std::string_view end)
    {
        const std::size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos)
            return bad("Truncated markup");
        pos_ = at + end.size();
        return true;
    }

    // Starts on the ampersand and leaves pos_ just after the semicolon.
    bool reference(std::string& text)
    {
        const std::size_t semi = s_.find(';', pos_);
        // The highest character in hex, #x10FFFF, puts the semicolon 9 places after the ampersand,
        // so 12 leaves room for a few leading zeros. The limit also keeps a bare ampersand from
        // reaching for a semicolon far away.
        if (semi == std::string_view::npos || semi - pos_ > 12)
            return bad("Bad entity reference");
        const std::string_view name = s_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        if (name == "lt")
            text += '<';
        else if (name == "gt")
            text += '>';
        else if (name == "amp")
            text += '&';
        else if (name == "quot")
            text += '"';
        else if (name == "apos")
            text += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            std::uint32_t cp = 0;
            const bool hex = name[1] == 'x';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            // Both #65 and #x41 give the letter A. Numbers beyond 32 bits fail in from_chars, and
            // isXMLChar refuses zero and the surrogates.
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !isXMLChar(cp))
                return bad("Bad character reference");
            appendUTF8(text, cp);
        } else {
            return bad("Unknown entity in a property list");
        }
        return true;
    }

    // Passes over comments, processing instructions and the doctype until it has a token. The end
    // of input is not an error here; read() decides whether the list was complete. `text` must
    // come in empty, since plain text is appended to it.
    bool next(Token& token, std::string& text)
    {
        for (;;) {
            if (pos_ >= s_.size()) {
                token.kind = Token::End;
                return true;
            }
            if (s_[pos_] != '<') {
                token.kind = Token::Text;
                while (pos_ < s_.size() && s_[pos_] != '<') {
                    const char c = s_[pos_];
                    if (c == '&') {
                        // A decoded character goes straight into `text`, so a carriage return
                        // written as a reference stays one instead of becoming a line feed below.
                        // The writer's escape() counts on that.
                        if (!reference(text))
                            return false;
                        continue;
                    }
                    // Line ends read as one line feed, as in any XML reader.
                    if (c == '\r') {
                        text += '\n';
                        ++pos_;
                        if (pos_ < s_.size() && s_[pos_] == '\n')
                            ++pos_;
                        continue;
                    }
                    text += c;
                    ++pos_;
                }
                if (!isXMLText(text))
                    return bad("A character XML cannot hold");
                return true;
            }
            // These forms also begin with an opening bracket, so they are told apart before the
            // element code, which would take them for odd names.
            if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return false;
                continue;
            }
            if (startsWith("<![CDATA[")) {
                pos_ += 9;
                const std::size_t end = s_.find("]]>", pos_);
                if (end == std::string_view::npos)
                    return bad("Truncated CDATA");
                token.kind = Token::Text;
                // Taken as it stands: brackets and ampersands mean nothing inside CDATA.
                text.assign(s_.substr(pos_, end - pos_));
                pos_ = end + 3;
                if (!isXMLText(text))
                    return bad("A character XML cannot hold");
                return true;
            }
            if (startsWith("<?")) {
                if (!skipPast("?>"))
                    return false;
                continue;
            }
            if (startsWith("<!DOCTYPE")) {
                // No internal subset: a plist's doctype only names its public DTD, which is never fetched.
                const std::size_t end = s_.find_first_of("[>", pos_);
                // Refusing the bracket that opens a subset means a list cannot declare entities,
                // so reference() needs only the built-in ones.
                if (end == std::string_view::npos || s_[end] == '[' || seenDoctype_)
                    return bad("Unsupported document type");
                seenDoctype_ = true;
                pos_ = end + 1;
                continue;
            }
            // An element tag.
            ++pos_;
            const bool closing = pos_ < s_.size() && s_[pos_] == '/';
            if (closing)
                ++pos_;
            const std::size_t nameStart = pos_;
            while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '>' && s_[pos_] != '/')
                ++pos_;
            token.name.assign(s_.substr(nameStart, pos_ - nameStart));
            if (token.name.empty())
                return bad("Bad element");
            // Attributes are skipped, quotes and all.
            char quote = 0;
            // A closing bracket inside quotes does not end the tag, so the quote character that
            // opened the value is remembered until it comes again.
            while (pos_ < s_.size()) {
                const char c = s_[pos_];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                ++pos_;
            }
            if (pos_ >= s_.size())
                return bad("Truncated element");
            // pos_ is on the closing bracket and the name is not empty, so there is a character
            // before it to look at.
            token.selfClosing = !closing && s_[pos_ - 1] == '/';
            ++pos_;
            token.kind = closing ? Token::Close : Token::Open;
            return true;
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::vector<Frame> stack_;
    Value root_;
    int depth_ = 0;
    std::size_t nodes_ = 0;
    bool plistOpen_ = false, seenDoctype_ = false;
    std::string problem_;
};

// Meant for text between tags, where quotes need no escape.
void escape(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;"; // kept, where a bare one would read back as a line feed
            break;
        default:
            out += c;
        }
    }
}

std::string realText(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "+infinity" : "-infinity";
    char buffer[64];
    // Gives the shortest text that reads back as the same double, so 0.1 stays 0.1. That is far
    // shorter than the buffer, which is why `ec` is not looked at.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    std::string text(buffer, end);
    // A whole number still reads as a real; "-0" keeps its sign.
    if (text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    // 3 has become 3.0 by now and negative zero -0.0, while 1e+20 is left as it was.
    return text;
}

// Recurses once for each level of nesting, so it relies on checkValue having bounded the depth.
// Every case ends its own line.
void writeValue(std::string& out, const Value& v, int depth)
{
    const std::string indent(std::size_t(depth), '\t');
    out += indent;
    switch (v.kind()) {
    case Value::Kind::Bool:
        out += v.boolValue() ? "<true/>\n" : "<false/>\n";
        return;
    case Value::Kind::Signed:
        out += "<integer>" + std::to_string(v.integerValue()) + "</integer>\n";
        return;
    case Value::Kind::Unsigned:
        out += "<integer>" + std::to_string(v.unsignedValue()) + "</integer>\n";
        return;
    case Value::Kind::Real:
        out += "<real>" + realText(v.doubleValue()) + "</real>\n";
        return;
    case Value::Kind::Date:
        out += "<date>" + formatDate(v.date()->timeIntervalSince1970()) + "</date>\n";
        return;
    case Value::Kind::String:
        // No line break or tab may be added inside the element, as the reader keeps every blank of
        // a string.
        out += "<string>";
        escape(out, *v.string());
        out += "</string>\n";
        return;
    case Value::Kind::Data:
        out += "<data>" + v.data()->base64EncodedString() + "</data>\n";
        return;
    case Value::Kind::Array:
        if (v.array()->count() == 0) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& item : *v.array())
            writeValue(out, item, depth + 1);
        out += indent + "</array>\n";
        return;
    case Value::Kind::Dictionary:
        if (v.dictionary()->count() == 0) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        // The key is written one tab deeper than the dict, level with its value, and directly
        // before it, the order open() insists on.
        for (const auto& [key, item] : *v.dictionary()) {
            out += indent + "\t<key>";
            escape(out, key);
            out += "</key>\n";
            writeValue(out, item, depth + 1);
        }
        out += indent + "</dict>\n";
        return;
    case Value::Kind::Null:
    case Value::Kind::Error:
        return; // refused before writing
    }
}

// Returns the first reason met, or an empty string. The depth test comes before any recursion, so
// a container that held itself would end here too, and both writers can then recurse over the same
// tree.
std::string checkValue(const Value& v, PropertyListFormat format, int depth)
{
    if (depth > kMaxDepth)
        return "Property list nested too deeply";
    // UTF-8 is tested first because isXMLText decodes without checking. Control characters are
    // refused for XML only, as the binary form can carry them.
    auto text = [&](const std::string& s, bool key) -> std::string {
        if (!isValidUTF8(s))
            return key ? "Property list keys must be UTF-8" : "Property list strings must be UTF-8";
        if (format == PropertyListFormat::XML && !isXMLText(s))
            return key ? "An XML property list key cannot hold this character"
                       : "An XML property list string cannot hold this character";
        return {};
    };
    switch (v.kind()) {
    case Value::Kind::Null:
        return "Property lists cannot hold null values";
    case Value::Kind::Error:
        return "Property lists cannot hold error values";
    case Value::Kind::String:
        return text(*v.string(), false);
    case Value::Kind::Date: {
        const double t = v.date()->timeIntervalSince1970();
        // The XML writer drops fractions, so times up to the end of the last second pass:
        // 253402300799.5 is written as 9999-12-31T23:59:59Z. The test for finite values is needed
        // for NaN, which neither comparison would catch.
        if (!std::isfinite(t) ||
            (format == PropertyListFormat::XML && (t < kEarliestXMLDate || t >= kLatestXMLDate + 1)))
            return "Date out of the range a property list can hold";
        return {};
    }
    case Value::Kind::Array:
        for (const auto& item : *v.array()) {
            std::string why = checkValue(item, format, depth + 1);
            if (!why.empty())
                return why;
        }
        return {};
    case Value::Kind::Dictionary:
        for (const auto& [key, item] : *v.dictionary()) {
            std::string why = text(key, true);
            // The key's own problem wins; its value is looked at only when the key is fine.
            if (why.empty())
                why = checkValue(item, format, depth + 1);
            if (!why.empty())
                return why;
        }
        return {};
    default:
        // Booleans, integers, reals and data fit both forms, NaN and the infinities included.
        return {};
    }
}

} // namespace

std::string whyNotWritable(const Value& value, PropertyListFormat format)
{
    return checkValue(value, format, 0);
}

// `out` is assigned only once the whole list has been read, so a failure leaves it unchanged.
bool readXML(std::string_view bytes, Value& out, std::string& problem)
{
    return XMLReader(bytes).read(out, problem);
}

bool writeXML(const Value& value, std::string& out, std::string& problem)
{
    // Must come first, because writeValue has nothing to write for null and error values and would
    // leave only their indent. On refusal `out` is not touched; otherwise its old content is
    // replaced.
    problem = whyNotWritable(value, PropertyListFormat::XML);
    if (!problem.empty())
        return false;
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n";
    // Depth 0 puts the root value at the left margin, level with the plist element.
    writeValue(out, value, 0);
    out += "</plist>\n";
    return true;
}

} // namespace ns::plist
