/*
 * Reads an MP3 file's ID3v2 tag into frames, merges its values into the XMP, and writes both back
 * at the head of the file. CacheFileData fills frames, which owns them, and framesMap, which holds
 * for an id the one frame that an update may change. ProcessXMP parses the packet first and then
 * lays the frame values over it. UpdateFile turns XMP properties back into frames, lets WriteTag
 * place the tag, and finishes with the ID3v1 tag at the file's end. Frames are dropped by clearing
 * their active flag, which WriteTag obeys, and not by removing them from the list.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/MP3_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/ReconcileUtils.hpp"

#include <cstdio>
#include <cstring>

using namespace ID3_Support;

namespace {

constexpr XMP_Uns32 Id(const char (&id)[5])
{
    // The first character lands in the highest byte, so "TPE1" gives 0x54504531. The cast to an
    // unsigned byte comes before the shift, since a signed char above 0x7F would otherwise spread
    // ones over the higher bytes.
    return (XMP_Uns32(XMP_Uns8(id[0])) << 24) | (XMP_Uns32(XMP_Uns8(id[1])) << 16) | (XMP_Uns32(XMP_Uns8(id[2])) << 8) |
           XMP_Uns32(XMP_Uns8(id[3]));
}

// A 2.2 id: three characters and a zero byte.
constexpr XMP_Uns32 Id22(const char (&id)[4])
{
    // "TP1" gives 0x54503100.
    return (XMP_Uns32(XMP_Uns8(id[0])) << 24) | (XMP_Uns32(XMP_Uns8(id[1])) << 16) | (XMP_Uns32(XMP_Uns8(id[2])) << 8);
}

// One link between a frame and an XMP property. The code tells rows apart by id even when the tag
// is version 2.2; id22 only serves to find the frames in such a tag.
struct ReconProp {
    XMP_Uns32 id;   // 2.3 and 2.4
    XMP_Uns32 id22; // 0: none
    XMP_StringPtr ns;
    XMP_StringPtr prop;
};

// The order matters to ProcessXMP, which goes through the rows from top to bottom: TDRC comes
// after TYER, TDAT and TIME, so a full recording time replaces the date collected from those
// three.
const ReconProp kReconProps[] = {
    {Id("TPE1"), Id22("TP1"), kXMP_NS_DM, "artist"},
    {Id("TALB"), Id22("TAL"), kXMP_NS_DM, "album"},
    {Id("TRCK"), Id22("TRK"), kXMP_NS_DM, "trackNumber"},
    {Id("TCON"), Id22("TCO"), kXMP_NS_DM, "genre"},
    {Id("TIT2"), Id22("TT2"), kXMP_NS_DC, "title"},
    {Id("COMM"), Id22("COM"), kXMP_NS_DM, "logComment"},
    {Id("TYER"), Id22("TYE"), kXMP_NS_XMP, "CreateDate"},
    {Id("TDAT"), Id22("TDA"), kXMP_NS_XMP, "CreateDate"},
    {Id("TIME"), Id22("TIM"), kXMP_NS_XMP, "CreateDate"},
    {Id("TDRC"), 0, kXMP_NS_XMP, "CreateDate"},
    {Id("TCMP"), Id22("TCP"), kXMP_NS_DM, "partOfCompilation"},
    {Id("USLT"), Id22("ULT"), kXMP_NS_DM, "lyrics"},
    {Id("TCOM"), Id22("TCM"), kXMP_NS_DM, "composer"},
    {Id("TPOS"), Id22("TPA"), kXMP_NS_DM, "discNumber"},
    {Id("TCOP"), Id22("TCR"), kXMP_NS_DC, "rights"},
    {Id("TPE4"), Id22("TP4"), kXMP_NS_DM, "engineer"},
    {Id("WCOP"), Id22("WCP"), kXMP_NS_XMP_Rights, "WebStatement"},
};

XMP_Uns32 VersionId(const ReconProp& row, XMP_Uns8 major)
{
    // A result of 0 means the row has no frame in this version, and both loops over the table skip
    // it.
    return major == 2 ? row.id22 : row.id;
}

// Reads two decimal digits starting at the given index and leaves the value untouched on failure.
// For "2512", index 0 gives 25 and index 2 gives 12.
bool TwoDigits(const std::string& text, size_t at, XMP_Int32* value)
{
    if (at + 2 > text.size() || !std::isdigit(XMP_Uns8(text[at])) || !std::isdigit(XMP_Uns8(text[at + 1])))
        return false;
    *value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

// The value a frame takes from the XMP: the text, genre, compilation flag or date it maps to, in the form the tag's
// version writes; empty for none.
std::string ExportedFrameValue(SXMPMeta& xmpObj, const ReconProp& row, XMP_Uns8 majorVersion,
                               const XMP_DateTime& created, bool haveCreated, const std::string& createdText)
{
    std::string value, lang;
    char text[16];
    if (row.id == Id("TIT2") || row.id == Id("TCOP")) {
        (void)xmpObj.GetLocalizedText(row.ns, row.prop, "", "x-default", &lang, &value, nullptr);
    } else if (row.id == Id("TCON")) {
        std::string genre;
        if (xmpObj.GetProperty(row.ns, row.prop, &genre, nullptr))
            GenreUtils::ConvertGenreToID3(genre, &value);
    } else if (row.id == Id("TCMP")) {
        // The comparison ignores case, so "True" exports "1". Any other flag leaves the value
        // empty, and UpdateFile then drops an existing frame. The length is checked first because
        // std::equal reads as many characters of the literal as the flag has.
        std::string flag;
        if (xmpObj.GetProperty(row.ns, row.prop, &flag, nullptr) && flag.size() == 4 &&
            std::equal(flag.begin(), flag.end(), "true", [](char a, char b) { return std::tolower(XMP_Uns8(a)) == b; }))
            value = "1";
    } else if (row.id == Id("TYER") || row.id == Id("TDAT") || row.id == Id("TIME")) {
        // Versions 2 and 3 split the date over three frames, while version 4 has the single TDRC.
        // In a version 4 tag these rows stay empty, so frames of the older kind that were read
        // from it are switched off on update.
        if (majorVersion <= 3 && haveCreated) {
            if (row.id == Id("TYER")) {
                // The year frame has room for four digits. The exception leaves UpdateFile before
                // WriteTag has run, so the file is still as it was.
                if (created.year > 9999 || created.year <= 0)
                    XMP_Throw("kXMPErr_BadParam \"Year is out of range\": dateTime.year <= 9999 && "
                              "dateTime.year > 0",
                              kXMPErr_BadParam);
                value = std::to_string(created.year);
            } else if (row.id == Id("TDAT") && created.hasDate && created.month != 0) {
                // Day before month: 5 March becomes "0503", the order in which ProcessXMP takes
                // the text apart again.
                std::snprintf(text, sizeof text, "%02d%02d", created.day % 100, created.month % 100);
                value = text;
            } else if (row.id == Id("TIME") && created.hasTime) {
                // Hour and minute only, so 14:30:12 becomes "1430" and the seconds stay in the XMP
                // alone.
                std::snprintf(text, sizeof text, "%02d%02d", created.hour % 100, created.minute % 100);
                value = text;
            }
        }
    } else if (row.id == Id("TDRC")) {
        if (majorVersion == 4)
            value = createdText;
    } else {
        (void)xmpObj.GetProperty(row.ns, row.prop, &value, nullptr);
    }
    return value;
}

} // namespace

// Decides from the first ten bytes whether this handler takes the file. Some tag features end the
// check with an exception rather than a plain refusal, which stops the caller instead of answering
// no.
bool MP3_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles* parent)
{
    if (fileRef->Length() < 10)
        return false;
    XMP_Uns8 head[10];
    fileRef->Rewind();
    fileRef->Read(head, 10, true);
    // Without a tag there is nothing here to recognise the audio by, so such a file is taken only
    // if the caller has already settled on the MP3 format.
    if (std::memcmp(head, "ID3", 3) != 0)
        return parent && parent->format == kXMP_MP3File;
    if (head[3] < 2 || head[3] > 4 || head[4] == 0xFF)
        return false;
    if (head[5] & ID3Header::kFooter)
        XMP_Throw("no support for MP3 with footer", kXMPErr_Unimplemented);
    if (head[5] & ID3Header::kUnsynchronised)
        return false;
    if (head[5] & 0x0F)
        XMP_Throw("illegal header lower bits", kXMPErr_Unimplemented);
    // The tag size is stored with seven bits to a byte, so a set top bit in one of the four bytes
    // means this is no valid size. The bytes 00 00 02 01 stand for 2 * 128 + 1 = 257.
    return (GetUns32BE(head + 6) & 0x80808080) == 0;
}

XMPFileHandler* MP3_MetaHandlerCTor(XMPFiles* parent)
{
    return new MP3_MetaHandler(parent);
}

MP3_MetaHandler::MP3_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kMP3_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

XMP_Uns32 MP3_MetaHandler::XMPFrameId() const
{
    // Depends on majorVersion, so in CacheFileData it may be asked only after the header has been
    // read.
    return majorVersion == 2 ? Id22("PRV") : Id("PRIV");
}

// Reads the tag in file order: header, extended header, frames, padding. Each part starts where
// the stream was left by the one before, so the reads cannot be rearranged.
void MP3_MetaHandler::CacheFileData()
{
    XMP_IO* stream = parent->ioRef.get();
    containsXMP = false;
    stream->Rewind();
    hasID3Tag = header.read(stream);
    majorVersion = header.major();
    minorVersion = header.minor();
    hasExtHeader = (header.flags() & ID3Header::kExtendedHeader) != 0;
    // The stored size leaves out the ten bytes of the header itself: a size of 257 makes
    // oldTagSize 267, which is also the file offset where the tag ends.
    oldTagSize = XMP_Int64(SynchsafeToUns32(header.rawSize())) + 10;
    if (hasExtHeader) {
        XMP_Uns8 size[4];
        stream->Read(size, 4, true);
        extHeaderSize = SynchsafeToUns32(GetUns32BE(size));
        XMP_Uns8 one;
        stream->Read(&one, 1, true);
        // Up to version 3 the extended header's size does not count its own four bytes; in version
        // 4 it does.
        if (majorVersion <= 3)
            extHeaderSize += 4;
        if (extHeaderSize < 6)
            XMP_Throw("kXMPErr_BadFileFormat \"extHeader size too small\": this->extHeaderSize >= 6",
                      kXMPErr_BadFileFormat);
        // Five bytes have been read by now, four of size and one more, so the rest is skipped. A
        // version 3 size of 6 becomes 10 and skips 5. The minimum of 6 checked above keeps the
        // distance positive.
        stream->Seek(extHeaderSize - 5, kXMP_SeekFromCurrent);
    }

    const XMP_Uns32 xmpId = XMPFrameId();
    const XMP_Int64 fileLength = stream->Length();
    // Another frame is tried only while ten more bytes fit into both the tag and the file, so a
    // tag that claims more than the file holds ends the loop quietly.
    while (stream->Offset() < oldTagSize && oldTagSize - stream->Offset() >= 10 &&
           stream->Offset() + 10 <= fileLength) {
        auto frame = std::make_unique<ID3v2Frame>();
        if (frame->read(stream, majorVersion) == 0)
            break;
        containsXMP = true;
        // A private frame counts as the packet only if its content starts with the owner name
        // "XMP" and its terminating NUL. The length is tested first, so that the comparison has
        // four bytes to look at.
        if (frame->id == xmpId && frame->contentSize > 8 && std::memcmp(frame->content.data(), "XMP\0", 4) == 0) {
            if (framesMap[xmpId] != nullptr)
                XMP_Throw("kXMPErr_BadFileFormat \"two XMP packets in one file\": this->framesMap[xmpID] == 0",
                          kXMPErr_BadFileFormat);
            // The map keeps a plain pointer while the vector owns the frame. Growth of the vector
            // moves the unique_ptrs but not the frames they point to, so the pointer stays good.
            framesMap[xmpId] = frame.get();
            packetInfo.length = frame->contentSize - 4;
            // The stream stands at the end of the frame, so the packet's offset is counted back
            // from there. A content of 104 bytes holds a packet of 100.
            packetInfo.offset = stream->Offset() - packetInfo.length;
            xmpPacket.assign(frame->content.data() + 4, size_t(frame->contentSize - 4));
        }
        frames.push_back(std::move(frame));
    }

    // What lies between the last frame and the tag's end. With a tag of 267 bytes and the stream
    // at 210, the padding is 57 and the frames take 267 - 57 - 10 = 200. A frame that ran past the
    // tag's end makes it negative, which is refused below.
    oldPadding = oldTagSize - stream->Offset();
    oldFramesSize = oldTagSize - oldPadding - 10;
    if (oldPadding < 0)
        XMP_Throw("kXMPErr_BadFileFormat \"illegal oldTagSize or padding value\": (this->oldPadding >= 0)",
                  kXMPErr_BadFileFormat);
    // The padding must be zeros; it may not reach past the file's end.
    XMP_Int64 left = std::min(oldPadding, fileLength - stream->Offset());
    while (left >= 8) {
        XMP_Uns8 eight[8];
        stream->Read(eight, 8, true);
        if (GetUns32BE(eight) != 0 || GetUns32BE(eight + 4) != 0)
            XMP_Throw("padding not nulled out", kXMPErr_BadFileFormat);
        left -= 8;
    }
    while (left-- > 0) {
        XMP_Uns8 one;
        stream->Read(&one, 1, true);
        if (one != 0)
            XMP_Throw("padding(2) not nulled out", kXMPErr_BadFileFormat);
    }
    // The ID3v1 tag is read only when the ID3v2 tag gave no frame. Its values go straight into
    // xmpObj, and its answer decides whether there is any metadata.
    if (frames.empty())
        containsXMP = ID3v1Tag::read(stream, &xmpObj);
}

void MP3_MetaHandler::ProcessXMP()
{
    if (!xmpPacket.empty()) {
        FillPacketInfo(xmpPacket, &packetInfo);
        xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
        processedXMP = true;
        // A compilation flag in the packet does not count: it starts as false here, and only a
        // frame in the tag sets it to true further down.
        xmpObj.SetProperty(kXMP_NS_DM, "partOfCompilation", "false");
    }
    if (hasID3Tag) {
        XMP_DateTime date;
        bool haveYear = false, haveMonth = false, haveTime = false;
        for (const ReconProp& row : kReconProps) {
            const XMP_Uns32 id = VersionId(row, majorVersion);
            if (id == 0)
                continue;
            for (const auto& frame : frames) {
                if (frame->id != id)
                    continue;
                std::string value;
                if (!frame->getFrameValue(majorVersion, row.id, &value))
                    continue;
                containsXMP = true;
                // When an id occurs more than once, the last readable frame wins. It overwrites
                // the property and takes the place in framesMap, and the earlier one is switched
                // off so that the next update writes just one.
                if (ID3v2Frame* earlier = framesMap[id]; earlier && earlier != frame.get())
                    earlier->active = false;
                framesMap[id] = frame.get();
                // Texts keep their terminating NULs in the frame; the property does not.
                while (!value.empty() && value.back() == '\0')
                    value.pop_back();
                if (row.id == Id("TCMP")) {
                    xmpObj.SetProperty(kXMP_NS_DM, "partOfCompilation", "true");
                    continue;
                }
                if (value.empty())
                    continue;
                if (row.id == Id("TYER")) {
                    try {
                        date.year = XMP_Int32(SXMPUtils::ConvertToInt64(value));
                        date.hasDate = haveYear = true;
                    } catch (const XMP_Error&) {
                        // a year that is no number is passed over
                    }
                } else if (row.id == Id("TDAT")) {
                    // "2512" is day 25 and month 12. The two halves are stored as they are read,
                    // so "25xx" sets the day although haveMonth stays false; the clean-up before
                    // the export to CreateDate takes care of that.
                    if (value.size() == 4 && TwoDigits(value, 0, &date.day) && TwoDigits(value, 2, &date.month))
                        haveMonth = true;
                } else if (row.id == Id("TIME")) {
                    if (value.size() == 4 && TwoDigits(value, 0, &date.hour) && TwoDigits(value, 2, &date.minute))
                        date.hasTime = haveTime = true;
                } else if (row.id == Id("TDRC")) {
                    try {
                        XMP_DateTime parsed;
                        // Parsed into a separate object, so a conversion that throws halfway does
                        // not damage the date collected so far.
                        SXMPUtils::ConvertToDate(value, &parsed);
                        date = parsed;
                        // The recording time replaces the whole date, so the flags are set anew
                        // from it: a value with just a year must not keep a month taken from TDAT.
                        haveYear = date.year != 0;
                        haveMonth = date.month != 0;
                        haveTime = date.hasTime;
                    } catch (const XMP_Error&) {
                        // a recording time that is no date leaves the collected date
                    }
                } else if (row.id == Id("TCON")) {
                    std::string genre;
                    GenreUtils::ConvertGenreToXMP(value, &genre);
                    if (!genre.empty())
                        xmpObj.SetProperty(row.ns, row.prop, genre.c_str());
                } else if (row.id == Id("TIT2") || row.id == Id("TCOP")) {
                    xmpObj.SetLocalizedText(row.ns, row.prop, "", "x-default", value.c_str());
                } else {
                    xmpObj.SetProperty(row.ns, row.prop, value.c_str());
                }
            }
        }
        // Day, month or time without a year are not enough for a date, and CreateDate then stays
        // as the packet had it.
        if (haveYear) {
            try {
                XMP_DateTime held;
                const bool have = xmpObj.GetProperty_Date(kXMP_NS_XMP, "CreateDate", &held, nullptr);
                // The property is written only where the tag disagrees with it, because the frames
                // know less than the XMP. A packet with 2019-03-05T14:30:12 keeps its seconds when
                // the frames say 2019, "0503" and "1430".
                if (!have || held.year != date.year ||
                    (haveMonth && (held.month != date.month || held.day != date.day)) ||
                    (haveTime && held.hour != date.hour)) {
                    if (!haveMonth) {
                        date.month = 0;
                        date.day = 0;
                    }
                    xmpObj.SetProperty_Date(kXMP_NS_XMP, "CreateDate", date);
                }
            } catch (const XMP_Error&) {
                // a date the core refuses is not imported
            }
        }
    }
    processedXMP = true;
}

// Exports xmpObj to the frames and stores xmpPacket as it stands, so the caller must have
// serialised the packet from the same XMP before. The tag is rewritten inside the open file, which
// is why a safe update is refused.
void MP3_MetaHandler::UpdateFile(bool doSafeUpdate)
{
    if (doSafeUpdate)
        XMP_Throw("MP3_MetaHandler::UpdateFile: Safe update not supported", kXMPErr_Unavailable);
    XMP_IO* stream = parent->ioRef.get();

    XMP_DateTime created;
    bool haveCreated = false;
    std::string createdText;
    if (xmpObj.GetProperty(kXMP_NS_XMP, "CreateDate", &createdText, nullptr)) {
        try {
            SXMPUtils::ConvertToDate(createdText, &created);
            haveCreated = true;
        } catch (const XMP_Error&) {
            haveCreated = false; // exported as no date
        }
    }
    for (const ReconProp& row : kReconProps) {
        const XMP_Uns32 id = VersionId(row, majorVersion);
        if (id == 0)
            continue;
        const std::string value = ExportedFrameValue(xmpObj, row, majorVersion, created, haveCreated, createdText);
        const bool comment = row.id == Id("COMM") || row.id == Id("USLT");
        // WCOP holds a web address, and URL frames have no text encoding byte in front of their
        // content.
        const bool encodingByte = row.id != Id("WCOP");
        // A reference to the map's entry, null for an id not met before. Assigning the new frame
        // below therefore records it in the map as well.
        ID3v2Frame*& frame = framesMap[id];
        if (!value.empty()) {
            // Plain ASCII is stored one byte to a character. Anything else goes out as UTF-16,
            // except in a frame without an encoding byte, which has no way to say so.
            const auto text16 = encodingByte && !ReconcileUtils::IsASCII(value.data(), value.size())
                                    ? ID3v2Frame::Text::UTF16
                                    : ID3v2Frame::Text::Latin1;
            if (!frame) {
                frames.push_back(std::make_unique<ID3v2Frame>(id));
                frame = frames.back().get();
            }
            frame->setFrameValue(value, comment, text16, false, encodingByte);
        } else if (frame) {
            // A property that is gone from the XMP takes its frame with it: WriteTag leaves out
            // inactive frames.
            frame->active = false;
        }
    }
    ID3v2Frame*& xmpFrame = framesMap[XMPFrameId()];
    if (!xmpFrame) {
        frames.push_back(std::make_unique<ID3v2Frame>(XMPFrameId()));
        xmpFrame = frames.back().get();
    }
    xmpFrame->active = true;
    xmpFrame->setFrameValue(xmpPacket, false, ID3v2Frame::Text::Latin1, true, false);

    WriteTag(stream);

    char tail[3] = {};
    const XMP_Int64 length = stream->Length();
    // An ID3v1 tag is the file's last 128 bytes and begins with "TAG". The sum keeps the ID3v2 tag
    // just written from being searched, so newTagSize must already be set. A shorter file leaves
    // the three bytes zero and counts as having no such tag.
    if (length >= newTagSize + 128) {
        stream->Seek(length - 128, kXMP_SeekFromStart);
        stream->Read(tail, 3, true);
    }
    if (std::memcmp(tail, "TAG", 3) != 0) {
        static const char empty[128] = {};
        stream->Seek(0, kXMP_SeekFromEnd);
        // Adds 128 bytes at the end for the tag written next, so that it does not land on the last
        // of the audio.
        stream->Write(empty, 128);
    }
    ID3v1Tag::write(stream, xmpObj);
    needsUpdate = false;
}

// The tag at the file's head: the audio moved where the frames no longer fit or leave too much room, then the
// header, the active frames and the padding.
void MP3_MetaHandler::WriteTag(XMP_IO* stream)
{
    // Version 2.2 frames have a three-byte id and a three-byte size; later ones have four of each
    // and two bytes of flags.
    const XMP_Int64 frameHeader = majorVersion == 2 ? 6 : 10;
    newFramesSize = 0;
    for (const auto& frame : frames)
        if (frame->active)
            newFramesSize += frame->contentSize + frameHeader;
    // With an old tag of 4096 bytes, frames of 5000 do not fit into 4086 and force a move. With an
    // old tag of 10000, frames of 1000 move the audio as well, since 9192 is less than 10000.
    mustShift = newFramesSize > oldTagSize - 10 || newFramesSize + 8192 < oldTagSize;
    // After a move the tag is the frames, a ten-byte header and 2048 bytes of padding: frames of
    // 1000 bytes make a tag of 3058. Without a move the tag keeps its size, and the padding takes
    // up the difference.
    newTagSize = mustShift ? newFramesSize + 2058 : oldTagSize;
    newPadding = newTagSize - newFramesSize - 10;

    if (mustShift) {
        // A tag that claims more than the file holds ends with the file: there is no audio after it to move.
        const XMP_Int64 fileLength = stream->Length();
        // Without an old tag the audio starts at 0 and the whole file moves up.
        const XMP_Int64 from = std::min(hasID3Tag ? oldTagSize : 0, fileLength);
        const XMP_Int64 length = fileLength - from;
        if (length > 0)
            XIO::Move(stream, from, stream, newTagSize, length, parent->abortProc, parent->abortArg);
        // A smaller tag pulls the audio forward and leaves old bytes behind it, which are cut off
        // here. A larger tag has already lengthened the file through the move.
        if (newTagSize < from)
            stream->Truncate(newTagSize + length);
    }
    stream->Rewind();
    // The extended header is not written again, so its flag has to go; a reader would otherwise
    // take the first frame for it.
    header.setFlags(header.flags() & XMP_Uns8(~ID3Header::kExtendedHeader));
    header.write(stream, newTagSize);
    for (const auto& frame : frames)
        if (frame->active)
            frame->write(stream, majorVersion);
    static const char zeros[2048] = {};
    // The rest of the tag is filled with zeros over whatever was there, since CacheFileData
    // rejects a tag whose padding holds anything else.
    for (XMP_Int64 left = newPadding; left > 0;) {
        const XMP_Uns32 block = XMP_Uns32(std::min<XMP_Int64>(left, sizeof zeros));
        stream->Write(zeros, block);
        left -= block;
    }
}

void MP3_MetaHandler::WriteTempFile(XMP_IO*)
{
    XMP_Throw("MP3_MetaHandler::WriteTempFile: Not supported", kXMPErr_Unimplemented);
}
