#pragma once

// The lexical layer under the PostScript and EPS handler: a forward and backward read window over a stream,
// the format test, the SubFileDecode test before a packet and the DSC date notations as ISO 8601 text. None of
// these changes the file.

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <string>
#include <vector>

namespace PostScript_Support {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool IsNewline(char c)
{
    return c == '\r' || c == '\n';
}
inline bool IsWhite(char c)
{
    return IsBlank(c) || IsNewline(c);
}

inline constexpr XMP_Uns32 kDOSEPSSignature = 0xC6D3D0C5;
inline constexpr size_t kDOSEPSHeaderLength = 30;
inline constexpr size_t kIOBufferSize = 128 * 1024;

// A read window: the stream always stands just after its valid bytes.
struct IOBuffer {
    XMP_Int64 filePos = 0;
    std::vector<char> data = std::vector<char>(kIOBufferSize);
    char* ptr = data.data();
    char* limit = data.data();
    size_t len = 0;

    XMP_Int64 cursorOffset() const { return filePos + (ptr - data.data()); }
    size_t available() const { return size_t(limit - ptr); }
};

// Reloads the window from the cursor when fewer than n bytes are left; true when n bytes are there afterwards.
bool CheckFileSpace(XMP_IO* stream, IOBuffer& buffer, size_t n);
// Seeks and reads a fresh window there; 11 "Seek failure in FillBuffer" when the seek lands elsewhere.
void MoveToOffset(XMP_IO* stream, XMP_Int64 offset, IOBuffer& buffer);

bool HasCodesGT127(const std::string& text);
bool SkipTabsAndSpaces(XMP_IO* stream, IOBuffer& buffer);
bool SkipUntilNewline(XMP_IO* stream, IOBuffer& buffer);
void RevRefillBuffer(XMP_IO* stream, IOBuffer& buffer);
bool RevCheckFileSpace(XMP_IO* stream, IOBuffer& buffer, size_t n);
// The format code is in and out: "    " asks for either kind and receives the one found.
bool IsValidPSFile(XMP_IO* stream, XMP_FileFormat& format);
bool IsSFDFilterUsed(XMP_IO* stream, XMP_Int64 packetOffset);
std::string ConvertToDate(const char* text);

struct DateTimeTokens {
    std::string token;
    XMP_Int16 noOfDelimiter = 0;
    char delimiter = 0;
};

struct Date {
    XMP_Int16 day = 0, month = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    bool containsOffset = false;
    char offsetSign = '+';
    XMP_Int16 offsetHour = 0, offsetMin = 0;
    bool operator==(const Date&) const = default;
};

} // namespace PostScript_Support
