/*
 * Reads and writes single tag values on top of the virtual GetTag and SetTag that a subclass
 * supplies. CheckTIFFHeader picks the stream's byte order and fills in the Get and Put pointers,
 * which start null, so the order has to be set before a multi-byte value is read or written. The
 * typed getters fetch raw stream bytes, check type and size, then convert; the typed setters
 * convert first and pass stream-order bytes to SetTag. DecodeString and EncodeString translate
 * between UTF-8 and Exif text under the same byte order.
 */
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include <cstring>

namespace {

// Both codes are padded with NULs to eight bytes, so they are copied with an explicit length of 8;
// a C-string copy would stop at the first NUL.
constexpr XMP_Uns8 kASCIIPrefix[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
constexpr XMP_Uns8 kUnicodePrefix[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};

} // namespace

// Switches both flags and all eight routines together: the getters go through the pointers while
// the string methods look at bigEndian, and a mix would read one stream in two orders.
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
    // The header takes 8 bytes: a 4-byte prefix and the 4-byte offset of the primary IFD.
    if (length < 8)
        XMP_Throw("The TIFF is too small", kXMPErr_BadTIFF);
    // Read as big-endian whatever the stream uses, because its order is not known yet: the bytes
    // 49 49 2A 00 give 0x49492A00 and select little-endian.
    const XMP_Uns32 prefix = GetUns32BE(tiffPtr);
    if (prefix == 0x49492A00)
        SetByteOrder(false);
    else if (prefix == 0x4D4D002A)
        SetByteOrder(true);
    else
        XMP_Throw("Unrecognized TIFF prefix", kXMPErr_BadTIFF);
    const XMP_Uns32 primaryOffset = GetUns32(tiffPtr + 4);
    // The smallest IFD takes 6 bytes, a 2-byte count and a 4-byte next link, and lies behind the
    // header. With length 14, offset 8 passes (14 - 6 = 8) and offset 9 throws.
    if (primaryOffset != 0 && (length < 14 || primaryOffset < 8 || primaryOffset > length - 6))
        XMP_Throw("Invalid primary IFD offset", kXMPErr_BadTIFF);
    return primaryOffset;
}

void TIFF_Manager::NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error)
{
    // A callback gets errors of any severity, and if it returns, so does this method; callers
    // therefore still need a way out after reporting a fatal error. Without a callback,
    // recoverable errors are dropped and the rest are thrown.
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

void TIFF_Manager::SetTag_Short(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 data)
{
    // This buffer lives only until the method returns, so a SetTag override must not keep the
    // pointer it is given.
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

void TIFF_Manager::SetTag_Rational(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32 num, XMP_Uns32 denom)
{
    XMP_Uns8 value[8];
    PutUns32(num, value);
    PutUns32(denom, value + 4);
    SetTag(ifd, id, kTIFF_RationalType, 1, value);
}

void TIFF_Manager::SetTag_SRational(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int32 num, XMP_Int32 denom)
{
    XMP_Uns8 value[8];
    PutUns32(XMP_Uns32(num), value);
    PutUns32(XMP_Uns32(denom), value + 4);
    SetTag(ifd, id, kTIFF_SRationalType, 1, value);
}

void TIFF_Manager::SetTag_ASCII(XMP_Uns8 ifd, XMP_Uns16 id, XMP_StringPtr data)
{
    // The count includes the closing NUL: "abc" is stored with count 4. data must not be null.
    SetTag(ifd, id, kTIFF_ASCIIType, XMP_Uns32(std::strlen(data) + 1), data);
}

bool TIFF_Manager::DecodeString(const void* encodedPtr, size_t encodedLen, std::string* utf8Str) const
{
    // Cleared up front so that a return of false leaves an empty string.
    utf8Str->clear();
    if (encodedLen < 8)
        return false;
    const auto* bytes = static_cast<const XMP_Uns8*>(encodedPtr);
    // Only the first letter of the 8-byte code is compared. A code that starts with neither U nor
    // A gives false.
    if (bytes[0] == 'U') {
        const XMP_Uns8* text = bytes + 8;
        // An odd last byte is cut off: 13 bytes leave 5 after the code, which makes 2 units.
        size_t units = (encodedLen - 8) / 2;
        if (units == 0)
            return false;
        bool textBigEndian = bigEndian;
        // A byte order mark overrides the stream's order and is not part of the text. FE FF 00 41
        // counts as 2 units, loses the mark and decodes the remaining one as "A", even in a
        // little-endian stream.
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
        // The bytes are taken as they are, with no check for ASCII and with trailing NULs kept. An
        // encodedLen of exactly 8 gives true and an empty string here, but false in the Unicode
        // branch.
        utf8Str->assign(reinterpret_cast<const char*>(bytes + 8), encodedLen - 8);
        return true;
    }
    return false;
}

bool TIFF_Manager::EncodeString(const std::string& utf8Str, XMP_Uns8 encoding, std::string* encodedStr)
{
    // encodedStr must not be the same string as utf8Str, which would be emptied here before it is
    // read.
    encodedStr->clear();
    if (encoding == kTIFF_EncodeUnicode) {
        encodedStr->assign(reinterpret_cast<const char*>(kUnicodePrefix), 8);
        std::string utf16;
        try {
            // Uses the stream's order and adds no mark here; DecodeString falls back to bigEndian
            // for such text. In a big-endian stream "A" becomes the code followed by 00 41.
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

const XMP_Uns8* TIFF_Manager::SingleValue(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 type) const
{
    TagInfo info;
    // The type is compared before the size table is indexed, so the index is the one the getter
    // passed in. A ShortType tag with two values has dataLen 4 instead of 2 and is refused.
    if (!GetTag(ifd, id, &info) || info.type != type || info.dataLen != kTIFF_TypeSizes[type])
        return nullptr;
    return static_cast<const XMP_Uns8*>(info.dataPtr); // null for a value left in a file
}

bool TIFF_Manager::GetTag_Integer(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32* data) const
{
    TagInfo info;
    // Here the type comes from the tag itself, so GetTag has to deliver one that lies within
    // kTIFF_TypeSizes, 0 to 12.
    if (!GetTag(ifd, id, &info) || info.dataLen != kTIFF_TypeSizes[info.type] || !info.dataPtr)
        return false;
    const auto* value = static_cast<const XMP_Uns8*>(info.dataPtr);
    XMP_Uns32 result = 0;
    switch (info.type) {
    case kTIFF_ByteType:
        result = value[0];
        break;
    case kTIFF_SByteType:
        // Sign-extended before the cast: the byte FF is -1 and comes out as 0xFFFFFFFF, while an
        // unsigned byte FF gives 255.
        result = XMP_Uns32(XMP_Int32(XMP_Int8(value[0])));
        break;
    case kTIFF_ShortType:
        result = GetUns16(value);
        break;
    case kTIFF_SShortType:
        result = XMP_Uns32(XMP_Int32(XMP_Int16(GetUns16(value))));
        break;
    case kTIFF_LongType:
    case kTIFF_SLongType:
        result = GetUns32(value);
        break;
    default:
        return false;
    }
    // A null data turns the call into a test for a suitable value, as in the other typed getters.
    if (data)
        *data = result;
    return true;
}

bool TIFF_Manager::GetTag_Byte(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns8* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_ByteType);
    if (value && data)
        *data = value[0];
    return value != nullptr;
}

bool TIFF_Manager::GetTag_SByte(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int8* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_SByteType);
    if (value && data)
        *data = XMP_Int8(value[0]);
    return value != nullptr;
}

bool TIFF_Manager::GetTag_Short(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_ShortType);
    if (value && data)
        *data = GetUns16(value);
    return value != nullptr;
}

bool TIFF_Manager::GetTag_SShort(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int16* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_SShortType);
    if (value && data)
        *data = XMP_Int16(GetUns16(value));
    return value != nullptr;
}

bool TIFF_Manager::GetTag_Long(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_LongType);
    if (value && data)
        *data = GetUns32(value);
    return value != nullptr;
}

bool TIFF_Manager::GetTag_SLong(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int32* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_SLongType);
    if (value && data)
        *data = XMP_Int32(GetUns32(value));
    return value != nullptr;
}

bool TIFF_Manager::GetTag_Rational(XMP_Uns8 ifd, XMP_Uns16 id, Rational* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_RationalType);
    if (value && data) {
        // The numerator is stored first. A zero denominator is passed on as it is, so a caller
        // that divides has to test for it.
        data->num = GetUns32(value);
        data->denom = GetUns32(value + 4);
    }
    return value != nullptr;
}

bool TIFF_Manager::GetTag_SRational(XMP_Uns8 ifd, XMP_Uns16 id, SRational* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_SRationalType);
    if (value && data) {
        data->num = XMP_Int32(GetUns32(value));
        data->denom = XMP_Int32(GetUns32(value + 4));
    }
    return value != nullptr;
}

bool TIFF_Manager::GetTag_Float(XMP_Uns8 ifd, XMP_Uns16 id, float* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_FloatType);
    if (value && data)
        *data = GetFloat(value);
    return value != nullptr;
}

bool TIFF_Manager::GetTag_Double(XMP_Uns8 ifd, XMP_Uns16 id, double* data) const
{
    const XMP_Uns8* value = SingleValue(ifd, id, kTIFF_DoubleType);
    if (value && data)
        *data = GetDouble(value);
    return value != nullptr;
}

bool TIFF_Manager::GetTag_ASCII(XMP_Uns8 ifd, XMP_Uns16 id, XMP_StringPtr* dataPtr, XMP_StringLen* dataLen) const
{
    TagInfo info;
    if (!GetTag(ifd, id, &info) || info.type != kTIFF_ASCIIType || !info.dataPtr)
        return false;
    // This points at the stored bytes, which are not checked for a closing NUL, so the text has to
    // be read with dataLen as its limit.
    if (dataPtr)
        *dataPtr = static_cast<XMP_StringPtr>(info.dataPtr);
    if (dataLen)
        *dataLen = info.dataLen;
    return true;
}

bool TIFF_Manager::GetTag_EncodedString(XMP_Uns8 ifd, XMP_Uns16 id, std::string* utf8Str) const
{
    TagInfo info;
    if (!GetTag(ifd, id, &info) || info.type != kTIFF_UndefinedType || !info.dataPtr)
        return false;
    // With a null utf8Str the text is still decoded, so the result says whether it can be.
    std::string ignored;
    return DecodeString(info.dataPtr, info.dataLen, utf8Str ? utf8Str : &ignored);
}
