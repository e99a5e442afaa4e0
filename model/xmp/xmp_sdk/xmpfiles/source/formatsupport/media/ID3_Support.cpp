/*
 * Reads and writes ID3v2 tag headers and frames and the 128-byte ID3v1 tag, and converts genre
 * text between the ID3 and XMP spellings. The major version in the tag header decides how a
 * frame's id, size and flags are laid out, so the same version has to be handed to the frame calls
 * that follow. Frame values pass in and out as UTF-8 and are recoded to or from the frame's own
 * text encoding, while the ID3v1 functions move values directly between the stream and the XMP
 * object. Two genre maps are the only shared state, and InitializeGlobals has to fill them before
 * a genre lookup or an ID3v1 read or write. Malformed sizes, versions and encodings are reported
 * by throwing, an absent tag by returning false.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/ID3_Support.hpp"

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/media/QuickTime_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstring>
#include <map>

namespace ID3_Support {

namespace {

// Built once by InitializeGlobals, during the framework's own initialisation; only read afterwards.
std::map<std::string, std::string> kMapID3GenreCodeToName;
// Filled with emplace, which keeps the first entry for a key, so if two codes share a name the
// lower number is the one written back.
std::map<std::string, std::string> kMapID3GenreNameToCode;

// Packs four letters in the byte order GetUns32BE yields from a frame header, so "COMM" gives
// 0x434F4D4D and compares directly with a frame's id. The array reference accepts only four-letter
// literals plus their NUL.
constexpr XMP_Uns32 FrameId(const char (&id)[5])
{
    // Each letter goes through XMP_Uns8 first, because a signed char above 0x7F would otherwise
    // spread its sign bit over the higher letters.
    return (XMP_Uns32(XMP_Uns8(id[0])) << 24) | (XMP_Uns32(XMP_Uns8(id[1])) << 16) | (XMP_Uns32(XMP_Uns8(id[2])) << 8) |
           XMP_Uns32(XMP_Uns8(id[3]));
}

// Exclusive limit: a frame of exactly this size is already rejected, both when reading and when
// setting a value.
constexpr XMP_Int32 kMaxFrameSize = 20 * 1024 * 1024;

// Strips the space character only; tabs and NULs stay. Text made up of spaces alone becomes empty.
std::string StripOutsideSpaces(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

bool InitializeGlobals()
{
    // A second call must not fill the maps again; a non-empty code map serves as the "already
    // done" mark.
    if (!kMapID3GenreCodeToName.empty())
        return true;
    // The ID3v1 genres are the iTunes numbered genres, counted from 0.
    auto add = [](const std::string& code, const std::string& name) {
        kMapID3GenreCodeToName.emplace(code, name);
        kMapID3GenreNameToCode.emplace(name, code);
    };
    // Codes start at 0 but GenreName counts from 1, hence the + 1: code "0" gets the name of genre
    // 1.
    for (int code = 0; code < kNumberOfNumberedGenres; ++code)
        add(std::to_string(code), iTunes_Manager::GenreName(code + 1));
    add("RX", "Remix");
    add("CR", "Cover");
    return true;
}

namespace GenreUtils {

// Returns null for an unknown code. The pointer refers to the string inside the map, so it stays
// valid as long as that entry is left alone.
XMP_StringPtr FindGenreName(const std::string& code)
{
    const auto found = kMapID3GenreCodeToName.find(code);
    return found == kMapID3GenreCodeToName.end() ? nullptr : found->second.c_str();
}

XMP_StringPtr FindGenreCode(const std::string& name)
{
    const auto found = kMapID3GenreNameToCode.find(name);
    return found == kMapID3GenreNameToCode.end() ? nullptr : found->second.c_str();
}

// Turns a leading "(code)" into its name and joins the remaining text with "; ". "(RX)Club"
// becomes "Remix; Club", "(RX)" becomes "Remix", and text without a leading parenthesis is only
// trimmed.
void ConvertGenreToXMP(const std::string& id3Text, std::string* xmpText)
{
    xmpText->clear();
    if (id3Text.empty())
        return;
    if (id3Text[0] != '(') {
        *xmpText = StripOutsideSpaces(id3Text);
        return;
    }
    const size_t close = id3Text.find(')');
    // Without a closing parenthesis everything after the opening one is taken as the code, so
    // "(RX" still gives "Remix".
    const std::string code =
        StripOutsideSpaces(id3Text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    const std::string rest = close == std::string::npos ? "" : StripOutsideSpaces(id3Text.substr(close + 1));
    if (code.empty()) {
        *xmpText = rest;
        return;
    }
    // An unknown code keeps its parentheses, so ConvertGenreToID3 finds no name for it and passes
    // it through unchanged.
    const XMP_StringPtr name = FindGenreName(code);
    *xmpText = name ? std::string(name) : "(" + code + ")";
    if (!rest.empty())
        *xmpText += "; " + rest;
}

// Reverse of ConvertGenreToXMP: the part before the first semicolon is looked up as a name, the
// rest is appended as free text. "Remix; Club" becomes "(RX)Club". The lookup is exact, including
// letter case.
void ConvertGenreToID3(const std::string& xmpText, std::string* id3Text)
{
    id3Text->clear();
    if (xmpText.empty())
        return;
    const size_t semicolon = xmpText.find(';');
    std::string first = StripOutsideSpaces(xmpText.substr(0, semicolon));
    const std::string rest = semicolon == std::string::npos ? "" : StripOutsideSpaces(xmpText.substr(semicolon + 1));
    if (first.empty()) {
        *id3Text = rest;
        return;
    }
    if (const XMP_StringPtr code = FindGenreCode(first))
        first = "(" + std::string(code) + ")";
    *id3Text = first;
    if (!rest.empty()) {
        // A closing parenthesis already separates the code from the text; a plain name needs a
        // space, or "Foo; Bar" would run together as "FooBar".
        if (first.back() != ')')
            *id3Text += ' ';
        *id3Text += rest;
    }
}

} // namespace GenreUtils

// Each byte carries seven bits with the top bit clear, so 0x00000201 means 2 * 128 + 1 = 257. A
// set top bit is rejected rather than masked away, since it shows that the number is not in this
// form.
XMP_Uns32 SynchsafeToUns32(XMP_Uns32 raw)
{
    if ((raw & 0x80808080) != 0)
        XMP_Throw("kXMPErr_InternalFailure \"input not synchsafe\": (0 == (rawDataBE & 0x80808080))",
                  kXMPErr_InternalFailure);
    return ((raw >> 24) & 0x7F) << 21 | ((raw >> 16) & 0x7F) << 14 | ((raw >> 8) & 0x7F) << 7 | (raw & 0x7F);
}

XMP_Uns32 Uns32ToSynchsafe(XMP_Uns32 value)
{
    // Four bytes of seven bits hold 28 bits; a larger value would lose its upper bits without
    // notice.
    XMP_Enforce(value < (1u << 28));
    return ((value >> 21) & 0x7F) << 24 | ((value >> 14) & 0x7F) << 16 | ((value >> 7) & 0x7F) << 8 | (value & 0x7F);
}

// ---- Tag header

void ID3Header::Reset()
{
    // An empty tag of major version 3, which is also what a caller holds after read has found no
    // tag.
    const XMP_Uns8 defaults[10] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    std::memcpy(fields, defaults, 10);
}

// The four size bytes as stored, still synchsafe; SynchsafeToUns32 turns them into a length.
XMP_Uns32 ID3Header::rawSize() const
{
    return GetUns32BE(fields + 6);
}

// Returns false when the stream has no "ID3" mark at its current offset, with the fields reset so
// that no foreign bytes remain in them. The stream is not moved back in that case.
bool ID3Header::read(XMP_IO* stream)
{
    stream->Read(fields, 10, true);
    if (std::memcmp(fields, "ID3", 3) != 0) {
        Reset();
        return false;
    }
    const XMP_Uns8 major = fields[3];
    if (major < 2 || major > 4)
        XMP_Throw("kXMPErr_BadFileFormat \"Invalid ID3 major version\": ((2 <= major) && (major <= 4))",
                  kXMPErr_BadFileFormat);
    return true;
}

// tagSize counts the whole tag including these 10 bytes, while the stored size leaves them out. A
// tagSize of 1034 stores 1024, which is 0x00000800 in synchsafe form.
void ID3Header::write(XMP_IO* stream, XMP_Int64 tagSize)
{
    XMP_Enforce(tagSize >= 10 && tagSize - 10 < (1 << 28));
    PutUns32BE(Uns32ToSynchsafe(XMP_Uns32(tagSize - 10)), fields + 6);
    stream->Write(fields, 10);
}

// ---- Frames

ID3v2Frame::ID3v2Frame() = default;

ID3v2Frame::ID3v2Frame(XMP_Uns32 frameId) : id(frameId)
{
    // write takes the id from the header bytes and not from the id field, so both have to be set
    // together.
    PutUns32BE(frameId, header);
}

void ID3v2Frame::release()
{
    content.clear();
    contentSize = 0;
}

// Returns the bytes consumed, frame header included, or 0 when the id is zero, which is how
// padding after the last frame shows up. A caller walking the frames must stop at 0, because the
// stream is then back where it started.
XMP_Int64 ID3v2Frame::read(XMP_IO* stream, XMP_Uns8 majorVersion)
{
    release();
    const XMP_Int64 start = stream->Offset();
    std::memset(header, 0, sizeof header);
    XMP_Uns32 rawSize = 0;
    if (majorVersion == 2) {
        XMP_Uns8 small[6];
        stream->Read(small, 6, true);
        std::memcpy(header, small, 3);
        // The short header is spread into the ten-byte layout: three id letters followed by a
        // zero, and the 24-bit size in bytes 5 to 7, so that bytes 4 to 7 again form one
        // big-endian number.
        std::memcpy(header + 5, small + 3, 3);
        rawSize = (XMP_Uns32(small[3]) << 16) | (XMP_Uns32(small[4]) << 8) | small[5];
        flags = 0;
    } else {
        stream->Read(header, 10, true);
        rawSize = GetUns32BE(header + 4);
        flags = GetUns16BE(header + 8);
    }
    id = GetUns32BE(header);
    if (id == 0) {
        stream->Seek(start, kXMP_SeekFromStart);
        return 0;
    }
    if ((flags & 0xEE) != 0)
        XMP_Throw("kXMPErr_BadFileFormat \"invalid lower bits in frame flags\": (0 == (this->flags & 0xEE))",
                  kXMPErr_BadFileFormat);
    // Only version 4 stores frame sizes as synchsafe numbers; version 3 uses plain big-endian. The
    // same four bytes 00 00 02 01 mean 257 in version 4 and 513 in version 3.
    const XMP_Uns32 size = majorVersion > 3 ? SynchsafeToUns32(rawSize) : rawSize;
    contentSize = XMP_Int32(size);
    // Both range checks have to come before the resize, so that a damaged size field cannot cause
    // a huge allocation.
    if (contentSize < 0)
        XMP_Throw("kXMPErr_BadFileFormat \"negative frame size\": (this->contentSize >= 0)", kXMPErr_BadFileFormat);
    if (contentSize >= kMaxFrameSize)
        XMP_Throw("kXMPErr_BadFileFormat \"single frame exceeds 20MB\": (this->contentSize < 20*1024*1024)",
                  kXMPErr_BadFileFormat);
    content.resize(size_t(contentSize));
    if (contentSize > 0)
        stream->Read(content.data(), XMP_Uns32(contentSize), true);
    return stream->Offset() - start;
}

// The size is taken from the current content and not from the header bytes, which may still hold
// the size that was read. Ids are written as they stand, with no translation between versions.
void ID3v2Frame::write(XMP_IO* stream, XMP_Uns8 majorVersion) const
{
    const XMP_Uns32 size = XMP_Uns32(contentSize);
    if (majorVersion == 2) {
        const XMP_Uns8 small[6] = {header[0],           header[1],     header[2], XMP_Uns8(size >> 16),
                                   XMP_Uns8(size >> 8), XMP_Uns8(size)};
        stream->Write(small, 6);
    } else {
        XMP_Uns8 full[10];
        std::memcpy(full, header, 10);
        PutUns32BE(majorVersion > 3 ? Uns32ToSynchsafe(size) : size, full + 4);
        stream->Write(full, 10);
    }
    if (contentSize > 0)
        stream->Write(content.data(), size);
}

// Builds the complete frame body. With encoding byte and descriptor, "Hi" in Latin-1 becomes 0,
// "eng", NUL, "Hi", NUL, which is 8 bytes. In UTF-16 the empty descriptor and the text each carry
// their own FF FE byte order mark and two-byte terminator, giving 16 bytes.
void ID3v2Frame::setFrameValue(const std::string& value, bool needDescriptor, Text text, bool isXMPPRIVFrame,
                               bool needEncodingByte)
{
    std::string built;
    if (isXMPPRIVFrame) {
        // The explicit length of 4 keeps the NUL after "XMP", which a plain C string conversion
        // would drop.
        built = std::string("XMP\0", 4) + value + '\0';
    } else {
        if (needEncodingByte)
            built += char(text == Text::UTF16 ? 1 : 0);
        if (needDescriptor)
            built += "eng";
        if (text == Text::UTF16) {
            if (needDescriptor)
                built += std::string("\xFF\xFE\0\0", 4);
            std::string utf16;
            ToUTF16(reinterpret_cast<const UTF8Unit*>(value.data()), value.size(), &utf16, false);
            built += std::string("\xFF\xFE", 2) + utf16 + std::string(2, '\0');
        } else {
            if (needDescriptor)
                built += '\0';
            std::string latin1;
            ReconcileUtils::UTF8ToLatin1(value.data(), value.size(), &latin1);
            built += latin1 + '\0';
        }
    }
    // Checked before content is replaced, so a value that is too long leaves the frame as it was.
    if (built.size() >= size_t(kMaxFrameSize))
        XMP_Throw("kXMPErr_InternalFailure \"XMP Property exceeds 20MB in size\": (this->contentSize < 20*1024*1024)",
                  kXMPErr_InternalFailure);
    content.assign(built.begin(), built.end());
    contentSize = XMP_Int32(built.size());
    changed = true;
}

// Moves the position from the language code to the start of the text. Returns false for comments
// that should not be used as a value: a language other than "eng", or a descriptor starting with
// "iTun".
bool ID3v2Frame::advancePastCOMMDescriptor(XMP_Int32* position) const
{
    if (contentSize - *position < 4)
        return false;
    if (std::memcmp(content.data() + *position, "eng", 3) != 0)
        return false;
    *position += 3;
    const XMP_Int32 descriptorStart = *position;
    while (*position < contentSize && content[size_t(*position)] != '\0')
        ++*position;
    if (*position < contentSize)
        ++*position; // its NUL
    if (*position < contentSize && content[size_t(*position)] == '\0')
        ++*position; // the second byte of a UTF-16 terminator
    // Singles out the six-byte body made of encoding byte, "eng", an empty descriptor and the text
    // "1": the descriptor starts at 4, its NUL moves the position to 5, and the character there is
    // '1'.
    if (contentSize == 6 && descriptorStart == 4 && *position == 5 && content[5] == '1')
        return false;
    return !(contentSize - descriptorStart >= 4 && std::memcmp(content.data() + descriptorStart, "iTun", 4) == 0);
}

// An empty frame gives true with an empty value; false means that the comment descriptor was
// rejected.
bool ID3v2Frame::getFrameValue(XMP_Uns8, XMP_Uns32 frameId, std::string* value) const
{
    value->clear();
    if (contentSize == 0)
        return true;
    XMP_Int32 position = 0;
    XMP_Uns8 encoding = 0;
    // WCOP holds a link without an encoding byte, so its text starts at position 0 and is handled
    // as encoding 0.
    if (frameId != FrameId("WCOP")) {
        encoding = XMP_Uns8(content[0]);
        position = 1;
    }
    if (frameId == FrameId("COMM") || frameId == FrameId("USLT")) {
        if (!advancePastCOMMDescriptor(&position))
            return false;
    }
    const char* text = content.data() + position;
    const size_t length = size_t(std::max<XMP_Int32>(0, contentSize - position));
    switch (encoding) {
    case 0:
        ReconcileUtils::Latin1ToUTF8(text, length, value);
        return true;
    case 1:
    case 2: {
        // Big-endian holds unless a byte order mark says otherwise; the mark itself is skipped. An
        // odd last byte is dropped by the division below.
        bool bigEndian = true;
        size_t at = 0;
        if (length >= 2 && XMP_Uns8(text[0]) == 0xFF && XMP_Uns8(text[1]) == 0xFE) {
            bigEndian = false;
            at = 2;
        } else if (length >= 2 && XMP_Uns8(text[0]) == 0xFE && XMP_Uns8(text[1]) == 0xFF) {
            at = 2;
        }
        const size_t units = (length - at) / 2;
        std::vector<UTF16Unit> utf16(units);
        if (units > 0) // an empty vector has no storage to copy into
            std::memcpy(utf16.data(), text + at, units * 2);
        FromUTF16(utf16.data(), units, value, bigEndian);
        return true;
    }
    case 3:
        if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
            value->assign(text + 3, length - 3);
        else
            value->assign(text, length);
        return true;
    default:
        XMP_Throw("unknown text encoding", kXMPErr_BadFileFormat);
    }
}

// ---- ID3v1

namespace ID3v1Tag {

namespace {

std::string Field(const char* at, size_t width)
{
    // A field filled to its full width has no NUL, so the search has to stop at the width.
    const std::string latin1(at, strnlen(at, width));
    std::string utf8;
    ReconcileUtils::Latin1ToUTF8(latin1.data(), latin1.size(), &utf8);
    return utf8;
}

// Letters and marks without a decomposition to a Latin-1 letter, and the punctuation titles use most.
std::string PlainForm(UChar32 c)
{
    switch (c) {
    case 0x0110:
        return "D";
    case 0x0111:
        return "d";
    case 0x0126:
        return "H";
    case 0x0127:
        return "h";
    case 0x0131:
        return "i";
    case 0x0141:
        return "L";
    case 0x0142:
        return "l";
    case 0x0152:
        return "OE";
    case 0x0153:
        return "oe";
    case 0x0166:
        return "T";
    case 0x0167:
        return "t";
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2032:
        return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
        return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
        return "-";
    case 0x2026:
        return "...";
    default:
        return {};
    }
}

// The text as Latin-1 holds it, for the tag's fixed fields that only Latin-1 readers read: a letter outside
// Latin-1 becomes its base letter where it has one in Latin-1 (the compatibility decomposition without its
// marks). The text ends before the first character that has no such form, so no field shows a stand-in.
std::string Latin1Prefix(const std::string& utf8, size_t width)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFKDInstance(status);
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = int32_t(utf8.size());
    for (int32_t at = 0; at < length && out.size() < width;) {
        UChar32 c = 0;
        // Moves the index past one whole character and yields a negative value for malformed
        // UTF-8, which ends the text there.
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            break;
        std::string plain;
        if (c <= 0xFF) {
            plain = char(c);
        } else if (std::string known = PlainForm(c); !known.empty()) {
            plain = known;
        } else if (U_SUCCESS(status)) {
            icu::UnicodeString parts;
            // For example U+0159 decomposes into "r" and the combining mark U+030C; the letter is
            // kept, the mark is skipped, and "r" is written.
            if (!decompose->getDecomposition(c, parts))
                break;
            for (int32_t i = 0; i < parts.length();) {
                const UChar32 part = parts.char32At(i);
                i += U16_LENGTH(part);
                if (part <= 0xFF && part >= 0x20)
                    plain += char(part);
                else if (u_charType(part) != U_NON_SPACING_MARK)
                    break;
            }
            if (plain.empty())
                break;
        } else {
            break;
        }
        out += plain;
    }
    // One character can add several letters, so the loop may overshoot: 29 letters and an ellipsis
    // make 32, cut back to 30. Each letter is one byte here, so the cut cannot split one.
    return out.substr(0, width);
}

// Writes no padding or terminator; the rest of the field relies on the tag having been zeroed
// beforehand.
void PutField(char* at, size_t width, const std::string& utf8)
{
    const std::string latin1 = Latin1Prefix(utf8, width);
    std::memcpy(at, latin1.data(), latin1.size());
}

} // namespace

// Returns false when no tag is present. Empty fields leave the matching XMP properties untouched.
bool read(XMP_IO* stream, SXMPMeta* xmp)
{
    const XMP_Int64 length = stream->Length();
    if (length <= 128)
        return false;
    char tag[128];
    stream->Seek(length - 128, kXMP_SeekFromStart);
    stream->Read(tag, 128, true);
    if (std::memcmp(tag, "TAG", 3) != 0)
        return false;
    const std::string title = Field(tag + 3, 30), artist = Field(tag + 33, 30), album = Field(tag + 63, 30);
    const std::string year = Field(tag + 93, 4), comment = Field(tag + 97, 30);
    if (!title.empty())
        xmp->SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", title.c_str());
    if (!artist.empty())
        xmp->SetProperty(kXMP_NS_DM, "artist", artist.c_str());
    if (!album.empty())
        xmp->SetProperty(kXMP_NS_DM, "album", album.c_str());
    if (!year.empty())
        xmp->SetProperty(kXMP_NS_XMP, "CreateDate", year.c_str());
    if (!comment.empty())
        xmp->SetProperty(kXMP_NS_DM, "logComment", comment.c_str());
    // A zero in byte 125 followed by a non-zero byte marks the variant that keeps a track number
    // in the comment's last byte. That zero also ends the comment text, so the number never shows
    // up in it.
    if (tag[125] == 0 && tag[126] != 0)
        xmp->SetProperty_Int(kXMP_NS_DM, "trackNumber", XMP_Uns8(tag[126]));
    const XMP_Uns8 genre = XMP_Uns8(tag[127]);
    if (genre < kNumberOfNumberedGenres)
        xmp->SetProperty(kXMP_NS_DM, "genre", GenreUtils::FindGenreName(std::to_string(genre)));
    else
        xmp->SetProperty(kXMP_NS_DM, "genre", std::to_string(genre).c_str());
    return true;
}

// Replaces the stream's last 128 bytes without looking at them, so the caller must already have a
// tag or room for one at the end.
void write(XMP_IO* stream, const SXMPMeta& xmp)
{
    char tag[128] = {};
    std::memcpy(tag, "TAG", 3);
    std::string value, lang;
    if (xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", &lang, &value, nullptr))
        PutField(tag + 3, 30, value);
    if (xmp.GetProperty(kXMP_NS_DM, "artist", &value, nullptr))
        PutField(tag + 33, 30, value);
    if (xmp.GetProperty(kXMP_NS_DM, "album", &value, nullptr))
        PutField(tag + 63, 30, value);
    if (xmp.GetProperty(kXMP_NS_XMP, "CreateDate", &value, nullptr)) {
        try {
            XMP_DateTime date;
            SXMPUtils::ConvertToDate(value, &date);
            // A value such as "2021-05-03" leaves "2021"; a value holding only a time has no year
            // to store.
            if (date.hasDate) {
                const std::string year = std::to_string(date.year);
                std::memcpy(tag + 93, year.data(), std::min<size_t>(year.size(), 4));
            }
        } catch (const XMP_Error&) {
            // a creation date that is no date leaves the year empty
        }
    }
    if (xmp.GetProperty(kXMP_NS_DM, "logComment", &value, nullptr))
        PutField(tag + 97, 30, value);
    // 255 is ID3v1's "no genre"; 0 would read as "Blues".
    tag[127] = char(0xFF);
    if (xmp.GetProperty(kXMP_NS_DM, "genre", &value, nullptr)) {
        const XMP_StringPtr code = GenreUtils::FindGenreCode(value.substr(0, value.find(';')));
        // The tag has one byte for a number, so letter codes such as "RX" cannot be stored and
        // leave the genre at 255.
        if (code && code[0] != 0 && std::strspn(code, "0123456789") == std::strlen(code)) {
            const long number = std::strtol(code, nullptr, 10);
            if (number <= 255)
                tag[127] = char(number);
        }
    }
    if (xmp.GetProperty(kXMP_NS_DM, "trackNumber", &value, nullptr)) {
        try {
            // The conversion comes before the tag is touched, so if it throws, the comment keeps
            // its last two bytes. This step must also follow the comment, whose 30-byte field
            // covers bytes 125 and 126: a track number shortens a full comment to 28 characters.
            const XMP_Int64 track = SXMPUtils::ConvertToInt64(value);
            tag[125] = 0;
            tag[126] = char(track);
        } catch (const XMP_Error&) {
            // a track number that is no number is left out
        }
    }
    stream->Seek(stream->Length() - 128, kXMP_SeekFromStart);
    stream->Write(tag, 128);
}

} // namespace ID3v1Tag

} // namespace ID3_Support
