/*
 * Fixes the byte order of a TIFF stream and uses it for header checks, tag values and prefixed
 * strings. CheckTIFFHeader recognizes the prefix and has SetByteOrder choose the Get and Put
 * functions, through which later numbers are read and written. The SetTag_ methods lay a value out
 * in that order and hand the raw bytes to SetTag, so the order must be settled before they or the
 * UTF-16 string methods are called.
 */
#include "model/xmp/xmp_sdk/xmpcore/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/TIFF_Support.hpp"

#include <cstring>

namespace {

constexpr XMP_Uns8 kASCIIPrefix[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
constexpr XMP_Uns8 kUnicodePrefix[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};

} // namespace

// Switches both flags and all eight function pointers together; a mix would read in one order and
// write in the other.
void TIFF_Manager::SetByteOrder(bool isBigEndian)
{
    bigEndian = isBigEndian;
    nativeEndian = !isBigEndian; // the host is little-endian
    if (isBigEndian) {
        GetUns16 = GetUns16BE;
        GetUns32 = GetUns32BE;
        GetFloat = GetFloatBE;
        GetDouble = GetDoubleBE;
        PutUns16 = PutUns16BE;
        PutUns32 = PutUns32BE;
        PutFloat = PutFloatBE;
        PutDouble = PutDoubleBE;
    } else {
        GetUns16 = GetUns16LE;
        GetUns32 = GetUns32LE;
        GetFloat = GetFloatLE;
        GetDouble = GetDoubleLE;
        PutUns16 = PutUns16LE;
        PutUns32 = PutUns32LE;
        PutFloat = PutFloatLE;
        PutDouble = PutDoubleLE;
    }
}

XMP_Uns32 TIFF_Manager::CheckTIFFHeader(const XMP_Uns8* tiffPtr, XMP_Uns32 length)
{
    if (length < 8)
        XMP_Throw("The TIFF is too small", kXMPErr_BadTIFF);
    // Read big-endian whatever the file's order, which is not known yet: "II" files start 49 49 2A
    // 00, "MM" files 4D 4D 00 2A.
    const XMP_Uns32 prefix = GetUns32BE(tiffPtr);
    if (prefix == 0x49492A00)
        SetByteOrder(false);
    else if (prefix == 0x4D4D002A)
        SetByteOrder(true);
    else
        XMP_Throw("Unrecognized TIFF prefix", kXMPErr_BadTIFF);
    // Uses the pointer SetByteOrder has just chosen, so it cannot move above the prefix test.
    const XMP_Uns32 primaryOffset = GetUns32(tiffPtr + 4);
    // Zero is let through and returned as it is. Otherwise the IFD needs room after the 8-byte
    // header for at least its 2-byte count and 4-byte link: in 20 bytes the last valid offset is
    // 14.
    if (primaryOffset != 0 && (length < 14 || primaryOffset < 8 || primaryOffset > length - 6))
        XMP_Throw("Invalid primary IFD offset", kXMPErr_BadTIFF);
    return primaryOffset;
}

// A registered callback takes over the decision. Without one, recoverable errors are dropped and
// the others are thrown.
void TIFF_Manager::NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error)
{
    if (errorCallbackPtr) {
        errorCallbackPtr->NotifyClient(severity, error);
        return;
    }
    if (severity != kXMPErrSev_Recoverable)
        throw XMP_Error(error);
}

void TIFF_Manager::SetTag_Byte(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns8 data)
{
    SetTag(ifd, id, kTIFF_ByteType, 1, &data);
}

// SetTag takes bytes, not numbers, so the value is put in the file's order first; the longer types
// do the same.
void TIFF_Manager::SetTag_Short(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 data)
{
    XMP_Uns8 value[2];
    PutUns16(data, value);
    SetTag(ifd, id, kTIFF_ShortType, 1, value);
}

void TIFF_Manager::SetTag_Long(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32 data)
{
    XMP_Uns8 value[4];
    PutUns32(data, value);
    SetTag(ifd, id, kTIFF_LongType, 1, value);
}

// Numerator first, then denominator; the pair counts as one value.
void TIFF_Manager::SetTag_Rational(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32 num, XMP_Uns32 denom)
{
    XMP_Uns8 value[8];
    PutUns32(num, value);
    PutUns32(denom, value + 4);
    SetTag(ifd, id, kTIFF_RationalType, 1, value);
}

// The casts keep the bit pattern, so -1 is stored as FFFFFFFF.
void TIFF_Manager::SetTag_SRational(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int32 num, XMP_Int32 denom)
{
    XMP_Uns8 value[8];
    PutUns32(XMP_Uns32(num), value);
    PutUns32(XMP_Uns32(denom), value + 4);
    SetTag(ifd, id, kTIFF_SRationalType, 1, value);
}

// The count includes the closing NUL: "abc" is stored with count 4.
void TIFF_Manager::SetTag_ASCII(XMP_Uns8 ifd, XMP_Uns16 id, XMP_StringPtr data)
{
    SetTag(ifd, id, kTIFF_ASCIIType, XMP_Uns32(std::strlen(data) + 1), data);
}

// Only the first byte of the 8-byte prefix is tested. A result of false leaves the string empty.
bool TIFF_Manager::DecodeString(const void* encodedPtr, size_t encodedLen, std::string* utf8Str) const
{
    utf8Str->clear();
    if (encodedLen < 8)
        return false;
    const auto* bytes = static_cast<const XMP_Uns8*>(encodedPtr);
    if (bytes[0] == 'U') {
        const XMP_Uns8* text = bytes + 8;
        // The division drops an odd last byte: 13 bytes in all leave 5 of text, which is 2 units.
        size_t units = (encodedLen - 8) / 2;
        if (units == 0)
            return false;
        bool textBigEndian = bigEndian;
        // A byte order mark overrides the file's order and is not part of the text; a mark alone
        // counts as no text.
        if ((text[0] == 0xFE && text[1] == 0xFF) || (text[0] == 0xFF && text[1] == 0xFE)) {
            textBigEndian = text[0] == 0xFE;
            text += 2;
            --units;
            if (units == 0)
                return false;
        }
        try {
            // Units are read bytewise: the text may start at any offset.
            std::vector<UTF16Unit> aligned(units);
            std::memcpy(aligned.data(), text, units * 2);
            FromUTF16(aligned.data(), units, utf8Str, textBigEndian);
        } catch (const XMP_Error&) {
            utf8Str->clear();
            return false; // not UTF-16: no text rather than part of one
        }
        return true;
    }
    if (bytes[0] == 'A') {
        utf8Str->assign(reinterpret_cast<const char*>(bytes + 8), encodedLen - 8);
        return true;
    }
    return false;
}

// Unicode text is written in the file's own order, the one DecodeString assumes when it finds no
// mark. Text that cannot be converted gives false, an unsupported encoding throws.
bool TIFF_Manager::EncodeString(const std::string& utf8Str, XMP_Uns8 encoding, std::string* encodedStr)
{
    encodedStr->clear();
    if (encoding == kTIFF_EncodeUnicode) {
        encodedStr->assign(reinterpret_cast<const char*>(kUnicodePrefix), 8);
        std::string utf16;
        try {
            ToUTF16(reinterpret_cast<const UTF8Unit*>(utf8Str.data()), utf8Str.size(), &utf16, bigEndian);
        } catch (const XMP_Error&) {
            encodedStr->clear();
            return false; // not UTF-8: nothing is encoded
        }
        encodedStr->append(utf16);
        return true;
    }
    if (encoding == kTIFF_EncodeASCII) {
        encodedStr->assign(reinterpret_cast<const char*>(kASCIIPrefix), 8);
        encodedStr->append(utf8Str);
        return true;
    }
    if (encoding == kTIFF_EncodeJIS)
        XMP_Throw("Encoding to JIS is not implemented", kXMPErr_Unimplemented);
    XMP_Throw("Invalid TIFF string encoding", kXMPErr_BadParam);
}
