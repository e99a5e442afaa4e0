/*
 * Exercises the JPEG handler at the level of single segments, largely with files built byte by
 * byte in memory. Small builders make markers, lengths, XMP packets and Exif streams; Opened loads
 * the bytes into a handler, as opening a file would, and its Update returns the bytes after a
 * save. Layout then turns a result into a short list of segment kinds, so a test can state the
 * expected order as one string. Where the full open and close path or other tools matter, the
 * tests go through files on disk.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/images/JPEG_Handler.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/tests/PhotoHandlerTestSupport.h"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include "platform/foundation/testing/AddressSpaceLimit.h"

#include <sys/wait.h>

namespace jpeg_segment_test {

using namespace phototest;
using namespace XMPCarriers;
using xmpfiles::testing::MD5Hex;
using xmpfiles::testing::MemoryIO;

namespace {

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new PhotoEnvironment);

// Bits above the low 16 fall away in the casts: 0xFFE1 gives FF E1.
std::string BE16(size_t value)
{
    return {char(value >> 8), char(value & 0xFF)};
}

std::string BE32(size_t value)
{
    return BE16(value >> 16) + BE16(value & 0xFFFF);
}

// The length counts its own two bytes but not the marker, so 14 bytes of content store 16. Content
// over 65533 bytes would wrap the length without notice.
std::string Segment(unsigned marker, const std::string& content)
{
    return BE16(marker) + BE16(content.size() + 2) + content;
}

// The lengths are passed because a string made from the pointer alone would end at the first NUL.
const std::string kStandardSignature(kJPEG_StandardXMPSignature, kJPEG_StandardXMPSignatureLength);
const std::string kExtendedSignature(kJPEG_ExtendedXMPSignature, kJPEG_ExtendedXMPSignatureLength);
// A scan header with 6 bytes of content, stored as 8, then scan data and the end marker. FF 00
// within the data is a stuffed byte, not a marker.
const std::string kImageData = "\xFF\xDA" + BE16(8) + std::string("\x01\x01\x00\x00\x3F\x00", 6) +
                               std::string("\x12\x34\xFF\x00\x56", 5) + "\xFF\xD9";

std::string StandardXMP(const std::string& packet)
{
    return Segment(0xFFE1, kStandardSignature + packet);
}

// The fields ahead of the text are the GUID, for which callers pass 32 characters, then the length
// of the whole extended text and this portion's offset in it, four bytes each. Nothing compares
// them with the text, which lets tests build sets that are incomplete or falsely sized.
std::string ExtendedXMP(const std::string& guid, size_t fullLength, size_t offset, const std::string& text)
{
    return Segment(0xFFE1, kExtendedSignature + guid + BE32(fullLength) + BE32(offset) + text);
}

std::string JFIF()
{
    return Segment(0xFFE0, std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14));
}

// Starts from empty XMP, so the packet carries the properties that fill sets, inside the packet
// wrapper unless the options leave it out.
std::string Packet(const std::function<void(SXMPMeta&)>& fill, XMP_OptionBits options = kXMP_UseCompactFormat)
{
    SXMPMeta xmp;
    fill(xmp);
    std::string packet;
    xmp.SerializeToBuffer(&packet, options);
    return packet;
}

// Leaves out the wrapper, because this text becomes extended XMP, whose GUID is the MD5 of exactly
// these bytes.
std::string Serialized(const SXMPMeta& xmp)
{
    std::string packet;
    xmp.SerializeToBuffer(&packet, kXMP_OmitPacketWrapper);
    return packet;
}

// A TIFF stream holding a Make (with its closing NUL unless told) and, when asked, a long Exif user comment.
std::string ExifStream(const std::string& make, size_t commentLength = 0, bool terminated = true)
{
    TIFF_FileWriter tiff;
    // The count covers the closing NUL, which c_str supplies, unless the caller wants the bare
    // letters.
    tiff.SetTag(kTIFF_PrimaryIFD, 271, kTIFF_ASCIIType, XMP_Uns32(make.size() + (terminated ? 1 : 0)), make.c_str());
    if (commentLength != 0) {
        // An Exif user comment begins with 8 bytes naming its character code, so the value is
        // commentLength + 8 bytes long.
        const std::string comment = std::string("ASCII\0\0\0", 8) + std::string(commentLength, 'c');
        tiff.SetTag(kTIFF_ExifIFD, 37510, kTIFF_UndefinedType, XMP_Uns32(comment.size()), comment.data());
    }
    void* data = nullptr;
    const XMP_Uns32 length = tiff.UpdateMemoryStream(&data);
    // Copied while tiff is still alive, since the pointer comes from it.
    return std::string(static_cast<const char*>(data), length);
}

// The segments before the first SOS: marker and content.
std::vector<std::pair<unsigned, std::string>> Segments(const std::string& bytes)
{
    std::vector<std::pair<unsigned, std::string>> out;
    size_t at = 2;
    // Stops at the scan or the end marker, as scan data has no lengths to walk by. A file that
    // simply ends stops the loop as well.
    while (at + 4 <= bytes.size()) {
        const unsigned marker = (unsigned(uint8_t(bytes[at])) << 8) | uint8_t(bytes[at + 1]);
        if (marker == 0xFFDA || marker == 0xFFD9)
            break;
        const size_t length = (size_t(uint8_t(bytes[at + 2])) << 8) | uint8_t(bytes[at + 3]);
        out.emplace_back(marker, bytes.substr(at + 4, length - 2));
        at += 2 + length;
    }
    return out;
}

// Signatures are compared over their full length, so near misses get the general name: an Exif
// segment with FF as its sixth byte comes out as "APP1", not "Exif".
std::string Kind(const std::pair<unsigned, std::string>& segment)
{
    const std::string& content = segment.second;
    if (segment.first == 0xFFE0)
        return "APP0";
    if (segment.first == 0xFFED)
        return content.compare(0, kJPEG_PSIRSignatureLength, std::string(kJPEG_PSIRSignature, 14)) == 0 ? "PSIR"
                                                                                                        : "APP13";
    if (segment.first != 0xFFE1)
        return "other";
    if (content.compare(0, 6, std::string("Exif\0\0", 6)) == 0)
        return "Exif";
    if (content.compare(0, kStandardSignature.size(), kStandardSignature) == 0)
        return "XMP";
    if (content.compare(0, kExtendedSignature.size(), kExtendedSignature) == 0)
        return "ExtXMP";
    return "APP1";
}

// Gives, for example, "APP0 Exif XMP PSIR"; scan data is left out because Segments stops ahead of
// it.
std::string Layout(const std::string& bytes)
{
    std::string out;
    for (const auto& segment : Segments(bytes))
        out += (out.empty() ? "" : " ") + Kind(segment);
    return out;
}

// One open of a JPEG held in memory; the stream stays readable after the handler is done.
struct Opened {
    // files takes ownership of the stream, and the raw pointer is kept for reading the bytes
    // later. The flags have to be set before CacheFileData, because loading for update can trim
    // the Exif where loading for reading does not. ProcessXMP then works on what was cached.
    explicit Opened(const std::string& bytes, XMP_OptionBits openFlags = kXMPFiles_OpenForRead)
        : stream(new MemoryIO(bytes)), handler(&files)
    {
        files.ioRef.reset(stream);
        files.openFlags = openFlags;
        handler.CacheFileData();
        handler.ProcessXMP();
    }
    // Puts the XMP and updates, as closing the file does.
    std::string Update(const std::function<void(SXMPMeta&)>& change)
    {
        change(handler.xmpObj);
        // Set by hand, as the change went straight into xmpObj.
        handler.needsUpdate = true;
        handler.UpdateFile(false);
        // Returned by value, so the call also works on a temporary Opened.
        return stream->Bytes();
    }

    // Declared ahead of handler, which is given its address: members are destroyed in reverse
    // order, so the handler goes first.
    XMPFiles files;
    MemoryIO* stream;
    JPEG_MetaHandler handler;
};

class JPEGSegmentTest : public PhotoTest {};

TEST_F(JPEGSegmentTest, TheFormatCheckLooksAtTheSecondMarker)
{
    // A start marker followed by nothing, by a lone FF or by padding FFs is accepted, since no
    // second marker speaks against it. A second SOI, an SOS or a TEM (01) right after the start is
    // refused, as is a file that starts with FF D9.
    const struct {
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"\xFF\xD8\xFF\xFF\xFF", true}, {"\xFF\xD8", true},          {"\xFF\xD8\xFF\xD8", false},
        {"\xFF\xD8\xFF\xDA", false},    {"\xFF\xD8\xFF\x01", false}, {"\xFF\xD8\xFF\xE0", true},
        {"\xFF\xD8\xFF\xDB", true},     {"\xFF\xD9\xFF\xE0", false}, {"\xFF\xD8\xFF", true},
    };
    for (const auto& c : cases) {
        MemoryIO stream(c.bytes);
        EXPECT_EQ(JPEG_CheckFormat(kXMP_JPEGFile, "", &stream, nullptr), c.accepted) << Hex(c.bytes);
    }
}

TEST_F(JPEGSegmentTest, ExifSegmentsAreReadJoinedAndWrittenSplit)
{
    // "Exif\0\xFF" is read and written back as "Exif\0\0".
    const std::string exif = ExifStream("Maker");
    Opened odd("\xFF\xD8" + Segment(0xFFE1, std::string("Exif\0\xFF", 6) + exif) + kImageData, kXMPFiles_OpenForUpdate);
    EXPECT_EQ(Property(odd.handler.xmpObj, kXMP_NS_TIFF, "Make"), "Maker");
    const std::string rewritten = odd.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Rating", "3"); });
    // Kind reports "Exif" just for the signature with two zeros, so this already shows that the FF
    // was replaced.
    EXPECT_EQ(Layout(rewritten), "Exif XMP PSIR");
    EXPECT_EQ(rewritten.find(std::string("Exif\0\xFF", 6)), std::string::npos);

    // Two segments make one stream; a stream over 65527 bytes is split, full segments first.
    const std::string big = ExifStream("Maker", 70000);
    // The limit follows from the two-byte length: 65535 less 2 for the length itself and 6 for the
    // signature leaves 65527.
    ASSERT_GT(big.size(), kJPEG_MaxExifPart);
    const std::string sig("Exif\0\0", 6);
    // The cut at 40000 has nothing to do with the TIFF structure, and both parts carry the
    // signature. The second one must not end up inside the joined stream.
    Opened joined("\xFF\xD8" + Segment(0xFFE1, sig + big.substr(0, 40000)) + Segment(0xFFE1, sig + big.substr(40000)) +
                      kImageData,
                  kXMPFiles_OpenForUpdate);
    EXPECT_EQ(joined.handler.exifContents, big);
    EXPECT_EQ(Property(joined.handler.xmpObj, kXMP_NS_TIFF, "Make"), "Maker");
    const std::string split = joined.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Rating", "3"); });
    EXPECT_EQ(Layout(split), "Exif Exif XMP PSIR");
    // The first segment comes right after SOI with the largest length there is, FF FF, so it was
    // filled before a second one was begun.
    EXPECT_EQ(split.substr(2, 4), "\xFF\xE1\xFF\xFF");
    Opened back(split);
    EXPECT_EQ(back.handler.exifContents.size(), big.size());
    EXPECT_EQ(Property(back.handler.xmpObj, kXMP_NS_TIFF, "Make"), "Maker");
}

TEST_F(JPEGSegmentTest, TheLastStandardPacketWinsAndMetadataFollowsTheLeadingAPP0)
{
    const std::string first = Packet([](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "Label", "first"); });
    const std::string second = Packet([](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "Label", "second"); });
    const std::string comment = Segment(0xFFFE, "a comment");
    const std::string bytes = "\xFF\xD8" + JFIF() + StandardXMP(first) + comment + JFIF() + StandardXMP(second) +
                              Segment(0xFFDB, std::string(67, '\x01')) + kImageData;
    Opened opened(bytes, kXMPFiles_OpenForUpdate);
    EXPECT_EQ(Property(opened.handler.xmpObj, kXMP_NS_XMP, "Label"), "second");
    // The recorded place has to be that of the packet's text, past marker, length and signature,
    // since an in-place save writes there.
    EXPECT_EQ(opened.handler.packetInfo.offset, XMP_Int64(bytes.rfind(second)));
    // A file without APP13 is rewritten at its first update, even when the packet fits.
    const std::string rewritten = opened.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "x"); });
    // Both old packets are gone. The new one follows the first APP0, while the comment, the second
    // APP0 and the table keep their order behind the metadata.
    EXPECT_EQ(Layout(rewritten), "APP0 XMP PSIR other APP0 other");
    EXPECT_EQ(rewritten.substr(rewritten.size() - kImageData.size()), kImageData);
}

// A file cut after its packet, the segment ending on the file's last byte: the packet is read and rewritten whole.
TEST_F(JPEGSegmentTest, AMetadataSegmentEndingTheFileIsWhole)
{
    const std::string packet = Packet([](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "Label", "last"); });
    // No scan data follows, so a bounds check that is off by one would lose the packet.
    Opened opened("\xFF\xD8" + JFIF() + StandardXMP(packet), kXMPFiles_OpenForUpdate);
    EXPECT_EQ(Property(opened.handler.xmpObj, kXMP_NS_XMP, "Label"), "last");
    const std::string rewritten = opened.Update([](SXMPMeta& xmp) { xmp.SetProperty(kXMP_NS_XMP, "Label", "new"); });
    EXPECT_EQ(Layout(rewritten), "APP0 XMP PSIR") << "the old packet gone, nothing after it";
    EXPECT_EQ(Property(Opened(rewritten).handler.xmpObj, kXMP_NS_XMP, "Label"), "new");
}

TEST_F(JPEGSegmentTest, InPlaceOnlyWhenNothingNativeChanges)
{
    // Our own first save gives the file its APP13 with the digest; a later XMP-only change fits in place.
    const std::string start = "\xFF\xD8" + JFIF() + Segment(0xFFE1, std::string("Exif\0\0", 6) + ExifStream("M")) +
                              StandardXMP(Packet([](SXMPMeta&) {}, kXMP_UseCompactFormat)) + kImageData;
    const std::string saved =
        Opened(start, kXMPFiles_OpenForUpdate).Update([](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "Label", "a"); });
    ASSERT_EQ(Layout(saved), "APP0 Exif XMP PSIR");
    Opened again(saved, kXMPFiles_OpenForUpdate);
    // Read before the update, so that they describe the packet as it lies in the saved bytes.
    const XMP_Int64 offset = again.handler.packetInfo.offset;
    const XMP_Int32 length = again.handler.packetInfo.length;
    const std::string inPlace = again.Update([](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "Label", "b"); });
    ASSERT_EQ(inPlace.size(), saved.size());
    // Equal size, equal bytes before the packet and equal bytes after it together show that
    // nothing else changed.
    EXPECT_EQ(inPlace.substr(0, size_t(offset)), saved.substr(0, size_t(offset)));
    EXPECT_EQ(inPlace.substr(size_t(offset + length)), saved.substr(size_t(offset + length)));
    EXPECT_NE(inPlace.substr(size_t(offset), size_t(length)).find("Label=\"b\""), std::string::npos);

    // A change the export writes into IPTC or Exif rewrites: bytes outside the packet change.
    for (const auto& change : std::vector<std::function<void(SXMPMeta&)>>{
             [](SXMPMeta& x) { x.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "T"); },
             [](SXMPMeta& x) { x.SetProperty(kXMP_NS_EXIF, "GPSLatitude", "1,2,3N"); }}) {
        // Opened afresh from the saved bytes for both changes, so the second does not build on the
        // first.
        const std::string after = Opened(saved, kXMPFiles_OpenForUpdate).Update(change);
        EXPECT_NE(after.substr(0, size_t(offset)), saved.substr(0, size_t(offset)));
    }
}

TEST_F(JPEGSegmentTest, ExtendedXMPIsAssembledOrDropped)
{
    // This property is missing from the standard packet, so its presence after opening shows
    // whether the extended part was merged.
    SXMPMeta extension;
    extension.SetProperty(kXMP_NS_CameraRaw, "Version", std::string(1000, 'v'));
    const std::string text = Serialized(extension);
    // The GUID links the two halves: HasExtendedXMP in the standard packet names it, and the
    // portions carry it.
    const std::string guid = MD5Hex(text);
    const auto standard = [](const std::string& hasExtended) {
        return StandardXMP(Packet([&](SXMPMeta& x) {
            x.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Main");
            x.SetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", hasExtended);
        }));
    };
    // The portions cover the text without gap or overlap: the early one from 0 up to half, the
    // late one from half to the end.
    const size_t half = text.size() / 2;
    const std::string late = ExtendedXMP(guid, text.size(), half, text.substr(half));
    const std::string early = ExtendedXMP(guid, text.size(), 0, text.substr(0, half));
    // HasExtendedXMP tells the outcomes apart. After a merge it is gone. With a portion missing it
    // stays, and it stays too when a TEM marker, which has no length, stands before the scan. When
    // no portion carries the named GUID it is removed although nothing was merged. The short
    // segment ends after its GUID, with no length or offset, and has to be skipped without
    // spoiling the complete set.
    const struct {
        const char* what;
        std::string bytes;
        bool merged;
        std::string hasExtended;
    } cases[] = {
        {"portions out of order", "\xFF\xD8" + standard(guid) + late + early + kImageData, true, "<none>"},
        {"a missing portion", "\xFF\xD8" + standard(guid) + late + kImageData, false, guid},
        {"another GUID", "\xFF\xD8" + standard(std::string(32, 'A')) + late + early + kImageData, false, "<none>"},
        {"a TEM before SOS", "\xFF\xD8" + standard(guid) + late + early + "\xFF\x01" + kImageData, false, guid},
        {"a portion shorter than its prefix",
         "\xFF\xD8" + standard(guid) + late + early + Segment(0xFFE1, kExtendedSignature + guid) + kImageData, true,
         "<none>"},
    };
    for (const auto& c : cases) {
        Opened opened(c.bytes);
        const SXMPMeta& xmp = opened.handler.xmpObj;
        // The standard packet has to survive whatever becomes of the extended part.
        EXPECT_EQ(LangAlt(xmp, kXMP_NS_DC, "title"), "Main") << c.what;
        EXPECT_EQ(xmp.DoesPropertyExist(kXMP_NS_CameraRaw, "Version"), c.merged) << c.what;
        EXPECT_EQ(Property(xmp, kXMP_NS_XMP_Note, "HasExtendedXMP"), c.hasExtended) << c.what;
    }

    // Saved, merged XMP that fits goes into the standard packet alone.
    const std::string after = Opened(cases[0].bytes, kXMPFiles_OpenForUpdate).Update([](SXMPMeta& x) {
        x.SetProperty(kXMP_NS_XMP, "Rating", "1");
    });
    EXPECT_EQ(Layout(after), "XMP PSIR");
    EXPECT_TRUE(Opened(after).handler.xmpObj.DoesPropertyExist(kXMP_NS_CameraRaw, "Version"));

    // XMP too large for one segment keeps its extended part through every save, which is never in place.
    const std::string large = Opened(cases[0].bytes, kXMPFiles_OpenForUpdate).Update([](SXMPMeta& x) {
        // 100,000 characters exceed the 65535 bytes a segment can count, so the value leaves the
        // standard packet and takes two portions.
        x.SetProperty(kXMP_NS_CameraRaw, "Version", std::string(100000, 'w'));
    });
    ASSERT_EQ(Layout(large), "XMP ExtXMP ExtXMP PSIR");
    // The change itself is tiny; what is tested is that the large value is joined on opening and
    // split again on saving instead of being lost.
    const std::string again =
        Opened(large, kXMPFiles_OpenForUpdate).Update([](SXMPMeta& x) { x.SetProperty(kXMP_NS_XMP, "Rating", "2"); });
    EXPECT_EQ(Layout(again), "XMP ExtXMP ExtXMP PSIR");
    Opened reread(again);
    EXPECT_EQ(Property(reread.handler.xmpObj, kXMP_NS_CameraRaw, "Version"), std::string(100000, 'w'));
    EXPECT_EQ(Property(reread.handler.xmpObj, kXMP_NS_XMP, "Rating"), "2");
}

TEST_F(JPEGSegmentTest, ASegmentDeclaringFourGiBOpensInBoundedMemory)
{
    // Claims 4,294,967,280 bytes of extended text and delivers 7, so a reader that reserved the
    // claimed size up front would need almost 4 GiB.
    const std::string bytes = "\xFF\xD8" + StandardXMP(Packet([](SXMPMeta& x) {
                                  x.SetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", std::string(32, 'B'));
                              })) +
                              ExtendedXMP(std::string(32, 'B'), 0xFFFFFFF0u, 0, "portion") + kImageData;
    const std::string path = Path("huge.jpg");
    WriteFile(path, bytes);
    // An address space limit holds for a whole process, so the open runs in a child with 512 MiB
    // of growth and the test runner keeps its own memory. The child leaves by _exit, which skips
    // the exit handlers and static destructors it inherited, and reports by number: 5 for a limit
    // that could not be set, 2 for a file not opened, 3 for a lost note, 4 for an exception such
    // as a failed allocation, 0 for success.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!ns::testing::limitAddressSpaceGrowth(512u << 20))
            ::_exit(5);
        try {
            XMPFiles file;
            if (!file.OpenFile(path.c_str(), kXMP_JPEGFile, kXMPFiles_OpenForRead))
                ::_exit(2);
            SXMPMeta xmp;
            file.GetXMP(&xmp, nullptr, nullptr, nullptr);
            ::_exit(xmp.DoesPropertyExist(kXMP_NS_XMP_Note, "HasExtendedXMP") ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes before the status is
    // compared.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(JPEGSegmentTest, TheNikonTrimIsForUpdatesOnly)
{
    // A full Exif segment of a NIKON stream followed by zeros.
    const std::string stream = ExifStream("NIKON");
    // With 6 signature bytes and 2 length bytes the stored length becomes 65534, one below the
    // largest.
    const std::string padded = stream + std::string(65526 - stream.size(), '\0');
    const std::string bytes = "\xFF\xD8" + Segment(0xFFE1, std::string("Exif\0\0", 6) + padded) + kImageData;
    // Opened for reading, the zeros stay. Opened for update, they go and the TIFF stream alone is
    // left.
    EXPECT_EQ(Opened(bytes).handler.exifContents.size(), 65526u);
    EXPECT_EQ(Opened(bytes, kXMPFiles_OpenForUpdate).handler.exifContents, stream);
    const std::string other = ExifStream("OTHER");
    const std::string otherBytes =
        "\xFF\xD8" + Segment(0xFFE1, std::string("Exif\0\0", 6) + other + std::string(65526 - other.size(), '\0')) +
        kImageData;
    // The same kind of padding under a different Make is left whole.
    EXPECT_EQ(Opened(otherBytes, kXMPFiles_OpenForUpdate).handler.exifContents.size(), 65526u);
    // A Make of the five letters alone, its NUL left out, is the maker's too.
    const std::string bare = ExifStream("NIKON", 0, false);
    const std::string bareBytes =
        "\xFF\xD8" + Segment(0xFFE1, std::string("Exif\0\0", 6) + bare + std::string(65526 - bare.size(), '\0')) +
        kImageData;
    const std::string trimmed = Opened(bareBytes, kXMPFiles_OpenForUpdate).handler.exifContents;
    EXPECT_LT(trimmed.size(), 65526u) << "trimmed";
    // The exact end is left open, but nothing past the stream may remain: a result longer than
    // bare could not equal this prefix.
    EXPECT_EQ(trimmed, bare.substr(0, trimmed.size()));
}

TEST_F(JPEGSegmentTest, TheNikonTrimKeepsSixtyFourBytesPastAShortTailAndOnlyWithMoreZerosAfterIt)
{
    // A short run of bytes past the last tag's value is kept with 63 bytes to spare; a long one, or one with
    // too few zeros after it, leaves the segment whole.
    const std::string small = ExifStream("NIKON");
    // The stream is expected to grow byte for byte with the comment, so one probe gives the
    // overhead and the next call can aim at 65460 exactly. The assertion below confirms it.
    const std::string probe = ExifStream("NIKON", 1000);
    const std::string large = ExifStream("NIKON", 1000 + 65460 - probe.size());
    ASSERT_EQ(large.size(), 65460u);
    // The streams are held by reference, so they must outlive the table. A 63-byte tail is kept
    // with 63 zeros after it; with one byte more nothing is cut. The large stream leaves 65526 -
    // 65460 = 66 bytes: a tail of 1 has 65 zeros after it and the cut comes at 65524, while a tail
    // of 2 has 64 and the segment stays whole.
    const struct {
        const std::string& stream;
        size_t tail;
        size_t expected;
        const char* what;
    } cases[] = {
        {small, 63, small.size() + 63 + 63, "a 63-byte tail"},
        {small, 64, 65526, "a 64-byte tail"},
        {large, 1, 65460 + 1 + 63, "65 zeros after the tail"},
        {large, 2, 65526, "64 zeros after the tail"},
    };
    for (const auto& c : cases) {
        const std::string padded =
            c.stream + std::string(c.tail, 'x') + std::string(65526 - c.stream.size() - c.tail, '\0');
        const std::string bytes = "\xFF\xD8" + Segment(0xFFE1, std::string("Exif\0\0", 6) + padded) + kImageData;
        const std::string trimmed = Opened(bytes, kXMPFiles_OpenForUpdate).handler.exifContents;
        EXPECT_EQ(trimmed.size(), c.expected) << c.what;
        // The size alone would not show whether the bytes that were kept are still the original
        // ones.
        EXPECT_EQ(trimmed, padded.substr(0, c.expected)) << c.what;
    }
}

TEST_F(JPEGSegmentTest, RewritesRefuseBrokenHeadersAndPassAnEmptyFile)
{
    XMPFiles files;
    files.ioRef.reset(new MemoryIO(""));
    files.openFlags = kXMPFiles_OpenForUpdate;
    // CacheFileData is not called here: WriteTempFile reads the source itself, and an empty source
    // gives an empty copy without an error.
    JPEG_MetaHandler handler(&files);
    MemoryIO temp;
    handler.WriteTempFile(&temp);
    EXPECT_EQ(temp.Bytes(), "");

    // The message tells which check refused the file. Three bytes can't hold both SOI and EOI; the
    // second row is long enough but starts wrongly; a segment length of 1 is less than the two
    // bytes the length itself takes. The last row is built with an explicit size because of its
    // NUL.
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"\xFF\xD8\xFF", "JPEG must have at least SOI and EOI markers"},
        {"\xFF\xD9\xFF\xD9", "Missing SOI marker"},
        {"\xFF\xD8\xFF\x01" + kImageData, "Unexpected TEM or RSTn marker"},
        {std::string("\xFF\xD8\xFF\xFE\x00\x01", 6) + kImageData, "Invalid JPEG segment length"},
    };
    for (const auto& c : cases) {
        XMPFiles broken;
        broken.ioRef.reset(new MemoryIO(c.bytes));
        broken.openFlags = kXMPFiles_OpenForUpdate;
        JPEG_MetaHandler writer(&broken);
        MemoryIO out;
        const XMP_Error error = ErrorOf([&] { writer.WriteTempFile(&out); });
        EXPECT_EQ(error.GetID(), kXMPErr_BadJPEG) << c.message;
        EXPECT_STREQ(error.GetErrMsg(), c.message);
    }
}

TEST_F(JPEGSegmentTest, LargeXMPSplitsForExifToolAndExifToolsExtendedXMPReadsBack)
{
    const std::string path = Path("big.jpg");
    ASSERT_EQ(Sh("convert -size 16x16 xc:gray ppm:- | cjpeg > '" + path + "'"), "");
    // 40 settings of 5000 characters make 200,000 bytes, more than three full segments, so the
    // packet has to be split.
    UpdateXMP(path, [](SXMPMeta& xmp) {
        xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Big title");
        xmp.AppendArrayItem(kXMP_NS_DC, "subject", kXMP_PropValueIsArray, "raw");
        for (int i = 0; i < 40; ++i)
            xmp.SetProperty(kXMP_NS_CameraRaw, ("Setting" + std::to_string(i)).c_str(),
                            std::string(5000, 'a' + i % 26));
    });
    const std::string bytes = ReadFile(path);
    const auto segments = Segments(bytes);
    for (const auto& segment : segments) {
        if (Kind(segment) == "XMP") {
            // The signature is taken off first, so the limit applies to the packet text alone.
            EXPECT_LE(segment.second.size() - kStandardSignature.size(), 65000u);
        }
    }
    const std::string copy = Path("public.jpg");
    // ExifTool knows the public names, so it gets a translated copy and the saved file stays as it
    // is.
    WriteFile(copy, xmpfiles::testing::ToPublicNames(bytes));
    const auto tags = ExifTool(copy, "-XMP:all");
    EXPECT_EQ(Tag(tags, "XMP:Title"), "Big title");
    EXPECT_EQ(Tag(tags, "XMP:Subject"), "raw");
    // 39 % 26 is 13, so the last setting is filled with the letter 'n'.
    EXPECT_EQ(Tag(tags, "XMP:Setting39"), std::string(5000, 'a' + 39 % 26));
    EXPECT_EQ(Tag(tags, "XMP:Warning"), "<none>");

    // ExifTool's own extended XMP, in our names.
    const std::string theirs = Path("theirs.jpg");
    const std::string xmpFile = Path("big.xmp");
    // 200,000 characters in one attribute are too many for a single segment, which makes ExifTool
    // write extended XMP of its own.
    WriteFile(xmpFile, "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                       "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                       "xmlns:crs='http://ns.adobe.com/camera-raw-settings/1.0/' "
                       "xmlns:dc='http://purl.org/dc/elements/1.1/' crs:Version='" +
                           std::string(200000, 'v') +
                           "'><dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Theirs</rdf:li></rdf:Alt></dc:title>"
                           "</rdf:Description></rdf:RDF></x:xmpmeta>");
    ASSERT_EQ(Sh("convert -size 16x16 xc:gray ppm:- | cjpeg > '" + theirs +
                 "' && exiftool -q -overwrite_original "
                 "-tagsfromfile '" +
                 xmpFile + "' -xmp:all '" + theirs + "'"),
              "");
    // The reverse translation, so that the handler recognizes the segments and namespaces ExifTool
    // wrote.
    WriteFile(theirs, xmpfiles::testing::FromPublicNames(ReadFile(theirs)));
    const SXMPMeta read = ReadXMP(theirs);
    EXPECT_EQ(LangAlt(read, kXMP_NS_DC, "title"), "Theirs");
    EXPECT_EQ(Property(read, kXMP_NS_CameraRaw, "Version"), std::string(200000, 'v'));
    EXPECT_EQ(Property(read, kXMP_NS_XMP_Note, "HasExtendedXMP"), "<none>");
}

} // namespace

} // namespace jpeg_segment_test
