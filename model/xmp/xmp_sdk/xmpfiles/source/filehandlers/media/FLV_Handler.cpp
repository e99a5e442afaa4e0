/*
 * Finds the onXMPData and onMetaData script tags at the start of an FLV file, takes the packet out
 * of the first and writes a new packet back. CacheFileData must run first: it records the header
 * length, both tags' positions and their raw values, which the other methods work from. ProcessXMP
 * then has ExtractLiveXML cut the packet from the cached value and work out its offset in the
 * file. UpdateFile stores a digest of the metadata in the XMP and overwrites a packet of equal
 * length, or else has WriteTempFile build a new file. That temp is accepted only after ReadsBack
 * has found the packet in it with a fresh handler.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/media/FLV_Handler.hpp"

#include "model/xmp/xmp_sdk/source/XIO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"
#include "model/xmp/xmp_sdk/source/XMP_ProgressTracker.hpp"
#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

#include <cstring>

namespace {

constexpr XMP_Uns8 kScriptTag = 18;
constexpr XMP_Uns32 kMaxTagData = 0x1000000;

XMP_Uns32 Get24BE(const XMP_Uns8* at)
{
    return (XMP_Uns32(at[0]) << 16) | (XMP_Uns32(at[1]) << 8) | at[2];
}

void Put24BE(XMP_Uns32 value, XMP_Uns8* at)
{
    at[0] = XMP_Uns8(value >> 16);
    at[1] = XMP_Uns8(value >> 8);
    at[2] = XMP_Uns8(value);
}

// Name-value pairs from `at` to the end marker (or the end of the data); the length runs past the marker.
XMP_Uns32 PairsLen(const XMP_Uns8* start, const XMP_Uns8* at, const XMP_Uns8* end, XMP_Uns32 count)
{
    // A count of 0 means no limit, so only the end marker or the end of the data stops the walk. A
    // pair named "ab" holding a boolean takes 2 + 2 + 2 = 6 bytes.
    for (XMP_Uns32 pairs = 0; at < end && (count == 0 || pairs < count); ++pairs) {
        if (end - at < 2)
            return 0;
        const XMP_Uns32 nameLen = GetUns16BE(at);
        // An empty name followed by 9 is the end marker. Lengths are measured from start, so the
        // type byte and count in front of the pairs are included.
        if (nameLen == 0 && end - at >= 3 && at[2] == 9)
            return XMP_Uns32(at + 3 - start);
        if (XMP_Uns64(end - at) < 2 + XMP_Uns64(nameLen))
            return 0;
        at += 2 + nameLen;
        // A result of 0 always means failure, so each round that goes on also moves forward.
        const XMP_Uns32 valueLen = GetASValueLen(at, end);
        if (valueLen == 0)
            return 0;
        at += valueLen;
    }
    return XMP_Uns32(at - start);
}

void WriteOnXMP(XMP_IO* stream, const std::string& packet)
{
    const XMP_Uns64 n = packet.size();
    // The stored length counts the NUL after the packet. A packet of 0xFFFE bytes gives 0xFFFF,
    // which still fits 16 bits; one byte more needs the long string type with its 32-bit length.
    const bool isLong = n >= 0xFFFF;
    // The fixed part is 12 bytes for the tag name, 5 for the array head, 9 for the pair name, 3
    // for the string head and 4 for the NUL and end marker, 33 in all. The long string head has 5
    // bytes instead of 3, hence 35.
    const XMP_Uns64 dataSize = n + (isLong ? 35 : 33);
    if (dataSize > kMaxTagData)
        XMP_Throw("FLV tags can't be larger than 16MB", kXMPErr_Unclassified);
    // The bytes not filled in below stay zero, among them the time, and CacheFileData stops its
    // walk at a tag whose time is not 0.
    std::string tag(11, '\0');
    XMP_Uns8* head = reinterpret_cast<XMP_Uns8*>(tag.data());
    head[0] = kScriptTag;
    Put24BE(XMP_Uns32(dataSize), head + 1);
    tag += std::string("\x02\x00\x09onXMPData", 12);
    tag += std::string("\x08\x00\x00\x00\x01", 5);
    tag += std::string("\x00\x07liveXML", 9);
    XMP_Uns8 length[5];
    if (isLong) {
        length[0] = 0x0C;
        PutUns32BE(XMP_Uns32(n + 1), length + 1);
        tag.append(reinterpret_cast<const char*>(length), 5);
    } else {
        length[0] = 0x02;
        PutUns16BE(XMP_Uns16(n + 1), length + 1);
        tag.append(reinterpret_cast<const char*>(length), 3);
    }
    tag += packet;
    // The first zero ends the string and is counted in its length; the other three bytes are the
    // array's end marker.
    tag += std::string("\0\0\0\x09", 4);
    XMP_Uns8 previous[4];
    // The trailing size covers the 11-byte tag head and the data but not itself, so the whole tag
    // takes dataSize + 15 bytes, as CacheFileData reckons.
    PutUns32BE(XMP_Uns32(dataSize + 11), previous);
    tag.append(reinterpret_cast<const char*>(previous), 4);
    stream->Write(tag.data(), XMP_Uns32(tag.size()));
}

} // namespace

XMP_Uns32 GetASValueLen(const XMP_Uns8* at, const XMP_Uns8* end)
{
    if (at >= end)
        return 0;
    const XMP_Uns64 left = XMP_Uns64(end - at);
    // The sum is compared in 64 bits, so a 32-bit string length near its maximum cannot wrap round
    // to a small number that seems to fit.
    auto fits = [left](XMP_Uns64 length) { return length <= left ? XMP_Uns32(length) : 0; };
    switch (at[0]) {
    case 0:
        return fits(9);
    case 1:
        return fits(2);
    case 2:
    case 4:
        // The length covers the type byte and the two length bytes: a string of 3 characters gives
        // 6.
        return left < 3 ? 0 : fits(3 + XMP_Uns64(GetUns16BE(at + 1)));
    case 3: {
        if (left < 3)
            return 0;
        const XMP_Uns64 head = 3 + XMP_Uns64(GetUns16BE(at + 1));
        if (head >= left)
            return 0;
        const XMP_Uns32 value = GetASValueLen(at + head, end);
        return value == 0 ? 0 : fits(head + value);
    }
    case 5:
    case 6:
        return 1;
    case 7:
        return fits(3);
    case 8:
        // The stored count is skipped and not relied on; passing 0 leaves the end to the marker.
        return left < 5 ? 0 : PairsLen(at, at + 5, end, 0);
    case 10: {
        if (left < 5)
            return 0;
        const XMP_Uns32 count = GetUns32BE(at + 1);
        return count == 0 ? 5 : PairsLen(at, at + 5, end, count);
    }
    case 11:
        return fits(11);
    case 12:
        return left < 5 ? 0 : fits(5 + XMP_Uns64(GetUns32BE(at + 1)));
    default:
        return 0;
    }
}

bool FLV_CheckFormat(XMP_FileFormat, XMP_StringPtr, XMP_IO* fileRef, XMPFiles*)
{
    XMP_Uns8 head[9];
    fileRef->Rewind();
    if (fileRef->Read(head, 9) != 9 || std::memcmp(head, "FLV\x01", 4) != 0)
        return false;
    const XMP_Uns32 headerLen = GetUns32BE(head + 5);
    const XMP_Int64 length = fileRef->Length();
    // With a header length of 9, a file of exactly 9 bytes is taken as a bare header, 10 to 12
    // bytes are refused, and from 13 on the four bytes after the header must be zero.
    if (length < XMP_Int64(headerLen) + 4)
        return length == XMP_Int64(headerLen);
    XMP_Uns8 previous[4];
    fileRef->Seek(headerLen, kXMP_SeekFromStart);
    return fileRef->Read(previous, 4) == 4 && GetUns32BE(previous) == 0;
}

XMPFileHandler* FLV_MetaHandlerCTor(XMPFiles* parent)
{
    return new FLV_MetaHandler(parent);
}

FLV_MetaHandler::FLV_MetaHandler(XMPFiles* parent) : XMPFileHandler(parent)
{
    handlerFlags = kFLV_HandlerFlags;
    stdCharForm = kXMP_Char8Bit;
}

void FLV_MetaHandler::CacheFileData()
{
    XMP_IO* stream = parent->ioRef.get();
    const XMP_Uns64 fileLength = XMP_Uns64(stream->Length());
    XMP_Uns8 lengthBytes[4];
    stream->Seek(5, kXMP_SeekFromStart);
    stream->Read(lengthBytes, 4, true);
    flvHeaderLen = GetUns32BE(lengthBytes);
    bool xmpFound = false, omdFound = false;
    // The first tag follows the header and the four-byte zero size that FLV_CheckFormat looks for.
    for (XMP_Uns64 tagPos = XMP_Uns64(flvHeaderLen) + 4; tagPos < fileLength;) {
        if (parent->AbortRequested())
            XMP_Throw("FLV_MetaHandler::LookForMetadata - User abort", kXMPErr_UserAbort);
        if (fileLength - tagPos < 11)
            break; // no whole header left
        XMP_Uns8 head[11];
        stream->Seek(XMP_Int64(tagPos), kXMP_SeekFromStart);
        stream->Read(head, 11, true);
        const XMP_Uns32 dataSize = Get24BE(head + 1);
        if (Get24BE(head + 4) != 0 || head[7] != 0)
            break; // only the tags at time 0 carry metadata
        // 11 bytes of tag head and 4 of trailing size surround the data. The sum is 64-bit, so it
        // does not wrap.
        const XMP_Uns64 next = tagPos + dataSize + 15;
        // A tag cut off by the file's end is no place to put the packet after: the walk would not find it there.
        if (next > fileLength)
            break;
        if (head[0] == kScriptTag) {
            // The name string's head, never past the tag's own data.
            XMP_Uns8 data[16];
            const XMP_Uns32 want = std::min<XMP_Uns32>(16, dataSize);
            const XMP_Uns32 got = want == 0 ? 0 : stream->Read(data, want);
            if (got >= 4 && data[0] == 2) {
                XMP_Uns32 nameLen = GetUns16BE(data + 1);
                // Some names count a closing NUL in their length, as 10 for onXMPData or 11 for
                // onMetaData. It is taken off for the comparison only.
                if ((nameLen == 10 && got >= 13 && data[12] == 0) || (nameLen == 11 && got >= 14 && data[13] == 0))
                    --nameLen;
                const auto named = [&](const char* name, XMP_Uns32 length) {
                    return nameLen == length && got >= 3 + length && std::memcmp(data + 3, name, length) == 0;
                };
                // The value starts after the name as stored, NUL included, so offsets use this
                // length and not the adjusted nameLen.
                const XMP_Uns32 rawLen = GetUns16BE(data + 1);
                // A tag too short for its own name holds no value to read.
                const bool hasValue = XMP_Uns64(dataSize) >= XMP_Uns64(rawLen) + 3;
                auto body = [&](XMP_Uns64 valueAt, std::string* into) {
                    // What remains of the data after the string type byte, the two length bytes
                    // and the name is the tag's value.
                    into->assign(size_t(dataSize - rawLen - 3), '\0');
                    stream->Seek(XMP_Int64(valueAt), kXMP_SeekFromStart);
                    if (!into->empty())
                        stream->Read(into->data(), XMP_Uns32(into->size()), true);
                };
                if (!xmpFound && hasValue && named("onXMPData", 9)) {
                    xmpFound = true;
                    xmpTagPos = tagPos;
                    xmpTagLen = dataSize + 15;
                    // This is only the start of the tag's value, tagPos + 23 for a name of 9
                    // bytes; ExtractLiveXML moves it on to the packet itself.
                    packetInfo.offset = XMP_Int64(tagPos + 14 + rawLen);
                    body(tagPos + 14 + rawLen, &onXMP);
                    // The first tag of each name wins, and the walk ends as soon as both are
                    // known.
                    if (omdFound)
                        break;
                } else if (!omdFound && hasValue && named("onMetaData", 10)) {
                    omdFound = true;
                    omdTagPos = tagPos;
                    omdTagLen = dataSize + 15;
                    body(tagPos + 14 + rawLen, &onMetaData);
                    if (xmpFound)
                        break;
                }
            }
        }
        tagPos = next;
    }
}

void FLV_MetaHandler::MakeLegacyDigest(std::string* digestStr) const
{
    MD5_CTX context;
    MD5Init(&context);
    // The digest covers the value bytes exactly as read, without the tag's head or name, so any
    // change of a single byte there gives another digest.
    MD5Update(&context, reinterpret_cast<const unsigned char*>(onMetaData.data()), unsigned(onMetaData.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    static const char hex[] = "0123456789ABCDEF";
    digestStr->clear();
    for (unsigned char byte : digest) {
        *digestStr += hex[byte >> 4];
        *digestStr += hex[byte & 15];
    }
}

void FLV_MetaHandler::ExtractLiveXML()
{
    // Type 8 is the array kind that WriteOnXMP produces; a value of any other type yields no
    // packet.
    if (onXMP.empty() || XMP_Uns8(onXMP[0]) != 8)
        return;
    const XMP_Uns8* const start = reinterpret_cast<const XMP_Uns8*>(onXMP.data());
    const XMP_Uns8* end = start + onXMP.size();
    // With the end marker cut off, the loop stops at end and does not take the marker for a pair
    // with an empty name.
    if (onXMP.size() >= 3 && std::memcmp(end - 3, "\0\0\x09", 3) == 0)
        end -= 3;
    const XMP_Uns8* at = start + 5;
    while (at < end) {
        if (end - at < 2)
            return;
        XMP_Uns32 nameLen = GetUns16BE(at);
        if (XMP_Uns64(end - at) < 2 + XMP_Uns64(nameLen))
            return;
        const XMP_Uns8* name = at + 2;
        if (nameLen == 8 && name[7] == 0)
            nameLen = 7;
        // The stored length is read again because nameLen may have been lowered to ignore a
        // closing NUL.
        const XMP_Uns8* value = at + 2 + GetUns16BE(at);
        // This check also proves that the value's type and length bytes lie inside the buffer
        // before they are read below.
        const XMP_Uns32 valueLen = GetASValueLen(value, end);
        if (valueLen == 0)
            return;
        if (nameLen == 7 && std::memcmp(name, "liveXML", 7) == 0) {
            XMP_Uns32 headLen = 0, length = 0;
            if (value[0] == 2) {
                headLen = 3;
                length = GetUns16BE(value + 1);
            } else if (value[0] == 12) {
                headLen = 5;
                length = GetUns32BE(value + 1);
                longXMP = true;
            } else {
                return;
            }
            // The offset is moved relative to its old value, so this must run once per
            // CacheFileData; processedXMP sees to that in ProcessXMP. For a tag as WriteOnXMP
            // makes it, with a short string, the step is 17 and the packet starts at tagPos + 40.
            packetInfo.offset += XMP_Int64(value + headLen - start);
            // The closing NUL is not part of the packet. An empty string gives -1, which
            // UpdateFile treats as having no old packet to overwrite.
            packetInfo.length = XMP_Int32(length) - 1;
            xmpPacket.assign(reinterpret_cast<const char*>(value + headLen), length);
            return;
        }
        at = value + valueLen;
    }
}

void FLV_MetaHandler::ProcessXMP()
{
    if (processedXMP)
        return;
    processedXMP = true;
    if (!onXMP.empty())
        ExtractLiveXML();
    // The string holds the NUL written after the packet; the packet itself does not.
    while (!xmpPacket.empty() && xmpPacket.back() == '\0')
        xmpPacket.pop_back();
    if (!xmpPacket.empty()) {
        FillPacketInfo(xmpPacket, &packetInfo);
        xmpObj.ParseFromBuffer(xmpPacket.data(), XMP_StringLen(xmpPacket.size()));
        containsXMP = true;
    }
}

void FLV_MetaHandler::UpdateFile(bool)
{
    if (!needsUpdate)
        return;
    XMP_IO* stream = parent->ioRef.get();
    // The digest lives inside the XMP, so the packet has to be serialized again after it is set.
    // Without onMetaData there is nothing to digest and xmpPacket is written as it stands.
    if (!onMetaData.empty()) {
        std::string digest;
        MakeLegacyDigest(&digest);
        xmpObj.SetStructField(kXMP_NS_XMP, "NativeDigests", kXMP_NS_XMP, "FLV", digest.c_str(), kXMP_DeleteExisting);
        try {
            xmpObj.SerializeToBuffer(&xmpPacket, kXMP_ExactPacketLength | kXMP_UseCompactFormat,
                                     XMP_StringLen(std::max<XMP_Int32>(packetInfo.length, 0)));
        } catch (const XMP_Error&) {
            xmpObj.SerializeToBuffer(&xmpPacket, kXMP_UseCompactFormat); // it no longer fits the old length
        }
    }
    // Only an equal length will do here, since the string, tag and trailing sizes around the
    // packet are left as they are.
    if (packetInfo.length > 0 && XMP_Int64(xmpPacket.size()) == XMP_Int64(packetInfo.length)) {
        XMP_ProgressTracker* tracker = parent->progressTracker.get();
        if (tracker)
            tracker->BeginWork(float(xmpPacket.size()));
        stream->Seek(packetInfo.offset, kXMP_SeekFromStart);
        stream->Write(xmpPacket.data(), XMP_Uns32(xmpPacket.size()));
        if (tracker)
            tracker->WorkComplete();
    } else {
        XMP_IO* temp = stream->DeriveTemp();
        if (!temp)
            XMP_Throw("Failure creating FLV temp file", kXMPErr_InternalFailure);
        try {
            // needsUpdate must still be true at this point, or WriteTempFile would return at once
            // and leave the temp empty.
            WriteTempFile(temp);
        } catch (...) {
            stream->DeleteTemp();
            throw;
        }
        stream->AbsorbTemp();
    }
    needsUpdate = false;
}

void FLV_MetaHandler::WriteTempFile(XMP_IO* tempRef)
{
    if (!needsUpdate)
        return;
    XMP_IO* source = parent->ioRef.get();
    const XMP_Uns64 fileLength = XMP_Uns64(source->Length());
    tempRef->Truncate(0);
    XMP_ProgressTracker* tracker = parent->progressTracker.get();
    if (tracker)
        tracker->BeginWork(float(fileLength + xmpPacket.size()));
    auto copy = [&](XMP_Uns64 from, XMP_Uns64 to) {
        // Ranges are clipped to the file and empty ones ignored, so the steps below need no checks
        // of their own.
        to = std::min(to, fileLength);
        if (to <= from)
            return;
        source->Seek(XMP_Int64(from), kXMP_SeekFromStart);
        XIO::Copy(source, tempRef, XMP_Int64(to - from), parent->abortProc, parent->abortArg);
    };
    XMP_Uns64 p = 0;
    // Position 0 can stand for "not found" because tags start at least 4 bytes into the file.
    if (omdTagPos != 0) {
        // An old packet tag in front of the metadata is skipped here; one behind it is handled
        // after the new tag is written.
        if (xmpTagPos != 0 && xmpTagPos < omdTagPos) {
            copy(0, xmpTagPos);
            p = xmpTagPos + xmpTagLen;
        }
        copy(p, omdTagPos + omdTagLen);
        WriteOnXMP(tempRef, xmpPacket);
        p = omdTagPos + omdTagLen;
    } else {
        copy(0, flvHeaderLen);
        // The zero size is written and not copied, because a file that is only a header does not
        // have it.
        const XMP_Uns8 zero[4] = {};
        tempRef->Write(zero, 4);
        WriteOnXMP(tempRef, xmpPacket);
        p = XMP_Uns64(flvHeaderLen) + 4;
    }
    // If onMetaData ends at 313 and an old packet tag of 5000 bytes starts there, nothing is
    // copied in between and copying resumes at 5313. A tag already skipped lies before p and fails
    // this test.
    if (xmpTagPos != 0 && xmpTagPos >= p) {
        copy(p, xmpTagPos);
        p = xmpTagPos + xmpTagLen;
    }
    copy(p, fileLength);
    // A damaged file can be rewritten into one this handler no longer takes, or whose packet it no longer finds
    // (a header length short of the header's own bytes): such an update is refused, and the file stays.
    if (!ReadsBack(tempRef, xmpPacket))
        XMP_Throw("FLV file too damaged to rewrite: its own reader would not find the new packet",
                  kXMPErr_BadFileFormat);
    needsUpdate = false;
    if (tracker)
        tracker->WorkComplete();
}

bool FLV_MetaHandler::ReadsBack(XMP_IO* stream, const std::string& packet)
{
    XMPFiles probe;
    probe.ioRef.reset(stream); // borrowed for the look; never the probe's to close
    // Declared after probe, this is destroyed before it, so the stream is let go on every way out,
    // exceptions included, before probe could close it.
    struct Release {
        XMPFiles& files;
        ~Release() { (void)files.ioRef.release(); }
    } release{probe};
    try {
        if (!FLV_CheckFormat(kXMP_FLVFile, "", stream, &probe))
            return false;
        FLV_MetaHandler reader(&probe);
        reader.CacheFileData();
        reader.ProcessXMP();
        // ProcessXMP strips trailing NULs from what it reads, so the expected packet is trimmed
        // the same way before the comparison.
        std::string expected = packet;
        while (!expected.empty() && expected.back() == '\0')
            expected.pop_back();
        return reader.xmpPacket == expected;
    } catch (const XMP_Error&) {
        return false; // what its reader refuses is no file to keep
    }
}
