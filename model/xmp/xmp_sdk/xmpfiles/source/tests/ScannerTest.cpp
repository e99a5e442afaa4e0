/*
 * Feeds in-memory streams to XMPScanner and checks the snips it reports: where each begins, how
 * long it is, which state and which character form it has. The helpers scan a stream in one or two
 * calls, keep just the snips that are packets, and check that the snips tile the stream. The tests
 * build their input with Packet and Encode, so the expected offsets and lengths come from the
 * built strings instead of fixed numbers.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPScanner.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/tests/PacketTextSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace xmpfiletest;

// The two calls cover [0, split) and [split, size), so together they hand over each byte once. The
// second passes its own offset in the stream along with the moved data pointer; the two must
// agree, since the scanner places snips by that offset.
std::vector<XMPScanner::SnipInfo> ScanInTwo(const std::string& stream, size_t split)
{
    XMPScanner scanner(XMP_Int64(stream.size()));
    scanner.Scan(stream.data(), 0, XMP_Int64(split));
    scanner.Scan(stream.data() + split, XMP_Int64(split), XMP_Int64(stream.size() - split));
    std::vector<XMPScanner::SnipInfo> snips;
    scanner.Report(snips);
    return snips;
}

std::vector<XMPScanner::SnipInfo> ScanWhole(const std::string& stream)
{
    XMPScanner scanner(XMP_Int64(stream.size()));
    scanner.Scan(stream.data(), 0, XMP_Int64(stream.size()));
    std::vector<XMPScanner::SnipInfo> snips;
    scanner.Report(snips);
    return snips;
}

// Keeps the good and the bad packets in stream order and drops the other states, so a test can
// count packets without knowing how the rest of the stream was cut up.
std::vector<XMPScanner::SnipInfo> Packets(const std::vector<XMPScanner::SnipInfo>& snips)
{
    std::vector<XMPScanner::SnipInfo> packets;
    for (const auto& snip : snips) {
        if (snip.fState == XMPScanner::eValidPacketSnip || snip.fState == XMPScanner::eBadPacketSnip)
            packets.push_back(snip);
    }
    return packets;
}

// The snips must start at 0, follow one another without gap or overlap, be non-empty and end at
// length. A gap shows up as a wrong fOffset on the snip after it.
void ExpectCovered(const std::vector<XMPScanner::SnipInfo>& snips, size_t length)
{
    XMP_Int64 at = 0;
    for (const auto& snip : snips) {
        EXPECT_EQ(snip.fOffset, at);
        EXPECT_GT(snip.fLength, 0);
        at += snip.fLength;
    }
    EXPECT_EQ(at, XMP_Int64(length));
}

TEST(ScannerTest, APacketSplitAtEveryByteOfItsWrapperIsFoundOnceInEveryForm)
{
    // The text before the packet holds a lone '<' and a "<?xpacket" that is not followed by a
    // begin attribute, so false starts have to be given up before the real header is reached.
    const std::string before = "<svg>< not a packet <?xpacket junk ";
    const std::string after = " </svg>";
    for (XMP_Uns8 form :
         {kXMP_Char8Bit, kXMP_Char16BitBig, kXMP_Char16BitLittle, kXMP_Char32BitBig, kXMP_Char32BitLittle}) {
        const std::string packet = Encode(Packet(SmallRDF(), " bytes=\"\"", 'w', 10), form);
        const std::string stream = Encode(before, form) + packet + Encode(after, form);
        const size_t start = Encode(before, form).size();
        // Encoding the first 60 characters gives the span in bytes for this form, which is wider
        // in UTF-16 and UTF-32 than in 8-bit text.
        const size_t headerEnd = start + Encode(Packet("", "", 'w').substr(0, 60), form).size();
        const size_t trailerStart = start + packet.size() - Encode("<?xpacket end=\"w\"?>", form).size();
        std::vector<size_t> splits;
        // Splits run from 4 bytes before the header up to headerEnd, then from 4 bytes before the
        // trailer to 3 bytes past the packet. In the wide forms many of them fall inside a
        // character. The surrounding text is long enough that start - 4 stays above zero and the
        // last split stays inside the stream.
        for (size_t at = start - 4; at <= headerEnd; ++at)
            splits.push_back(at);
        for (size_t at = trailerStart - 4; at < start + packet.size() + 4; ++at)
            splits.push_back(at);
        for (size_t split : splits) {
            const auto snips = ScanInTwo(stream, split);
            ExpectCovered(snips, stream.size());
            const auto packets = Packets(snips);
            ASSERT_EQ(packets.size(), 1u) << "form " << int(form) << " split " << split;
            EXPECT_EQ(packets[0].fState, XMPScanner::eValidPacketSnip);
            EXPECT_EQ(packets[0].fOffset, XMP_Int64(start)) << "form " << int(form) << " split " << split;
            EXPECT_EQ(packets[0].fLength, XMP_Int64(packet.size())) << "form " << int(form) << " split " << split;
            EXPECT_EQ(packets[0].fCharForm, form);
            EXPECT_EQ(packets[0].fAccess, 'w');
        }
    }
}

TEST(ScannerTest, HeaderAttributesDecideGoodAndBadPackets)
{
    const std::string body = SmallRDF();
    // A bytes value that counts the packet and 40 bytes after it.
    auto sized = [&](size_t extra) {
        // The number is part of the text it measures, so it is worked out in rounds until it
        // settles. If the packet took 990 bytes without the digits and extra were 40, the rounds
        // would give 1031, then 1034, then 1034 again.
        std::string value = "0";
        for (int round = 0; round < 4; ++round)
            value = std::to_string(Encode(Packet(body, " bytes=\"" + value + "\""), kXMP_Char8Bit).size() + extra);
        return Encode(Packet(body, " bytes=\"" + value + "\""), kXMP_Char8Bit);
    };
    const std::string padded = sized(40);
    // The bytes attribute promises 40 bytes more than the packet text, so the rows using padded
    // must add exactly 40 bytes of white space for the promise to hold: "\r\n\t" and 37 spaces
    // make 40.
    const XMP_Int64 paddedLength = XMP_Int64(padded.size() + 40);
    struct Row {
        std::string name;
        std::string stream;
        XMP_Uns8 form;
        XMP_Uns8 state;
        XMP_Int64 length; // 0: the packet text's own
    };
    const std::vector<Row> rows = {
        {"empty begin in UTF-8", Packet(body, "", 'r', 0, ""), kXMP_Char8Bit, XMPScanner::eValidPacketSnip, 0},
        {"bytes smaller", Encode(Packet(body, " bytes=\"0010\""), kXMP_Char8Bit), kXMP_Char8Bit,
         XMPScanner::eBadPacketSnip, 0},
        {"bytes with a letter", Encode(Packet(body, " bytes=\"12a4\""), kXMP_Char8Bit), kXMP_Char8Bit,
         XMPScanner::eBadPacketSnip, 0},
        {"bytes over white space", padded + "\r\n\t" + std::string(37, ' ') + "end", kXMP_Char8Bit,
         XMPScanner::eValidPacketSnip, paddedLength},
        {"bytes over other text", padded + "  x" + std::string(37, ' '), kXMP_Char8Bit, XMPScanner::eBadPacketSnip, 0},
        {"odd bytes in UTF-16", Encode(Packet(body, " bytes=\"101\""), kXMP_Char16BitLittle), kXMP_Char16BitLittle,
         XMPScanner::eBadPacketSnip, 0},
    };
    // A length of 0 means that a valid packet must fill the whole stream. For a bad packet with
    // length 0 the reported length is not checked.
    for (const Row& row : rows) {
        const auto packets = Packets(ScanWhole(row.stream));
        ASSERT_EQ(packets.size(), 1u) << row.name;
        EXPECT_EQ(packets[0].fState, row.state) << row.name;
        EXPECT_EQ(packets[0].fCharForm, row.form) << row.name;
        if (row.length > 0) {
            EXPECT_EQ(packets[0].fLength, row.length) << row.name;
        } else if (row.state == XMPScanner::eValidPacketSnip) {
            EXPECT_EQ(packets[0].fLength, XMP_Int64(row.stream.size())) << row.name;
        }
    }
    // The same empty begin attribute that is accepted in UTF-8 in the table gives no packet at all
    // here, neither a valid nor a bad one.
    const std::string emptyBegin16 = Encode(Packet(body, "", 'w', 0, ""), kXMP_Char16BitBig);
    EXPECT_TRUE(Packets(ScanWhole("ab" + emptyBegin16)).empty()) << "UTF-16 needs its mark";
}

TEST(ScannerTest, TwoPacketsAndRawStretchesBetween)
{
    const std::string one = Encode(Packet(SmallRDF()), kXMP_Char8Bit);
    const std::string stream = "head" + one + std::string(100, 'x') + one + "tail";
    const auto snips = ScanWhole(stream);
    ExpectCovered(snips, stream.size());
    // Raw "head", packet, 100 raw bytes, packet, raw "tail". The second packet therefore starts at
    // 4 + one.size() + 100.
    ASSERT_EQ(snips.size(), 5u);
    EXPECT_EQ(snips[0].fState, XMPScanner::eRawInputSnip);
    EXPECT_EQ(snips[1].fState, XMPScanner::eValidPacketSnip);
    EXPECT_EQ(snips[2].fState, XMPScanner::eRawInputSnip);
    EXPECT_EQ(snips[3].fState, XMPScanner::eValidPacketSnip);
    EXPECT_EQ(snips[3].fOffset, XMP_Int64(4 + one.size() + 100));
}

TEST(ScannerTest, ScanningTwiceOrOutsideTheStreamIsRefused)
{
    const std::string stream = Encode(Packet(SmallRDF()), kXMP_Char8Bit);
    XMPScanner scanner(XMP_Int64(stream.size()));
    scanner.Scan(stream.data(), 0, 10);
    try {
        // Bytes 0 to 9 were handed over just above, so giving them again must throw. FAIL is
        // reached only if Scan returns.
        scanner.Scan(stream.data(), 0, 10);
        FAIL() << "scanned twice";
    } catch (const XMPScanner::ScanError& error) {
        EXPECT_STREQ(error.what(), "Already seen");
    }
    try {
        // This range runs 5 bytes past the end and also overlaps the bytes already seen. The
        // expected message is the one about bounds, so that check has to come before the overlap
        // check.
        scanner.Scan(stream.data(), 5, XMP_Int64(stream.size()));
        FAIL() << "past the end";
    } catch (const XMPScanner::ScanError& error) {
        EXPECT_STREQ(error.what(), "Bad origin, offset, or length");
    }
    // A stream of length zero has no snips, and a scan of zero bytes at offset 0 must pass without
    // throwing.
    XMPScanner empty(0);
    EXPECT_EQ(empty.GetSnipCount(), 0);
    empty.Scan(stream.data(), 0, 0);
}

} // namespace
