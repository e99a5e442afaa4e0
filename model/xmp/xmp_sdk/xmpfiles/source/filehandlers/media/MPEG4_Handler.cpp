/*
 * Finds the XMP of MPEG-4 and QuickTime files, merges it with the movie's native metadata, and
 * writes both back with as little movement of data as it can. CacheFileData loads the 'moov' box
 * and the XMP 'uuid' box, ProcessXMP parses them, and UpdateFile exports to the box tree in
 * moovMgr before it places the changed boxes through UpdateTopLevelBox. MPEG-4 files get their
 * packet in a top-level 'uuid' box, QuickTime files in "moov/udta/XMP_". Positions found while
 * reading, such as moovBoxPos and xmpBoxPos, steer the later write. A bad tail found on opening is
 * only noted in cutAt and removed by an update. OptimizeFileLayout rebuilds the whole file when
 * media comes before the metadata.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MPEG4_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <algorithm>
#include <cstring>
#include <map>

using namespace ISOMedia;

namespace {

constexpr XMP_Uns32 kZeroBlock = 64 * 1024;
constexpr XMP_OptionBits kOpenRepairFile = 0x0100;

bool IsFreeSpace(XMP_Uns32 type)
{
    return type == k_free || type == k_skip;
}

bool Printable(XMP_Uns32 type)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        const XMP_Uns8 c = XMP_Uns8(type >> shift);
        if ((c < 0x20 || c > 0x7E) && c != 0xA9)
            return false;
    }
    return true;
}

// AtMovie means a movie box was found and accepted, Refused that a box could not be passed, and
// ReachesEnd that the last box was reached without either.
enum class WalkEnd { AtMovie, Refused, ReachesEnd };
struct WalkResult {
    WalkEnd end = WalkEnd::Refused;
    XMP_Uns64 offset = 0; // of the box the walk ended at
};
enum class MovieBoxes { Accept, PassOver };

// The format check's walk over a movie without "ftyp": media, space and boxes with printable types are passed
// while they end before the stream does. An update passes over movie boxes, since the one it writes may go
// anywhere the walk still reaches.
template <typename Abort>
WalkResult WalkTopLevelBoxes(XMP_IO* stream, XMP_Uns64 fileSize, const Abort& checkAbort, MovieBoxes movies)
{
    BoxInfo info;
    XMP_Uns64 offset = 0;
    XMP_Uns64 next = GetBoxInfo(stream, offset, fileSize, &info, Seek::ToBox, Errors::Quiet);
    while (true) {
        if (info.boxType == k_moov && movies == MovieBoxes::Accept)
            return {WalkEnd::AtMovie, offset};
        // The movie box is in this list for the PassOver walk; under Accept it has already ended
        // the walk above.
        const bool spaceOrMedia = info.boxType == k_mdat || info.boxType == k_pnot || info.boxType == k_free ||
                                  info.boxType == k_skip || info.boxType == k_wide || info.boxType == k_moov;
        // A header size under 8 means that no whole box header was found at this offset.
        if ((!spaceOrMedia && !Printable(info.boxType)) || info.headerSize < 8)
            return {WalkEnd::Refused, offset};
        if (next >= fileSize)
            return {WalkEnd::ReachesEnd, offset};
        offset = next;
        checkAbort();
        next = GetBoxInfo(stream, offset, fileSize, &info, Seek::ToBox, Errors::Quiet);
    }
}

// Whether the box at the stream's current offset (just past its header) holds at least 16 bytes that begin with
// the XMP UUID.
bool StartsWithXMPUUID(XMP_IO* stream, XMP_Uns64 contentSize)
{
    if (contentSize < 16)
        return false;
    XMP_Uns8 uuid[16];
    // On a match the stream stands 16 bytes further on, at the first byte of the packet.
    // CacheFileData counts on that and reads the packet without seeking.
    return stream->Read(uuid, 16) == 16 && std::memcmp(uuid, k_xmpUUID, 16) == 0;
}

[[noreturn]] void FailFile(XMPFiles* parent, XMP_Int32 id, XMP_StringPtr message)
{
    XMP_Error error(id, message);
    XMPFileHandler::NotifyClient(parent ? &parent->errorCallback : nullptr, kXMPErrSev_FileFatal, error);
    throw error; // a callback that takes every notice still must not let the operation go on
}

// The offset of the first top-level media box; none is past every offset.
XMP_Uns64 FirstMediaOffset(XMP_IO* stream)
{
    const XMP_Uns64 fileEnd = XMP_Uns64(stream->Length());
    for (XMP_Uns64 offset = 0; offset < fileEnd;) {
        BoxInfo info;
        const XMP_Uns64 next = GetBoxInfo(stream, offset, fileEnd, &info, Seek::ToBox, Errors::Quiet);
        if (info.headerSize >= 8 && info.boxType == k_mdat)
            return offset;
        // A box that does not lead forward would keep the loop at the same place for ever.
        if (next <= offset)
            break;
        offset = next;
    }
    // With this value a file without media never looks as if its movie box had slipped behind the
    // media, so UpdateFile does not ask for a new layout.
    return ~XMP_Uns64(0);
}

void WriteZeros(XMP_IO* stream, XMP_Uns64 count)
{
    static const XMP_Uns8 zeros[kZeroBlock] = {};
    while (count > 0) {
        const XMP_Uns32 block = XMP_Uns32(std::min<XMP_Uns64>(count, kZeroBlock));
        stream->Write(zeros, block);
        count -= block;
    }
}

} // namespace

// Turns a stretch of the file into one free box and clears its contents. Size 0 stands for no old
// box and does nothing, which lets callers pass their old size unchecked. Sizes 1 to 7 cannot hold
// a header and are refused. A size of 100 writes 8 bytes of header and 92 zeros.
void WipeBoxFree(XMP_IO* stream, XMP_Uns64 offset, XMP_Uns32 size)
{
    if (size == 0)
        return;
    XMP_Enforce(size >= 8);
    stream->Seek(XMP_Int64(offset), kXMP_SeekFromStart);
    XMP_Uns8 header[8];
    PutUns32BE(size, header);
    PutUns32BE(k_free, header + 4);
    stream->Write(header, 8);
    WriteZeros(stream, size - 8);
}

// Writes just the header of a free box at the stream's current position and leaves the bytes
// behind it as they are, so it costs the same for a gap of any size.
void WriteBoxHeader(XMP_IO* stream, XMP_Uns64 size)
{
    XMP_Enforce(size >= 8);
    XMP_Uns8 header[16];
    if (size <= 0xFFFFFFFF) {
        PutUns32BE(XMP_Uns32(size), header);
        PutUns32BE(k_free, header + 4);
        stream->Write(header, 8);
        return;
    }
    // A size field of 1 says that the true size follows in 64 bits. A gap of 5 GiB, 0x140000000,
    // is stored as 1 in the high half and 0x40000000 in the low one.
    PutUns32BE(1, header);
    PutUns32BE(k_free, header + 4);
    PutUns32BE(XMP_Uns32(size >> 32), header + 8);
    PutUns32BE(XMP_Uns32(size), header + 12);
    stream->Write(header, 16);
}

bool MPEG4_CheckFormat(XMP_FileFormat format, XMP_StringPtr, XMP_IO* fileRef, XMPFiles* parent)
{
    const XMP_OptionBits options = parent ? parent->openFlags : 0;
    const bool strict = (options & kXMPFiles_OpenStrictly) != 0;
    // Records the verdict in the parent only on success. Under a strict open the format the caller
    // asked for must be the one found, and a mismatch leaves the parent unchanged.
    auto accept = [&](XMP_FileFormat found, XMP_Uns8 mode) {
        if (strict && format != found)
            return false;
        if (parent) {
            parent->format = found;
            parent->formatCheckValue = mode;
        }
        return true;
    };
    auto checkAbort = [parent] {
        if (parent && parent->AbortRequested())
            XMP_Throw("MPEG4_CheckFormat - User abort", kXMPErr_UserAbort);
    };

    const XMP_Uns64 fileSize = XMP_Uns64(fileRef->Length());
    if (fileSize < 8)
        return false;
    BoxInfo info;
    GetBoxInfo(fileRef, 0, fileSize, &info, Seek::ToBox, Errors::Quiet);
    if (info.headerSize < 8 || info.boxType == k_RED1 || info.boxType == k_RED2 || info.boxType == k_REDV)
        return false;

    if (info.boxType == k_ftyp) {
        // The content holds the major brand, a minor version and a list of compatible brands with
        // four bytes each, so 12 is the least with one entry in the list. The upper bound of 1 MiB
        // keeps a damaged size from sending the loop through the file.
        if (info.contentSize < 12 || info.contentSize > 0x100000)
            return false;
        fileRef->Seek(8, kXMP_SeekFromCurrent);
        // The major brand and the version were skipped, so only the list counts: a content of 20
        // bytes leaves (20 - 8) / 4 = 3 brands.
        XMP_Uns64 brandsLeft = (info.contentSize - 8) / 4;
        bool compatible = false;
        std::vector<XMP_Uns8> chunk(4096);
        while (brandsLeft > 0) {
            checkAbort();
            const XMP_Uns32 count = XMP_Uns32(std::min<XMP_Uns64>(brandsLeft, 1024));
            fileRef->Read(chunk.data(), count * 4, true);
            for (XMP_Uns32 i = 0; i < count; ++i) {
                const XMP_Uns32 brand = GetUns32BE(chunk.data() + 4 * i);
                // The QuickTime brand decides at once, even after an MPEG-4 brand has been seen.
                // The MPEG-4 verdict must therefore wait until the list has been read to its end.
                if (brand == k_qt)
                    return accept(kXMP_MOVFile, MOOV_Manager::kFileIsQuickTime);
                if (brand == k_mp41 || brand == k_mp42 || brand == k_avc1 || brand == k_f4v)
                    compatible = true;
            }
            brandsLeft -= count;
        }
        return compatible && accept(kXMP_MPEG4File, MOOV_Manager::kFileIsMPEG4);
    }

    // Older QuickTime files start without a file type box and are known only by a movie box that
    // can be reached over acceptable boxes.
    return WalkTopLevelBoxes(fileRef, fileSize, checkAbort, MovieBoxes::Accept).end == WalkEnd::AtMovie &&
           accept(kXMP_MOVFile, MOOV_Manager::kFileIsQuickTimeWithoutFtyp);
}

XMPFileHandler* MPEG4_MetaHandlerCTor(XMPFiles* parent)
{
    return new MPEG4_MetaHandler(parent);
}

MPEG4_MetaHandler::MPEG4_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kMPEG4_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
    if (parent) {
        // The format check has left its finding here. It is taken over as fileMode and then
        // cleared.
        fileMode = XMP_Uns8(parent->formatCheckValue);
        parent->formatCheckValue = 0;
    }
}

bool MPEG4_MetaHandler::XMPOnlyMPEG4() const
{
    // Only MPEG-4 can skip the movie box, because its packet lies in a top-level box. A QuickTime
    // packet lies inside the movie, which must be read even when nothing but XMP is wanted.
    return fileMode == MOOV_Manager::kFileIsMPEG4 && (parent->openFlags & kXMPFiles_OpenOnlyXMP);
}

void MPEG4_MetaHandler::CheckAbort(const char* message) const
{
    if (parent && parent->AbortRequested())
        XMP_Throw(message, kXMPErr_UserAbort);
}

// Reads one atom header at the stream's position and leaves the stream right behind it. The
// remaining count covers the enclosing list from the start of this header. The size itself is not
// checked here; that is left to the callers.
int MPEG4_MetaHandler::GetAtomInfo(XMP_IO* stream, XMP_Uns64 remaining, int depth, AtomInfo* info)
{
    XMP_Uns8 header[8];
    stream->Read(header, 8, true);
    info->atomSize = GetUns32BE(header);
    info->atomType = GetUns32BE(header + 4);
    info->hasLargeSize = false;
    if (info->atomSize == 1) {
        // The 64-bit form has a header of 16 bytes, which must still fit into the list.
        if (remaining <= 15)
            return depth > 0 ? kNestedAtomDamaged : kOuterAtomDamaged;
        XMP_Uns8 extended[8];
        stream->Read(extended, 8, true);
        info->atomSize = GetUns64BE(extended);
        info->hasLargeSize = true;
    } else if (info->atomSize == 0) {
        // Size 0 means that the atom runs to the end of the file, which makes sense only at the
        // outermost level.
        if (depth > 0)
            return kNestedAtomDamaged;
        info->atomSize = remaining;
    }
    return kAtomsGood;
}

// Checks that the atoms of a list fill it exactly and goes down into 'moov' and the 'udta'
// directly inside it, no further. The result codes are compared by order: one above
// kNestedStrayBytes ends the check, while nested stray bytes are remembered and the walk goes on.
int MPEG4_MetaHandler::CheckAtomList(XMP_IO* stream, XMP_Uns64 length, int depth)
{
    int remembered = kAtomsGood;
    while (length >= 8) {
        const XMP_Int64 atomStart = stream->Offset();
        AtomInfo info;
        if (const int result = GetAtomInfo(stream, length, depth, &info); result != kAtomsGood)
            return result;
        const XMP_Uns64 headerSize = info.hasLargeSize ? 16 : 8;
        if (info.atomSize < headerSize || info.atomSize > length)
            return depth == 0 ? kOuterAtomDamaged : kNestedAtomDamaged;
        if ((depth == 0 && info.atomType == k_moov) || (depth == 1 && info.atomType == k_udta)) {
            const int nested = CheckAtomList(stream, info.atomSize - headerSize, depth + 1);
            if (nested > kNestedStrayBytes)
                return nested;
            if (nested == kNestedStrayBytes)
                remembered = kNestedStrayBytes;
        }
        // Counted from the atom's start, since the header and a nested check have moved the stream
        // by differing amounts.
        stream->Seek(atomStart + XMP_Int64(info.atomSize), kXMP_SeekFromStart);
        length -= info.atomSize;
    }
    // One to seven bytes too few for another header may be left. A user data list of 20 bytes with
    // one atom of 16 ends with 4 such bytes, which RepairStage tolerates, while at the outer level
    // it notes a cut.
    if (length == 0)
        return remembered;
    stream->Seek(XMP_Int64(length), kXMP_SeekFromCurrent);
    return depth == 0 ? kOuterStrayBytes : kNestedStrayBytes;
}

// Decides at an update's open whether the file's atoms are sound enough to be written to. It
// either returns, throws, or sets cutAt to the end of the last good atom. The file itself is not
// changed here.
void MPEG4_MetaHandler::RepairStage(XMP_IO* stream)
{
    const bool repair = (parent->openFlags & kOpenRepairFile) != 0;
    const XMP_Uns64 length = XMP_Uns64(stream->Length());
    stream->Rewind();
    const int result = CheckAtomList(stream, length, 0);
    if (result == kAtomsGood || result == kNestedStrayBytes)
        return;
    if (!repair && (result == kNestedAtomDamaged || result == kOuterAtomDamaged))
        FailFile(parent, kXMPErr_BadFileFormat, "Ill-formed QuickTime file");
    if (repair && result == kNestedAtomDamaged)
        FailFile(parent, kXMPErr_BadFileFormat, "Can't repair QuickTime file");
    if (result > kOuterAtomDamaged)
        XMP_Throw("Invalid QuickTime error mode", kXMPErr_InternalFailure);

    XMP_Uns64 offset = 0;
    XMP_Uns64 remaining = length;
    std::optional<XMP_Uns64> cut;
    // The second walk looks for the place to cut. Only stray bytes at the outer level, or a
    // damaged outer atom in a repairing open, come this far.
    while (remaining >= 8) {
        stream->Seek(XMP_Int64(offset), kXMP_SeekFromStart);
        AtomInfo info;
        const int atomResult = GetAtomInfo(stream, remaining, 0, &info);
        const XMP_Uns64 headerSize = info.hasLargeSize ? 16 : 8;
        if (atomResult == kAtomsGood && info.atomSize >= headerSize && info.atomSize <= remaining) {
            offset += info.atomSize;
            remaining -= info.atomSize;
            // In a file of 1004 bytes whose last atom ends at 1000, the four bytes left over are
            // garbage and the cut is at 1000.
            if (remaining > 0 && remaining < 8)
                cut = offset;
            continue;
        }
        // The damaged atom may be given up if its type is unknown or if it is an XMP box, since
        // the packet can be written anew. Any other known type means that real movie data is
        // missing, and cutting that away would lose it for good.
        const bool xmpUUID = info.atomType == k_uuid && remaining >= headerSize + 16 &&
                             StartsWithXMPUUID(stream, remaining - headerSize);
        if (IsKnownBoxType(info.atomType) && info.atomType != k_XMP_ && !xmpUUID)
            FailFile(parent, kXMPErr_BadFileFormat, "Missing box Data at EOF");
        cut = offset;
        break;
    }
    if (!cut)
        return;
    XMP_Error notice(kXMPErr_BadFileFormat, "Truncate outer EOF Garbage");
    NotifyClient(&parent->errorCallback, kXMPErrSev_Recoverable, notice);
    // The cut waits for an update: a file only opened and closed keeps every byte.
    cutAt = cut;
}

// Walks the top-level boxes and keeps the movie box and the XMP box in memory. The walk ends early
// once both are in hand, which avoids going through the rest of a long file.
void MPEG4_MetaHandler::CacheFileData()
{
    XMP_IO* stream = parent->ioRef.get();
    if (parent->openFlags & kXMPFiles_OpenForUpdate)
        RepairStage(stream);
    // Bytes behind a noted cut are not searched, although they are still in the file.
    const XMP_Uns64 fileEnd = cutAt ? *cutAt : XMP_Uns64(stream->Length());
    // Each flag starts as true when its box is not wanted: the movie in an XMP-only open of
    // MPEG-4, the 'uuid' box in QuickTime. The first wanted box then ends the walk.
    bool moovFound = XMPOnlyMPEG4();
    bool uuidFound = IsQuickTime();
    for (XMP_Uns64 offset = 0; offset < fileEnd;) {
        CheckAbort("MPEG4_MetaHandler::CacheFileData - User abort");
        BoxInfo info;
        const XMP_Uns64 next = GetBoxInfo(stream, offset, fileEnd, &info, Seek::ToBox, Errors::Quiet);
        const XMP_Uns64 total = info.headerSize + info.contentSize;
        if (!moovFound && info.boxType == k_moov) {
            if (total > kMaxMoovSize)
                XMP_Throw("Oversize 'moov' box", kXMPErr_EnforceFailure);
            // The whole box is kept, header included, so offsets inside this buffer plus
            // moovBoxPos are offsets in the file.
            moovMgr.fullSubtree.resize(size_t(total));
            stream->Seek(XMP_Int64(offset), kXMP_SeekFromStart);
            stream->Read(moovMgr.fullSubtree.data(), XMP_Uns32(total), true);
            moovBoxPos = offset;
            moovBoxSize = XMP_Uns32(total);
            if (uuidFound)
                break;
            moovFound = true;
        } else if (!uuidFound && info.boxType == k_uuid && StartsWithXMPUUID(stream, info.contentSize)) {
            if (total > kMaxMoovSize)
                XMP_Throw("Oversize XMP 'uuid' box", kXMPErr_EnforceFailure);
            // The packet follows the box header and the 16-byte UUID. For a box at 1000 with an
            // 8-byte header and a content of 116 bytes, it starts at 1024 and is 100 bytes long.
            packetInfo.offset = XMP_Int64(offset + info.headerSize + 16);
            packetInfo.length = XMP_Int32(info.contentSize - 16);
            xmpPacket.resize(size_t(packetInfo.length));
            if (!xmpPacket.empty())
                stream->Read(xmpPacket.data(), XMP_Uns32(xmpPacket.size()), true);
            xmpBoxPos = offset;
            xmpBoxSize = XMP_Uns32(total);
            if (moovFound)
                break;
            uuidFound = true;
        }
        offset = next;
    }
    if (moovBoxSize == 0 && !XMPOnlyMPEG4())
        FailFile(parent, kXMPErr_BadFileFormat, "No 'moov' box");
}

void MPEG4_MetaHandler::ParsePacket()
{
    containsXMP = true;
    FillPacketInfo(xmpPacket, &packetInfo);
    xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
    // The packet's own NativeDigests property is dropped straight after parsing, so it is not part
    // of the XMP handed on.
    xmpObj.DeleteProperty(kXMP_NS_XMP, "NativeDigests");
}

void MPEG4_MetaHandler::ProcessXMP()
{
    processedXMP = true;
    if (XMPOnlyMPEG4()) {
        xmpPlaceKnown = containsXMP = !xmpPacket.empty();
        if (containsXMP)
            ParsePacket();
        return;
    }
    if (moovMgr.fullSubtree.empty())
        FailFile(parent, kXMPErr_BadFileFormat, "No 'moov' box");
    moovMgr.ParseMemoryTree(fileMode);
    // An MPEG-4 file falls back on the packet inside the movie only if no 'uuid' box was found,
    // for which xmpBoxPos 0 is the sign. QuickTime looks nowhere else.
    if (xmpBoxPos == 0 || IsQuickTime()) {
        MOOV_Manager::BoxInfo info;
        const MOOV_Manager::BoxRef xmpBox = moovMgr.GetBox("moov/udta/XMP_", &info);
        if (xmpBox && info.contentSize != 0) {
            // Only the position is set here; xmpBoxSize stays as it was. UpdateFile uses that to
            // tell a packet inside the movie from one with a top-level box of its own.
            xmpBoxPos = moovBoxPos + moovMgr.GetParsedOffset(xmpBox);
            packetInfo.offset = XMP_Int64(xmpBoxPos + moovMgr.GetHeaderSize(xmpBox));
            packetInfo.length = XMP_Int32(info.contentSize);
            xmpPacket.assign(reinterpret_cast<const char*>(info.content), info.contentSize);
            // For MPEG-4 this place is not the final one: an update moves the packet out into a
            // 'uuid' box.
            xmpPlaceKnown = IsQuickTime();
        }
    }
    if (xmpBoxPos != 0)
        ParsePacket();
    // Comes after the packet has been parsed, so that the native values are laid over the XMP and
    // not the other way round.
    ImportNativeMetadata();
}

// Reads four bytes, the timecode sample, from the media data. An offset too near the file's end
// for four bytes gives no value instead of an error.
std::optional<XMP_Uns32> MPEG4_MetaHandler::ReadSample(XMP_Uns64 offset)
{
    auto readFrom = [offset](XMP_IO* stream) -> std::optional<XMP_Uns32> {
        if (offset + 4 > XMP_Uns64(stream->Length()))
            return std::nullopt;
        XMP_Uns8 bytes[4];
        stream->Seek(XMP_Int64(offset), kXMP_SeekFromStart);
        stream->Read(bytes, 4, true);
        return GetUns32BE(bytes);
    };
    if (parent->ioRef)
        return readFrom(parent->ioRef.get());
    // A read-only open's file is closed by now: opened again for this one read.
    std::unique_ptr<XMPFiles_IO> localFile =
        XMPFiles_IO::New_XMPFiles_IO(parent->filePath.c_str(), true, &parent->errorCallback);
    XMP_Enforce(localFile != 0);
    return readFrom(localFile.get());
}

void MPEG4_MetaHandler::ImportNativeMetadata()
{
    using namespace MPEG4Reconcile;
    MOOV_Manager::BoxInfo mvhd;
    const bool haveHeader = moovMgr.GetBox("moov/mvhd", &mvhd) && mvhd.contentSize != 0;
    std::vector<MOOV_Manager::BoxInfo> cprts;
    MOOV_Manager::BoxInfo udtaInfo;
    if (const MOOV_Manager::BoxRef udta = moovMgr.GetBox("moov/udta", &udtaInfo)) {
        for (XMP_Uns32 i = 0; i < udtaInfo.childCount; ++i) {
            MOOV_Manager::BoxInfo child;
            moovMgr.GetNthChild(udta, i, &child);
            if (child.boxType == k_cprt)
                cprts.push_back(child);
        }
    }
    const bool haveUserTexts = tradQTMgr.ParseCachedBoxes(moovMgr);
    const bool haveITunes = iTunesMgr.ParseCachedBoxes(moovMgr);
    const bool haveTimecode = ParseTimecodeTrack(
        moovMgr, fileMode, [this](XMP_Uns64 offset) { return ReadSample(offset); }, &tmcdInfo);
    // Remembered for UpdateFile, which writes the sample back only if the export has changed it.
    sampleAsRead = tmcdInfo.timecodeSample;

    bool imported = false;
    if (haveHeader)
        imported |= ImportMVHDItems(mvhd, &xmpObj);
    if (!cprts.empty())
        imported |= ImportISOCopyrights(cprts, &xmpObj);
    // The two kinds of file import in different orders. That matters wherever two of these sources
    // set the same property, because the later call then has the last word.
    if (IsQuickTime()) {
        if (haveITunes)
            imported |= ImportITunesItems(iTunesMgr, &xmpObj);
        if (haveUserTexts || haveTimecode)
            imported |= ImportTimecodeItems(tmcdInfo, tradQTMgr, &xmpObj);
        imported |= ImportCreatorBoxes(moovMgr, &xmpObj);
    } else {
        if (haveTimecode)
            imported |= ImportTimecodeItems(tmcdInfo, tradQTMgr, &xmpObj);
        if (haveITunes)
            imported |= ImportITunesItems(iTunesMgr, &xmpObj);
    }
    containsXMP = containsXMP || imported;
}

// Carries the XMP into the movie's box tree in memory; no byte of the file changes here. The two
// managers collect their changes first, and UpdateChangedBoxes then puts them into moovMgr, whose
// IsChanged tells UpdateFile whether the movie box must be written.
void MPEG4_MetaHandler::ExportNativeMetadata()
{
    using namespace MPEG4Reconcile;
    ExportMVHDItems(xmpObj, &moovMgr);
    ExportISOCopyrights(xmpObj, &moovMgr);
    ExportITunesItems(xmpObj, &iTunesMgr, [this](XMP_Error& error) {
        NotifyClient(&parent->errorCallback, kXMPErrSev_Recoverable, error);
    });
    iTunesMgr.UpdateChangedBoxes(&moovMgr);
    using Create = TradQT_Manager::Create;
    // Only an existing tape name is updated, while the three start timecode items below are also
    // made when the movie has none.
    tradQTMgr.ExportSimpleXMP(0xA952454C, xmpObj, kXMP_NS_DM, "tapeName", Create::Never);
    tradQTMgr.ExportSimpleXMP(0xA954494D, xmpObj, kXMP_NS_DM, "startTimecode/xmpDM:timeValue", Create::IfMissing);
    tradQTMgr.ExportSimpleXMP(0xA9545343, xmpObj, kXMP_NS_DM, "startTimeScale", Create::IfMissing);
    tradQTMgr.ExportSimpleXMP(0xA954535A, xmpObj, kXMP_NS_DM, "startTimeSampleSize", Create::IfMissing);
    tradQTMgr.UpdateChangedBoxes(&moovMgr);
    ExportTimecodeItems(xmpObj, &moovMgr, &tmcdInfo);
    if (IsQuickTime())
        ExportCr8r(xmpObj, &moovMgr);
}

void MPEG4_MetaHandler::UpdateFile(bool)
{
    XMP_IO* stream = parent->ioRef.get();
    const bool optimize = (parent->openFlags & kXMPFiles_OptimizeFileLayout) != 0;
    // Without new XMP there may still be a layout to improve, and the export and both box writes
    // are passed over.
    if (!needsUpdate) {
        if (optimize)
            OptimizeFileLayout();
        return;
    }
    needsUpdate = false;
    // The noted garbage goes before anything is placed, because a box appended behind it could not
    // be reached from the last good one.
    if (cutAt && XMP_Uns64(stream->Length()) > *cutAt)
        stream->Truncate(XMP_Int64(*cutAt));
    // The file is about to get a new end. An old cut left standing would make OptimizeFileLayout
    // stop before a box appended by this update.
    cutAt.reset();

    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    bool beganWork = false;
    if (tracker) {
        // Work begun by WriteTempFile is only added to. Whoever began it also completes it, hence
        // the flag.
        if (tracker->WorkInProgress()) {
            tracker->AddTotalWork(float(xmpPacket.size()));
        } else {
            tracker->BeginWork(float(xmpPacket.size()));
            beganWork = true;
        }
    }

    bool keepMovieFirst = false;
    // An XMP-only open holds no movie box: there is nothing native to export and no movie box to write.
    const bool haveMovie = !moovMgr.fullSubtree.empty() && moovMgr.moovNode.boxType == k_moov;
    if (haveMovie)
        ExportNativeMetadata();
    bool writeUUID = false;
    // A packet of unchanged length can go over the old one, say 4096 bytes over 4096. In QuickTime
    // this holds only while the movie is unchanged: a changed movie box is written whole from
    // memory and must have the new packet in its tree. The native export has to come first, or
    // IsChanged would not yet tell.
    if (XMP_Int64(xmpPacket.size()) == XMP_Int64(packetInfo.length) &&
        ((!IsQuickTime() && xmpPlaceKnown) || !moovMgr.IsChanged())) {
        stream->Seek(packetInfo.offset, kXMP_SeekFromStart);
        stream->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
    } else if (!IsQuickTime()) {
        if (haveMovie)
            if (MOOV_Manager::BoxRef udta = moovMgr.GetBox("moov/udta", nullptr))
                moovMgr.DeleteTypeChild(udta, k_XMP_);
        writeUUID = true;
    } else {
        moovMgr.SetBox("moov/udta/XMP_", xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
    }

    if (haveMovie && moovMgr.IsChanged()) {
        // Builds fullSubtree anew from the changed tree, and its size is the one the box is placed
        // by.
        moovMgr.UpdateMemoryTree();
        if (tracker)
            tracker->AddTotalWork(float(moovMgr.fullSubtree.size()));
        // A movie without "ftyp" is known only by walking its boxes to the movie box: it must stay where the walk
        // still reaches it.
        XMP_Uns64 reachLimit = kAnywhere;
        if (fileMode == MOOV_Manager::kFileIsQuickTimeWithoutFtyp && stream->Length() > 0) {
            const WalkResult walk = WalkTopLevelBoxes(
                stream, XMP_Uns64(stream->Length()), [] {}, MovieBoxes::PassOver);
            // The box at which the walk stopped is the last place where a movie box would still be
            // found.
            if (walk.end == WalkEnd::Refused)
                reachLimit = walk.offset;
        }
        // Taken before the box is written, since the comparison below is about where things stood.
        // A movie box at 32 with media at 5000 that ends up at 900000 calls for a new layout.
        const XMP_Uns64 mediaAt = FirstMediaOffset(stream);
        const XMP_Uns64 at = UpdateTopLevelBox(moovBoxPos, moovBoxSize, moovMgr.fullSubtree.data(),
                                               XMP_Uns32(moovMgr.fullSubtree.size()), reachLimit);
        FreeShadowingBoxes(k_moov, at);
        // A movie box that was before its media (a movie made to stream) stays before it: with no room there the
        // file is laid out anew, its chunk offsets moved with the media.
        keepMovieFirst = moovBoxPos < mediaAt && at > mediaAt;
    }

    // The stored sample excludes what an edit list adds on reading; an unchanged one is not written again.
    if (tmcdInfo.sampleOffset != 0 && tmcdInfo.timecodeSample != sampleAsRead) {
        XMP_Uns8 sample[4];
        // A sample of 1100 with 100 frames from the edit list is stored as 1000.
        PutUns32BE(tmcdInfo.timecodeSample - tmcdInfo.editFrames, sample);
        stream->Seek(XMP_Int64(tmcdInfo.sampleOffset), kXMP_SeekFromStart);
        stream->Write(sample, 4);
    }

    if (writeUUID) {
        // The box is 4 bytes of size, 4 of type, 16 of UUID and then the packet, so 4000 bytes of
        // XMP make a box of 4024.
        std::vector<XMP_Uns8> box(24 + xmpPacket.size());
        PutUns32BE(XMP_Uns32(box.size()), box.data());
        PutUns32BE(k_uuid, box.data() + 4);
        std::memcpy(box.data() + 8, k_xmpUUID, 16);
        std::memcpy(box.data() + 24, xmpPacket.data(), xmpPacket.size());
        // A packet read from "moov/udta/XMP_" has no top-level place of its own: it goes into free space or at
        // the end, never over the movie box it was read from.
        const bool ownPlace = xmpBoxSize != 0;
        // Placing the movie box used only free space, its own old place or the file's end, so
        // xmpBoxPos still points at the old XMP box.
        const XMP_Uns64 at =
            UpdateTopLevelBox(ownPlace ? xmpBoxPos : 0, ownPlace ? xmpBoxSize : 0, box.data(), XMP_Uns32(box.size()));
        FreeShadowingBoxes(k_uuid, at);
    }

    if (optimize || keepMovieFirst)
        OptimizeFileLayout();
    if (beganWork)
        tracker->WorkComplete();
}

// Copies the file to the given stream and runs the normal update on the copy, so the original is
// only read. For that time parent->ioRef is exchanged, because the update finds its file there.
void MPEG4_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    XMP_IO* original = parent->ioRef.get();
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    // The garbage an open found after the last good box stays out of the copy.
    const XMP_Int64 length = cutAt ? XMP_Int64(*cutAt) : original->Length();
    if (tracker)
        tracker->BeginWork(float(length));
    original->Rewind();
    tempRef->Rewind();
    tempRef->Truncate(0);
    XIO::Copy(original, tempRef, length, parent->abortProc, parent->abortArg);
    // The copy ends at the cut already, so nothing is left to remove from it.
    cutAt.reset();
    std::unique_ptr<XMP_IO> own = std::move(parent->ioRef);
    // The stream is only lent. Both ways out of this method release it before the original goes
    // back, since the parent would otherwise delete a stream that the caller still holds.
    parent->ioRef.reset(tempRef);
    try {
        UpdateFile(false);
    } catch (...) {
        (void)parent->ioRef.release();
        parent->ioRef = std::move(own);
        throw;
    }
    (void)parent->ioRef.release();
    parent->ioRef = std::move(own);
    if (tracker)
        tracker->WorkComplete();
}

// Puts a changed box into the file and answers its offset. It tries the old place first, then the
// first free run that fits, and last the file's end. An old size of 0 means a new box. The reach
// limit is the highest offset at which the box may start.
XMP_Uns64 MPEG4_MetaHandler::UpdateTopLevelBox(XMP_Uns64 oldOffset, XMP_Uns32 oldSize, const XMP_Uns8* newBox,
                                               XMP_Uns32 newSize, XMP_Uns64 reachLimit)
{
    if (oldSize == 0 && newSize == 0)
        return oldOffset;
    XMP_IO* stream = parent->ioRef.get();
    const XMP_Uns64 fileEnd = XMP_Uns64(stream->Length());
    const XMP_Uns64 oldEnd = oldOffset + oldSize;
    auto writeAt = [&](XMP_Uns64 at) {
        stream->Seek(XMP_Int64(at), kXMP_SeekFromStart);
        stream->Write(newBox, newSize);
    };

    if (oldSize != 0) {
        if (oldSize == newSize) {
            writeAt(oldOffset);
            return oldOffset;
        }
        // A box that grows is never written over its old bytes: a kill or a full disk part-way would leave neither
        // box whole. It goes into free space or after the end first, and only then is the old one given up.
        if (oldEnd == fileEnd && newSize < oldSize) {
            // The last box can shrink without leaving a gap, as the file simply becomes shorter.
            writeAt(oldOffset);
            stream->Truncate(XMP_Int64(oldOffset + newSize));
            return oldOffset;
        }
        // What is left over must hold the header of a free box. Going from 200 bytes to 192 leaves
        // 8, which is enough; going to 195 leaves 5, which is not.
        if (newSize + 8 <= oldSize) {
            writeAt(oldOffset);
            WipeBoxFree(stream, oldOffset + newSize, oldSize - newSize);
            return oldOffset;
        }
        // Growing into the free box after it would write over its old bytes as well.
        if (oldEnd < fileEnd && newSize <= oldSize) {
            BoxInfo following;
            GetBoxInfo(stream, oldEnd, fileEnd, &following, Seek::ToBox, Errors::Quiet);
            const XMP_Uns64 together = oldSize + following.headerSize + following.contentSize;
            // The remainder is joined with a free box behind it. Shrinking from 200 to 195 with 40
            // free bytes following makes 240 together and leaves one free box of 45.
            if (IsFreeSpace(following.boxType) && (together == newSize || together >= XMP_Uns64(newSize) + 8)) {
                writeAt(oldOffset);
                if (together > newSize)
                    WriteBoxHeader(stream, together - newSize);
                return oldOffset;
            }
        }
    }

    // Every run of free space, adjacent pieces joined; the old box counts as space too.
    std::vector<SpaceInfo> runs;
    for (XMP_Uns64 offset = 0; offset < fileEnd;) {
        BoxInfo info;
        const XMP_Uns64 next = GetBoxInfo(stream, offset, fileEnd, &info, Seek::ToBox, Errors::Quiet);
        const XMP_Uns64 size = next - offset;
        // The old place counts as space only for a box that shrinks. A growing one must leave its
        // old bytes alone until the new copy is complete.
        const bool isOld = oldSize != 0 && newSize < oldSize && offset == oldOffset && size == oldSize;
        if (info.headerSize >= 8 && (IsFreeSpace(info.boxType) || isOld)) {
            // Neighbouring pieces become one run: 100 bytes at 1000 and 50 at 1100 give 150 at
            // 1000, which may fit a box that neither would hold alone.
            if (!runs.empty() && runs.back().offset + runs.back().size == offset)
                runs.back().size += size;
            else
                runs.push_back({offset, size});
        }
        if (next <= offset)
            break;
        offset = next;
    }
    for (const SpaceInfo& run : runs) {
        // The run must fit exactly or leave at least 8 bytes for a free header. The first such run
        // in the file is taken, not the tightest.
        if (!(run.size == newSize || run.size >= XMP_Uns64(newSize) + 8) || run.offset > reachLimit)
            continue;
        const XMP_Uns64 excessStart = run.offset + newSize;
        const XMP_Uns64 runEnd = run.offset + run.size;
        const bool holdsOld = oldSize != 0 && oldOffset >= run.offset && oldEnd <= runEnd;
        // The method below writes the body at 8 bytes into the run, which is right only while the
        // run's own header is 8 bytes long, so larger runs take the plain way.
        if (!holdsOld && run.size <= 0xFFFFFFFF) {
            // Readers take the first box of a kind, and this run may lie before the old box: the run becomes one
            // free box first, the new box's header goes in last, so a kill part-way leaves the old box the one read.
            stream->Seek(XMP_Int64(run.offset), kXMP_SeekFromStart);
            // For a run of 500 and a box of 300, the steps are a free header of 500, the 292 bytes
            // of body, a free header of 200 behind it, and then the real header of 300. Until that
            // last write a reader sees a single free box.
            WriteBoxHeader(stream, run.size);
            stream->Write(newBox + 8, newSize - 8);
            if (run.size > newSize)
                WriteBoxHeader(stream, run.size - newSize);
            stream->Seek(XMP_Int64(run.offset), kXMP_SeekFromStart);
            stream->Write(newBox, 8);
        } else {
            writeAt(run.offset);
            if (run.size > newSize)
                WriteBoxHeader(stream, run.size - newSize);
        }
        if (!holdsOld) {
            // The old box is given up only now that the new one is whole. For a box that had no
            // old place the size is 0 and nothing happens.
            WipeBoxFree(stream, oldOffset, oldSize);
        } else if (run.size > newSize) {
            // Clears what remains of the old box inside the new gap, beginning behind the gap's
            // header. With a run from 1000 to 1500, the old box at 1200 and a new size of 295, the
            // header takes 1295 to 1303 and the zeros run from 1303 to 1500.
            const XMP_Uns64 headerEnd = excessStart + (run.size - newSize > 0xFFFFFFFF ? 16 : 8);
            const XMP_Uns64 from = std::max(headerEnd, oldOffset);
            const XMP_Uns64 to = std::min(oldEnd, runEnd);
            if (from < to) {
                stream->Seek(XMP_Int64(from), kXMP_SeekFromStart);
                WriteZeros(stream, to - from);
            }
        }
        return run.offset;
    }
    // The end of the file is the last resort, and a movie box there would not be found if the walk
    // stops earlier. Nothing has been written at this point.
    if (fileEnd > reachLimit)
        XMP_Throw("No place for the movie box where the file's boxes lead to it", kXMPErr_BadFileFormat);
    return AppendAtEnd(stream, oldOffset, oldSize, newBox, newSize);
}

// Adds the box behind the last one and then turns the old one into free space. The last box has to
// have a definite size first, so the walk remembers it together with its predecessor.
XMP_Uns64 MPEG4_MetaHandler::AppendAtEnd(XMP_IO* stream, XMP_Uns64 oldOffset, XMP_Uns32 oldSize, const XMP_Uns8* newBox,
                                         XMP_Uns32 newSize)
{
    const XMP_Uns64 fileEnd = XMP_Uns64(stream->Length());
    if (fileEnd == 0)
        XMP_Throw("MPEG-4 final box is invalid", kXMPErr_EnforceFailure);
    XMP_Uns64 lastOffset = 0, previousOffset = 0;
    BoxInfo last, previous;
    bool havePrevious = false;
    for (XMP_Uns64 offset = 0; offset < fileEnd;) {
        CheckAbort("MPEG4_MetaHandler::CheckFinalBox - User abort");
        BoxInfo info;
        const XMP_Uns64 next = GetBoxInfo(stream, offset, fileEnd, &info, Seek::ToBox, Errors::Quiet);
        if (offset != 0) {
            previous = last;
            previousOffset = lastOffset;
            havePrevious = true;
        }
        last = info;
        lastOffset = offset;
        if (next <= offset)
            break;
        offset = next;
    }
    if (last.headerSize < 8)
        XMP_Throw("MPEG-4 final box is invalid", kXMPErr_EnforceFailure);
    XMP_Uns8 sizeField[4];
    // The size field is read raw, because only the stored 0 tells a box that is open to the end
    // from one of the same length with its size given.
    stream->Seek(XMP_Int64(lastOffset), kXMP_SeekFromStart);
    stream->Read(sizeField, 4, true);
    if (GetUns32BE(sizeField) == 0) {
        // A box that runs to the end would swallow what is appended: give it its size.
        const XMP_Uns64 total = fileEnd - lastOffset;
        if (total <= 0xFFFFFFFF) {
            PutUns32BE(XMP_Uns32(total), sizeField);
            stream->Seek(XMP_Int64(lastOffset), kXMP_SeekFromStart);
            stream->Write(sizeField, 4);
        } else {
            // The size needs a 16-byte header, and the 8 extra bytes can come only from an empty
            // 'wide' box directly in front. With that at 100 and the last box at 108, the new
            // header fills 100 to 116 and the contents stay where they were, so chunk offsets
            // remain right.
            if (!havePrevious || previous.boxType != k_wide || previous.headerSize + previous.contentSize != 8 ||
                previousOffset + 8 != lastOffset)
                XMP_Throw("Can't expand final box header", kXMPErr_EnforceFailure);
            XMP_Uns8 header[16];
            PutUns32BE(1, header);
            PutUns32BE(last.boxType, header + 4);
            // The box now starts 8 bytes earlier, so it is that much longer.
            const XMP_Uns64 bigSize = total + 8;
            PutUns32BE(XMP_Uns32(bigSize >> 32), header + 8);
            PutUns32BE(XMP_Uns32(bigSize), header + 12);
            stream->Seek(XMP_Int64(previousOffset), kXMP_SeekFromStart);
            stream->Write(header, 16);
        }
    }
    const XMP_Uns64 at = XMP_Uns64(stream->Seek(0, kXMP_SeekFromEnd));
    try {
        stream->Write(newBox, newSize);
    } catch (const XMP_Error&) {
        // A full disk part-way: the part written goes, and the old box, untouched, stays the file's.
        try {
            stream->Truncate(XMP_Int64(at));
        } catch (const XMP_Error&) {
            // The write's failure is the one to report; the next open cuts what is left after the last box.
        }
        throw;
    }
    // Comes after the append has succeeded, so the file holds at least one whole box of this kind
    // throughout.
    WipeBoxFree(stream, oldOffset, oldSize);
    return at;
}

// Readers take the first box of a kind: another one now before the box just written would hide it, so it goes.
void MPEG4_MetaHandler::FreeShadowingBoxes(XMP_Uns32 type, XMP_Uns64 writtenAt)
{
    XMP_IO* stream = parent->ioRef.get();
    const XMP_Uns64 fileEnd = XMP_Uns64(stream->Length());
    // Stops short of the offset just written, so the new box cannot be wiped itself.
    for (XMP_Uns64 offset = 0; offset < writtenAt && offset < fileEnd;) {
        BoxInfo info;
        const XMP_Uns64 next = GetBoxInfo(stream, offset, fileEnd, &info, Seek::ToBox, Errors::Quiet);
        const XMP_Uns64 size = next - offset;
        // A 'uuid' box goes only if it carries the XMP UUID, as others of that type belong to
        // other data. Boxes beyond 32 bits are left, since WipeBoxFree takes a 32-bit size.
        const bool shadows = info.headerSize >= 8 && info.boxType == type && size <= 0xFFFFFFFF &&
                             (type != k_uuid || StartsWithXMPUUID(stream, info.contentSize));
        if (shadows)
            WipeBoxFree(stream, offset, XMP_Uns32(size));
        if (next <= offset)
            break;
        offset = next;
    }
}

namespace {

// A top-level box as it lies in the file and where the optimised layout puts it.
struct LayoutInfo {
    XMP_Uns32 boxType = 0;
    XMP_Uns64 boxSize = 0;
    XMP_Uns64 oldOffset = 0;
    XMP_Uns64 newOffset = 0;
};

// The file's top-level boxes (free space aside), the first movie and XMP boxes among them, and whether media data
// comes before either, which is what the optimised layout changes.
struct TopLevelLayout {
    std::vector<LayoutInfo> boxes;
    bool moovSeen = false;
    bool uuidSeen = false;
    size_t moovIndex = 0;
    size_t uuidIndex = 0;
    bool change = false;
};

// Lists the boxes worth keeping in file order and finds out whether a new layout would help. An
// order of type, movie, media needs no change, while media before the movie does, and so does an
// XMP box that comes after the media.
TopLevelLayout ScanTopLevelLayout(XMP_IO* stream, XMP_Uns64 fileEnd)
{
    TopLevelLayout layout;
    bool mdatBefore = false, mdatSeen = false;
    bool decided = false;
    for (XMP_Uns64 offset = 0; offset < fileEnd;) {
        BoxInfo info;
        const XMP_Uns64 next = GetBoxInfo(stream, offset, fileEnd, &info, Seek::ToBox, Errors::Quiet);
        // Free space and 'wide' boxes are not listed, so the rebuilt file is without them.
        if (info.headerSize >= 8 && !IsFreeSpace(info.boxType) && info.boxType != k_wide) {
            LayoutInfo box{info.boxType, next - offset, offset, 0};
            if (info.boxType == k_mdat) {
                mdatSeen = true;
            } else if (info.boxType == k_moov && !layout.moovSeen) {
                layout.moovSeen = true;
                layout.moovIndex = layout.boxes.size();
                // Asked at the moment the box is met, so that media coming later does not count.
                mdatBefore = mdatBefore || mdatSeen;
            } else if (info.boxType == k_uuid && !layout.uuidSeen && StartsWithXMPUUID(stream, info.contentSize)) {
                layout.uuidSeen = true;
                layout.uuidIndex = layout.boxes.size();
                mdatBefore = mdatBefore || mdatSeen;
            }
            layout.boxes.push_back(box);
        }
        if (!decided && layout.moovSeen && layout.uuidSeen) {
            decided = true;
            layout.change = mdatBefore;
        }
        if (next <= offset)
            break;
        offset = next;
    }
    // A file with only one of the two boxes, or with neither, is judged by what was seen up to its
    // end.
    if (!decided)
        layout.change = mdatBefore;
    return layout;
}

// A track's chunk offset table: 'stco' with 4-byte entries or 'co64' with 8-byte ones.
struct ChunkOffsetTable {
    MOOV_Manager::BoxRef box;
    XMP_Uns32 width;
};

// Finds each track's table under trak/mdia/minf/stbl. A track that lacks one of these levels is
// passed over, as it has no offsets to correct.
std::vector<ChunkOffsetTable> ChunkOffsetTables(MOOV_Manager& movie, XMP_Uns64 fileEnd, XMPFiles* parent)
{
    const MOOV_Manager::BoxRef moovRef = movie.GetBox("moov", nullptr);
    XMP_Enforce(moovRef != 0);
    std::vector<ChunkOffsetTable> tables;
    MOOV_Manager::BoxInfo moovInfo;
    movie.GetBoxInfo(moovRef, &moovInfo);
    for (XMP_Uns32 i = 0; i < moovInfo.childCount; ++i) {
        MOOV_Manager::BoxInfo trakInfo;
        const MOOV_Manager::BoxRef trak = movie.GetNthChild(moovRef, i, &trakInfo);
        if (trakInfo.boxType != k_trak)
            continue;
        MOOV_Manager::BoxRef stbl = movie.GetTypeChild(trak, k_mdia, nullptr);
        stbl = stbl ? movie.GetTypeChild(stbl, k_minf, nullptr) : nullptr;
        stbl = stbl ? movie.GetTypeChild(stbl, k_stbl, nullptr) : nullptr;
        if (!stbl)
            continue;
        if (MOOV_Manager::BoxRef stco = movie.GetTypeChild(stbl, k_stco, nullptr)) {
            // Moved offsets may lie anywhere in the new file, and 4-byte entries cannot name
            // places beyond 4 GiB.
            if (fileEnd >= 0xFFFFFFFF)
                FailFile(parent, kXMPErr_BadFileFormat, "Large MPEG-4 file must use 'co64' boxes");
            tables.push_back({stco, 4});
        } else if (MOOV_Manager::BoxRef co64 = movie.GetTypeChild(stbl, k_co64, nullptr)) {
            tables.push_back({co64, 8});
        }
    }
    return tables;
}

// The optimised order: the file type, the movie, the XMP, the other boxes, the media data last, each given its new
// offset. Answers the bytes they hold.
XMP_Uns64 OrderForOptimizedLayout(TopLevelLayout& layout, std::vector<LayoutInfo*>* order)
{
    std::vector<LayoutInfo>& boxes = layout.boxes;
    // The order holds pointers into layout.boxes, so that vector must not grow from here on.
    // Through them the new offsets reach the list that RewriteChunkOffsets reads.
    if (!boxes.empty() && boxes.front().boxType == k_ftyp)
        order->push_back(&boxes.front());
    if (layout.moovSeen)
        order->push_back(&boxes[layout.moovIndex]);
    if (layout.uuidSeen)
        order->push_back(&boxes[layout.uuidIndex]);
    for (LayoutInfo& box : boxes)
        if (std::find(order->begin(), order->end(), &box) == order->end() && box.boxType != k_mdat)
            order->push_back(&box);
    // Several media boxes keep their order among themselves.
    for (LayoutInfo& box : boxes)
        if (box.boxType == k_mdat)
            order->push_back(&box);
    XMP_Uns64 running = 0;
    XMP_Uns64 total = 0;
    for (LayoutInfo* box : *order) {
        // With a file type box of 32 bytes and a movie of 5000, the offsets are 0 and 32, and the
        // next box starts at 5032.
        box->newOffset = running;
        running += box->boxSize;
        total += box->boxSize;
    }
    return total;
}

// Each chunk offset moved by as much as the box it points into moved, written over the copied movie box.
void RewriteChunkOffsets(XMP_IO* temp, MOOV_Manager& movie, const std::vector<ChunkOffsetTable>& tables,
                         const std::vector<LayoutInfo>& boxes, XMP_Uns64 newMoovOffset, XMPFiles* parent)
{
    // Keyed by each box's last byte, so lower_bound with an offset finds the first box that ends
    // at or after it. That box holds the offset unless it also starts after it, which is the case
    // when the offset points into dropped space.
    std::map<XMP_Uns64, const LayoutInfo*> byLastByte;
    for (const LayoutInfo& box : boxes)
        byLastByte[box.oldOffset + box.boxSize - 1] = &box;
    for (const ChunkOffsetTable& table : tables) {
        MOOV_Manager::BoxInfo info;
        movie.GetBoxInfo(table.box, &info);
        // The content is 4 bytes of version and flags, 4 of count, and then the entries. The count
        // is widened to 64 bits so that the product with the entry width cannot overflow before it
        // is compared.
        const XMP_Uns64 count = info.contentSize >= 8 ? GetUns32BE(info.content + 4) : 0;
        if (info.contentSize < 8 || info.contentSize < 8 + table.width * count)
            FailFile(parent, kXMPErr_BadFileFormat, "Bad 'stco' size or count");
        std::vector<XMP_Uns8> entries(size_t(table.width * count));
        for (XMP_Uns64 i = 0; i < count; ++i) {
            const XMP_Uns8* entry = info.content + 8 + table.width * i;
            const XMP_Uns64 old = table.width == 4 ? GetUns32BE(entry) : GetUns64BE(entry);
            const auto found = byLastByte.lower_bound(old);
            if (found == byLastByte.end() || old < found->second->oldOffset)
                FailFile(parent, kXMPErr_BadFileFormat, "Offset from 'stco' or 'co64' is not into kept box");
            // For media that moved from 40 to 5032, the offset 540 becomes 5532. A box that moved
            // towards the front works too, because the unsigned sum wraps round to the right
            // value.
            const XMP_Uns64 moved = old + found->second->newOffset - found->second->oldOffset;
            XMP_Uns8* out = entries.data() + table.width * i;
            if (table.width == 4) {
                PutUns32BE(XMP_Uns32(moved), out);
            } else {
                PutUns32BE(XMP_Uns32(moved >> 32), out);
                PutUns32BE(XMP_Uns32(moved), out + 4);
            }
        }
        // The entries start behind the table's header and its first 8 bytes. The table keeps its
        // length, so neither the movie box nor the layout worked out from its size changes.
        temp->Seek(XMP_Int64(newMoovOffset + movie.GetParsedOffset(table.box) + movie.GetHeaderSize(table.box) + 8),
                   kXMP_SeekFromStart);
        if (!entries.empty())
            temp->Write(entries.data(), XMP_Uns32(entries.size()));
    }
}

} // namespace

// Writes the file anew with the movie and XMP in front of the media. The new arrangement is built
// in a temporary stream that replaces the file only at the end, so an error or an abort on the way
// leaves the original's bytes alone.
void MPEG4_MetaHandler::OptimizeFileLayout()
{
    XMP_IO* stream = parent->ioRef.get();
    const XMP_Uns64 fileEnd = cutAt ? *cutAt : XMP_Uns64(stream->Length());
    if (fileEnd == 0)
        return;
    TopLevelLayout layout = ScanTopLevelLayout(stream, fileEnd);
    if (!layout.change)
        return;

    // The movie box as it now stands in the file (an update may have moved it; an XMP-only open never read it).
    if (!layout.moovSeen)
        return; // nothing to fix and no movie to put first
    MOOV_Manager movie;
    const LayoutInfo& moovBox = layout.boxes[layout.moovIndex];
    if (moovBox.boxSize > kMaxMoovSize)
        XMP_Throw("Oversize 'moov' box", kXMPErr_EnforceFailure);
    movie.fullSubtree.resize(size_t(moovBox.boxSize));
    stream->Seek(XMP_Int64(moovBox.oldOffset), kXMP_SeekFromStart);
    stream->Read(movie.fullSubtree.data(), XMP_Uns32(moovBox.boxSize), true);
    movie.ParseMemoryTree(fileMode);
    // Gathered before any copying, so a file whose tables cannot be corrected is refused early.
    const std::vector<ChunkOffsetTable> tables = ChunkOffsetTables(movie, fileEnd, parent);

    std::vector<LayoutInfo*> order;
    const XMP_Uns64 total = OrderForOptimizedLayout(layout, &order);
    if (XMP_ProgressTracker* tracker = parent->progressTracker.get())
        tracker->AddTotalWork(float(total));
    XMP_IO* temp = stream->DeriveTemp();
    XMP_Enforce(temp != 0);
    // Appends the boxes one after another, so the sequence must be the very one from which the new
    // offsets were summed.
    for (const LayoutInfo* box : order) {
        stream->Seek(XMP_Int64(box->oldOffset), kXMP_SeekFromStart);
        XIO::Copy(stream, temp, XMP_Int64(box->boxSize), parent->abortProc, parent->abortArg);
    }
    // Has to follow the copy, since it overwrites entries inside the movie box that now stands in
    // the temporary stream.
    RewriteChunkOffsets(temp, movie, tables, layout.boxes, layout.boxes[layout.moovIndex].newOffset, parent);
    // The boxes were listed only up to the cut, so the new file has no garbage left to remove.
    cutAt.reset();
    stream->AbsorbTemp();
}
