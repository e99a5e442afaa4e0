#pragma once

// The zip-package handler: packages whose first entry is a stored "mimetype" carry their XMP as the entry
// "META-INF/metadata.xml". An update overwrites a stored packet of unchanged length, or moves the entries after
// the old XMP entry down and writes the new entry last, before a rebuilt central directory.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/documents/ZipRecords.hpp"

#include <cstdarg>
#include <vector>

bool UCF_CheckFormat(XMP_FileFormat format, XMP_StringPtr filePath, XMP_IO* fileRef, XMPFiles* parent);
XMPFileHandler* UCF_MetaHandlerCTor(XMPFiles* parent);

inline constexpr XMP_OptionBits kUCF_HandlerFlags = 0x0467;

// Bounded formatting: the length when it fitted, -2 when cut, -1 (buffer emptied) without a buffer, format or size.
int vsprintf_safe(char* buffer, size_t size, const char* format, va_list args);
int sprintf_safe(char* buffer, size_t size, const char* format, ...);

class UCF_MetaHandler : public XMPFileHandler {
public:
    using FileHeader = ZipRecords::FileHeader;
    using CDFileHeader = ZipRecords::CDFileHeader;
    using EndOfCD = ZipRecords::EndOfCD;
    using Zip64Locator = ZipRecords::Zip64Locator;
    using Zip64EndOfDirectory = ZipRecords::Zip64EndOfDirectory;

    // An XMP entry larger than this is refused before anything is allocated for it.
    static constexpr XMP_Uns64 kMaxPacketLength = 100ull * 1024 * 1024;

    explicit UCF_MetaHandler(XMPFiles* parent);

    void CacheFileData() override;
    void UpdateFile(bool doSafeUpdate) override;
    void WriteTempFile(XMP_IO* tempRef) override;

private:
    enum class Target { SameStream, TempStream };
    enum class Placement { InPlace, Tail };

    // The steps of CacheFileData, in the order it takes them.
    void FindEndOfCentralDirectory(XMP_IO* file);
    void ReadEndOfCentralDirectory(XMP_IO* file);
    void ReadZip64EndOfDirectory(XMP_IO* file);
    [[nodiscard]] bool FindXMPEntry(XMP_IO* file);
    [[nodiscard]] XMP_Int64 ReadXMPEntryHeaders(XMP_IO* file);
    void ReadXMPPacket(XMP_IO* file, XMP_Int64 localExtraLength);
    void Plan(Placement placement);
    // The steps of Plan: the packet as stored, and the directory after the entry.
    void PreparePacket();
    void PlanDirectory(XMP_IO* file, bool hadEntry);
    void writeOut(XMP_IO* sourceFile, XMP_IO* targetFile, Target target, Placement placement);

    XMP_Int64 fileLength = 0;
    XMP_Int64 endOfCDOffset = 0, endOfCDLength = 0;
    XMP_Int64 cdOffset = 0, cdLength = 0, numCF = 0;
    XMP_Int64 z64Offset = 0;
    XMP_Int64 cdEntryOffset = 0, cdEntryLength = 0;
    XMP_Int64 xmpEntryOffset = 0, xmpEntryLength = 0;
    bool uncomprPacketWasCompressed = false;
    bool compressPacket = false;
    bool inPlacePossible = false;
    bool hadDataDescriptor = false;
    XMP_Int64 afterContentOffset = 0, afterContentLength = 0;

    XMP_Int64 newAfterContentOffset = 0, newXMPEntryOffset = 0, newXMPEntryLength = 0;
    XMP_Int64 newCDOffset = 0, newCDLength = 0, newCDEntryOffset = 0, numCF2 = 0;
    XMP_Int64 newZ64Offset = 0, newZ64Length = 0, newEndOfCDOffset = 0, newFileLength = 0;

    FileHeader xmpFileHeader;
    CDFileHeader xmpCDHeader;
    std::vector<CDFileHeader> cdEntries;
    EndOfCD endOfCD;
    std::string finalPacket;
};
