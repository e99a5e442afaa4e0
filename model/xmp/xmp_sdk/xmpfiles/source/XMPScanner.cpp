/*
 * Finds XMP packets in a stream that arrives in buffers, without knowing the file format.
 * XMPScanner keeps a list of snips, adjoining stretches that together cover the stream, each with
 * a state such as not seen, raw input, partial or valid packet. Scan carves the buffer's range out
 * of an unseen snip and runs a PacketMachine over it, splitting the snip wherever a packet begins
 * or ends. The machine is driven by a table of recognizers and keeps its place between calls, so a
 * packet cut by a buffer boundary is resumed when the adjoining buffer follows.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPScanner.hpp"

#include <cstring>
#include <limits>

namespace {

// Packet lengths are stored in 32 signed bits, so 2147483647 is the largest that can be reported.
constexpr XMP_Int64 kMaxPacketLength = std::numeric_limits<XMP_Int32>::max();

bool IsWhite(XMP_Uns8 c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameStart(XMP_Uns8 c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ':' || c == '_';
}

bool IsNameChar(XMP_Uns8 c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

// One table serves 8-, 16- and 32-bit text because the position rests on the significant byte of a
// character, whichever the byte order, and Advance moves by a whole character. fRecognizer and
// fPosition say which row is running and how far it has come; together with the captured strings
// they are all that is needed to go on in the next buffer.
class XMPScanner::PacketMachine {
public:
    // Nested: the machine links as the scanner does, so its members' types cannot be this unit's own.
    enum TriState { eTriNo, eTriYes, eTriMaybe };

    PacketMachine(XMP_Int64 bufferOffset, const void* bufferOrigin, XMP_Int64 bufferLength)
    {
        AssociateBuffer(bufferOffset, bufferOrigin, bufferLength);
        ResetMachine();
    }

    // Prepares for another packet but leaves the buffer position alone, so the search goes on
    // right behind the packet just found.
    void ResetMachine()
    {
        fRecognizer = 2;
        fPosition = 0;
        fBufferOverrun = 0;
        fCharForm = kXMP_Char8Bit;
        fBytesPerChar = 1;
        fAccess = ' ';
        fBytesAttr = -1;
        fBogusPacket = false;
        fEncodingAttr.clear();
        fAttrName.clear();
        fAttrValue.clear();
    }

    // With wide characters Advance may step beyond the buffer's end, and the bytes overshot are
    // skipped in the next one. In 32-bit text a character whose significant byte is the last in
    // the buffer leaves an overrun of 3, so reading resumes at index 3. This holds only if the new
    // buffer directly follows the old one in the stream.
    void AssociateBuffer(XMP_Int64 bufferOffset, const void* bufferOrigin, XMP_Int64 bufferLength)
    {
        fBufferOffset = bufferOffset;
        fBufferOrigin = static_cast<const XMP_Uns8*>(bufferOrigin);
        fBufferPtr = fBufferOrigin + fBufferOverrun;
        fBufferLimit = fBufferOrigin + bufferLength;
    }

    // Yes means a complete packet, No that the buffer holds no further candidate, and Maybe that
    // the buffer ended inside a candidate and the same machine must be given the next one.
    TriState FindNextPacket();

    // Stream offset of the byte that matched "<". In big-endian text the character begins 1 or 3
    // bytes earlier, which Scan corrects.
    XMP_Int64 fPacketStart = 0;
    XMP_Int32 fPacketLength = 0;
    // Stays -1 when the header carries no usable bytes attribute.
    XMP_Int32 fBytesAttr = -1;
    std::string fEncodingAttr;
    XMP_Uns8 fCharForm = kXMP_Char8Bit;
    char fAccess = ' ';
    bool fBogusPacket = false;

private:
    using Recognizer = TriState (PacketMachine::*)(const char* literal);
    // The next fields are row numbers of the table. Rows 0 and 1 have no procedure: 0 ends the
    // search empty-handed and 1 reports a packet.
    struct RecognizerInfo {
        Recognizer proc;
        int successNext;
        int failureNext;
        const char* literal;
    };
    static const RecognizerInfo kRecognizerTable[];

    // Tests with >= because Advance can carry the pointer past the limit.
    bool AtEnd() const { return fBufferPtr >= fBufferLimit; }
    XMP_Int64 StreamPosition() const { return fBufferOffset + (fBufferPtr - fBufferOrigin); }
    void Advance() { fBufferPtr += fBytesPerChar; }
    // An opening quote at the position is taken and remembered for its closing one.
    bool TakeOpenQuote()
    {
        if (*fBufferPtr != '\'' && *fBufferPtr != '"')
            return false;
        fQuoteChar = *fBufferPtr;
        Advance();
        return true;
    }

    TriState FindLessThan(const char* literal);
    TriState MatchString(const char* literal);
    TriState MatchChar(const char* literal);
    TriState MatchOpenQuote(const char* literal);
    TriState MatchCloseQuote(const char* literal);
    TriState CaptureAttrName(const char* literal);
    TriState CaptureAttrValue(const char* literal);
    TriState RecordStart(const char* literal);
    TriState RecognizeBOM(const char* literal);
    TriState RecordHeadAttr(const char* literal);
    TriState CaptureAccess(const char* literal);
    TriState RecordTailAttr(const char* literal);
    TriState CheckPacketEnd(const char* literal);
    TriState CheckFinalNulls(const char* literal);

    XMP_Int64 fBufferOffset = 0;
    const XMP_Uns8* fBufferOrigin = nullptr;
    const XMP_Uns8* fBufferPtr = nullptr;
    const XMP_Uns8* fBufferLimit = nullptr;
    int fRecognizer = 2;
    XMP_Int64 fPosition = 0;
    XMP_Uns8 fBytesPerChar = 1;
    XMP_Uns8 fBufferOverrun = 0;
    XMP_Uns8 fQuoteChar = 0;
    std::string fAttrName;
    std::string fAttrValue;
    // Characters of padding the bytes attribute still asks to skip.
    XMP_Int64 fPadToSkip = 0;
};

// Rows 2 to 14 read the header and rows 15 to 24 the trailer. A failure in the header goes back to
// row 2 to look for a new packet; a failure in the trailer goes back to row 15, since the packet's
// body is full of other "<" characters. Rows 10 to 13 and 18 to 21 loop over attributes, and a
// missing space leaves the loop for the closing "?>". The numbers are positions in this array, so
// inserting a row means renumbering them.
const XMPScanner::PacketMachine::RecognizerInfo XMPScanner::PacketMachine::kRecognizerTable[] = {
    {nullptr, 0, 0, nullptr},
    {nullptr, 1, 1, nullptr},
    {&PacketMachine::FindLessThan, 3, 0, "H"},
    {&PacketMachine::RecordStart, 4, 2, nullptr},
    {&PacketMachine::MatchString, 5, 2, "?xpacket begin="},
    {&PacketMachine::RecognizeBOM, 6, 2, nullptr},
    {&PacketMachine::MatchString, 7, 2, " id="},
    {&PacketMachine::MatchOpenQuote, 8, 2, nullptr},
    {&PacketMachine::MatchString, 9, 2, "W5M0MpCehiHzreSzNTczkc9d"},
    {&PacketMachine::MatchCloseQuote, 10, 2, nullptr},
    {&PacketMachine::MatchChar, 11, 14, " "},
    {&PacketMachine::CaptureAttrName, 12, 2, nullptr},
    {&PacketMachine::CaptureAttrValue, 13, 2, nullptr},
    {&PacketMachine::RecordHeadAttr, 10, 2, nullptr},
    {&PacketMachine::MatchString, 15, 2, "?>"},
    {&PacketMachine::FindLessThan, 16, 15, "T"},
    {&PacketMachine::MatchString, 17, 15, "?xpacket end="},
    {&PacketMachine::CaptureAccess, 18, 15, nullptr},
    {&PacketMachine::MatchChar, 19, 22, " "},
    {&PacketMachine::CaptureAttrName, 20, 15, nullptr},
    {&PacketMachine::CaptureAttrValue, 21, 15, nullptr},
    {&PacketMachine::RecordTailAttr, 18, 15, nullptr},
    {&PacketMachine::MatchString, 23, 15, "?>"},
    {&PacketMachine::CheckPacketEnd, 24, 15, nullptr},
    {&PacketMachine::CheckFinalNulls, 1, 15, nullptr},
};

XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::FindNextPacket()
{
    for (;;) {
        if (fRecognizer == 1)
            return eTriYes;
        if (fRecognizer == 0)
            return eTriNo;
        const RecognizerInfo& row = kRecognizerTable[fRecognizer];
        const TriState status = (this->*row.proc)(row.literal);
        // Recognizer and position stay as they are, so the next call re-enters the same procedure
        // where it stopped.
        if (status == eTriMaybe) {
            fBufferOverrun = fBufferPtr > fBufferLimit ? XMP_Uns8(fBufferPtr - fBufferLimit) : 0;
            return eTriMaybe;
        }
        fRecognizer = status == eTriYes ? row.successNext : row.failureNext;
        fPosition = 0;
    }
}

// Has two modes. For the header ("H") the character width is unknown, so it falls back to single
// bytes and searches with memchr; finding nothing leaves no candidate to resume, hence No. For the
// trailer it steps by the width already learned and answers Maybe at the end, because a packet is
// open.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::FindLessThan(const char* literal)
{
    if (*literal == 'H') {
        fCharForm = kXMP_Char8Bit;
        fBytesPerChar = 1;
        const void* found = AtEnd() ? nullptr : std::memchr(fBufferPtr, '<', size_t(fBufferLimit - fBufferPtr));
        if (!found) {
            fBufferPtr = fBufferLimit;
            return eTriNo;
        }
        fBufferPtr = static_cast<const XMP_Uns8*>(found) + 1;
        return eTriYes;
    }
    while (!AtEnd()) {
        const bool hit = *fBufferPtr == '<';
        Advance();
        if (hit)
            return eTriYes;
    }
    return eTriMaybe;
}

// Learns the character width from the zero bytes between "<" and the next character, leaving the
// pointer on that character's significant byte. For 16-bit text the bytes are 00 3C 00 3F or 3C 00
// 3F 00, one zero between either way; 32-bit text has three. Two zeros fit no width and fail. The
// big-endian forms set here are provisional until RecognizeBOM has settled the byte order.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::RecordStart(const char*)
{
    for (;;) {
        switch (fPosition) {
        case 0:
            // FindLessThan has already moved one byte past the "<".
            fPacketStart = StreamPosition() - 1;
            fPacketLength = 0;
            fPosition = 1;
            break;
        case 1:
            if (AtEnd())
                return eTriMaybe;
            if (*fBufferPtr != 0)
                return eTriYes;
            ++fBufferPtr;
            fCharForm = kXMP_Char16BitBig;
            fBytesPerChar = 2;
            fPosition = 2;
            break;
        case 2:
            if (AtEnd())
                return eTriMaybe;
            if (*fBufferPtr != 0)
                return eTriYes;
            ++fBufferPtr;
            fPosition = 3;
            break;
        default:
            if (AtEnd())
                return eTriMaybe;
            if (*fBufferPtr != 0)
                return eTriNo;
            ++fBufferPtr;
            fCharForm = kXMP_Char32BitBig;
            fBytesPerChar = 4;
            return eTriYes;
        }
    }
}

// fPosition counts the characters matched, so a literal split between two buffers is continued. A
// byte that does not match is left unread: if it is a "<", the following search can start from it.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::MatchString(const char* literal)
{
    const size_t length = std::strlen(literal);
    while (size_t(fPosition) < length) {
        if (AtEnd())
            return eTriMaybe;
        if (*fBufferPtr != XMP_Uns8(literal[fPosition]))
            return eTriNo;
        Advance();
        ++fPosition;
    }
    return eTriYes;
}

XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::MatchChar(const char* literal)
{
    if (AtEnd())
        return eTriMaybe;
    if (*fBufferPtr != XMP_Uns8(*literal))
        return eTriNo;
    Advance();
    return eTriYes;
}

XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::MatchOpenQuote(const char*)
{
    if (AtEnd())
        return eTriMaybe;
    return TakeOpenQuote() ? eTriYes : eTriNo;
}

// The closing quote must be the same character that opened the value.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::MatchCloseQuote(const char*)
{
    if (AtEnd())
        return eTriMaybe;
    if (*fBufferPtr != fQuoteChar)
        return eTriNo;
    Advance();
    return eTriYes;
}

// Decides between the two byte orders that the width allows. The bytes after the opening quote are
// collected in fAttrValue, which survives a buffer change, and compared with both marks. In
// little-endian text they start with the quote's own high zero bytes, in big-endian text with the
// next character, and this difference tells the orders apart.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::RecognizeBOM(const char*)
{
    if (fPosition == 0) {
        if (AtEnd())
            return eTriMaybe;
        if (*fBufferPtr != '\'' && *fBufferPtr != '"')
            return eTriNo;
        fQuoteChar = *fBufferPtr;
        // Moves by one byte, not one character, because the marks list each byte that follows.
        ++fBufferPtr;
        fAttrValue.clear();
        fPosition = 1;
    }
    struct Mark {
        const char* bytes;
        size_t length;
        XMP_Uns8 charForm;
    };
    // The bytes after the opening quote, the closing quote last (written here as its place, 'q').
    static const Mark k8[] = {{"q", 1, kXMP_Char8Bit}, {"\xEF\xBB\xBFq", 4, kXMP_Char8Bit}};
    static const Mark k16[] = {{"\xFE\xFF\x00q", 4, kXMP_Char16BitBig}, {"\x00\xFF\xFEq", 4, kXMP_Char16BitLittle}};
    static const Mark k32[] = {{"\x00\x00\xFE\xFF\x00\x00\x00q", 8, kXMP_Char32BitBig},
                               {"\x00\x00\x00\xFF\xFE\x00\x00q", 8, kXMP_Char32BitLittle}};
    const Mark* marks = fBytesPerChar == 1 ? k8 : fBytesPerChar == 2 ? k16 : k32;
    while (!AtEnd()) {
        fAttrValue.push_back(char(*fBufferPtr));
        ++fBufferPtr;
        // Reading goes on while the bytes so far are the beginning of at least one mark, and fails
        // as soon as neither fits.
        bool prefix = false;
        for (int m = 0; m < 2; ++m) {
            const Mark& mark = marks[m];
            if (fAttrValue.size() > mark.length)
                continue;
            bool same = true;
            for (size_t i = 0; i < fAttrValue.size() && same; ++i) {
                // The last place in a mark stands for whichever quote character opened the value.
                const XMP_Uns8 want = i + 1 == mark.length ? fQuoteChar : XMP_Uns8(mark.bytes[i]);
                same = XMP_Uns8(fAttrValue[i]) == want;
            }
            if (!same)
                continue;
            if (fAttrValue.size() == mark.length) {
                fCharForm = mark.charForm;
                fAttrValue.clear();
                // From the closing quote's byte on by one whole character.
                fBufferPtr += fBytesPerChar - 1;
                return eTriYes;
            }
            prefix = true;
        }
        if (!prefix) {
            fAttrValue.clear();
            return eTriNo;
        }
    }
    return eTriMaybe;
}

XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::CaptureAttrName(const char*)
{
    if (fPosition == 0) {
        if (AtEnd())
            return eTriMaybe;
        if (!IsNameStart(*fBufferPtr))
            return eTriNo;
        fAttrName.assign(1, char(*fBufferPtr));
        Advance();
        fPosition = 1;
    }
    while (!AtEnd()) {
        // The character that ends the name is not consumed, so CaptureAttrValue finds its "="
        // there.
        if (!IsNameChar(*fBufferPtr))
            return eTriYes;
        fAttrName.push_back(char(*fBufferPtr));
        Advance();
    }
    return eTriMaybe;
}

// Expects "=", then a quote, then collects up to the matching quote; fPosition tells which of
// these comes next after a buffer change. The significant byte of each character is all that is
// kept.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::CaptureAttrValue(const char*)
{
    for (;;) {
        if (AtEnd())
            return eTriMaybe;
        const XMP_Uns8 c = *fBufferPtr;
        switch (fPosition) {
        case 0:
            if (c != '=')
                return eTriNo;
            Advance();
            fPosition = 1;
            break;
        case 1:
            if (!TakeOpenQuote())
                return eTriNo;
            fAttrValue.clear();
            fPosition = 2;
            break;
        default:
            // Moves on before the test so that the closing quote is consumed as well.
            Advance();
            if (c == fQuoteChar)
                return eTriYes;
            fAttrValue.push_back(char(c));
            break;
        }
    }
}

// Keeps encoding and bytes and passes over other attributes. An unusable bytes value does not stop
// the scan: the packet is still located but marked bogus, and Scan then reports it as bad.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::RecordHeadAttr(const char*)
{
    if (fAttrName == "encoding") {
        fEncodingAttr = fAttrValue;
    } else if (fAttrName == "bytes") {
        XMP_Int64 value = 0;
        bool digits = !fAttrValue.empty();
        for (char c : fAttrValue) {
            // Checking before the multiplication bounds the value: at most 2147483647 times 10
            // plus 9 is computed, which fits easily in 64 bits.
            if (c < '0' || c > '9' || value > kMaxPacketLength) {
                digits = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        // An empty bytes attribute is treated as absent, not as an error.
        if (!fAttrValue.empty()) {
            if (!digits || value > kMaxPacketLength) {
                fBogusPacket = true;
                fBytesAttr = -1;
            } else {
                fBytesAttr = static_cast<XMP_Int32>(value);
                // The byte count must be whole characters: 1001 is impossible in 16-bit text. The
                // value is recorded all the same.
                if ((fBytesPerChar == 2 && fBytesAttr % 2 != 0) || (fBytesPerChar == 4 && fBytesAttr % 4 != 0))
                    fBogusPacket = true;
            }
        }
    }
    fAttrName.clear();
    fAttrValue.clear();
    return eTriYes;
}

// Accepts a quoted single "r" or "w" and nothing else. On a failure the table returns to the
// search for a trailer, so other text resembling one does not end the packet.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::CaptureAccess(const char*)
{
    for (;;) {
        if (AtEnd())
            return eTriMaybe;
        const XMP_Uns8 c = *fBufferPtr;
        switch (fPosition) {
        case 0:
            if (!TakeOpenQuote())
                return eTriNo;
            fPosition = 1;
            break;
        case 1:
            if (c != 'r' && c != 'w')
                return eTriNo;
            fAccess = char(c);
            Advance();
            fPosition = 2;
            break;
        default:
            if (c != fQuoteChar)
                return eTriNo;
            Advance();
            return eTriYes;
        }
    }
}

// Trailer attributes must be well formed for the trailer to match, but their content is discarded.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::RecordTailAttr(const char*)
{
    fAttrName.clear();
    fAttrValue.clear();
    return eTriYes;
}

// Compares the packet's length with the bytes attribute and takes in trailing padding. If the
// trailer ends at 2000 and bytes says 2048, 48 bytes of white space must follow: 48 characters in
// 8-bit text, 24 in 16-bit. An attribute smaller than the real length makes the packet bogus.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::CheckPacketEnd(const char*)
{
    if (fPosition == 0) {
        const XMP_Int64 lengthSoFar = StreamPosition() - fPacketStart;
        if (lengthSoFar > kMaxPacketLength)
            throw ScanError("Packet length exceeds 2GB-1");
        fPadToSkip = 0;
        if (fBytesAttr != -1 && fBytesAttr != lengthSoFar) {
            if (fBytesAttr < lengthSoFar) {
                fBogusPacket = true;
            } else {
                const XMP_Int64 padding = fBytesAttr - lengthSoFar;
                if (padding % fBytesPerChar != 0)
                    fBogusPacket = true;
                fPadToSkip = padding / fBytesPerChar;
            }
        }
        // Keeps the comparison from running again after a buffer change, when the position has
        // moved into the padding.
        fPosition = 1;
    }
    while (fPadToSkip > 0) {
        if (AtEnd())
            return eTriMaybe;
        // The padding is shorter than promised. The packet ends here, marked bogus, and the byte
        // found is left for the next search.
        if (!IsWhite(*fBufferPtr)) {
            fBogusPacket = true;
            fPadToSkip = 0;
            break;
        }
        Advance();
        --fPadToSkip;
    }
    const XMP_Int64 length = StreamPosition() - fPacketStart;
    if (length > kMaxPacketLength)
        throw ScanError("Packet length exceeds 2GB-1");
    fPacketLength = static_cast<XMP_Int32>(length);
    return eTriYes;
}

// Looks at the position, not at the bytes. In little-endian text the zero bytes of the last
// character may lie in the next buffer, and the packet is not complete until they have arrived. In
// big-endian text an overshoot reaches into the character after the packet, so there is nothing to
// wait for.
XMPScanner::PacketMachine::TriState XMPScanner::PacketMachine::CheckFinalNulls(const char*)
{
    const bool littleEndian = fCharForm == kXMP_Char16BitLittle || fCharForm == kXMP_Char32BitLittle;
    if (littleEndian && fBufferPtr > fBufferLimit)
        return eTriMaybe;
    return eTriYes;
}

// Starts with a single snip over the whole stream. An empty stream has no snips, and Scan then
// refuses any buffer that is not empty.
XMPScanner::XMPScanner(XMP_Int64 streamLength) : fStreamLength(streamLength)
{
    if (streamLength > 0) {
        InternalSnip whole;
        whole.fInfo.fLength = streamLength;
        fInternalSnips.push_back(std::move(whole));
    }
}

// Defined here, where PacketMachine is complete, because destroying the snips destroys their
// machines.
XMPScanner::~XMPScanner() = default;

long XMPScanner::GetSnipCount() const
{
    return static_cast<long>(fInternalSnips.size());
}

void XMPScanner::Report(std::vector<SnipInfo>& snips) const
{
    snips.clear();
    for (const InternalSnip& snip : fInternalSnips)
        snips.push_back(snip.fInfo);
}

// Narrows the snip to the given range and gives the remainder to its neighbours. A snip of 1000
// bytes at 0, split at 200 for 300 bytes, leaves 0 to 200, the snip itself at 200 to 500, and 500
// to 1000. A neighbour with the same state is extended instead of a new snip being inserted.
void XMPScanner::SplitInternalSnip(SnipPos snip, XMP_Int64 relOffset, XMP_Int64 newLength)
{
    // Computed first, because CutFront changes both the offset and the length.
    const XMP_Int64 tailLength = snip->fInfo.fLength - relOffset - newLength;
    if (relOffset > 0)
        CutFront(snip, relOffset, snip->fInfo.fState);
    if (tailLength > 0) {
        auto next = std::next(snip);
        if (next != fInternalSnips.end() && next->fInfo.fState == snip->fInfo.fState) {
            next->fInfo.fOffset -= tailLength;
            next->fInfo.fLength += tailLength;
        } else {
            InternalSnip tail;
            tail.fInfo.fOffset = snip->fInfo.fOffset + newLength;
            tail.fInfo.fLength = tailLength;
            tail.fInfo.fState = snip->fInfo.fState;
            fInternalSnips.insert(next, std::move(tail));
        }
    }
    snip->fInfo.fLength = newLength;
}

// The two must adjoin. The left snip keeps its state, and its own machine if it has one, which is
// what lets a partial packet continue; the right position is invalid afterwards.
XMPScanner::SnipPos XMPScanner::MergeInternalSnips(SnipPos left, SnipPos right)
{
    left->fInfo.fLength += right->fInfo.fLength;
    if (!left->fMachine)
        left->fMachine = std::move(right->fMachine);
    fInternalSnips.erase(right);
    return left;
}

// Moves the first frontLength bytes out of the snip, into the preceding snip if that has the
// wanted state and otherwise into a new one. The snip keeps its state and its machine.
void XMPScanner::CutFront(SnipPos snip, XMP_Int64 frontLength, XMP_Uns8 frontState)
{
    if (snip != fInternalSnips.begin() && std::prev(snip)->fInfo.fState == frontState) {
        std::prev(snip)->fInfo.fLength += frontLength;
    } else {
        InternalSnip front;
        front.fInfo.fOffset = snip->fInfo.fOffset;
        front.fInfo.fLength = frontLength;
        front.fInfo.fState = frontState;
        fInternalSnips.insert(snip, std::move(front));
    }
    snip->fInfo.fOffset += frontLength;
    snip->fInfo.fLength -= frontLength;
}

// Takes each stretch of the stream once, in any order, provided it lies within a single unseen
// snip. The buffer is needed for the duration of the call alone, as a resumed machine is given a
// new one before it reads. Packets that straddle buffers are found when the buffers come in stream
// order.
void XMPScanner::Scan(const void* bufferOrigin, XMP_Int64 bufferOffset, XMP_Int64 bufferLength)
{
    if (bufferLength == 0)
        return;
    // The last test subtracts rather than adding offset and length, so a huge length cannot
    // overflow.
    if (!bufferOrigin || bufferOffset < 0 || bufferLength < 0 || bufferOffset >= fStreamLength ||
        bufferLength > fStreamLength - bufferOffset)
        throw ScanError("Bad origin, offset, or length");

    const XMP_Int64 bufferEnd = bufferOffset + bufferLength;
    SnipPos snip = fInternalSnips.begin();
    // Stops at the first snip that reaches the buffer's end; the checks below make sure that it is
    // unseen and also covers the start.
    while (snip != fInternalSnips.end() && snip->fInfo.fOffset + snip->fInfo.fLength < bufferEnd)
        ++snip;
    if (snip == fInternalSnips.end())
        throw ScanError("Not within existing snip");
    if (snip->fInfo.fState != eNotSeenSnip)
        throw ScanError("Already seen");
    if (bufferOffset < snip->fInfo.fOffset)
        throw ScanError("Not within existing snip");

    SplitInternalSnip(snip, bufferOffset - snip->fInfo.fOffset, bufferLength);
    // A partial packet directly in front absorbs the new range, and its machine continues in this
    // buffer.
    if (bufferOffset != 0 && snip != fInternalSnips.begin() && std::prev(snip)->fInfo.fState == ePartialPacketSnip)
        snip = MergeInternalSnips(std::prev(snip), snip);
    snip->fInfo.fState = ePendingSnip;

    if (snip->fMachine)
        snip->fMachine->AssociateBuffer(bufferOffset, bufferOrigin, bufferLength);
    else
        snip->fMachine = std::make_unique<PacketMachine>(bufferOffset, bufferOrigin, bufferLength);

    // Each pass settles one packet, or ends the scan when the buffer has no more or stops inside a
    // candidate.
    for (;;) {
        PacketMachine& machine = *snip->fMachine;
        const PacketMachine::TriState found = machine.FindNextPacket();
        if (found == PacketMachine::eTriNo) {
            snip->fInfo.fState = eRawInputSnip;
            snip->fMachine.reset();
            break;
        }
        // What lies before the candidate is known to hold no packet and is split off as raw input.
        if (machine.fPacketStart > snip->fInfo.fOffset)
            CutFront(snip, machine.fPacketStart - snip->fInfo.fOffset, eRawInputSnip);
        if (found == PacketMachine::eTriMaybe) {
            snip->fInfo.fState = ePartialPacketSnip;
            break;
        }

        snip->fInfo.fAccess = machine.fAccess;
        snip->fInfo.fCharForm = machine.fCharForm;
        snip->fInfo.fBytesAttr = machine.fBytesAttr;
        snip->fInfo.fEncodingAttr.clear();
        const XMP_Int64 early = machine.fCharForm == kXMP_Char16BitBig   ? 1
                                : machine.fCharForm == kXMP_Char32BitBig ? 3
                                                                         : 0;
        // For 16-bit text whose "<" byte was found at 101, the packet begins at 100. That byte was
        // put into the preceding snip, so it is taken back here, and a snip left empty by this is
        // removed. The packet length needs no correction, as its end was measured with the same
        // shift.
        if (early > 0) {
            // The big-endian "<" character begins with its high bytes, in front of the byte the scan found.
            if (snip == fInternalSnips.begin())
                throw ScanError("Packet starts before the stream");
            SnipPos prev = std::prev(snip);
            if (prev->fInfo.fLength < early || prev->fInfo.fState == eNotSeenSnip ||
                prev->fInfo.fState == ePartialPacketSnip)
                throw ScanError("Packet starts before the stream");
            prev->fInfo.fLength -= early;
            if (prev->fInfo.fLength == 0)
                fInternalSnips.erase(prev);
            snip->fInfo.fOffset -= early;
            snip->fInfo.fLength += early;
            machine.fPacketStart -= early;
        }
        const XMP_Uns8 packetState = machine.fBogusPacket ? eBadPacketSnip : eValidPacketSnip;
        if (snip->fInfo.fLength == machine.fPacketLength) {
            snip->fInfo.fState = packetState;
            snip->fMachine.reset();
            break;
        }
        // Bytes remain behind the packet, so they form a new pending snip that takes over the
        // machine. In a 4096-byte first buffer with a packet of 2048 bytes at 1000, the rest is
        // 1048 bytes at 3048.
        InternalSnip rest;
        rest.fInfo.fOffset = snip->fInfo.fOffset + machine.fPacketLength;
        rest.fInfo.fLength = snip->fInfo.fLength - machine.fPacketLength;
        rest.fInfo.fState = ePendingSnip;
        rest.fMachine = std::move(snip->fMachine);
        rest.fMachine->ResetMachine();
        snip->fInfo.fLength = machine.fPacketLength;
        snip->fInfo.fState = packetState;
        snip = fInternalSnips.insert(std::next(snip), std::move(rest));
    }

    // Joins neighbouring raw stretches, so that a long run without packets stays a single snip
    // however many buffers it came in.
    if (snip->fInfo.fOffset > 0 && snip->fInfo.fState == eRawInputSnip && snip != fInternalSnips.begin() &&
        std::prev(snip)->fInfo.fState == eRawInputSnip)
        MergeInternalSnips(std::prev(snip), snip);
}
