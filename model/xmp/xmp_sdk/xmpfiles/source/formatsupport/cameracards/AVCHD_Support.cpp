/*
 * Gathers what an AVCHD card records about a clip in its binary files and turns it into XMP
 * properties. ReadAVCHDLegacyMetadata fills one record, first from the clip information file, then
 * from a playlist that plays the clip, whose marks lead to the shot's date, name and timecode.
 * Block addresses are relative to an enclosing block, so callers add the base and seek before
 * handing the stream on. AVCHD_ImportLegacyMetadata runs last and works from the record alone,
 * using its present flags to tell what was found.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/AVCHD_Support.hpp"

#include "model/xmp/xmp_sdk/source/Host_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMPFiles_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/cameracards/CameraCard_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

namespace {

// Big-endian reads that demand every byte; a short file or a seek past its end throws.
class Reader {
public:
    explicit Reader(XMPFiles_IO& stream) : stream(stream) {}

    XMP_Uns8 U8()
    {
        XMP_Uns8 byte = 0;
        stream.Read(&byte, 1, true);
        return byte;
    }
    XMP_Uns16 U16()
    {
        XMP_Uns8 b[2];
        stream.Read(b, 2, true);
        return static_cast<XMP_Uns16>((b[0] << 8) | b[1]);
    }
    XMP_Uns32 U32()
    {
        XMP_Uns8 b[4];
        stream.Read(b, 4, true);
        return (XMP_Uns32(b[0]) << 24) | (XMP_Uns32(b[1]) << 16) | (XMP_Uns32(b[2]) << 8) | b[3];
    }
    // A zero count does not touch the stream, so Text(0) gives an empty string even at the end of
    // the file.
    void Bytes(void* out, XMP_Uns32 count)
    {
        if (count)
            stream.Read(out, count, true);
    }
    std::string Text(XMP_Uns32 count)
    {
        std::string text(count, '\0');
        Bytes(text.data(), count);
        return text;
    }
    void Skip(XMP_Int64 count) { stream.Seek(count, kXMP_SeekFromCurrent); }
    void SeekTo(XMP_Int64 offset) { stream.Seek(offset, kXMP_SeekFromStart); }
    XMP_Int64 Offset() { return stream.Offset(); }

private:
    // Held by reference: several Readers on one stream share its position, which lets
    // ReadAVCHDExtensionData carry on where its caller has just sought.
    XMPFiles_IO& stream;
};

// Null when the path is not a plain file, which callers treat as nothing to read.
std::unique_ptr<XMPFiles_IO> OpenReadOnly(const std::string& path)
{
    if (Host_IO::GetFileMode(path.c_str()) != Host_IO::kFMode_IsFile)
        return nullptr;
    return XMPFiles_IO::New_XMPFiles_IO(path.c_str(), true);
}

// The file holds three characters without a terminator; the fourth byte makes it a C string.
void ReadLanguage(Reader& in, char (&language)[4])
{
    in.Bytes(language, 3);
    language[3] = '\0';
}

// Walks the clip information file: header with block addresses, then the stream list, then the
// optional extension. Returns false for a wrong signature or an extension it does not accept, but
// true when there is no extension, since stream data alone is usable.
bool ReadClipFile(XMPFiles_IO& stream, AVCHD_LegacyMetadata& record)
{
    Reader in(stream);
    if (in.Text(4) != "HDMV" || in.Text(4) != "0100")
        return false;
    in.Skip(4); // sequence information
    const XMP_Uns32 programInfoStart = in.U32();
    in.Skip(8); // characteristic points, clip marks
    const XMP_Uns32 extensionStart = in.U32();

    in.SeekTo(programInfoStart);
    in.Skip(4 + 2 + 4 + 2); // length, sequences, first source packet, program map PID
    const XMP_Uns8 streams = in.U8();
    in.Skip(1);
    // Where two streams are of the same kind, the later one overwrites the earlier.
    for (XMP_Uns8 i = 0; i < streams; ++i) {
        in.Skip(2); // stream PID
        const XMP_Uns8 codingLength = in.U8();
        // The length counts from the byte after itself, so the end is taken here, before the
        // coding type is read.
        const XMP_Int64 codingEnd = in.Offset() + codingLength;
        const XMP_Uns8 codingType = in.U8();
        if (codingType == 0x1B) {
            const XMP_Uns8 formatAndRate = in.U8();
            record.video.present = true;
            // One byte packs two values: 0x41 gives video format 4 and frame rate 1.
            record.video.videoFormat = formatAndRate >> 4;
            record.video.frameRate = formatAndRate & 0x0F;
            record.video.aspectRatio = in.U8() >> 4;
            in.Skip(1);
        } else if (codingType == 0x80 || codingType == 0x81) {
            const XMP_Uns8 typeAndFrequency = in.U8();
            record.audio.present = true;
            record.audio.presentationType = typeAndFrequency >> 4;
            record.audio.samplingFrequency = typeAndFrequency & 0x0F;
            ReadLanguage(in, record.audio.language);
        } else if (codingType == 0x90) {
            record.presentationGraphics.present = true;
            ReadLanguage(in, record.presentationGraphics.language);
        } else if (codingType == 0x91) {
            record.interactiveGraphics.present = true;
            ReadLanguage(in, record.interactiveGraphics.language);
        }
        // Seeks to the stated end whatever was read, which steps over unknown coding types and
        // over trailing bytes of known ones.
        in.SeekTo(codingEnd);
    }

    if (extensionStart == 0)
        return true;
    in.SeekTo(extensionStart);
    AVCHD_blkExtensionData extension;
    if (!ReadAVCHDExtensionData(stream, extension))
        return false;
    // A zero length is an empty block, not an error; the remaining fields were not read and must
    // not be used.
    if (extension.length == 0)
        return true;
    // The data block address counts from the start of the extension data, not from the start of
    // the file. It is widened to 64 bits before adding so that the sum cannot wrap.
    const XMP_Int64 clipExtension = XMP_Int64(extensionStart) + extension.dataBlockStartAddress;
    in.SeekTo(clipExtension);
    if (in.Text(4) != "CLEX")
        return false;
    auto& clip = record.clipExtension;
    clip.present = true;
    in.Bytes(clip.typeIndicator2, 4);
    clip.programInfoExtStartAddress = in.U32();
    clip.makersPrivateDataStartAddress = in.U32();
    // The fixed fields read so far end at byte 16 of the block; the information part wanted next
    // begins at byte 40.
    in.SeekTo(clipExtension + 40);
    clip.clipInfoExtLength = in.U32();
    clip.makerID = in.U16();
    clip.makerModelCode = in.U16();
    // Only the layout of maker 0x0103 is known here, so the private data of other makers is left
    // unread. Index 0 picks the first entry; a clip has no mark to choose by.
    if (clip.makersPrivateDataStartAddress != 0 && clip.makerID == 0x0103) {
        in.SeekTo(clipExtension + clip.makersPrivateDataStartAddress);
        if (!ReadAVCHDMakersPrivateData(stream, 0, clip.makersPrivateData))
            return false;
    }
    return true;
}

// Reads the tagged fields of one entry up to entryEnd. The stream must stand just past the 32
// bytes that follow the version byte. Each field is a tag, a filler byte and a 2-byte length, then
// its data.
void ReadSelectedEntry(Reader& in, XMP_Int64 entryEnd, AVCHD_blkMakersPrivateData& out)
{
    auto& entry = out.selectedEntry;
    // 19 bytes of fixed fields stand before the first tag.
    in.Skip(4 + 1 + 4 + 1 + 7 + 2);
    while (in.Offset() < entryEnd) {
        const XMP_Uns8 tag = in.U8();
        in.Skip(1);
        const XMP_Uns16 length = in.U16();
        // Taken right after the length field, so the seek at the foot of the loop lands on the
        // next tag however much of this one was used. The 4-byte field header moves the loop on
        // even when the length is zero.
        const XMP_Int64 next = in.Offset() + length;
        switch (tag) {
        case 0x20:
            entry.sub20.present = true;
            entry.sub20.shotMark = in.U8();
            in.Skip(3);
            break;
        case 0x21:
            entry.sub21.present = true;
            entry.sub21.characterSet = in.U8();
            entry.sub21.length = in.U8();
            // Text fields are kept raw, with their character set and length, and are converted
            // only at import. The whole 32-byte field is read whatever the length says.
            in.Bytes(entry.sub21.creator, 32);
            in.Skip(1 + 1 + 32);
            break;
        case 0x22:
            entry.sub22.present = true;
            in.Skip(2 + 2);
            entry.sub22.characterSet = in.U8();
            entry.sub22.length = in.U8();
            in.Bytes(entry.sub22.serialNumber, 24);
            in.Skip(2);
            break;
        case 0x23:
            entry.sub23.present = true;
            in.Skip(1 + 1 + 32 + 1 + 7 + 1 + 7 + 2);
            break;
        case 0x24:
            entry.sub24.present = true;
            in.Skip(1 + 40);
            entry.sub24.characterSet = in.U8();
            entry.sub24.length = in.U8();
            in.Bytes(entry.sub24.location, 64);
            in.Skip(1);
            break;
        default:
            break;
        }
        in.SeekTo(next);
    }
}

// Reads the blocks of maker 0x0103 and keeps only the entry at entryIndex. hasPrivateData is set
// once a block with content turns up, and it later decides whether the playlist's private data is
// read at all.
void ReadPanasonicData(Reader& in, XMP_Uns16 entryIndex, AVCHD_blkMakersPrivateData& out)
{
    out.numberOfBlocks = in.U16();
    in.Skip(2);
    for (XMP_Uns16 block = 0; block < out.numberOfBlocks; ++block) {
        const XMP_Uns8 tag = in.U8();
        if (tag == 0xE0) {
            in.Skip(1 + 2 + 16);
            out.hasPrivateData = true;
        } else if (tag == 0xE2) {
            in.Skip(1 + 2);
            in.Bytes(out.blockE2.globalClipID, 32);
            in.Skip(4 + 4);
            out.blockE2.present = true;
            out.hasPrivateData = true;
        } else if (tag == 0xF0) {
            in.Skip(1 + 2 + 4);
            const XMP_Uns16 entries = in.U16();
            in.Skip(2);
            out.blockF0.numberOfEntries = entries;
            // An F0 block without entries does not count as private data.
            if (entries > 0)
                out.hasPrivateData = true;
            for (XMP_Uns16 index = 0; index < entries; ++index) {
                const XMP_Uns8 type = in.U8();
                in.Skip(1);
                const XMP_Uns16 length = in.U16();
                // The length starts with the version byte, so the end is measured before that byte
                // is read.
                const XMP_Int64 entryEnd = in.Offset() + length;
                const XMP_Uns8 version = in.U8();
                if (type == 0x40 && version == 1) {
                    in.Skip(32);
                    // The index counts entries of every type, not just those of type 0x40, so the
                    // wanted entry is taken only if it is of the right type and version itself.
                    if (index == entryIndex) {
                        out.blockF0.entrySelected = true;
                        out.selectedEntry.present = true;
                        out.selectedEntry.type = type;
                        out.selectedEntry.length = length;
                        out.selectedEntry.version = version;
                        ReadSelectedEntry(in, entryEnd, out);
                    }
                }
                in.SeekTo(entryEnd);
            }
        }
    }
}

} // namespace

// Expects the stream at the block's start. An empty block returns true with only the length set,
// so callers must test the length before using the addresses. Otherwise exactly one data entry of
// type 0x1000 is accepted.
bool ReadAVCHDExtensionData(XMPFiles_IO& stream, AVCHD_blkExtensionData& out)
{
    Reader in(stream);
    out.length = in.U32();
    if (out.length == 0)
        return true;
    out.dataBlockStartAddress = in.U32();
    in.Skip(3);
    out.numberOfDataEntries = in.U8();
    if (out.numberOfDataEntries != 1)
        return false;
    out.dataType = in.U16();
    if (out.dataType != 0x1000)
        return false;
    out.dataVersion = in.U16();
    out.dataStartAddress = in.U32();
    out.dataLength = in.U32();
    return true;
}

// Expects the stream at the block's start, which it notes because the addresses inside are
// relative to it. Unlike the extension block, a zero length is a failure here.
bool ReadAVCHDMakersPrivateData(XMPFiles_IO& stream, XMP_Uns16 entryIndex, AVCHD_blkMakersPrivateData& out)
{
    Reader in(stream);
    const XMP_Int64 start = in.Offset();
    out.length = in.U32();
    if (out.length == 0)
        return false;
    out.present = true;
    out.dataBlockStartAddress = in.U32();
    in.Skip(3);
    out.numberOfMakerEntries = in.U8();
    for (XMP_Uns8 i = 0; i < out.numberOfMakerEntries; ++i) {
        // Each entry is read from its own place, so the scan goes on after a maker's private data.
        in.SeekTo(start + 12 + 12 * XMP_Int64(i));
        const XMP_Uns16 makerID = in.U16();
        const XMP_Uns16 modelCode = in.U16();
        const XMP_Uns32 dataStart = in.U32();
        in.Skip(4);
        if (makerID != 0x0103)
            continue;
        out.makerID = makerID;
        out.makerModelCode = modelCode;
        // ReadPanasonicData leaves the stream somewhere in the data area, which is why the loop
        // seeks afresh for each table row: the header takes 12 bytes and each row 12, so row 2
        // starts at 36.
        in.SeekTo(start + dataStart);
        ReadPanasonicData(in, entryIndex, out);
    }
    return true;
}

namespace {

using PlaylistExtension = decltype(AVCHD_LegacyMetadata::playlistExtension);
using MarkExtension = decltype(AVCHD_LegacyMetadata::markExtension);

// The play item that plays the clip, found by the first five characters of its name; -1 where none does.
XMP_Int32 PlayItemOfClip(Reader& in, XMP_Uns32 playlistStart, const std::string& clipName)
{
    in.SeekTo(playlistStart);
    // Steps over the block length and two more bytes to the item count.
    in.Skip(4 + 2);
    const XMP_Uns16 items = in.U16();
    in.Skip(2);
    // The file stores five characters per item, so a shorter clip name can match nothing and a
    // longer one matches by its start.
    const std::string wanted = clipName.substr(0, 5);
    XMP_Int32 item = -1;
    // The first match ends the scan. The index is 32 bits wide so that -1 stays distinct from
    // every 16-bit item number.
    for (XMP_Uns16 i = 0; i < items && item < 0; ++i) {
        const XMP_Uns16 length = in.U16();
        const XMP_Int64 next = in.Offset() + length;
        if (in.Text(5) == wanted)
            item = i;
        in.SeekTo(next);
    }
    return item;
}

// The entry mark of that play item; -1 where there is none.
XMP_Int32 EntryMarkOfItem(Reader& in, XMP_Uns32 marksStart, XMP_Int32 item)
{
    in.SeekTo(marksStart);
    if (in.U32() == 0)
        return -1;
    const XMP_Uns16 marks = in.U16();
    XMP_Int32 mark = -1;
    for (XMP_Uns16 k = 0; k < marks && mark < 0; ++k) {
        // A mark takes 14 bytes: 1 skipped, the type, a 2-byte item reference and 10 more skipped.
        // All of them are consumed before the test, which keeps the scan aligned.
        in.Skip(1);
        const XMP_Uns8 type = in.U8();
        const XMP_Uns16 reference = in.U16();
        in.Skip(10);
        // Only marks of type 1 count; the first that refers to the item wins.
        if (type == 1 && reference == item)
            mark = k;
    }
    return mark;
}

// The playlist's own extension block ("PLEX"): where its mark extension and maker's data begin, and its name.
bool ReadPlaylistExtensionBlock(Reader& in, XMP_Int64 playlistExtension, PlaylistExtension& plex)
{
    in.SeekTo(playlistExtension);
    if (in.Text(4) != "PLEX")
        return false;
    plex.present = true;
    in.Skip(4);
    plex.markExtStartAddress = in.U32();
    plex.makersPrivateDataStartAddress = in.U32();
    in.Skip(24);
    plex.playlistInfoLength = in.U32();
    // A shorter information part is refused before the name inside it is read.
    if (plex.playlistInfoLength < 280)
        return false;
    in.Skip(2 + 2 + 4 + 2 + 1 + 7 + 1 + 1);
    plex.nameLength = in.U8();
    plex.name = in.Text(plex.nameLength);
    return true;
}

// The mark extension's entry for the clip's mark: its recording time and zone, shot name and start timecode.
bool ReadMarkExtensionEntry(Reader& in, XMP_Int64 at, XMP_Int32 mark, MarkExtension& marksExt)
{
    in.SeekTo(at);
    marksExt.length = in.U32();
    if (marksExt.length == 0)
        return false;
    marksExt.numberOfEntries = in.U16();
    // A mark past the last entry is not a failure: the playlist still counts as found, but
    // entryPresent is not set here.
    if (XMP_Uns16(mark) < marksExt.numberOfEntries) {
        // Entries have a fixed size of 66 bytes, so mark 3 lies 198 bytes past the count. The
        // reads and skips below add up to the same 66.
        in.Skip(66 * XMP_Int64(mark));
        marksExt.entryPresent = true;
        in.Skip(2 + 2 + 3);
        marksExt.recordingFlags = in.U8();
        in.Skip(2);
        marksExt.timeZone = in.U8();
        in.Bytes(marksExt.recordTime, 7);
        marksExt.characterSet = in.U8();
        marksExt.shotNameLength = in.U8();
        in.Bytes(marksExt.shotName, 24);
        in.Skip(16);
        in.Bytes(marksExt.startTimecode, 4);
        in.Skip(2);
    }
    return true;
}

} // namespace

// Returns true only if this playlist plays the clip and its extension can be read. The clip file
// must have been read into the record first, since its private data decides whether the playlist's
// is fetched.
bool ReadAVCHDLegacyPlaylistFile(const std::string& path, const std::string& clipName, AVCHD_LegacyMetadata& record)
{
    try {
        std::unique_ptr<XMPFiles_IO> stream = OpenReadOnly(path);
        if (!stream)
            return false;
        Reader in(*stream);
        if (in.Text(4) != "MPLS" || in.Text(4) != "0100")
            return false;
        const XMP_Uns32 playlistStart = in.U32();
        const XMP_Uns32 marksStart = in.U32();
        const XMP_Uns32 extensionStart = in.U32();
        // Without an extension there is nothing to gain from this playlist, so the caller should
        // try another.
        if (extensionStart == 0)
            return false;

        // The chain is clip name to play item, item to mark, and mark to extension entry; a break
        // in it means the playlist is not the wanted one.
        const XMP_Int32 item = PlayItemOfClip(in, playlistStart, clipName);
        if (item < 0)
            return false;
        const XMP_Int32 mark = EntryMarkOfItem(in, marksStart, item);
        if (mark < 0)
            return false;

        in.SeekTo(extensionStart);
        AVCHD_blkExtensionData extension;
        if (!ReadAVCHDExtensionData(*stream, extension))
            return false;
        if (extension.length == 0)
            return true;
        const XMP_Int64 playlistExtension = XMP_Int64(extensionStart) + extension.dataBlockStartAddress;
        auto& plex = record.playlistExtension;
        // The order matters: the first call fills in the address that the second one uses, and the
        // second is skipped when the first fails.
        if (!ReadPlaylistExtensionBlock(in, playlistExtension, plex) ||
            !ReadMarkExtensionEntry(in, playlistExtension + plex.markExtStartAddress, mark, record.markExtension))
            return false;

        if (plex.makersPrivateDataStartAddress != 0 && record.clipExtension.makersPrivateData.hasPrivateData) {
            in.SeekTo(playlistExtension + plex.makersPrivateDataStartAddress);
            // The mark number doubles as the entry index, so the private entry belongs to the same
            // shot as the mark extension's entry.
            if (!ReadAVCHDMakersPrivateData(*stream, XMP_Uns16(mark), record.playlistMakersPrivateData))
                return false;
        }
        return true;
    } catch (const XMP_Error&) {
        // A short or damaged playlist does not play the clip; the search goes on.
        return false;
    }
}

// The clip file is read once, then playlists are tried until one fits, and playlistPath names the
// one that did. A clip without the extension block succeeds at once and leaves playlistPath as it
// was passed in.
bool ReadAVCHDLegacyMetadata(const std::string& clipInfoPath, const std::string& root, const std::string& clipName,
                             AVCHD_LegacyMetadata& record, std::string& playlistPath)
{
    record = AVCHD_LegacyMetadata();
    try {
        std::unique_ptr<XMPFiles_IO> clipFile = OpenReadOnly(clipInfoPath);
        if (!clipFile)
            return false;
        const bool clipRead = ReadClipFile(*clipFile, record);
        // Closes the clip file before any playlist is opened.
        clipFile.reset();
        if (!clipRead)
            return false;
        if (!record.clipExtension.present)
            return true;

        const std::string folder = root + "/BDMV/PLAYLIST";
        // The playlist named after the clip is tried first, with both spellings of the extension
        // for file systems that tell case apart. Only then is the whole folder searched.
        for (const char* ext : {".mpl", ".MPL"}) {
            playlistPath = folder + "/" + clipName + ext;
            if (Host_IO::Exists(playlistPath.c_str()) && ReadAVCHDLegacyPlaylistFile(playlistPath, clipName, record))
                return true;
        }
        if (Host_IO::GetFileMode(folder.c_str()) != Host_IO::kFMode_IsFolder)
            return false;
        Host_IO::AutoFolder listing;
        listing.folder = Host_IO::OpenFolder(folder.c_str());
        std::string child;
        while (Host_IO::GetNextChild(listing.folder, &child)) {
            playlistPath = folder + "/" + child;
            // Skips subfolders before trying to open the child.
            if (Host_IO::GetFileMode(playlistPath.c_str()) == Host_IO::kFMode_IsFile &&
                ReadAVCHDLegacyPlaylistFile(playlistPath, clipName, record))
                return true;
        }
        return false;
    } catch (const XMP_Error&) {
        // A short or damaged file, or a listing that breaks off, ends the read; the record keeps what came
        // before the fault.
        return false;
    }
}

// Character set 2 is UTF-16 big-endian, and its length counts units, not bytes. Length and field
// size both limit the text: a length of 40 in a 32-byte field gives 16 units.
std::string AVCHD_StringFieldToXMP(XMP_Uns8 length, XMP_Uns8 characterSet, const XMP_Uns8* bytes, XMP_Uns8 fieldSize)
{
    std::string text;
    if (characterSet == 2) {
        const size_t units = std::min<size_t>(fieldSize / 2, length);
        // The field size is a single byte, so there are at most 127 units. Each needs at most 3
        // bytes of UTF-8, 381 in all, which fits the output buffer.
        UTF16Unit in[128];
        // Copied rather than cast, because the field may lie at an address not aligned for 16-bit
        // units.
        std::memcpy(in, bytes, units * 2);
        XMP_Uns8 out[512];
        size_t read = 0, written = 0;
        try {
            UTF16BE_to_UTF8(in, units, out, sizeof out, &read, &written);
        } catch (const XMP_Error&) {
            // A broken surrogate pair: the text is what was converted before it.
        }
        text.assign(reinterpret_cast<const char*>(out), written);
    } else {
        const std::string raw(reinterpret_cast<const char*>(bytes), std::min<size_t>(fieldSize, length));
        // Bytes that are not UTF-8 come from the device's own encoding.
        ReconcileUtils::NativeToUTF8(raw, &text);
    }
    // A camera pads with zero bytes; the text ends at the first.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

namespace {

void Append(std::string* out, unsigned value)
{
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out->append(digits, result.ptr);
}

void AppendTwo(std::string* out, unsigned value)
{
    if (value < 10)
        out->push_back('0');
    Append(out, value);
}

// Pads to four digits: 0x103 becomes "0x0103". Used for makers and models that have no name in the
// tables.
std::string Hex4(XMP_Uns16 value)
{
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, unsigned(value), 16);
    std::string text(digits, result.ptr);
    return "0x" + std::string(4 - std::min<size_t>(4, text.size()), '0') + text;
}

// The shot date from the BCD bytes and the time zone byte.
std::string ShotDate(const XMP_Uns8 (&bcd)[7], XMP_Uns8 zone)
{
    std::string date;
    // Each byte holds two decimal digits, and kAfter tells what follows it. 20 09 03 15 12 30 45
    // gives "2009-03-15T12:30:45"; the first byte has no separator because the year spans two.
    for (int i = 0; i < 7; ++i) {
        Append(&date, bcd[i] >> 4);
        Append(&date, bcd[i] & 0x0F);
        static const char kAfter[] = {'\0', '-', '-', 'T', ':', ':', '\0'};
        if (kAfter[i])
            date.push_back(kAfter[i]);
    }
    // Bits 1 to 4 hold the hours, bit 0 a half hour and bit 5 the minus sign: 0x2A gives "-05:00"
    // and 0x13 gives "+09:30". Fifteen hours means no usable zone and is written as "+00:00".
    const unsigned hours = (zone >> 1) & 0x0F;
    if (hours == 15) {
        date += "+00:00";
        return date;
    }
    date.push_back((zone & 0x20) && hours != 0 ? '-' : '+');
    AppendTwo(&date, hours);
    date += (zone & 0x01) ? ":30" : ":00";
    return date;
}

void ImportTimecode(SXMPMeta& xmp, const AVCHD_LegacyMetadata& record)
{
    const XMP_Uns8* tc = record.markExtension.startTimecode;
    // Four FF bytes mean that no timecode was recorded.
    if (tc[0] == 0xFF && tc[1] == 0xFF && tc[2] == 0xFF && tc[3] == 0xFF)
        return;
    // The drop flag shares a byte with the frame count and matters only at frame rates 4 and 7.
    const bool drop = tc[0] & 0x40;
    const char* scale = nullptr;
    const char* sampleSize = nullptr;
    std::string format;
    char separator = ':';
    switch (record.video.frameRate) {
    case 1:
        scale = "24000", sampleSize = "1001", format = "23976Timecode";
        break;
    case 2:
        scale = "24", sampleSize = "1", format = "24Timecode";
        break;
    case 3:
    case 6:
        scale = "25", sampleSize = "1", format = "25Timecode";
        break;
    case 4:
    case 7:
        scale = "30000", sampleSize = "1001", format = drop ? "2997DropTimecode" : "2997NonDropTimecode";
        separator = drop ? ';' : ':';
        break;
    default:
        // With a frame rate outside the table none of the four timecode values is set, so XMP
        // never gets a time without its format.
        return;
    }
    std::string value;
    // The bytes are stored backwards, frames first and hours last. The masks strip the flag bits
    // from the tens: 52 34 25 01 reads as 01, 25, 34, 12, joined by ";" when the drop flag in 52
    // applies and by ":" otherwise.
    const unsigned digits[8] = {unsigned(tc[3] >> 4) & 0x3u, tc[3] & 0x0Fu, unsigned(tc[2] >> 4) & 0x7u, tc[2] & 0x0Fu,
                                unsigned(tc[1] >> 4) & 0x7u, tc[1] & 0x0Fu, unsigned(tc[0] >> 4) & 0x3u, tc[0] & 0x0Fu};
    for (int i = 0; i < 8; ++i) {
        Append(&value, digits[i]);
        if (i % 2 == 1 && i < 7)
            value.push_back(separator);
    }
    xmp.SetProperty(kXMP_NS_DM, "startTimeScale", scale, kXMP_DeleteExisting);
    xmp.SetProperty(kXMP_NS_DM, "startTimeSampleSize", sampleSize, kXMP_DeleteExisting);
    xmp.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeValue", value.c_str(), 0);
    xmp.SetStructField(kXMP_NS_DM, "startTimecode", kXMP_NS_DM, "timeFormat", format.c_str(), 0);
}

// Null means the combination is not one the table allows, and the caller then sets nothing.
const char* FrameRateText(const AVCHD_LegacyMetadata& record)
{
    // Progressive pictures carried in an interlaced stream. The flag comes from the playlist, so
    // without a mark entry the stream's own format decides alone: rate 3 with format 4 gives
    // "50i", and "25p" once the flag is set.
    const bool progressiveInInterlaced =
        record.markExtension.entryPresent && (record.markExtension.recordingFlags & 6) == 2;
    const XMP_Uns8 format = record.video.videoFormat;
    const bool progressive = format == 5 || format == 6;
    switch (record.video.frameRate) {
    case 1:
        return progressive ? "23.98p" : nullptr;
    case 2:
        return progressive ? "24p" : nullptr;
    case 3:
        return progressive ? "25p" : (progressiveInInterlaced ? "25p" : "50i");
    case 4:
        return progressiveInInterlaced ? "29.97p" : (progressive ? "59.94p" : "59.94i");
    case 6:
        return progressive ? (progressiveInInterlaced ? "25p" : "50p") : nullptr;
    case 7:
        return progressive ? (progressiveInInterlaced ? "29.97p" : "59.94p") : nullptr;
    default:
        return nullptr;
    }
}

// Matched on maker and code together, since codes are only unique within a maker. Null for an
// unknown pair.
const char* ModelName(XMP_Uns16 maker, XMP_Uns16 code)
{
    static const struct {
        XMP_Uns16 maker;
        XMP_Uns16 code;
        const char* name;
    } kModels[] = {
        {0x0103, 0x0202, "HD-writer"},     {0x0103, 0x0400, "AG-HSC1U"},
        {0x0103, 0x0401, "AG-HMC70"},      {0x0103, 0x0410, "AG-HMC150"},
        {0x0103, 0x0411, "AG-HMC40"},      {0x0103, 0x0412, "AG-HMC80"},
        {0x0103, 0x0413, "AG-3DA1"},       {0x0103, 0x0414, "AG-AF100"},
        {0x0103, 0x0450, "AG-HMR10"},      {0x0103, 0x0451, "AJ-YCX250"},
        {0x0103, 0x0452, "AG-MDR15"},      {0x0103, 0x0490, "AVCCAM Restorer"},
        {0x0103, 0x0491, "AVCCAM Viewer"}, {0x0103, 0x0492, "AVCCAM Viewer for Mac"},
        {0x1011, 0x1000, "HR10"},          {0x1011, 0x2000, "HG10"},
        {0x1011, 0x2001, "HG21"},          {0x1011, 0x3000, "HF100"},
        {0x1011, 0x3003, "HF S10"},
    };
    for (const auto& row : kModels) {
        if (row.maker == maker && row.code == code)
            return row.name;
    }
    return nullptr;
}

} // namespace

// Expects a record filled by ReadAVCHDLegacyMetadata. Simple properties replace existing ones;
// whatever the record lacks is left alone in the XMP, except that the title is always set.
void AVCHD_ImportLegacyMetadata(SXMPMeta& xmp, const AVCHD_LegacyMetadata& record, const std::string& clipName)
{
    const auto& marks = record.markExtension;
    if (marks.entryPresent) {
        xmp.SetProperty(kXMP_NS_DM, "shotDate", ShotDate(marks.recordTime, marks.timeZone).c_str(),
                        kXMP_DeleteExisting);
        const std::string shotName =
            AVCHD_StringFieldToXMP(marks.shotNameLength, marks.characterSet, marks.shotName, 24);
        // An empty or all-padding name must not wipe out one already in the XMP; the text fields
        // further down follow the same rule.
        if (!shotName.empty())
            xmp.SetProperty(kXMP_NS_DM, "shotName", shotName.c_str(), kXMP_DeleteExisting);
        ImportTimecode(xmp, record);
    }

    if (record.video.present) {
        // Indexed by format minus one, so the range test below guards the lookup. Format 5 gives
        // 1280 by 720.
        static const char* const kSizes[][2] = {{"720", "480"},   {"720", "576"},  {"720", "480"},
                                                {"1920", "1080"}, {"1280", "720"}, {"1920", "1080"}};
        const XMP_Uns8 format = record.video.videoFormat;
        if (format >= 1 && format <= 6) {
            xmp.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "w", kSizes[format - 1][0], 0);
            xmp.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "h", kSizes[format - 1][1], 0);
            xmp.SetStructField(kXMP_NS_DM, "videoFrameSize", kXMP_NS_XMP_Dimensions, "unit", "pixels", 0);
        }
        if (const char* rate = FrameRateText(record))
            xmp.SetProperty(kXMP_NS_DM, "videoFrameRate", rate, kXMP_DeleteExisting);
    }

    if (record.audio.present) {
        const XMP_Uns8 type = record.audio.presentationType;
        // Other channel layouts and sampling codes set nothing rather than a guess.
        if (type == 1 || type == 3)
            xmp.SetProperty(kXMP_NS_DM, "audioChannelType", type == 1 ? "Mono" : "Stereo", kXMP_DeleteExisting);
        const XMP_Uns8 frequency = record.audio.samplingFrequency;
        const char* rate = frequency == 1 ? "48000" : frequency == 4 ? "96000" : frequency == 5 ? "192000" : nullptr;
        if (rate)
            xmp.SetProperty(kXMP_NS_DM, "audioSampleRate", rate, kXMP_DeleteExisting);
    }

    const auto& clip = record.clipExtension;
    if (clip.present) {
        const XMP_Uns16 maker = clip.makerID;
        const std::string make = maker == 0x1011   ? "Canon"
                                 : maker == 0x0108 ? "Sony"
                                 : maker == 0x0103 ? "Panasonic"
                                                   : Hex4(maker);
        xmp.SetProperty(kXMP_NS_TIFF, "Make", make.c_str(), kXMP_DeleteExisting);
        // For this maker only Make is written; for the others an unknown model code appears in
        // hex.
        if (maker != 0x0108) {
            const char* name = ModelName(maker, clip.makerModelCode);
            const std::string model = name ? name : Hex4(clip.makerModelCode);
            xmp.SetProperty(kXMP_NS_TIFF, "Model", model.c_str(), kXMP_DeleteExisting);
        }
    }

    xmp.SetProperty(kXMP_NS_DM, "title", clipName.c_str(), kXMP_DeleteExisting);

    const auto& clipPrivate = clip.makersPrivateData;
    // Everything below comes from the private data of maker 0x0103, so other clips are finished
    // here.
    if (!clipPrivate.present || clip.makerID != 0x0103)
        return;
    if (clipPrivate.blockE2.present) {
        const std::string id = CameraCard_Support::UpperHex(clipPrivate.blockE2.globalClipID, 32);
        xmp.SetProperty(kXMP_NS_DC, "identifier", id.c_str(), kXMP_DeleteExisting);
    }
    // Taken from the playlist's private data, not the clip's, because it was selected by the
    // clip's mark. The identifier above comes from the clip file.
    const auto& entry = record.playlistMakersPrivateData.selectedEntry;
    if (!entry.present)
        return;
    if (entry.sub20.present)
        xmp.SetProperty_Bool(kXMP_NS_DM, "good", entry.sub20.shotMark != 0, kXMP_DeleteExisting);
    if (entry.sub21.present && entry.sub21.length != 0) {
        const std::string creator =
            AVCHD_StringFieldToXMP(entry.sub21.length, entry.sub21.characterSet, entry.sub21.creator, 32);
        if (!creator.empty()) {
            // The old list is removed first, because appending would add the recorded creator to
            // the existing ones. This happens only once there is a name to put in its place.
            xmp.DeleteProperty(kXMP_NS_DC, "creator");
            xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, creator.c_str());
        }
    }
    if (entry.sub22.present && entry.sub22.length != 0) {
        const std::string serial =
            AVCHD_StringFieldToXMP(entry.sub22.length, entry.sub22.characterSet, entry.sub22.serialNumber, 24);
        if (!serial.empty())
            xmp.SetProperty(kXMP_NS_EXIF_Aux, "SerialNumber", serial.c_str(), kXMP_DeleteExisting);
    }
    if (entry.sub24.present && entry.sub24.length != 0) {
        const std::string location =
            AVCHD_StringFieldToXMP(entry.sub24.length, entry.sub24.characterSet, entry.sub24.location, 64);
        if (!location.empty())
            xmp.SetProperty(kXMP_NS_DM, "shotLocation", location.c_str(), kXMP_DeleteExisting);
    }
}
