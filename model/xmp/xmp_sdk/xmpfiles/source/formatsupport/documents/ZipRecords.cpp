/*
 * Moves zip records between a stream and memory, building on little-endian helpers that work byte
 * by byte. A read takes the fixed block first, checks its signature, and only then trusts the
 * lengths inside it to fetch the variable parts that follow. A write checks the signature before
 * it emits anything. The central directory entry does more: its two sizes and its offset are
 * widened to 64 bits on reading and split again into 32-bit slots and a Zip64 extra field on
 * writing. The two Zip64 end records are only built and written here.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/documents/ZipRecords.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <cstring>

namespace ZipRecords {

namespace {

// Unsigned bytes matter to the shifts below: 0xD0 has to count as 208, where a signed char would
// spread its sign bit over the higher bytes.
const unsigned char* Bytes(const void* at)
{
    return static_cast<const unsigned char*>(at);
}

// A 32-bit slot holding this value says that the real number is in the Zip64 extra field. So the
// value itself can't be stored directly, and the tests for writing use >= rather than >.
constexpr XMP_Uns64 kNeeds64 = 0xFFFFFFFFull;

void ReadAll(XMP_IO* file, std::string& into, size_t length)
{
    // The string is sized before the read because the stream writes straight into its storage; a
    // length of zero leaves it empty and doesn't touch the stream.
    into.assign(length, '\0');
    if (length)
        file->Read(into.data(), XMP_Uns32(length), true);
}

} // namespace

XMP_Uns16 GetUns16LE(const void* at)
{
    const unsigned char* b = Bytes(at);
    return XMP_Uns16(b[0] | (b[1] << 8));
}

XMP_Uns32 GetUns32LE(const void* at)
{
    const unsigned char* b = Bytes(at);
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit. The bytes 50 4B 03 04 give 0x04034B50.
    return XMP_Uns32(b[0]) | (XMP_Uns32(b[1]) << 8) | (XMP_Uns32(b[2]) << 16) | (XMP_Uns32(b[3]) << 24);
}

XMP_Uns64 GetUns64LE(const void* at)
{
    return XMP_Uns64(GetUns32LE(at)) | (XMP_Uns64(GetUns32LE(Bytes(at) + 4)) << 32);
}

void PutUns16LE(XMP_Uns16 value, void* at)
{
    auto* b = static_cast<unsigned char*>(at);
    b[0] = static_cast<unsigned char>(value);
    b[1] = static_cast<unsigned char>(value >> 8);
}

void PutUns32LE(XMP_Uns32 value, void* at)
{
    auto* b = static_cast<unsigned char*>(at);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutUns64LE(XMP_Uns64 value, void* at)
{
    PutUns32LE(XMP_Uns32(value), at);
    PutUns32LE(XMP_Uns32(value >> 32), static_cast<unsigned char*>(at) + 4);
}

void FileHeader::clear()
{
    std::memset(fields, 0, sizeof(fields));
    PutUns32LE(SIG, &fields[o_sig]);
    // In the zip format 20 stands for version 2.0 as the least needed to extract the entry.
    PutUns16LE(20, &fields[o_extractVersion]);
    filename.clear();
    extraField.clear();
}

// Empties the strings only. The length fields in the fixed bytes keep their old values, so a
// header that is to be used afresh needs clear().
void FileHeader::release()
{
    filename.clear();
    extraField.clear();
}

void FileHeader::read(XMP_IO* file)
{
    release();
    file->Read(fields, FIXED_SIZE, true);
    const XMP_Uns32 tmp32 = GetUns32LE(&fields[o_sig]);
    if (SIG != tmp32)
        XMP_Throw("kXMPErr_BadFileFormat \"invalid header\": SIG == tmp32", kXMPErr_BadFileFormat);
    // Name and extra field follow the fixed bytes in this order, and the stream is left at the
    // start of the entry's data. A throw on the way leaves the record partly filled.
    ReadAll(file, filename, GetUns16LE(&fields[o_fileNameLength]));
    ReadAll(file, extraField, GetUns16LE(&fields[o_extraFieldLength]));
}

void FileHeader::write(XMP_IO* file) const
{
    if (SIG != GetUns32LE(&this->fields[FileHeader::o_sig]))
        XMP_Throw("kXMPErr_BadFileFormat \"invalid header on write\": SIG == GetUns32LE( "
                  "&this->fields[FileHeader::o_sig] )",
                  kXMPErr_BadFileFormat);
    // The fixed bytes go out as they are, lengths included. Whoever changes filename or extraField
    // must store the new length in its field too, or a reader will look for the data in the wrong
    // place.
    file->Write(fields, FIXED_SIZE);
    if (!filename.empty())
        file->Write(filename.data(), XMP_Uns32(filename.size()));
    if (!extraField.empty())
        file->Write(extraField.data(), XMP_Uns32(extraField.size()));
}

// Works only on a header whose strings and length fields are all empty, as after clear(). After
// read() and release() the old name length is still in the fixed bytes and the check fails.
void FileHeader::setXMPFilename()
{
    XMP_Enforce(filename.empty() && extraField.empty() && GetUns16LE(&fields[o_fileNameLength]) == 0 &&
                GetUns16LE(&fields[o_extraFieldLength]) == 0);
    filename.assign(kXMPFilename, kXMPFilenameLength);
    PutUns16LE(kXMPFilenameLength, &fields[o_fileNameLength]);
}

void CDFileHeader::clear()
{
    std::memset(fields, 0, sizeof(fields));
    PutUns32LE(SIG, &fields[o_sig]);
    PutUns16LE(20, &fields[o_extractVersion]);
    release();
}

void CDFileHeader::release()
{
    filename.clear();
    extraField.clear();
    comment.clear();
    // Zeroed with the strings so that no 64-bit value of an earlier entry survives into the next
    // one.
    sizeUncompressed = sizeCompressed = offsetLocalHeader = 0;
}

void CDFileHeader::setXMPFilename()
{
    filename.assign(kXMPFilename, kXMPFilenameLength);
    PutUns16LE(kXMPFilenameLength, &fields[o_fileNameLength]);
}

void CDFileHeader::read(XMP_IO* file)
{
    release();
    file->Read(fields, FIXED_SIZE, true);
    if (SIG != GetUns32LE(&this->fields[CDFileHeader::o_sig]))
        XMP_Throw("kXMPErr_BadFileFormat \"invalid header\": SIG == GetUns32LE( &this->fields[CDFileHeader::o_sig] )",
                  kXMPErr_BadFileFormat);
    ReadAll(file, filename, GetUns16LE(&fields[o_fileNameLength]));
    ReadAll(file, extraField, GetUns16LE(&fields[o_extraFieldLength]));
    ReadAll(file, comment, GetUns16LE(&fields[o_commentLength]));
    // The 32-bit values are taken first; the loop below replaces those that are only markers.
    sizeUncompressed = GetUns32LE(&fields[o_sizeUncompressed]);
    sizeCompressed = GetUns32LE(&fields[o_sizeCompressed]);
    offsetLocalHeader = GetUns32LE(&fields[o_offsetLocalHeader]);

    const size_t extraFieldLen = extraField.size();
    size_t offset = 0;
    while (offset < extraFieldLen) {
        // offset never passes extraFieldLen, so the unsigned subtraction can't wrap, here or in
        // the check of dataSize.
        if (!((extraFieldLen - offset) >= 4))
            XMP_Throw("kXMPErr_BadFileFormat \"need 4 bytes for next header ID+len\": (extraFieldLen - offset) >= 4",
                      kXMPErr_BadFileFormat);
        const XMP_Uns16 headerId = GetUns16LE(&extraField[offset]);
        const XMP_Uns16 dataSize = GetUns16LE(&extraField[offset + 2]);
        offset += 4;
        if (dataSize > extraFieldLen - offset)
            XMP_Throw("kXMPErr_BadFileFormat \"actual field lenght not given\": (extraFieldLen - offset) >= dataSize",
                      kXMPErr_BadFileFormat);
        // Id 1 is the Zip64 field. If only the offset slot is 0xFFFFFFFF, a dataSize of 8 is
        // enough: both sizes are skipped and the eight bytes become offsetLocalHeader.
        if (headerId == 1) {
            // Values come in a fixed order, each only when its 32-bit field is full; never beyond this field.
            const size_t end = offset + dataSize;
            for (XMP_Uns64* value : {&sizeUncompressed, &sizeCompressed, &offsetLocalHeader}) {
                if (*value != kNeeds64)
                    continue;
                if (!(offset + 8 <= end))
                    XMP_Throw("kXMPErr_BadFileFormat \"extra field too short\": offset < extraFieldLen",
                              kXMPErr_BadFileFormat);
                *value = GetUns64LE(&extraField[offset]);
                offset += 8;
            }
            // Steps over whatever the loop left unread, so that the next id is looked for at the
            // right place.
            offset = end;
        } else {
            offset += dataSize;
        }
    }
}

// Gives the length write() will produce, not the one that was read: extraField isn't counted. With
// the 21-byte XMP name, no comment and only the offset too large, that is 46 + 21 + 4 + 8 = 79.
// The test for large values must stay the same as in write().
XMP_Uns32 CDFileHeader::size() const
{
    XMP_Uns32 large = 0;
    for (XMP_Uns64 value : {sizeUncompressed, sizeCompressed, offsetLocalHeader})
        large += value >= kNeeds64 ? 8 : 0;
    return XMP_Uns32(FIXED_SIZE + filename.size() + comment.size() + (large ? 4 + large : 0));
}

void CDFileHeader::write(XMP_IO* file) const
{
    XMP_Enforce(SIG == GetUns32LE(&this->fields[CDFileHeader::o_sig]));
    unsigned char fixed[FIXED_SIZE];
    // A copy is patched, so the record itself stays unchanged. The sizes, offset and lengths in
    // fields are overwritten here; the members and strings decide what is written.
    std::memcpy(fixed, fields, FIXED_SIZE);
    std::string zip64;
    // This order is also the order of the values in the Zip64 field, and read() depends on it.
    // slots must run parallel to it.
    const XMP_Uns64* values[] = {&sizeUncompressed, &sizeCompressed, &offsetLocalHeader};
    const size_t slots[] = {o_sizeUncompressed, o_sizeCompressed, o_offsetLocalHeader};
    for (int i = 0; i < 3; ++i) {
        if (*values[i] >= kNeeds64) {
            unsigned char value[8];
            PutUns64LE(*values[i], value);
            zip64.append(reinterpret_cast<const char*>(value), 8);
            PutUns32LE(XMP_Uns32(kNeeds64), &fixed[slots[i]]);
        } else {
            PutUns32LE(XMP_Uns32(*values[i]), &fixed[slots[i]]);
        }
    }
    std::string extra;
    if (!zip64.empty()) {
        unsigned char head[4];
        PutUns16LE(1, head);
        // The length leaves out the four bytes of id and length: one large value gives 8, three
        // give 24.
        PutUns16LE(XMP_Uns16(zip64.size()), head + 2);
        extra.assign(reinterpret_cast<const char*>(head), 4);
        extra += zip64;
    }
    PutUns16LE(XMP_Uns16(filename.size()), &fixed[o_fileNameLength]);
    PutUns16LE(XMP_Uns16(extra.size()), &fixed[o_extraFieldLength]);
    PutUns16LE(XMP_Uns16(comment.size()), &fixed[o_commentLength]);
    file->Write(fixed, FIXED_SIZE);
    // The cast gives the three pointers one type, since extra is not const while the members are
    // in this const method.
    for (const std::string* part : {&filename, static_cast<const std::string*>(&extra), &comment}) {
        if (!part->empty())
            file->Write(part->data(), XMP_Uns32(part->size()));
    }
}

EndOfCD::EndOfCD()
{
    PutUns32LE(SIG, &fields[o_Sig]);
}

void EndOfCD::read(XMP_IO* file)
{
    release();
    file->Read(fields, FIXED_SIZE, true);
    if (!(this->SIG == GetUns32LE(&this->fields[o_Sig])))
        XMP_Throw("kXMPErr_BadFileFormat \"invalid header\": this->SIG == GetUns32LE( &this->fields[o_Sig] )",
                  kXMPErr_BadFileFormat);
    ReadAll(file, comment, GetUns16LE(&fields[o_CommentLen]));
}

void EndOfCD::write(XMP_IO* file) const
{
    XMP_Enforce(this->SIG == GetUns32LE(&this->fields[o_Sig]));
    // The comment length comes from the fixed bytes, so it must already match the comment string.
    file->Write(fields, FIXED_SIZE);
    if (!comment.empty())
        file->Write(comment.data(), XMP_Uns32(comment.size()));
}

Zip64Locator::Zip64Locator(XMP_Uns64 endRecordOffset)
{
    PutUns32LE(ID, &fields[o_sig]);
    PutUns32LE(0, &fields[o_diskNo]);
    PutUns64LE(endRecordOffset, &fields[o_eocdOffset]);
    // One disk in total, numbered 0: the archive is never split.
    PutUns32LE(1, &fields[o_totalDisks]);
}

void Zip64Locator::write(XMP_IO* file) const
{
    if (!(ID == GetUns32LE(&this->fields[o_sig])))
        XMP_Throw("kXMPErr_BadFileFormat \"invalid header on write\": ID == GetUns32LE( &this->fields[o_sig] )",
                  kXMPErr_BadFileFormat);
    file->Write(fields, TOTAL_SIZE);
}

Zip64EndOfDirectory::Zip64EndOfDirectory(XMP_Uns64 offsetCD, XMP_Uns64 sizeCD, XMP_Uns64 numFiles)
{
    PutUns32LE(ID, &fields[o_sig]);
    // This size counts only what follows the field itself: 56 bytes less 4 for the signature and 8
    // for the size, so 44.
    PutUns64LE(44, &fields[o_size]);
    // 45 is version 4.5, the first with Zip64 support.
    PutUns16LE(45, &fields[o_VersionMade]);
    PutUns16LE(45, &fields[o_VersionNeededExtr]);
    // With a single disk both counts are the same, and the disk numbers stay at the zeros of the
    // initialiser.
    PutUns64LE(numFiles, &fields[o_numCFsThisDisk]);
    PutUns64LE(numFiles, &fields[o_numCFsTotal]);
    PutUns64LE(sizeCD, &fields[o_size2]);
    PutUns64LE(offsetCD, &fields[o_offsetCD]);
}

void Zip64EndOfDirectory::write(XMP_IO* file) const
{
    if (!(ID == GetUns32LE(&this->fields[o_sig])))
        XMP_Throw("kXMPErr_BadFileFormat \"invalid header on write\": ID == GetUns32LE( &this->fields[o_sig] )",
                  kXMPErr_BadFileFormat);
    file->Write(fields, TOTAL_SIZE);
}

} // namespace ZipRecords
