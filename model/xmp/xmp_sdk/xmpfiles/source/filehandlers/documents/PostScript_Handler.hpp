#pragma once

// The PostScript and EPS handler: the DSC header's hint comment names the main packet (first or last in the
// file); DSC comments and document-information dictionaries fill what the XMP lacks. An update overwrites a
// packet of equal length, grows one read through a SubFileDecode filter in place, or inserts a new packet in a
// pdfmark procedure with a hint line; old packets stay.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/documents/PostScript_Support.hpp"

#include <array>
#include <string>

bool PostScript_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* PostScript_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kPostScript_HandlerFlags = 0x227F;

class PostScript_MetaHandler : public XMPFileHandler {
public:
    enum Hint : XMP_Int32 { kPSHint_NoMarker = 0, kPSHint_NoMain = 1, kPSHint_MainFirst = 2, kPSHint_MainLast = 3 };
    enum NativeMetadataIndex {
        kPS_dscCreator,
        kPS_dscCreateDate,
        kPS_dscFor,
        kPS_dscTitle,
        kPS_docInfoCreator,
        kPS_docInfoCreateDate,
        kPS_docInfoModDate,
        kPS_docInfoAuthor,
        kPS_docInfoTitle,
        kPS_docInfoSubject,
        kPS_docInfoKeywords,
        kPS_MaxNativeIndexValue
    };
    // Structural comments, as their bits in the document flags.
    enum Region : XMP_Uns32 {
        kPS_ContainsXMP = 0x100,
        kPS_EndComments = 0x200,
        kPS_BeginProlog = 0x400,
        kPS_EndProlog = 0x800,
        kPS_BeginSetup = 0x1000,
        kPS_EndSetup = 0x2000,
        kPS_Page = 0x4000,
        kPS_EndPageComments = 0x8000,
        kPS_BeginPageSetup = 0x10000,
        kPS_EndPageSetup = 0x20000,
        kPS_Trailer = 0x40000,
        kPS_EOF = 0x80000,
        kPS_EndPostScript = 0x100000,
    };
    enum class UpdateMethod { InPlace = 1, ExpandSFDFilter = 2, InsertNew = 3 };
    struct FileRegion {
        XMP_Int64 offset = -1;
        XMP_Int64 length = 0;
    };

    explicit PostScript_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void ProcessXMP() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

    XMP_Int32 psHint = kPSHint_NoMarker;
    XMP_Uns32 dscFlags = 0;
    XMP_Uns32 docInfoFlags = 0;
    std::array<std::string, kPS_MaxNativeIndexValue> nativeMeta;
    bool containsXMPHint = false;
    XMP_FileFormat fileformat = kXMP_UnknownFile;
    XMP_PacketInfo firstPacketInfo;
    XMP_PacketInfo lastPacketInfo;

    const FileRegion& region(Region which) const { return regions[RegionIndex(which)]; }

private:
    static size_t RegionIndex(Region which);
    void setRegion(Region which, XMP_Int64 offset, XMP_Int64 length);
    XMP_Int64 regionStart(Region which) const { return region(which).offset; }
    XMP_Int64 regionEnd(Region which) const;

    void ParsePSFile();
    // The steps of ParsePSFile, in the order it takes them.
    void SkipDOSEPSHeader(XMP_IO* file, PostScript_Support::IOBuffer& buffer);
    [[nodiscard]] bool ReadHeaderComments(XMP_IO* file, PostScript_Support::IOBuffer& buffer);
    void ReadBodyComments(XMP_IO* file, PostScript_Support::IOBuffer& buffer);
    bool FindFirstPacket();
    bool FindLastPacket();
    bool FindPackets(bool toTheEnd);
    void ReconcileXMP(const std::string& input, std::string* output);
    bool ExtractDSCCommentValue(PostScript_Support::IOBuffer& buffer, NativeMetadataIndex index);
    bool ExtractContainsXMPHint(PostScript_Support::IOBuffer& buffer, XMP_Int64 lineOffset);
    bool ExtractDocInfoDict(PostScript_Support::IOBuffer& buffer);
    void RegisterKeyValue(std::string& key, std::string& value);

    UpdateMethod DetermineUpdateMethod(std::string& outStr);
    void InplaceUpdate(const std::string& outStr, XMP_IO*& tempRef, bool doSafeUpdate);
    void ExpandingSFDFilterUpdate(const std::string& outStr, XMP_IO*& tempRef, bool doSafeUpdate);
    void InsertNewUpdate(const std::string& outStr, XMP_IO*& tempRef);
    void DetermineInsertionOffsets(XMP_Int64& headerOffset, XMP_Int64& xmpOffset, XMP_Int64& trailerOffset);
    void addWork(XMP_Int64 amount);

    std::array<FileRegion, 13> regions{};
};

// Corrects a DOS EPS header after the PostScript section grew by `growth` at `offset`.
void modifyHeader(XMP_IO* stream, XMP_Int64 growth, XMP_Int64 offset);
