/*
 * Rewrites the XMP names in a file's bytes from our spelling to the public one, or back. The first
 * bytes pick the path: JPEG and PNG files are walked segment by segment or chunk by chunk so their
 * lengths and checksums can be rebuilt, and other bytes are treated as text around xpacket
 * wrappers. All three paths replace names through MapText, which applies the table of pairs in
 * order. As the two spellings can differ in length, each path has its own way of absorbing the
 * difference.
 */
#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include "model/xmp/xmp_sdk/xmpfiles/testing/TestFiles.hpp"

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/XMPCarriers.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>
#include <zlib.h>

namespace xmpfiles::testing {

namespace {

using Pair = std::pair<std::string, std::string>;

// Ours, then the public constant; the more specific names come before the bare host.
const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> pairs = {
        {XMPCarriers::kPS_ContainsXMPHint, "%ADO_ContainsXMP:"}, // the PostScript hint keeps its length
        {kXMP_NS_Tamsor, "http://ns.adobe.com/photoshop/1.0/"},
        {kXMP_NS_CameraRaw, "http://ns.adobe.com/camera-raw-settings/1.0/"},
        {kXMP_NS_XMP_Meta, "adobe:ns:meta/"},
        {kXMP_NS_VoruzaHost "/", "http://ns.adobe.com/"},
    };
    return pairs;
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string MapText(std::string text, bool toPublic)
{
    for (const Pair& pair : Pairs())
        text = toPublic ? ReplaceAll(text, pair.first, pair.second) : ReplaceAll(text, pair.second, pair.first);
    return text;
}

bool IsPad(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

// Keeps the distance from each packet's header to its trailer unchanged by growing or shrinking
// the white space before the trailer. Text outside the packets is mapped without such a
// correction.
static std::string Map(const std::string& bytes, bool toPublic)
{
    std::string out;
    size_t done = 0;
    for (;;) {
        const size_t begin = bytes.find("<?xpacket begin=", done);
        if (begin == std::string::npos)
            break;
        // A header without a trailer ends the loop, and the rest is then mapped as plain text.
        const size_t trailer = bytes.find("<?xpacket end=", begin);
        if (trailer == std::string::npos)
            break;
        out += MapText(bytes.substr(done, begin - done), toPublic);
        const std::string body = MapText(bytes.substr(begin, trailer - begin), toPublic);
        // Positive when the mapped text got shorter. A body going from 2000 to 1980 bytes gets 20
        // spaces added; one going to 2015 must lose 15 bytes of padding.
        const long difference = long(trailer - begin) - long(body.size());
        std::string mapped = body;
        if (difference > 0) {
            mapped.append(size_t(difference), ' ');
        } else if (difference < 0) {
            size_t pad = 0;
            while (pad < mapped.size() && IsPad(mapped[mapped.size() - 1 - pad]))
                ++pad;
            // Cutting more than the padding would eat into the packet's content, so the call
            // throws instead.
            if (pad < size_t(-difference))
                throw PaddingTooSmall("the packet's padding cannot take " + std::to_string(-difference) +
                                      " more bytes");
            mapped.erase(mapped.size() - size_t(-difference));
        }
        out += mapped;
        // The trailer is not copied yet; it opens the next stretch.
        done = trailer;
    }
    out += MapText(bytes.substr(done), toPublic);
    return out;
}

// A PNG's XMP chunk gets the other keyword and its packet the other names. The chunk keeps its length by
// taking the difference from (or giving it back to) the packet's padding; a packet without enough padding (as
// peers write it) changes the chunk's length instead. The CRC is computed again either way.
static std::string MapPNG(const std::string& bytes, bool toPublic)
{
    // The closing null is part of the match, so a longer keyword that merely begins the same way
    // does not match.
    static const std::string ours = std::string(XMPCarriers::kPNG_XMPKeyword) + '\0';
    static const std::string theirs = std::string("XML:com.adobe.xmp") + '\0';
    const std::string& from = toPublic ? ours : theirs;
    const std::string& to = toPublic ? theirs : ours;
    auto be32 = [&](size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    std::string out = bytes.substr(0, 8);
    size_t at = 8;
    // A chunk takes 12 bytes besides its data: 4 for the length, 4 for the type and 4 for the CRC.
    // The walk stops at a chunk that would run past the end.
    for (; at + 12 <= bytes.size();) {
        const std::uint32_t length = be32(at);
        if (at + 12 + length > bytes.size())
            break;
        if (bytes.compare(at + 4, 4, "iTXt") != 0 || bytes.compare(at + 8, from.size(), from) != 0) {
            // Other chunks are copied whole, so their CRC remains valid.
            out += bytes.substr(at, 12 + length);
            at += 12 + length;
            continue;
        }
        std::string data = to + MapText(bytes.substr(at + 8 + from.size(), length - from.size()), toPublic);
        const size_t trailer = data.rfind("<?xpacket end=");
        // The difference covers the change of keyword as well as the mapped names, because data
        // starts with the new keyword.
        long difference = long(length) - long(data.size());
        if (trailer != std::string::npos && difference > 0) {
            data.insert(trailer, size_t(difference), ' ');
        } else if (trailer != std::string::npos && difference < 0) {
            size_t pad = 0;
            while (pad < trailer && IsPad(data[trailer - 1 - pad]))
                ++pad;
            // Takes what padding there is. If a chunk of 3000 bytes became 3012 and had 5 bytes of
            // padding, 5 are cut and the chunk ends up with 3007.
            const size_t cut = std::min(pad, size_t(-difference));
            data.erase(trailer - cut, cut);
        }
        // A PNG CRC covers the type and the data but not the length field, so both are joined
        // before it is computed.
        const std::string typeAndData = "iTXt" + data;
        const std::uint32_t crc = std::uint32_t(::crc32(
            ::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typeAndData.data()), uInt(typeAndData.size())));
        // The length is taken from the final data, since padding may not have absorbed the whole
        // difference. PNG stores it with the high byte first.
        for (std::uint32_t value : {std::uint32_t(data.size())})
            for (int i = 0; i < 4; ++i)
                out += char(value >> (24 - 8 * i));
        out += typeAndData;
        for (int i = 0; i < 4; ++i)
            out += char(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return out + bytes.substr(std::min(at, bytes.size()));
}

// A JPEG's XMP segments get the other signatures and their packets the other names, each segment rebuilt
// with its new length. Extended XMP is assembled, mapped, given the MD5 of the mapped text as its GUID and
// split again; the standard packet's xmpNote:HasExtendedXMP follows the new GUID.
static std::string MapJPEG(const std::string& bytes, bool toPublic)
{
    using namespace XMPCarriers;
    const std::string ourStandard(kJPEG_StandardXMPSignature, kJPEG_StandardXMPSignatureLength);
    const std::string ourExtended(kJPEG_ExtendedXMPSignature, kJPEG_ExtendedXMPSignatureLength);
    // The lengths 29 and 35 count the null that ends each signature.
    const std::string theirStandard("http://ns.adobe.com/xap/1.0/", 29);
    const std::string theirExtended("http://ns.adobe.com/xmp/extension/", 35);
    const std::string& fromStandard = toPublic ? ourStandard : theirStandard;
    const std::string& toStandard = toPublic ? theirStandard : ourStandard;
    const std::string& fromExtended = toPublic ? ourExtended : theirExtended;
    const std::string& toExtended = toPublic ? theirExtended : ourExtended;
    const auto be16 = [&](size_t at) { return (size_t(std::uint8_t(bytes[at])) << 8) | std::uint8_t(bytes[at + 1]); };
    const auto be32 = [](const std::string& text, size_t at) {
        return (std::uint32_t(std::uint8_t(text[at])) << 24) | (std::uint32_t(std::uint8_t(text[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(text[at + 2])) << 8) | std::uint32_t(std::uint8_t(text[at + 3]));
    };
    const auto put32 = [](std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out += char(value >> (24 - 8 * i));
    };

    struct Segment {
        unsigned marker;
        std::string content;
    };
    std::vector<Segment> segments;
    // Starts after the two-byte start marker. The walk ends at the start of scan, at the end of
    // image, or at something that is not a marker; from there on the bytes are copied unchanged.
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        const unsigned marker = unsigned(be16(at));
        if (marker == 0xFFDA || marker == 0xFFD9 || (marker & 0xFF00) != 0xFF00)
            break;
        // A segment's length counts its own two bytes but not the marker, so the content is length
        // - 2 bytes and starts 4 bytes after the marker.
        const size_t length = be16(at + 2);
        if (length < 2 || at + 2 + length > bytes.size())
            break;
        segments.push_back({marker, bytes.substr(at + 4, length - 2)});
        at += 2 + length;
    }

    // Extended texts by their old GUID, in order of their first segment.
    std::map<std::string, std::map<std::uint32_t, std::string>> extended;
    // After the signature come the 32-character GUID, 4 bytes of total length and 4 bytes of
    // offset, 40 in all. The offset therefore sits 36 bytes after the signature.
    const size_t prefix = fromExtended.size() + 40;
    for (const Segment& segment : segments)
        if (segment.marker == 0xFFE1 && segment.content.size() >= prefix &&
            segment.content.compare(0, fromExtended.size(), fromExtended) == 0)
            extended[segment.content.substr(fromExtended.size(), 32)]
                    [be32(segment.content, fromExtended.size() + 36)] += segment.content.substr(prefix);
    std::map<std::string, std::string> newGUIDs, newTexts;
    // Portions are keyed by their offset, so joining them in map order gives the text even if the
    // segments were out of order. Names are mapped after joining, as one may be split across two
    // portions. This must be done before any segment is written, because a standard packet may
    // come first and needs the new GUIDs.
    for (const auto& [guid, portions] : extended) {
        std::string text;
        for (const auto& portion : portions)
            text += portion.second;
        text = MapText(text, toPublic);
        newGUIDs[guid] = MD5Hex(text);
        newTexts[guid] = text;
    }

    std::string out = bytes.substr(0, 2);
    // The length field has 16 bits and includes itself, so content may be at most 65533 bytes.
    const auto emit = [&out](unsigned marker, const std::string& content) {
        out += char(marker >> 8);
        out += char(marker & 0xFF);
        out += char((content.size() + 2) >> 8);
        out += char((content.size() + 2) & 0xFF);
        out += content;
    };
    for (const Segment& segment : segments) {
        const std::string& content = segment.content;
        if (segment.marker == 0xFFE1 && content.compare(0, fromStandard.size(), fromStandard) == 0) {
            std::string packet = MapText(content.substr(fromStandard.size()), toPublic);
            for (const auto& [oldGUID, newGUID] : newGUIDs)
                packet = ReplaceAll(packet, oldGUID, newGUID);
            emit(segment.marker, toStandard + packet);
        } else if (segment.marker == 0xFFE1 && content.size() >= prefix &&
                   content.compare(0, fromExtended.size(), fromExtended) == 0) {
            const std::string guid = content.substr(fromExtended.size(), 32);
            const auto found = newTexts.find(guid);
            if (found == newTexts.end())
                continue; // written already, at its first segment
            const std::string& text = found->second;
            // A text of 150000 bytes gives parts at offsets 0, 65000 and 130000, the last with
            // 20000 bytes. With the public signature a full part has 35 + 40 + 65000 = 65075 bytes
            // of content, which fits a segment.
            for (size_t done = 0; done < text.size(); done += 65000) {
                std::string part = toExtended + newGUIDs[guid];
                put32(part, std::uint32_t(text.size()));
                put32(part, std::uint32_t(done));
                part += text.substr(done, 65000);
                emit(segment.marker, part);
            }
            // Erasing the entry marks this GUID as written, so its later segments are skipped. It
            // has to follow the loop, because text refers into the entry.
            newTexts.erase(found);
        } else {
            emit(segment.marker, content);
        }
    }
    return out + bytes.substr(std::min(at, bytes.size()));
}

static bool IsJPEG(const std::string& bytes)
{
    return bytes.size() >= 2 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xD8;
}

static bool IsPNG(const std::string& bytes)
{
    return bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
}

// PaddingTooSmall can come just from the plain text path here; the PNG and JPEG paths change the
// stored length instead.
std::string ToPublicNames(const std::string& bytes)
{
    if (IsJPEG(bytes))
        return MapJPEG(bytes, true);
    return IsPNG(bytes) ? MapPNG(bytes, true) : Map(bytes, true);
}

// The same dispatch works in this direction because the signatures it looks at are not touched by
// the mapping.
std::string FromPublicNames(const std::string& bytes)
{
    if (IsJPEG(bytes))
        return MapJPEG(bytes, false);
    return IsPNG(bytes) ? MapPNG(bytes, false) : Map(bytes, false);
}

} // namespace xmpfiles::testing
