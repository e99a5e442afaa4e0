#pragma once

// TIFF 6.0 tag directories in either byte order: the primary, thumbnail, Exif, GPS and interoperability IFDs of a
// TIFF file, a JPEG's Exif block or a TIFF stream inside an image resource. Strips, tiles and other data the tags
// point at are never moved.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/DataCopy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"

#include <map>
#include <string>
#include <vector>

class GenericErrorCallback;
class XMP_IO;
class XMP_ProgressTracker;

enum {
    kTIFF_PrimaryIFD = 0,
    kTIFF_TNailIFD = 1,
    kTIFF_ExifIFD = 2,
    kTIFF_GPSInfoIFD = 3,
    kTIFF_InteropIFD = 4,
    kTIFF_LastRealIFD = 4,
    kTIFF_KnownIFD = 9,
};

enum {
    kTIFF_ByteType = 1,
    kTIFF_ASCIIType = 2,
    kTIFF_ShortType = 3,
    kTIFF_LongType = 4,
    kTIFF_RationalType = 5,
    kTIFF_SByteType = 6,
    kTIFF_UndefinedType = 7,
    kTIFF_SShortType = 8,
    kTIFF_SLongType = 9,
    kTIFF_SRationalType = 10,
    kTIFF_FloatType = 11,
    kTIFF_DoubleType = 12,
    kTIFF_LastType = 12,
};

inline constexpr XMP_Uns32 kTIFF_TypeSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

enum {
    kTIFF_ImageWidth = 256,
    kTIFF_ImageLength = 257,
    kTIFF_StripOffsets = 273,
    kTIFF_ResolutionUnit = 296,
    kTIFF_JPEGInterchangeFormat = 513,
    kTIFF_JPEGInterchangeFormatLength = 514,
    kTIFF_XMP = XMPCarriers::kTIFF_XMPTag,
    kTIFF_IPTC = 33723,
    kTIFF_PSIR = 34377,
    kTIFF_ExifIFDPointer = 34665,
    kTIFF_GPSInfoIFDPointer = 34853,
    kTIFF_MakerNote = 37500,
    kTIFF_InteroperabilityIFDPointer = 40965,
    kTIFF_DNGVersion = 50706,
    kTIFF_DNGBackwardVersion = 50707,
};

// Exif encoded strings: an 8-byte character code, then the text.
enum { kTIFF_EncodeASCII = 1, kTIFF_EncodeUnicode = 2, kTIFF_EncodeJIS = 3 };

enum class TIFF_Condense { Keep, Condense };

[[nodiscard]] inline bool IsOffsetValid(XMP_Uns32 offset, XMP_Uns32 lowerBound, XMP_Uns32 upperBound)
{
    return offset >= lowerBound && offset < upperBound;
}

class TIFF_Manager {
public:
    struct TagInfo {
        XMP_Uns16 id = 0;
        XMP_Uns16 type = 0;
        XMP_Uns32 count = 0;
        const void* dataPtr = nullptr; // in the stream's byte order
        XMP_Uns32 dataLen = 0;
    };
    using TagInfoMap = std::map<XMP_Uns16, TagInfo>;

    struct Rational {
        XMP_Uns32 num = 0;
        XMP_Uns32 denom = 0;
    };
    struct SRational {
        XMP_Int32 num = 0;
        XMP_Int32 denom = 0;
    };

    virtual bool HasExifIFD() const = 0;
    virtual bool HasGPSInfoIFD() const = 0;
    virtual bool GetIFD(XMP_Uns8 ifd, TagInfoMap* ifdMap) const = 0;
    virtual bool GetTag(XMP_Uns8 ifd, XMP_Uns16 id, TagInfo* info) const = 0;
    virtual void SetTag(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 type, XMP_Uns32 count, const void* dataPtr) = 0;
    virtual void DeleteTag(XMP_Uns8 ifd, XMP_Uns16 id) = 0;
    virtual XMP_Uns32 GetValueOffset(XMP_Uns8 ifd, XMP_Uns16 id) const = 0;

    // The typed getters ask for exactly their type and one value (a byte length of the type's size), read with
    // the stream's byte order from what GetTag finds. GetTag_Integer takes any one 8-, 16- or 32-bit integer.
    virtual bool GetTag_Integer(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32* data) const;
    virtual bool GetTag_Byte(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns8* data) const;
    virtual bool GetTag_SByte(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int8* data) const;
    virtual bool GetTag_Short(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16* data) const;
    virtual bool GetTag_SShort(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int16* data) const;
    virtual bool GetTag_Long(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32* data) const;
    virtual bool GetTag_SLong(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int32* data) const;
    virtual bool GetTag_Rational(XMP_Uns8 ifd, XMP_Uns16 id, Rational* data) const;
    virtual bool GetTag_SRational(XMP_Uns8 ifd, XMP_Uns16 id, SRational* data) const;
    virtual bool GetTag_Float(XMP_Uns8 ifd, XMP_Uns16 id, float* data) const;
    virtual bool GetTag_Double(XMP_Uns8 ifd, XMP_Uns16 id, double* data) const;
    // Type ASCII; the length counts a stored NUL.
    virtual bool GetTag_ASCII(XMP_Uns8 ifd, XMP_Uns16 id, XMP_StringPtr* dataPtr, XMP_StringLen* dataLen) const;
    // Type UNDEFINED, decoded with DecodeString.
    virtual bool GetTag_EncodedString(XMP_Uns8 ifd, XMP_Uns16 id, std::string* utf8Str) const;
    virtual void SetTag_EncodedString(XMP_Uns8 ifd, XMP_Uns16 id, const std::string& utf8Str, XMP_Uns8 encoding) = 0;

    virtual bool IsChanged() = 0;
    virtual bool IsLegacyChanged() = 0;

    virtual void ParseMemoryStream(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy) = 0;
    virtual void ParseFileStream(XMP_IO* fileRef) = 0;
    // Merges the primary, Exif and GPS tags of a TIFF stream buried in an image resource.
    virtual void IntegrateFromTmsor6(const void* buriedPtr, size_t buriedLen) = 0;
    virtual XMP_Uns32 UpdateMemoryStream(void** dataPtr, TIFF_Condense condense = TIFF_Condense::Keep) = 0;
    virtual void UpdateFileStream(XMP_IO* fileRef, XMP_ProgressTracker* progressTracker) = 0;

    TIFF_Manager() = default;
    virtual ~TIFF_Manager() = default;
    TIFF_Manager(const TIFF_Manager&) = delete;
    TIFF_Manager& operator=(const TIFF_Manager&) = delete;

    virtual void SetErrorCallback(GenericErrorCallback* ec) { errorCallbackPtr = ec; }
    virtual void NotifyClient(XMP_ErrorSeverity severity, XMP_Error& error);

    // Sets the byte order and its routines; returns the primary IFD offset (0: none).
    XMP_Uns32 CheckTIFFHeader(const XMP_Uns8* tiffPtr, XMP_Uns32 length);

    void SetTag_Byte(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns8 data);
    void SetTag_Short(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 data);
    void SetTag_Long(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32 data);
    void SetTag_Rational(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns32 num, XMP_Uns32 denom);
    void SetTag_SRational(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Int32 num, XMP_Int32 denom);
    void SetTag_ASCII(XMP_Uns8 ifd, XMP_Uns16 id, XMP_StringPtr data);

    [[nodiscard]] bool DecodeString(const void* encodedPtr, size_t encodedLen, std::string* utf8Str) const;
    [[nodiscard]] bool EncodeString(const std::string& utf8Str, XMP_Uns8 encoding, std::string* encodedStr);

    bool IsBigEndian() const { return bigEndian; }
    bool IsNativeEndian() const { return nativeEndian; }

    XMP_Uns16 (*GetUns16)(const void*) = nullptr;
    XMP_Uns32 (*GetUns32)(const void*) = nullptr;
    float (*GetFloat)(const void*) = nullptr;
    double (*GetDouble)(const void*) = nullptr;
    void (*PutUns16)(XMP_Uns16, void*) = nullptr;
    void (*PutUns32)(XMP_Uns32, void*) = nullptr;
    void (*PutFloat)(float, void*) = nullptr;
    void (*PutDouble)(double, void*) = nullptr;

protected:
    void SetByteOrder(bool isBigEndian);
    // The value of exactly this type and one value, or null.
    const XMP_Uns8* SingleValue(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 type) const;

    bool bigEndian = false;
    bool nativeEndian = false;
    GenericErrorCallback* errorCallbackPtr = nullptr;
};

// A read-only view of a stream in memory. Parsing rewrites the directory entries in place (tag, type, byte
// length and long-value offset in host order), so a caller that hands its own buffer without a copy finds them
// changed.
class TIFF_MemoryReader : public TIFF_Manager {
public:
    TIFF_MemoryReader() = default;
    ~TIFF_MemoryReader() override = default;

    bool HasExifIFD() const override { return containedIFDs[kTIFF_ExifIFD].count != 0; }
    bool HasGPSInfoIFD() const override { return containedIFDs[kTIFF_GPSInfoIFD].count != 0; }
    bool GetIFD(XMP_Uns8 ifd, TagInfoMap* ifdMap) const override;
    bool GetTag(XMP_Uns8 ifd, XMP_Uns16 id, TagInfo* info) const override;
    void SetTag(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 type, XMP_Uns32 count, const void* dataPtr) override;
    void DeleteTag(XMP_Uns8 ifd, XMP_Uns16 id) override;
    XMP_Uns32 GetValueOffset(XMP_Uns8 ifd, XMP_Uns16 id) const override;

    void SetTag_EncodedString(XMP_Uns8 ifd, XMP_Uns16 id, const std::string& utf8Str, XMP_Uns8 encoding) override;

    bool IsChanged() override { return false; }
    bool IsLegacyChanged() override { return false; }

    void ParseMemoryStream(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy) override;
    void ParseFileStream(XMP_IO* fileRef) override;
    void IntegrateFromTmsor6(const void* buriedPtr, size_t buriedLen) override;
    XMP_Uns32 UpdateMemoryStream(void** dataPtr, TIFF_Condense condense = TIFF_Condense::Keep) override;
    void UpdateFileStream(XMP_IO* fileRef, XMP_ProgressTracker* progressTracker) override;

    // After the parse's tweak each 12-byte entry holds, in host order, the tag, the type, the value's byte length
    // and (for a value longer than 4 bytes) its offset. Entries may lie at any byte offset, so they are read and
    // written bytewise.
    using TweakedIFDEntry = XMP_Uns8;
    struct TweakedIFDInfo {
        XMP_Uns16 count = 0;
        TweakedIFDEntry* entries = nullptr;
    };

private:
    XMP_Uns32 ProcessOneIFD(XMP_Uns32 ifdOffset, XMP_Uns8 ifd);
    const TweakedIFDEntry* FindTagInIFD(XMP_Uns8 ifd, XMP_Uns16 id) const;
    XMP_Uns32 ValueBytes(const TweakedIFDEntry* entry) const;
    const void* GetDataPtr(const TweakedIFDEntry* entry) const;

    std::vector<XMP_Uns8> ownedStream;
    XMP_Uns8* tiffStream = nullptr;
    XMP_Uns32 tiffLength = 0;
    TweakedIFDInfo containedIFDs[kTIFF_LastRealIFD + 1];
};

// Parses from memory or from a file, keeps every tag as a changeable object and writes the stream back: in
// memory as a new stream, in a file by updating in place and appending what no longer fits.
class TIFF_FileWriter : public TIFF_Manager {
public:
    TIFF_FileWriter();
    ~TIFF_FileWriter() override;

    bool HasExifIFD() const override { return !containedIFDs[kTIFF_ExifIFD].tagMap.empty(); }
    bool HasGPSInfoIFD() const override { return !containedIFDs[kTIFF_GPSInfoIFD].tagMap.empty(); }
    bool GetIFD(XMP_Uns8 ifd, TagInfoMap* ifdMap) const override;
    bool GetTag(XMP_Uns8 ifd, XMP_Uns16 id, TagInfo* info) const override;
    void SetTag(XMP_Uns8 ifd, XMP_Uns16 id, XMP_Uns16 type, XMP_Uns32 count, const void* dataPtr) override;
    void DeleteTag(XMP_Uns8 ifd, XMP_Uns16 id) override;
    XMP_Uns32 GetValueOffset(XMP_Uns8 ifd, XMP_Uns16 id) const override;

    void SetTag_EncodedString(XMP_Uns8 ifd, XMP_Uns16 id, const std::string& utf8Str, XMP_Uns8 encoding) override;

    bool IsChanged() override { return changed; }
    bool IsLegacyChanged() override;

    void ParseMemoryStream(const void* data, XMP_Uns32 length, DataCopy copy = DataCopy::Copy) override;
    void ParseFileStream(XMP_IO* fileRef) override;
    void IntegrateFromTmsor6(const void* buriedPtr, size_t buriedLen) override;
    XMP_Uns32 UpdateMemoryStream(void** dataPtr, TIFF_Condense condense = TIFF_Condense::Keep) override;
    void UpdateFileStream(XMP_IO* fileRef, XMP_ProgressTracker* progressTracker) override;

    struct InternalTagInfo {
        XMP_Uns16 id = 0;
        XMP_Uns16 type = 0;
        XMP_Uns32 count = 0;
        XMP_Uns32 dataLen = 0;
        XMP_Uns8 smallValue[4] = {0, 0, 0, 0}; // stream order; the offset of a long value
        XMP_Uns8* dataPtr = nullptr;           // smallValue, into the memory stream, or ownedData
        XMP_Uns32 origDataLen = 0;
        XMP_Uns32 origDataOffset = 0;
        bool changed = false;
        bool fileBased = false;
        std::vector<XMP_Uns8> ownedData;

        InternalTagInfo() = default;
        InternalTagInfo(const InternalTagInfo&) = delete;
        InternalTagInfo& operator=(const InternalTagInfo&) = delete;
        InternalTagInfo(InternalTagInfo&& other) noexcept;
        InternalTagInfo& operator=(InternalTagInfo&& other) noexcept;
    };
    using InternalTagMap = std::map<XMP_Uns16, InternalTagInfo>;

    struct InternalIFDInfo {
        bool changed = false;
        XMP_Uns16 origCount = 0;
        XMP_Uns32 origIFDOffset = 0;
        XMP_Uns32 origNextIFD = 0;
        InternalTagMap tagMap;
    };

private:
    enum class AppendMode { ChangedOnly, All };

    void DeleteExistingInfo();
    XMP_Uns8 PickIFD(XMP_Uns8 ifd, XMP_Uns16 id) const;
    const InternalTagInfo* FindTagInIFD(XMP_Uns8 ifd, XMP_Uns16 id) const;
    XMP_Uns32 ProcessMemoryIFD(XMP_Uns32 ifdOffset, XMP_Uns8 ifd);
    XMP_Uns32 ProcessFileIFD(XMP_Uns8 ifd, XMP_Uns32 ifdOffset, XMP_IO* fileRef);
    void ProcessLinks(XMP_Uns32 nextIFD, XMP_IO* fileRef);
    void ProcessTmsor6IFD(const TIFF_MemoryReader& buriedExif, XMP_Uns8 ifd);
    void PreflightIFDLinkage();
    XMP_Uns32 DetermineVisibleLength() const;
    bool OverlapsDirectory(XMP_Uns32 offset, XMP_Uns32 length) const;
    XMP_Uns32 DetermineAppendInfo(XMP_Uns32 appendedOrigin, bool appendedIFDs[kTIFF_LastRealIFD + 1],
                                  XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1], AppendMode mode);
    void UpdateMemByAppend(std::vector<XMP_Uns8>& newStream, AppendMode mode, XMP_Uns32 extraSpace);
    void UpdateMemByRewrite(std::vector<XMP_Uns8>& newStream);
    void WriteFileIFD(XMP_IO* fileRef, const InternalIFDInfo& ifdInfo);
    void WriteInPlace(XMP_IO* fileRef, XMP_Uns32 origin, const bool appendedIFDs[kTIFF_LastRealIFD + 1]);
    void WriteAppended(XMP_IO* fileRef, XMP_Uns32 origin, XMP_Uns32 appendSpace,
                       const bool appendedIFDs[kTIFF_LastRealIFD + 1],
                       const XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1]);
    void TakeWrittenAsOriginal(const bool appendedIFDs[kTIFF_LastRealIFD + 1],
                               const XMP_Uns32 newIFDOffsets[kTIFF_LastRealIFD + 1]);

    bool changed = false;
    bool legacyDeleted = false;
    bool memParsed = false;
    bool fileParsed = false;
    std::vector<XMP_Uns8> ownedStream;
    XMP_Uns8* memStream = nullptr;
    XMP_Uns32 tiffLength = 0;
    InternalIFDInfo containedIFDs[kTIFF_LastRealIFD + 1];
};
