/*
 * Recognises PostScript and EPS files by their header comments, looks backwards from an embedded
 * packet for a SubFileDecode filter, and turns free-form date text into an XMP date. The header
 * tests move a cursor through one window of the file: CheckFileSpace refills the window at the
 * cursor, and the skip, match and number helpers build on it. The window relies on the stream
 * standing at the window's end between calls, so nothing else may move the stream while an
 * IOBuffer is in use. The backward search keeps a window of its own. Dates take a separate path,
 * in which the text is split into tokens, the tokens fill a Date, and the Date is range-checked,
 * formatted and passed through the core's date routines.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/documents/PostScript_Support.hpp"

#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <cstdio>
#include <cstring>

namespace PostScript_Support {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '[';
}

// Puts the value together byte by byte, lowest first, so the result does not depend on the host's
// byte order: 01 02 00 00 gives 513. The caller must have four bytes available.
XMP_Uns32 LE32(const char* p)
{
    // Through unsigned bytes, since a plain char of 0x80 or more could be sign-extended and spill
    // into the higher bytes.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return XMP_Uns32(u[0]) | XMP_Uns32(u[1]) << 8 | XMP_Uns32(u[2]) << 16 | XMP_Uns32(u[3]) << 24;
}

// Looks at the window as it stands and never refills it. Callers ask CheckFileSpace for enough
// bytes first, or text that crosses the window's end would count as a mismatch.
bool Matches(const IOBuffer& buffer, const char* text)
{
    const size_t n = std::strlen(text);
    return buffer.available() >= n && std::memcmp(buffer.ptr, text, n) == 0;
}

// Decimal digits at the cursor; false when the value passes 1000 or the file ends inside them.
bool ReadVersion(XMP_IO* stream, IOBuffer& buffer, int& value)
{
    // Without a digit at the cursor the value stays 0 and the result is still true; as a major
    // version that 0 then fails the test for at least 3.
    value = 0;
    while (CheckFileSpace(stream, buffer, 1) && IsDigit(*buffer.ptr)) {
        value = value * 10 + (*buffer.ptr - '0');
        // Tested after each digit, so the value is at most 1000 before the next multiplication and
        // a long run of digits cannot overflow it.
        if (value > 1000)
            return false;
        ++buffer.ptr;
    }
    return true;
}

// "major.minor" of at least version 3; the cursor stays after the minor digits.
bool ReadMajorMinor(XMP_IO* stream, IOBuffer& buffer)
{
    int major = 0, minor = 0;
    if (!ReadVersion(stream, buffer, major) || major < 3)
        return false;
    if (!CheckFileSpace(stream, buffer, 3) || *buffer.ptr != '.')
        return false;
    ++buffer.ptr;
    return ReadVersion(stream, buffer, minor);
}

// Spaces or tabs then CR or LF (CR LF taken as one); the cursor ends after the line end.
bool BlanksToLineEnd(XMP_IO* stream, IOBuffer& buffer)
{
    // A true result from the skip means that a byte is present at the cursor, which is why it can
    // be read without another check. Blanks that run to the end of the file give false.
    if (!SkipTabsAndSpaces(stream, buffer) || !IsNewline(*buffer.ptr))
        return false;
    const char c = *buffer.ptr++;
    // The space check may refill here, so a CR LF pair split across two windows is still taken as
    // one line end.
    if (c == '\r' && CheckFileSpace(stream, buffer, 1) && *buffer.ptr == '\n')
        ++buffer.ptr;
    return true;
}

// Checks the form of the box and discards the numbers: four integers with optional signs, parted
// by at least one blank, then a line end. "0 0 612 792" passes; "0 0 612.5 792" fails, because the
// point after 612 is not a blank. The cursor must be on the first number.
bool ReadBoundingBox(XMP_IO* stream, IOBuffer& buffer)
{
    for (int number = 0; number < 4; ++number) {
        if (number > 0) {
            if (!CheckFileSpace(stream, buffer, 1) || !IsBlank(*buffer.ptr))
                return false;
            if (!SkipTabsAndSpaces(stream, buffer))
                return false;
        }
        if (!CheckFileSpace(stream, buffer, 1))
            return false;
        if (*buffer.ptr == '+' || *buffer.ptr == '-')
            ++buffer.ptr;
        if (!CheckFileSpace(stream, buffer, 1) || !IsDigit(*buffer.ptr))
            return false;
        while (CheckFileSpace(stream, buffer, 1) && IsDigit(*buffer.ptr))
            ++buffer.ptr;
    }
    return BlanksToLineEnd(stream, buffer);
}

// A random-access reader over one window, used where the tests read backwards.
class BackReader {
public:
    explicit BackReader(XMP_IO* stream) : stream(stream) {}
    // The byte at the offset; false outside the file.
    bool at(XMP_Int64 offset, char& c)
    {
        if (offset < 0)
            return false;
        // Backward steps mostly stay inside the loaded window, so the file is read again only when
        // the offset leaves it.
        if (offset < start || offset >= start + XMP_Int64(length)) {
            // Windows start at multiples of the buffer size. A step back over a window's start
            // therefore loads the whole block before it, not a block that begins at the wanted
            // byte.
            start = offset - offset % XMP_Int64(kIOBufferSize);
            if (stream->Seek(start, kXMP_SeekFromStart) != start)
                return false;
            length = stream->Read(window.data(), XMP_Uns32(kIOBufferSize), false);
            // The last block of the file is usually short; an offset behind its end lies outside
            // the file.
            if (offset >= start + XMP_Int64(length))
                return false;
        }
        c = window[size_t(offset - start)];
        return true;
    }

private:
    // Borrowed, and its position moves with each load, so a forward IOBuffer on the same stream
    // must not be carried on afterwards.
    XMP_IO* stream;
    std::vector<char> window = std::vector<char>(kIOBufferSize);
    XMP_Int64 start = 0;
    // Zero makes the first call of at() load a window.
    size_t length = 0;
};

} // namespace

// Ensures n bytes from the cursor on, and is false when the file ends sooner. A refill moves the
// cursor's byte to the front of the buffer, so pointers kept into the old window no longer match
// and the bytes before the cursor are gone. n must not exceed the buffer size.
bool CheckFileSpace(XMP_IO* stream, IOBuffer& buffer, size_t n)
{
    if (buffer.available() >= n)
        return true;
    const XMP_Int64 cursor = buffer.cursorOffset();
    // The stream stands at the window's end, so going back by the unread bytes brings it to the
    // cursor. With 3 bytes unread and 5 wanted, those 3 are read again together with what follows
    // them.
    stream->Seek(-XMP_Int64(buffer.available()), kXMP_SeekFromCurrent);
    buffer.filePos = cursor;
    buffer.len = stream->Read(buffer.data.data(), XMP_Uns32(kIOBufferSize), false);
    buffer.ptr = buffer.data.data();
    buffer.limit = buffer.ptr + buffer.len;
    return buffer.len >= n;
}

// Loads the window that starts at the offset and puts the cursor on its first byte. The file's
// very end is allowed and gives an empty window; a failure throws.
void MoveToOffset(XMP_IO* stream, XMP_Int64 offset, IOBuffer& buffer)
{
    // A seek past the end would grow a file opened for update.
    if (offset < 0 || offset > stream->Length() || stream->Seek(offset, kXMP_SeekFromStart) != offset)
        XMP_Throw("Seek failure in FillBuffer", kXMPErr_ExternalFailure);
    buffer.filePos = offset;
    buffer.len = stream->Read(buffer.data.data(), XMP_Uns32(kIOBufferSize), false);
    buffer.ptr = buffer.data.data();
    buffer.limit = buffer.ptr + buffer.len;
}

bool HasCodesGT127(const std::string& text)
{
    // The unsigned loop variable matters: as a signed char, codes from 0x80 up would be negative
    // and fail the comparison.
    for (unsigned char c : text)
        if (c >= 0x80)
            return true;
    return false;
}

// True leaves the cursor on a byte that is neither space nor tab, possibly a line end; false means
// the file ended first.
bool SkipTabsAndSpaces(XMP_IO* stream, IOBuffer& buffer)
{
    while (CheckFileSpace(stream, buffer, 1)) {
        if (!IsBlank(*buffer.ptr))
            return true;
        ++buffer.ptr;
    }
    return false;
}

bool SkipUntilNewline(XMP_IO* stream, IOBuffer& buffer)
{
    while (CheckFileSpace(stream, buffer, 1)) {
        const char c = *buffer.ptr++;
        if (c == '\n')
            return true;
        if (c == '\r') {
            if (CheckFileSpace(stream, buffer, 1) && *buffer.ptr == '\n')
                ++buffer.ptr;
            return true;
        }
    }
    return false;
}

// Reloads the window so that it holds the bytes before the cursor, while the cursor keeps its file
// offset. Far into the file the window ends at the cursor and nothing is left ahead of it; near
// the start it begins at 0, and a cursor at offset 100 points to index 100.
void RevRefillBuffer(XMP_IO* stream, IOBuffer& buffer)
{
    const XMP_Int64 cursor = buffer.cursorOffset();
    if (cursor > XMP_Int64(kIOBufferSize)) {
        MoveToOffset(stream, cursor - XMP_Int64(kIOBufferSize), buffer);
        buffer.ptr = buffer.data.data() + std::min<size_t>(buffer.len, kIOBufferSize);
        return;
    }
    MoveToOffset(stream, 0, buffer);
    // A read shorter than the cursor's offset would leave the pointer beyond the loaded bytes.
    if (XMP_Int64(buffer.len) < cursor)
        XMP_Throw("Seek failure in FillBuffer", kXMPErr_ExternalFailure);
    buffer.ptr = buffer.data.data() + cursor;
}

// The counterpart of CheckFileSpace for reading backwards: n counts the bytes between the window's
// start and the cursor.
bool RevCheckFileSpace(XMP_IO* stream, IOBuffer& buffer, size_t n)
{
    if (size_t(buffer.ptr - buffer.data.data()) < n)
        RevRefillBuffer(stream, buffer);
    return size_t(buffer.ptr - buffer.data.data()) >= n;
}

namespace {

// "(atend)": the bounding box comment after the trailer, an embedded document's own trailer passed over; the buffer
// left at the box's numbers, false where there is none.
bool FindBoundingBoxAtEnd(XMP_IO* stream, IOBuffer& buffer)
{
    static constexpr char kBox[] = "%%BoundingBox:";
    constexpr size_t kLength = sizeof(kBox) - 1;
    if (!CheckFileSpace(stream, buffer, 7) || !Matches(buffer, "(atend)"))
        return false;
    buffer.ptr += 7;
    if (!BlanksToLineEnd(stream, buffer))
        return false;
    // The box lies after the trailer comment; an embedded document's own trailer does not count.
    for (bool trailer = false; !trailer;) {
        // Sixteen bytes is the length of "%%BeginDocument:", the longest text compared in this
        // loop, so the matches below never fail for want of a refill.
        if (!CheckFileSpace(stream, buffer, 16))
            return false;
        if (Matches(buffer, "%%Trailer")) {
            trailer = true;
        } else if (Matches(buffer, "%%BeginDocument:")) {
            // The embedded document's lines are stepped over up to its end comment; a "%%Trailer"
            // among them would otherwise end the outer loop too early.
            for (;;) {
                if (!SkipUntilNewline(stream, buffer) || !CheckFileSpace(stream, buffer, 16))
                    return false;
                if (Matches(buffer, "%%EndDocument"))
                    break;
            }
        }
        if (!SkipUntilNewline(stream, buffer))
            return false;
    }
    for (;;) {
        if (!CheckFileSpace(stream, buffer, kLength))
            return false;
        if (Matches(buffer, kBox))
            break;
        if (!SkipUntilNewline(stream, buffer))
            return false;
    }
    buffer.ptr += kLength;
    // The cursor must end on a number for ReadBoundingBox, so a box comment with nothing after the
    // colon is refused.
    if (!SkipTabsAndSpaces(stream, buffer) || IsNewline(*buffer.ptr))
        return false;
    return true;
}

} // namespace

// The format is both a question and an answer. With an unknown format the header decides between
// PostScript and EPS; with either of those two the file is tested for that one, and other formats
// are refused. The header is judged from the file's start or, behind a DOS EPS binary header, from
// the PostScript section it points to.
bool IsValidPSFile(XMP_IO* stream, XMP_FileFormat& format)
{
    IOBuffer buffer;
    MoveToOffset(stream, 0, buffer);
    if (!CheckFileSpace(stream, buffer, 4))
        return false;
    if (LE32(buffer.ptr) == kDOSEPSSignature) {
        if (!CheckFileSpace(stream, buffer, kDOSEPSHeaderLength))
            return false;
        const XMP_Uns32 psOffset = LE32(buffer.ptr + 4);
        const XMP_Uns32 psLength = LE32(buffer.ptr + 8);
        // Tested before the move, because MoveToOffset throws for an offset past the end, whereas
        // a bad header should just give false.
        if (psOffset > stream->Length())
            return false;
        MoveToOffset(stream, psOffset, buffer);
        // The declared length is compared only when the read came up short. If the window could
        // hold more but just 3000 bytes remain, a section declared as 5000 bytes is refused; a
        // full window leaves the length untested.
        if (buffer.len < kIOBufferSize && buffer.len < psLength)
            return false;
    }
    static constexpr char kHeader[] = "%!PS-Adobe-";
    constexpr size_t kHeaderLength = sizeof(kHeader) - 1;
    if (!CheckFileSpace(stream, buffer, kHeaderLength + 4) || !Matches(buffer, kHeader))
        return false;
    buffer.ptr += kHeaderLength;
    if (!ReadMajorMinor(stream, buffer))
        return false;

    if (format == kXMP_UnknownFile) {
        if (!SkipTabsAndSpaces(stream, buffer) || !CheckFileSpace(stream, buffer, 5))
            return false;
        // Plain PostScript is the answer unless the conformance text follows; the format turns to
        // EPS only after the bounding box has been read.
        format = kXMP_PostScriptFile;
        if (!Matches(buffer, "EPSF-"))
            return true;
    } else if (format == kXMP_PostScriptFile) {
        // White space after the version is enough here, so an EPS header such as "%!PS-Adobe-3.0
        // EPSF-3.0" also passes when PostScript is asked for.
        return CheckFileSpace(stream, buffer, 1) && IsWhite(*buffer.ptr);
    } else if (format != kXMP_EPSFile) {
        return false;
    }

    // The EPS conformance level, then the header comments up to the bounding box.
    if (!SkipTabsAndSpaces(stream, buffer) || !CheckFileSpace(stream, buffer, 9) || !Matches(buffer, "EPSF-"))
        return false;
    buffer.ptr += 5;
    // The conformance level goes through the same reader as the PostScript version, so it too must
    // be at least 3: "EPSF-2.0" is refused.
    if (!ReadMajorMinor(stream, buffer) || !BlanksToLineEnd(stream, buffer))
        return false;
    static constexpr char kBoundingBox[] = "%%BoundingBox:";
    constexpr size_t kBoundingBoxLength = sizeof(kBoundingBox) - 1;
    for (;;) {
        // The 14 bytes of the box comment also cover the 13 of "%%EndComments", so both matches
        // below have the bytes they need.
        if (!CheckFileSpace(stream, buffer, kBoundingBoxLength))
            return false;
        if (Matches(buffer, "%%EndComments"))
            return false;
        // A header comment starts with '%' and a visible ASCII character. An empty line, a line of
        // code or "% text" before the box therefore refuses the file as EPS.
        if (buffer.ptr[0] != '%' || buffer.ptr[1] < 0x21 || buffer.ptr[1] > 0x7E)
            return false;
        if (Matches(buffer, kBoundingBox))
            break;
        if (!SkipUntilNewline(stream, buffer))
            return true;
    }
    buffer.ptr += kBoundingBoxLength;
    // At least one blank must part the colon from the value, and the value must be on the same
    // line.
    if (!CheckFileSpace(stream, buffer, 1) || !IsBlank(*buffer.ptr) || !SkipTabsAndSpaces(stream, buffer) ||
        IsNewline(*buffer.ptr))
        return false;
    // A value in parentheses puts the box off to the trailer; after a successful search the buffer
    // stands at the numbers there, so the same reader serves both cases.
    if (*buffer.ptr == '(' && !FindBoundingBoxAtEnd(stream, buffer))
        return false;
    if (!ReadBoundingBox(stream, buffer))
        return false;
    format = kXMP_EPSFile;
    return true;
}

// Walks backwards from the byte before the packet, one object at a time, and is true when "filter"
// is directly preceded by SubFileDecode as a name or a string. For "/SubFileDecode filter" the
// word filter is met first and sets filterSeen, then the name ends the search. Reaching the file's
// start, "<<", '[' or the word "mark" gives false.
bool IsSFDFilterUsed(XMP_IO* stream, XMP_Int64 packetOffset)
{
    BackReader reader(stream);
    XMP_Int64 at = packetOffset - 1;
    char c = 0;
    // Moves to the nearest byte at or before the position that is not white space and leaves it in
    // c, which the loop branches on; false once the file's start is passed.
    const auto skipWhite = [&]() {
        while (reader.at(at, c) && IsWhite(c))
            --at;
        return at >= 0 && reader.at(at, c);
    };
    const auto backToDelimiter = [&]() {
        char d = 0;
        while (reader.at(at, d) && !IsWhite(d) && d != '<' && d != '>' && d != '[')
            --at;
        return at >= 0;
    };
    // Holds only for the object just after the current one in the file; other objects clear it, so
    // a SubFileDecode further from the filter does not count.
    bool filterSeen = false;
    if (!skipWhite())
        return false;
    for (;;) {
        char before = 0;
        const bool hasBefore = reader.at(at - 1, before);
        if (c == ')') {
            std::string text;
            for (--at;; --at) {
                char s = 0;
                if (!reader.at(at, s))
                    return false;
                if (s == '(')
                    break;
                // The bytes arrive last first, so each goes to the front and the text comes out in
                // reading order.
                text.insert(text.begin(), s);
            }
            if (filterSeen && text == "SubFileDecode")
                return true;
            filterSeen = false;
        } else if (c == '<') {
            if (hasBefore && before == '<')
                return false;
            --at;
            if (!backToDelimiter())
                return false;
            filterSeen = false;
        } else if (c == '>') {
            if (hasBefore && before == '>') {
                // A dictionary is skipped as one object by counting its pairs: in "<< /A << /B 1
                // >> >>" the depth goes 1, 2, 1, 0. Names inside it are thus never taken for the
                // filter's.
                int depth = 1;
                at -= 2;
                while (depth > 0) {
                    char a = 0, b = 0;
                    if (!reader.at(at, a) || !reader.at(at - 1, b))
                        return false;
                    if (a == '>' && b == '>') {
                        ++depth;
                        at -= 2;
                    } else if (a == '<' && b == '<') {
                        --depth;
                        at -= 2;
                    } else {
                        --at;
                    }
                }
                ++at; // on the first byte of the opening pair
            }
            filterSeen = false;
        } else if (c == '[') {
            return false;
        } else if (c == 'k') {
            char m[4] = {};
            // The word needs its three letters and the white space before it, four bytes in front
            // of the 'k'.
            if (at < 4)
                return false;
            for (int i = 0; i < 4; ++i)
                if (!reader.at(at - 4 + i, m[i]))
                    return false;
            if (IsWhite(m[0]) && std::memcmp(m + 1, "mar", 3) == 0)
                return false;
            if (!backToDelimiter())
                return false;
            filterSeen = false;
        } else {
            std::string token;
            char s = 0;
            for (;; --at) {
                if (!reader.at(at, s))
                    return false;
                if (IsWhite(s) || s == '/')
                    break;
                token.insert(token.begin(), s);
            }
            if (s == '/') {
                if (filterSeen && token == "SubFileDecode")
                    return true;
                filterSeen = false;
            } else {
                filterSeen = token == "filter" && !filterSeen;
            }
        }
        --at;
        if (!skipWhite())
            return false;
    }
}

namespace {

// Reads at most count digits and moves the caller's pointer behind them; without a digit the
// result is 0 and the pointer stays. With a count of 2, "0530" gives 5 and leaves "30" for the
// next call.
XMP_Int16 GetNumber(const char*& text, int count)
{
    XMP_Int16 value = 0;
    // Computed unsigned so that a long run wraps instead of overflowing a signed type: "70000"
    // gives 4464.
    for (int i = 0; i < count && IsDigit(*text); ++i, ++text)
        value = XMP_Int16(XMP_Uns16(value) * 10u + XMP_Uns16(*text - '0'));
    return value;
}

// Parses and formats again with the core's date routines; empty when they refuse it.
std::string Normalised(const std::string& text)
{
    try {
        XMP_DateTime date;
        SXMPUtils::ConvertToDate(text, &date);
        std::string out;
        SXMPUtils::ConvertFromDate(date, &out);
        return out;
    } catch (const XMP_Error&) {
        return {}; // a date the core refuses is no date
    }
}

// Fourteen digits of year to seconds; empty when the token is no such date.
std::string constructDateTime(const std::string& token)
{
    std::string digits = token.compare(0, 2, "D:") == 0 ? token.substr(2) : token;
    if (digits.size() < 14)
        return {};
    // Digits beyond the fourteenth are ignored. "20240131093005" becomes "2024-01-31T09:30:05Z",
    // which the core then checks for real dates.
    for (size_t i = 0; i < 14; ++i)
        if (!IsDigit(digits[i]))
            return {};
    const std::string text = digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2) + "T" +
                             digits.substr(8, 2) + ":" + digits.substr(10, 2) + ":" + digits.substr(12, 2) + "Z";
    return Normalised(text);
}

XMP_Int16 FullYear(XMP_Int16 year)
{
    // Two-digit years pivot at 41: 40 gives 2040, 41 gives 1941 and 99 gives 1999. Years from 100
    // up stay as they are.
    if (year >= 0 && year < 100)
        return XMP_Int16(year < 41 ? 2000 + year : 1900 + year);
    return year;
}

// The month indexes the table, so it must already be known to lie between 1 and 12. February has
// 29 days in 2000 but 28 in 1900.
int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

// Splits the text into number, word and signed-offset tokens and drops what parts them.
// "2024-01-31T09:30:05-05:00" gives "2024-01-31", "T", "09:30:05" and "-05:00". Each pass consumes
// at least one character, so the loop ends at the terminator.
std::vector<DateTimeTokens> Tokenise(const char* text)
{
    std::vector<DateTimeTokens> tokens;
    for (const char* p = text; *p;) {
        const char c = *p;
        if (IsBlank(c) || c == '(' || c == ')' || c == ',') {
            // Must come before the letter branch, which would otherwise take the D as a word. Only
            // the digits are kept, and the token is empty when none follow.
            ++p;
        } else if (c == 'D' && p[1] == ':') {
            DateTimeTokens token;
            for (p += 2; IsDigit(*p); ++p)
                token.token += *p;
            tokens.push_back(token);
        } else if (IsDigit(c)) {
            DateTimeTokens token;
            for (; *p; ++p) {
                if (IsDigit(*p)) {
                    token.token += *p;
                } else if (*p == '-' || *p == '.' || *p == '/' || *p == ':') {
                    // One token holds one kind of delimiter. A different one ends it and is left
                    // for the next pass, which is how a '-' right after a time starts an offset
                    // token.
                    if (token.delimiter && token.delimiter != *p)
                        break;
                    token.delimiter = *p;
                    ++token.noOfDelimiter;
                    token.token += *p;
                } else {
                    break;
                }
            }
            tokens.push_back(token);
        } else if (IsLetter(c)) {
            DateTimeTokens token;
            for (; IsLetter(*p); ++p)
                token.token += *p;
            tokens.push_back(token);
        } else if (c == '+' || c == '-') {
            DateTimeTokens token;
            token.token += *p++;
            for (; IsDigit(*p) || *p == ':'; ++p) {
                if (*p == ':') {
                    token.delimiter = ':';
                    ++token.noOfDelimiter;
                }
                token.token += *p;
            }
            tokens.push_back(token);
        } else {
            ++p;
        }
    }
    return tokens;
}

// Expects a lower-case word and accepts the short or the full English name; 0 means that the word
// is no month.
int MonthOf(const std::string& word)
{
    static constexpr const char* names[][2] = {
        {"jan", "january"},   {"feb", "february"}, {"mar", "march"},    {"apr", "april"},
        {"may", "may"},       {"jun", "june"},     {"jul", "july"},     {"aug", "august"},
        {"sep", "september"}, {"oct", "october"},  {"nov", "november"}, {"dec", "december"},
    };
    for (int i = 0; i < 12; ++i)
        if (word == names[i][0] || word == names[i][1])
            return i + 1;
    return 0;
}

} // namespace

namespace {

// "+hh:mm" or "-hhmm": the zone's offset, or none where it is out of range.
void ReadZoneOffset(const std::string& t, Date& date)
{
    const char* p = t.c_str() + 1;
    const XMP_Int16 hours = GetNumber(p, 2);
    if (*p == ':')
        ++p;
    const XMP_Int16 minutes = GetNumber(p, 2);
    if (hours <= 12 && minutes <= 59) {
        date.containsOffset = true;
        date.offsetSign = t[0];
        date.offsetHour = hours;
        date.offsetMin = minutes;
    } else {
        date.offsetSign = '+';
        date.offsetHour = 0;
        date.offsetMin = 0;
    }
}

// Three numbers with two delimiters: a date by slashes, dashes or dots (month and day swapped where only that makes
// sense), or a time by colons.
void ReadThreePartToken(const DateTimeTokens& token, Date& date)
{
    const std::string& t = token.token;
    const char* p = t.c_str();
    // The large count means in effect all digits of the part. The caller passes tokens with
    // exactly two delimiters, so the two steps over them stay within the string.
    const XMP_Int16 a = GetNumber(p, 32767);
    ++p;
    const XMP_Int16 b = GetNumber(p, 32767);
    ++p;
    const XMP_Int16 c = GetNumber(p, 32767);
    const auto swapIfNeeded = [&]() {
        // "31/01/2024" is first read as month 31, day 1 and is swapped to 31 January; "01/02/2024"
        // makes sense as it stands and remains 2 January.
        if (date.month > 12 && date.day <= 12)
            std::swap(date.month, date.day);
    };
    const auto slashOrDash = [&]() {
        // A first number below 32 is taken as the month, never as a year; "2024-01-31" is read
        // with the year first.
        if (a < 32) {
            date.month = a;
            date.day = b;
            date.year = FullYear(c);
        } else {
            date.year = FullYear(a);
            date.month = b;
            date.day = c;
        }
        swapIfNeeded();
    };
    switch (token.delimiter) {
    case '/':
        // A slash date counts only while no part of the date is known, whereas the dash and dot
        // forms replace what was found before.
        if (date.day == 0 && date.month == 0 && date.year == 0)
            slashOrDash();
        break;
    case '-':
        slashOrDash();
        break;
    case '.':
        // With dots the year comes first even when short: "24.01.31" gives 31 January 2024.
        date.year = FullYear(a);
        date.month = b;
        date.day = c;
        swapIfNeeded();
        break;
    case ':':
        date.hours = a;
        date.minutes = b;
        date.seconds = c;
        // One part out of range drops the whole time to midnight, while the date is kept.
        if (a > 23 || b > 59 || c > 59)
            date.hours = date.minutes = date.seconds = 0;
        break;
    default:
        break;
    }
}

} // namespace

// Lets each token fill its part of the date, whatever the order of the parts, and returns an empty
// string when no valid date results. "Fri Jan 5 09:30:05 2024" takes month 1 from the word, day 5
// from its neighbour, then the time and the year, giving "2024-01-05T09:30:05Z" before the core's
// pass.
std::string ConvertToDate(const char* text)
{
    if (!text)
        return {};
    const std::vector<DateTimeTokens> tokens = Tokenise(text);
    Date date;
    // A neighbour of the month's name is the day only if it is a plain number from 1 to 31;
    // otherwise the day stays unchanged.
    const auto dayFrom = [&](const DateTimeTokens& token) {
        if (token.noOfDelimiter != 0 || token.token.empty() || !IsDigit(token.token[0]))
            return;
        const char* p = token.token.c_str();
        const XMP_Int16 day = GetNumber(p, 32767);
        if (day >= 1 && day <= 31)
            date.day = day;
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const DateTimeTokens& token = tokens[i];
        const std::string& t = token.token;
        if (t.empty())
            continue;
        if (t[0] == '+' || t[0] == '-') {
            ReadZoneOffset(t, date);
        } else if (token.noOfDelimiter == 0 && IsLetter(t[0])) {
            std::string word = t;
            for (char& ch : word)
                if (ch >= 'A' && ch <= 'Z')
                    ch = char(ch - 'A' + 'a');
            if (const int month = MonthOf(word); month != 0) {
                // The first month found stands; a later month name is passed over.
                if (date.month != 0)
                    continue;
                date.month = XMP_Int16(month);
                if (date.day == 0) {
                    if (i > 0)
                        dayFrom(tokens[i - 1]);
                    if (i + 1 < tokens.size()) {
                        ++i;
                        dayFrom(tokens[i]);
                    }
                }
            } else if (word == "pm") {
                if (date.hours <= 12)
                    date.hours = XMP_Int16(date.hours + 12);
            } else if (word.size() > 14) {
                if (std::string compact = constructDateTime(t); !compact.empty())
                    return compact;
            }
        } else if (token.noOfDelimiter == 0) {
            // The first plain four-digit number is the year; once a year is set, later ones are
            // ignored.
            if (date.year == 0 && t.size() == 4) {
                const char* p = t.c_str();
                date.year = GetNumber(p, 32767);
            } else if (t.size() >= 14) {
                // A compact date is complete in itself, so it is returned at once and what the
                // other tokens gave is dropped.
                if (std::string compact = constructDateTime(t); !compact.empty())
                    return compact;
            }
        } else if (token.noOfDelimiter == 1) {
            // Of the tokens with one delimiter only a time such as "09:30" is used; "01/2024" adds
            // nothing.
            if (token.delimiter == ':') {
                const char* p = t.c_str();
                date.hours = GetNumber(p, 32767);
                ++p;
                date.minutes = GetNumber(p, 32767);
                if (date.hours > 23 || date.minutes > 59)
                    date.hours = date.minutes = 0;
            }
        } else if (token.noOfDelimiter == 2) {
            ReadThreePartToken(token, date);
        }
    }
    // The order matters: the month's range is tested before DaysInMonth uses it as an index. A
    // text without a month or a day fails here, because both must be at least 1.
    if (date.year < 0 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month))
        return {};
    char out[64];
    // Without a usable offset in the text the time is written as UTC.
    if (date.containsOffset)
        std::snprintf(out, sizeof(out), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year, date.month, date.day,
                      date.hours, date.minutes, date.seconds, date.offsetSign, date.offsetHour, date.offsetMin);
    else
        std::snprintf(out, sizeof(out), "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month, date.day, date.hours,
                      date.minutes, date.seconds);
    return Normalised(out);
}

} // namespace PostScript_Support
