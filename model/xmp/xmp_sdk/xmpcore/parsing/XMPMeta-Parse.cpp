// Packet input: the encoding sniff, the clean-up of stray bytes in UTF-8, feeding the XML parser in
// runs, and the normalisation of the tree once the last buffer is in.

#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"
#include "model/xmp/xmp_sdk/xmpcore/parsing/XMLParserAdapter.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPCore_Impl.h"
#include "model/xmp/xmp_sdk/xmpcore/datamodel/XMPMeta.h"
#include "model/xmp/xmp_sdk/xmpcore/utilities/XMPUtils.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum {
    kEncodingUnknown = -1,
    kEncodingUTF8 = 0,
    kEncodingUTF16Big = 2,
    kEncodingUTF16Little = 3,
    kEncodingUTF32Big = 4,
    kEncodingUTF32Little = 5,
};

constexpr size_t kHeldMax = sizeof(XMLParserAdapter::heldBytes);

// Windows-1252 0x80..0x9F as UTF-8; the five unassigned bytes become a space.
const char* const kCP1252HighUTF8[32] = {
    "\xE2\x82\xAC",
    " ",
    "\xE2\x80\x9A",
    "\xC6\x92",
    "\xE2\x80\x9E",
    "\xE2\x80\xA6",
    "\xE2\x80\xA0",
    "\xE2\x80\xA1",
    "\xCB\x86",
    "\xE2\x80\xB0",
    "\xC5\xA0",
    "\xE2\x80\xB9",
    "\xC5\x92",
    " ",
    "\xC5\xBD",
    " ",
    " ",
    "\xE2\x80\x98",
    "\xE2\x80\x99",
    "\xE2\x80\x9C",
    "\xE2\x80\x9D",
    "\xE2\x80\xA2",
    "\xE2\x80\x93",
    "\xE2\x80\x94",
    "\xCB\x9C",
    "\xE2\x84\xA2",
    "\xC5\xA1",
    "\xE2\x80\xBA",
    "\xC5\x93",
    " ",
    "\xC5\xBE",
    "\xC5\xB8",
};

void FeedRepairedByte(XMLParserAdapter* parser, XMP_Uns8 byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const char* text = kCP1252HighUTF8[byte - 0x80];
        parser->ParseBuffer(text, std::strlen(text), false);
        return;
    }
    // Latin-1 and Windows-1252 agree from 0xA0 up.
    const char text[2] = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
    parser->ParseBuffer(text, 2, false);
}

bool IsBadControl(XMP_Uns8 byte)
{
    return (byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) || byte == 0x7F;
}

int HexValue(XMP_Uns8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

size_t LeadingOnes(XMP_Uns8 byte)
{
    size_t count = 0;
    while (count < 8 && (byte & (0x80 >> count)))
        ++count;
    return count;
}

#if defined(__SSE2__)
// Skips plain text (printable ASCII other than "&", and tab, line feed and carriage return), the bulk of any packet,
// sixteen bytes at a time, and stops at the first byte the scan below must look at.
const XMP_Uns8* SkipPlainWords(const XMP_Uns8* pos, const XMP_Uns8* end)
{
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end - pos >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pos));
        // A signed compare puts the bytes from 0x80 up below the space, with the controls.
        const __m128i low =
            _mm_andnot_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lineFeed)),
                                          _mm_cmpeq_epi8(bytes, carriageReturn)),
                             _mm_cmplt_epi8(bytes, space));
        const __m128i flagged =
            _mm_or_si128(low, _mm_or_si128(_mm_cmpeq_epi8(bytes, del), _mm_cmpeq_epi8(bytes, ampersand)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(flagged));
        if (mask != 0)
            return pos + std::countr_zero(mask);
        pos += 16;
    }
    return pos;
}
#else
// Skips whole 8-byte words of plain text (printable ASCII other than "&"), the bulk of any packet, and stops
// at the first word that may hold a byte the scan below must look at; that scan then sorts it out byte by byte.
const XMP_Uns8* SkipPlainWords(const XMP_Uns8* pos, const XMP_Uns8* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    while (end - pos >= 8) {
        std::uint64_t word;
        std::memcpy(&word, pos, sizeof word);
        // Each test may also flag a plain byte beside a flagged one (borrows and carries), never miss one.
        const std::uint64_t control = (word - kOnes * 0x20) & ~word;
        const std::uint64_t highOrDelete = word + kOnes;
        const std::uint64_t ampersands = word ^ (kOnes * '&');
        const std::uint64_t ampersand = (ampersands - kOnes) & ~ampersands;
        if ((control | highOrDelete | word | ampersand) & kHighs)
            break;
        pos += 8;
    }
    return pos;
}
#endif

// Scans one portion of UTF-8 input; returns how many bytes went to the parser. With `last` cut-off
// sequences are repaired; `markEnd` also closes the XML input.
size_t ProcessUTF8Portion(XMLParserAdapter* parser, const XMP_Uns8* bytes, size_t length, bool last, bool markEnd)
{
    const XMP_Uns8* runStart = bytes;
    const XMP_Uns8* const end = bytes + length;
    auto flush = [&](const XMP_Uns8* upTo) {
        if (upTo > runStart)
            parser->ParseBuffer(runStart, static_cast<size_t>(upTo - runStart), false);
    };

    for (const XMP_Uns8* pos = bytes; pos < end;) {
        pos = SkipPlainWords(pos, end);
        if (pos == end)
            break;
        const XMP_Uns8 c = *pos;
        if (c >= 0x20 && c <= 0x7E && c != '&') {
            ++pos;
            continue;
        }

        if (c >= 0x80) {
            const size_t seqLen = LeadingOnes(c);
            // Only two- to four-byte sequences are UTF-8; longer lead bytes are read as Windows-1252.
            if (seqLen >= 2 && seqLen <= 4) {
                size_t i = 1;
                while (i < seqLen && pos + i < end && (pos[i] & 0xC0) == 0x80)
                    ++i;
                if (i == seqLen) {
                    pos += seqLen;
                    continue;
                }
                if (pos + i == end && !last) {
                    flush(pos);
                    return static_cast<size_t>(pos - bytes);
                }
            }
            flush(pos);
            FeedRepairedByte(parser, c);
            runStart = ++pos;
            continue;
        }

        if (c != '&') {
            if (IsBadControl(c)) {
                flush(pos);
                parser->ParseBuffer(" ", 1, false);
                runStart = ++pos;
            } else {
                ++pos; // tab, line feed, carriage return
            }
            continue;
        }

        const size_t left = static_cast<size_t>(end - pos);
        if (left < 5 && !last) {
            flush(pos);
            return static_cast<size_t>(pos - bytes);
        }
        if (left >= 4 && pos[1] == '#' && pos[2] == 'x' && HexValue(pos[3]) >= 0) {
            int value = HexValue(pos[3]);
            size_t refLen = 4;
            if (left > 4 && HexValue(pos[4]) >= 0) {
                value = value * 16 + HexValue(pos[4]);
                refLen = 5;
            }
            if (refLen == left && !last) {
                flush(pos);
                return static_cast<size_t>(pos - bytes);
            }
            if (refLen < left && pos[refLen] == ';' && IsBadControl(static_cast<XMP_Uns8>(value))) {
                flush(pos);
                parser->ParseBuffer(" ", 1, false);
                pos += refLen + 1;
                runStart = pos;
                continue;
            }
        }
        ++pos;
    }

    flush(end);
    if (markEnd)
        parser->ParseBuffer(" ", 1, true);
    return length;
}

// UTF-32 is not read by expat, so whole units go through the converters first; a cut-off unit
// waits in the held bytes for the next call.
void FeedUTF32(XMLParserAdapter* parser, const XMP_Uns8* bytes, size_t length, bool last)
{
    const bool bigEndian = parser->inputEncoding == kEncodingUTF32Big;
    std::string units(reinterpret_cast<const char*>(parser->heldBytes), parser->heldCount);
    units.append(reinterpret_cast<const char*>(bytes), length);
    const size_t whole = units.size() / 4 * 4;
    parser->heldCount = units.size() - whole;
    std::memcpy(parser->heldBytes, units.data() + whole, parser->heldCount);

    std::string utf8;
    utf8.reserve(whole);
    UTF8Unit out[4096];
    const auto* in = reinterpret_cast<const UTF32Unit*>(units.data());
    size_t inLeft = whole / 4;
    while (inLeft > 0) {
        size_t read = 0, written = 0;
        (bigEndian ? UTF32BE_to_UTF8 : UTF32LE_to_UTF8)(in, inLeft, out, sizeof(out), &read, &written);
        if (read == 0)
            XMP_Throw("Bad UTF-32 input", kXMPErr_BadXML);
        utf8.append(reinterpret_cast<const char*>(out), written);
        in += read;
        inLeft -= read;
    }
    if (last && parser->heldCount != 0) {
        // A cut-off last unit cannot be read; the parser sees the text before it.
        parser->heldCount = 0;
    }
    parser->ParseBuffer(utf8.data(), utf8.size(), last);
}

} // namespace

XMP_Int32 DetermineInputEncoding(const XMP_Uns8* buffer, size_t length)
{
    if (length < 2)
        return kEncodingUTF8;
    const XMP_Uns8 b0 = buffer[0];
    if (b0 == 0x00)
        return (length >= 4 && buffer[1] == 0x00) ? kEncodingUTF32Big : kEncodingUTF16Big;
    if (b0 == 0xEF)
        return kEncodingUTF8;
    if (b0 == 0xFE)
        return kEncodingUTF16Big;
    if (b0 >= 0x80 || buffer[1] == 0x00)
        return (length >= 4 && buffer[2] == 0x00) ? kEncodingUTF32Little : kEncodingUTF16Little;
    return kEncodingUTF8;
}

void XMPMeta::ParseFromBuffer(XMP_StringPtr buffer, XMP_StringLen xmpSize, XMP_OptionBits options)
{
    if (!buffer && xmpSize != 0)
        XMP_Throw("Null parse buffer", kXMPErr_BadParam);
    if (!buffer)
        buffer = "";
    size_t length = xmpSize;
    if (xmpSize == 0xFFFFFFFFu)
        length = std::strlen(buffer);
    const bool last = !(options & kXMP_ParseMoreBuffers);

    // A packet given whole is read as expat builds its tree. One given in pieces is read once its tree is whole: a
    // second root would ask for the whole tree, and the first pieces are gone by then.
    bool readAsBuilt = !xmlParser && last;
    for (;;) {
        bool treeWhole = false;
        try {
            if (!xmlParser) {
                tree.ClearNode();
                if (length == 0 && last)
                    return;
                xmlParser = XMP_NewExpatAdapter(true);
                xmlParser->ReadForRDF();
                xmlParser->SetErrorCallback(&errorCallback);
                if (readAsBuilt)
                    ReadRDFAsBuilt();
            }
            if (ProcessXMLBuffer(buffer, length, last) && last) {
                treeWhole = true;
                ProcessXMLTree(options);
                delete xmlParser;
                xmlParser = nullptr;
            }
            return;
        } catch (const XML_ReadTreeWhole&) {
            // The buffer is still at hand: it is read again, into a tree kept whole.
            delete xmlParser;
            xmlParser = nullptr;
            readAsBuilt = false;
        } catch (...) {
            delete xmlParser;
            xmlParser = nullptr;
            // A parse that failed in the XML leaves nothing read, however much was read as it came.
            if (readAsBuilt && !treeWhole)
                tree.ClearNode();
            throw;
        }
    }
}

bool XMPMeta::ProcessXMLBuffer(XMP_StringPtr buffer, size_t length, bool last)
{
    XMLParserAdapter* parser = xmlParser;
    const auto* buf = reinterpret_cast<const XMP_Uns8*>(buffer);

    if (parser->inputEncoding == kEncodingUnknown) {
        if (parser->heldCount == 0 && length >= kHeldMax) {
            parser->inputEncoding = DetermineInputEncoding(buf, length);
        } else {
            const size_t copied = std::min(kHeldMax - parser->heldCount, length);
            std::memcpy(parser->heldBytes + parser->heldCount, buf, copied);
            parser->heldCount += copied;
            buf += copied;
            length -= copied;
            if (parser->heldCount < kHeldMax && !last)
                return false;
            parser->inputEncoding = DetermineInputEncoding(parser->heldBytes, parser->heldCount);
        }
    }

    if (parser->inputEncoding == kEncodingUTF32Big || parser->inputEncoding == kEncodingUTF32Little) {
        FeedUTF32(parser, buf, length, last);
        return true;
    }

    if (parser->inputEncoding != kEncodingUTF8) {
        if (parser->heldCount != 0) {
            parser->ParseBuffer(parser->heldBytes, parser->heldCount, false);
            parser->heldCount = 0;
        }
        if (last && length == 0) {
            // A single byte would leave a UTF-16 stream with half a character; close it with a space.
            const char* space = parser->inputEncoding == kEncodingUTF16Big ? "\0 " : " \0";
            parser->ParseBuffer(space, 2, true);
        } else {
            parser->ParseBuffer(buf, length, last);
        }
        return true;
    }

    while (parser->heldCount != 0) {
        const size_t olderHeld = parser->heldCount;
        const size_t copied = std::min(kHeldMax - olderHeld, length);
        std::memcpy(parser->heldBytes + olderHeld, buf, copied);
        parser->heldCount += copied;
        if (parser->heldCount < kHeldMax && !last) {
            buf += copied;
            length -= copied;
            return false;
        }

        const size_t consumed = ProcessUTF8Portion(parser, parser->heldBytes, parser->heldCount, last, false);
        if (consumed == parser->heldCount) {
            parser->heldCount = 0;
            buf += copied;
            length -= copied;
            break;
        }
        const size_t unconsumed = parser->heldCount - consumed;
        if (unconsumed <= copied) {
            const size_t used = copied - unconsumed;
            parser->heldCount = 0;
            buf += used;
            length -= used;
            break;
        }
        if (length == copied) {
            std::memmove(parser->heldBytes, parser->heldBytes + consumed, unconsumed);
            parser->heldCount = unconsumed;
            return false;
        }
        // The older bytes still wait for more; the copied ones stay in the buffer for the next round.
        std::memmove(parser->heldBytes, parser->heldBytes + consumed, olderHeld - consumed);
        parser->heldCount = olderHeld - consumed;
    }

    const size_t consumed = ProcessUTF8Portion(parser, buf, length, last, last);
    if (consumed == length)
        return true;
    const size_t bytesLeft = length - consumed;
    if (bytesLeft > kHeldMax)
        XMP_Throw("Parser bytesLeft too large", kXMPErr_InternalFailure);
    std::memcpy(parser->heldBytes, buf + consumed, bytesLeft);
    parser->heldCount = bytesLeft;
    return false;
}
