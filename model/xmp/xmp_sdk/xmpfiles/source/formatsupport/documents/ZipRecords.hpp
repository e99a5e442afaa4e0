/*
 * Lays out each record as a plain byte array with named offsets, which keeps it free of padding
 * and byte order concerns. Callers read or patch single fields through the Get and Put helpers and
 * leave the rest alone. Variable parts sit beside the array as strings, and only the central
 * directory header brings its lengths into line with them when written. Constructors store the
 * signature that the write methods demand.
 */
#pragma once

// The zip records a package handler reads and rewrites: local and central directory headers, the end of central
// directory and its Zip64 forms. All fields little-endian; each record keeps its fixed bytes as read.

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <string>

namespace ZipRecords {

// The package's XMP entry.
inline constexpr char kXMPFilename[] = "META-INF/metadata.xml";
// Without the closing NUL, which sizeof counts: 21.
inline constexpr XMP_Uns16 kXMPFilenameLength = sizeof(kXMPFilename) - 1;

// The helpers accept any address, aligned or not, but check no bounds: the caller must provide 2,
// 4 or 8 bytes.
XMP_Uns16 GetUns16LE(const void* at);
XMP_Uns32 GetUns32LE(const void* at);
XMP_Uns64 GetUns64LE(const void* at);
void PutUns16LE(XMP_Uns16 value, void* at);
void PutUns32LE(XMP_Uns32 value, void* at);
void PutUns64LE(XMP_Uns64 value, void* at);

struct FileHeader {
    static constexpr XMP_Uns32 SIG = 0x04034B50;
    static constexpr size_t FIXED_SIZE = 30;
    // Here the compressed size comes before the uncompressed one, while the Zip64 values run the
    // other way round.
    static constexpr size_t o_sig = 0, o_extractVersion = 4, o_flags = 6, o_compression = 8, o_lastmodTime = 10,
                            o_lastmodDate = 12, o_crc32 = 14, o_sizeCompressed = 18, o_sizeUncompressed = 22,
                            o_fileNameLength = 26, o_extraFieldLength = 28;

    unsigned char fields[FIXED_SIZE] = {};
    std::string filename;
    std::string extraField;

    FileHeader() { clear(); }
    void clear();
    void read(XMP_IO* file);
    void write(XMP_IO* file) const;
    void release();
    void setXMPFilename();
    // Counts the strings, not the length fields, and so matches what write() emits.
    XMP_Uns32 size() const { return XMP_Uns32(FIXED_SIZE + filename.size() + extraField.size()); }
};

struct CDFileHeader {
    static constexpr XMP_Uns32 SIG = 0x02014B50;
    static constexpr size_t FIXED_SIZE = 46;
    // Bytes 34 to 41 have no name here; they pass from read() to write() unchanged.
    static constexpr size_t o_sig = 0, o_extractVersion = 6, o_flags = 8, o_compression = 10, o_lastmodTime = 12,
                            o_lastmodDate = 14, o_crc32 = 16, o_sizeCompressed = 20, o_sizeUncompressed = 24,
                            o_fileNameLength = 28, o_extraFieldLength = 30, o_commentLength = 32,
                            o_offsetLocalHeader = 42;

    unsigned char fields[FIXED_SIZE] = {};
    std::string filename;
    std::string extraField;
    std::string comment;
    // These three replace their 32-bit slots in fields. Change a size or offset here, because
    // write() ignores the slots.
    XMP_Uns64 sizeUncompressed = 0;
    XMP_Uns64 sizeCompressed = 0;
    XMP_Uns64 offsetLocalHeader = 0;

    CDFileHeader() { clear(); }
    CDFileHeader(const CDFileHeader&) = default;
    CDFileHeader& operator=(const CDFileHeader&) = default;
    void clear();
    void read(XMP_IO* file);
    // Drops the old extra field: only Zip64 values that need one get one.
    void write(XMP_IO* file) const;
    XMP_Uns32 size() const;
    void release();
    void setXMPFilename();
};

struct EndOfCD {
    static constexpr XMP_Uns32 SIG = 0x06054B50;
    static constexpr size_t FIXED_SIZE = 22;
    static constexpr size_t o_Sig = 0, o_diskNo = 4, o_cdDiskNo = 6, o_cdNumEntriesDisk = 8, o_cdNumEntriesTotal = 10,
                            o_Size = 12, o_Offset = 16, o_CommentLen = 20;

    unsigned char fields[FIXED_SIZE] = {};
    std::string comment;

    EndOfCD();
    void read(XMP_IO* file);
    void write(XMP_IO* file) const;
    // The stored comment length stays; set o_CommentLen to 0 as well before writing the record
    // without its comment.
    void release() { comment.clear(); }
};

struct Zip64Locator {
    static constexpr XMP_Uns32 ID = 0x07064B50;
    static constexpr size_t TOTAL_SIZE = 20;
    static constexpr size_t o_sig = 0, o_diskNo = 4, o_eocdOffset = 8, o_totalDisks = 16;
    unsigned char fields[TOTAL_SIZE] = {};

    // Takes the position of the Zip64 end record, which therefore has to be known before the
    // locator is built.
    explicit Zip64Locator(XMP_Uns64 endRecordOffset);
    void write(XMP_IO* file) const;
};

struct Zip64EndOfDirectory {
    static constexpr XMP_Uns32 ID = 0x06064B50;
    static constexpr size_t TOTAL_SIZE = 56;
    static constexpr size_t o_sig = 0, o_size = 4, o_VersionMade = 12, o_VersionNeededExtr = 14, o_numDisk = 16,
                            o_numCDDisk = 20, o_numCFsThisDisk = 24, o_numCFsTotal = 32, o_size2 = 40, o_offsetCD = 48;
    unsigned char fields[TOTAL_SIZE] = {};

    // Offset comes before size in the parameters but after it in the record; both are XMP_Uns64,
    // so the compiler won't notice a swap.
    Zip64EndOfDirectory(XMP_Uns64 offsetCD, XMP_Uns64 sizeCD, XMP_Uns64 numFiles);
    void write(XMP_IO* file) const;
};

} // namespace ZipRecords
