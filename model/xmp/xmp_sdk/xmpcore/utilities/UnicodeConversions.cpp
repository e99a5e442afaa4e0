/*
 * Converts text between UTF-8, UTF-16 and UTF-32 in either byte order. Templates with the byte
 * swap as a compile-time flag do the work; the Nat and Swp functions are their fixed instances,
 * and InitializeUnicodeConversions points the BE, LE and Native pointers at those. Malformed input
 * throws, while a character cut off by the end of the input, or one that doesn't fit the output,
 * yields a count of zero and no exception. The bulk converters stop before such a character and
 * report how far they got. The whole-string functions loop over them with a stack buffer and throw
 * if the text ends inside a character.
 */
#include "model/xmp/xmp_sdk/xmpcore/utilities/UnicodeConversions.h"

#include <bit>

namespace {

inline UTF16Unit Swap16(UTF16Unit u)
{
    // The shift works on an int, so the cast is needed to drop the bits above 16: 0x20AC becomes
    // 0x20AC20 and then 0xAC20.
    return static_cast<UTF16Unit>((u << 8) | (u >> 8));
}

inline UTF32Unit Swap32(UTF32Unit u)
{
    return __builtin_bswap32(u);
}

// Serves input and output alike, because swapping twice gives back the same value. Swap is a
// template argument, so each instance has its direction fixed at compile time.
template <bool Swap> inline UTF16Unit In16(UTF16Unit u)
{
    return Swap ? Swap16(u) : u;
}
template <bool Swap> inline UTF32Unit In32(UTF32Unit u)
{
    return Swap ? Swap32(u) : u;
}

// Expects cp above 0xFFFF; CodePointToUTF16 and Utf32ToUtf16 branch on that before they call.
template <bool Swap> void ToUTF16Surrogate(UTF32Unit cp, UTF16Unit* out, size_t outLen, size_t* written)
{
    if (cp > 0x10FFFF)
        XMP_Throw("Bad UTF-32 - out of range", kXMPErr_BadParam);
    *written = 0;
    // A pair is written whole or not at all, so a single free unit is left untouched and the count
    // stays 0.
    if (outLen < 2)
        return;
    // For 0x1F600, t is 0xF600. Its upper bits, 0x3D, give 0xD83D, and the low ten bits, 0x200,
    // give 0xDE00. The low half can be taken from cp directly because subtracting 0x10000 doesn't
    // change those ten bits.
    const UTF32Unit t = cp - 0x10000;
    out[0] = In16<Swap>(static_cast<UTF16Unit>(0xD800 + (t >> 10)));
    out[1] = In16<Swap>(static_cast<UTF16Unit>(0xDC00 + (cp & 0x3FF)));
    *written = 2;
}

template <bool Swap> void CodePointToUTF16(UTF32Unit cp, UTF16Unit* out, size_t outLen, size_t* written)
{
    *written = 0;
    // Comes before the checks, so with no room even a bad value returns 0 instead of throwing.
    if (outLen == 0)
        return;
    if (cp < 0xD800 || (cp > 0xDFFF && cp <= 0xFFFF)) {
        out[0] = In16<Swap>(static_cast<UTF16Unit>(cp));
        *written = 1;
        return;
    }
    // Values up to 0xFFFF outside the surrogate range have returned by now, so what is left at or
    // below 0xDFFF must be a surrogate.
    if (cp <= 0xDFFF)
        XMP_Throw("Bad UTF-32 - surrogate code point", kXMPErr_BadParam);
    ToUTF16Surrogate<Swap>(cp, out, outLen, written);
}

// Expects in[0] to exist and to be a surrogate once swapped; FromUTF16 and Utf16ToUtf32 test for
// that first.
template <bool Swap> void FromUTF16Surrogate(const UTF16Unit* in, size_t inLen, UTF32Unit* cp, size_t* used)
{
    const UTF16Unit hi = In16<Swap>(in[0]);
    if (hi >= 0xDC00)
        XMP_Throw("Bad UTF-16 - leading low surrogate", kXMPErr_BadParam);
    *used = 0;
    // A high surrogate at the end of the input is incomplete, not wrong. The zero count lets a
    // caller come back with more units.
    if (inLen < 2)
        return;
    const UTF16Unit lo = In16<Swap>(in[1]);
    // For 0xD83D and 0xDE00 the result is 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600.
    if (lo < 0xDC00 || lo > 0xDFFF)
        XMP_Throw("Bad UTF-16 - missing low surrogate", kXMPErr_BadParam);
    *cp = 0x10000 + ((static_cast<UTF32Unit>(hi) - 0xD800) << 10) + (lo - 0xDC00);
    *used = 2;
}

template <bool Swap> void FromUTF16(const UTF16Unit* in, size_t inLen, UTF32Unit* cp, size_t* used)
{
    *used = 0;
    if (inLen == 0)
        return;
    const UTF16Unit u = In16<Swap>(in[0]);
    if (u < 0xD800 || u > 0xDFFF) {
        *cp = u;
        *used = 1;
        return;
    }
    FromUTF16Surrogate<Swap>(in, inLen, cp, used);
}

// ---- Bulk converters, each a fast copy of the units needing no work, then one character at a time.

template <bool SwapOut>
void Utf8ToUtf16(const UTF8Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead, size_t* outWritten)
{
    const UTF8Unit* const inStart = in;
    UTF16Unit* const outStart = out;
    while (inLen > 0 && outLen > 0) {
        // An ASCII byte becomes exactly one unit, so the smaller of the two lengths bounds both
        // buffers in the fast copy.
        size_t n = inLen < outLen ? inLen : outLen;
        size_t i = 0;
        for (; i < n && in[i] < 0x80; ++i)
            out[i] = In16<SwapOut>(in[i]);
        in += i, inLen -= i, out += i, outLen -= i;
        // Stays here while characters are not ASCII. The first ASCII byte ends this loop, and the
        // outer one goes back to the fast copy.
        while (inLen > 0 && outLen > 0 && *in >= 0x80) {
            UTF32Unit cp;
            size_t len, written;
            CodePoint_from_UTF8_Multi(in, inLen, &cp, &len);
            // The sequence runs past the end of the input. Its bytes are not counted as read, so
            // the caller can offer them again with the rest.
            if (len == 0)
                goto done;
            CodePointToUTF16<SwapOut>(cp, out, outLen, &written);
            // Only one unit is free and the character needs a pair. With "A" and U+1F600 as input
            // and outLen 2, A is copied, the pair doesn't fit, and both counts end as 1.
            if (written == 0)
                goto done;
            in += len, inLen -= len, out += written, outLen -= written;
        }
    }
// The counts cover whole characters only, so conversion can resume at in + *inRead. They are set
// nowhere else, so an exception from a decoder leaves them unwritten.
done:
    *inRead = static_cast<size_t>(in - inStart);
    *outWritten = static_cast<size_t>(out - outStart);
}

template <bool SwapOut>
void Utf8ToUtf32(const UTF8Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead, size_t* outWritten)
{
    const UTF8Unit* const inStart = in;
    UTF32Unit* const outStart = out;
    while (inLen > 0 && outLen > 0) {
        size_t n = inLen < outLen ? inLen : outLen;
        size_t i = 0;
        for (; i < n && in[i] < 0x80; ++i)
            out[i] = In32<SwapOut>(in[i]);
        in += i, inLen -= i, out += i, outLen -= i;
        while (inLen > 0 && outLen > 0 && *in >= 0x80) {
            UTF32Unit cp;
            size_t len;
            CodePoint_from_UTF8_Multi(in, inLen, &cp, &len);
            // The one early stop here is a cut-off sequence: any code point fits one UTF-32 unit,
            // and the loop condition ensures that one is free.
            if (len == 0)
                goto done;
            *out = In32<SwapOut>(cp);
            in += len, inLen -= len, ++out, --outLen;
        }
    }
done:
    *inRead = static_cast<size_t>(in - inStart);
    *outWritten = static_cast<size_t>(out - outStart);
}

template <bool SwapIn>
void Utf16ToUtf8(const UTF16Unit* in, size_t inLen, UTF8Unit* out, size_t outLen, size_t* inRead, size_t* outWritten)
{
    const UTF16Unit* const inStart = in;
    UTF8Unit* const outStart = out;
    while (inLen > 0 && outLen > 0) {
        size_t n = inLen < outLen ? inLen : outLen;
        size_t i = 0;
        // The unit is swapped before the test. In the other byte order A is read as 0x4100 and
        // would not look like ASCII.
        for (UTF16Unit u; i < n && (u = In16<SwapIn>(in[i])) < 0x80; ++i)
            out[i] = static_cast<UTF8Unit>(u);
        in += i, inLen -= i, out += i, outLen -= i;
        while (inLen > 0 && outLen > 0 && In16<SwapIn>(*in) >= 0x80) {
            UTF32Unit cp;
            size_t len, written;
            FromUTF16<SwapIn>(in, inLen, &cp, &len);
            // Zero here means a high surrogate is the last unit of the input.
            if (len == 0)
                goto done;
            CodePoint_to_UTF8_Multi(cp, out, outLen, &written);
            // The character needs two to four bytes and fewer are free. Neither pointer moves, so
            // it is converted again on the next call.
            if (written == 0)
                goto done;
            in += len, inLen -= len, out += written, outLen -= written;
        }
    }
done:
    *inRead = static_cast<size_t>(in - inStart);
    *outWritten = static_cast<size_t>(out - outStart);
}

template <bool SwapIn>
void Utf32ToUtf8(const UTF32Unit* in, size_t inLen, UTF8Unit* out, size_t outLen, size_t* inRead, size_t* outWritten)
{
    const UTF32Unit* const inStart = in;
    UTF8Unit* const outStart = out;
    while (inLen > 0 && outLen > 0) {
        size_t n = inLen < outLen ? inLen : outLen;
        size_t i = 0;
        for (UTF32Unit u; i < n && (u = In32<SwapIn>(in[i])) < 0x80; ++i)
            out[i] = static_cast<UTF8Unit>(u);
        in += i, inLen -= i, out += i, outLen -= i;
        while (inLen > 0 && outLen > 0 && In32<SwapIn>(*in) >= 0x80) {
            size_t written;
            // One input unit is one character, so no input can be cut off. Surrogate values and
            // those above 0x10FFFF throw in this call.
            CodePoint_to_UTF8_Multi(In32<SwapIn>(*in), out, outLen, &written);
            if (written == 0)
                goto done;
            ++in, --inLen, out += written, outLen -= written;
        }
    }
done:
    *inRead = static_cast<size_t>(in - inStart);
    *outWritten = static_cast<size_t>(out - outStart);
}

template <bool SwapIn, bool SwapOut>
void Utf16ToUtf32(const UTF16Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead, size_t* outWritten)
{
    const UTF16Unit* const inStart = in;
    UTF32Unit* const outStart = out;
    while (inLen > 0 && outLen > 0) {
        size_t n = inLen < outLen ? inLen : outLen;
        size_t i = 0;
        // Unlike the UTF-8 converters, this copy takes every unit outside the surrogate range,
        // since the value is the same in both forms. The assignment in the first comparison has to
        // run before u is used in the second.
        for (UTF16Unit u; i < n && ((u = In16<SwapIn>(in[i])) < 0xD800 || u > 0xDFFF); ++i)
            out[i] = In32<SwapOut>(u);
        in += i, inLen -= i, out += i, outLen -= i;
        while (inLen > 0 && outLen > 0) {
            const UTF16Unit u = In16<SwapIn>(*in);
            // Leaves the inner loop only; the outer loop then resumes the fast copy at this unit.
            if (u < 0xD800 || u > 0xDFFF)
                break;
            UTF32Unit cp;
            size_t len;
            FromUTF16Surrogate<SwapIn>(in, inLen, &cp, &len);
            // The high surrogate has no partner within the input and is left unread.
            if (len == 0)
                goto done;
            *out = In32<SwapOut>(cp);
            in += len, inLen -= len, ++out, --outLen;
        }
    }
done:
    *inRead = static_cast<size_t>(in - inStart);
    *outWritten = static_cast<size_t>(out - outStart);
}

template <bool SwapIn, bool SwapOut>
void Utf32ToUtf16(const UTF32Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead, size_t* outWritten)
{
    const UTF32Unit* const inStart = in;
    UTF16Unit* const outStart = out;
    while (inLen > 0 && outLen > 0) {
        size_t n = inLen < outLen ? inLen : outLen;
        size_t i = 0;
        // Values up to 0xFFFF go across unchecked, surrogate values included.
        for (UTF32Unit u; i < n && (u = In32<SwapIn>(in[i])) <= 0xFFFF; ++i)
            out[i] = In16<SwapOut>(static_cast<UTF16Unit>(u));
        in += i, inLen -= i, out += i, outLen -= i;
        while (inLen > 0 && outLen > 0 && In32<SwapIn>(*in) > 0xFFFF) {
            size_t written;
            // Throws for values above 0x10FFFF. Those that pass need two units, so a count of 0
            // means that only one was free.
            ToUTF16Surrogate<SwapOut>(In32<SwapIn>(*in), out, outLen, &written);
            if (written == 0)
                goto done;
            ++in, --inLen, out += written, outLen -= written;
        }
    }
done:
    *inRead = static_cast<size_t>(in - inStart);
    *outWritten = static_cast<size_t>(out - outStart);
}

} // namespace

// ---- Code points.

void CodePoint_from_UTF8(const UTF8Unit* utf8In, size_t utf8Len, UTF32Unit* cpOut, size_t* utf8Read)
{
    *utf8Read = 0;
    // With empty input the count is 0 and *cpOut is not written, so callers must look at the count
    // first.
    if (utf8Len == 0)
        return;
    if (utf8In[0] < 0x80) {
        *cpOut = utf8In[0];
        *utf8Read = 1;
        return;
    }
    CodePoint_from_UTF8_Multi(utf8In, utf8Len, cpOut, utf8Read);
}

// Reads the lead byte before looking at the length, so utf8Len must be at least 1. An ASCII lead
// is refused; CodePoint_from_UTF8 handles those itself.
void CodePoint_from_UTF8_Multi(const UTF8Unit* utf8In, size_t utf8Len, UTF32Unit* cpOut, size_t* utf8Read)
{
    const UTF8Unit lead = utf8In[0];
    // The leading one bits give the sequence length. 0xE2 has three, so two bytes follow. ASCII
    // has none and a continuation byte has one, which makes follow -1 or 0 and throws, as does
    // 0xF8 with five.
    const int ones = std::countl_one(lead);
    const int follow = ones - 1;
    if (follow < 1 || follow > 3)
        XMP_Throw("Invalid UTF-8 sequence length", kXMPErr_BadParam);
    *utf8Read = 0;
    // An incomplete sequence returns before its remaining bytes are examined, so a bad byte among
    // them is reported only once enough input is there.
    if (utf8Len < static_cast<size_t>(follow) + 1)
        return;
    // The mask keeps the lead byte's payload, and each further byte adds six bits. For E2 82 AC
    // the mask is 0x0F and cp goes from 0x2 to 0x82 to 0x20AC.
    UTF32Unit cp = lead & (0x7Fu >> ones);
    for (int i = 1; i <= follow; ++i) {
        const UTF8Unit b = utf8In[i];
        if ((b & 0xC0) != 0x80)
            XMP_Throw("Invalid UTF-8 data byte", kXMPErr_BadParam);
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp >= 0xD800 && cp <= 0xDFFF)
        XMP_Throw("Bad UTF-8 - surrogate code point", kXMPErr_BadParam);
    // Four bytes carry 21 bits and can reach 0x1FFFFF, so the upper limit needs its own test.
    if (cp > 0x10FFFF)
        XMP_Throw("Bad UTF-8 - out of range", kXMPErr_BadParam);
    *cpOut = cp;
    *utf8Read = static_cast<size_t>(follow) + 1;
}

// Accepts ASCII too, despite its name. The value is checked before the room, so a bad code point
// throws even when utf8Len is 0.
void CodePoint_to_UTF8_Multi(UTF32Unit cpIn, UTF8Unit* utf8Out, size_t utf8Len, size_t* utf8Written)
{
    if (cpIn > 0x10FFFF)
        XMP_Throw("Bad UTF-32 - out of range", kXMPErr_BadParam);
    if (cpIn >= 0xD800 && cpIn <= 0xDFFF)
        XMP_Throw("Bad UTF-32 - surrogate code point", kXMPErr_BadParam);
    *utf8Written = 0;
    const size_t need = cpIn < 0x80 ? 1 : cpIn < 0x800 ? 2 : cpIn < 0x10000 ? 3 : 4;
    // Nothing is written unless the whole sequence fits, so the output never ends in part of a
    // character.
    if (utf8Len < need)
        return;
    switch (need) {
    case 1:
        utf8Out[0] = static_cast<UTF8Unit>(cpIn);
        break;
    case 2:
        utf8Out[0] = static_cast<UTF8Unit>(0xC0 | (cpIn >> 6));
        utf8Out[1] = static_cast<UTF8Unit>(0x80 | (cpIn & 0x3F));
        break;
    // 0x20AC takes this branch: the top four bits give E2, the middle six 82 and the low six AC.
    case 3:
        utf8Out[0] = static_cast<UTF8Unit>(0xE0 | (cpIn >> 12));
        utf8Out[1] = static_cast<UTF8Unit>(0x80 | ((cpIn >> 6) & 0x3F));
        utf8Out[2] = static_cast<UTF8Unit>(0x80 | (cpIn & 0x3F));
        break;
    default:
        utf8Out[0] = static_cast<UTF8Unit>(0xF0 | (cpIn >> 18));
        utf8Out[1] = static_cast<UTF8Unit>(0x80 | ((cpIn >> 12) & 0x3F));
        utf8Out[2] = static_cast<UTF8Unit>(0x80 | ((cpIn >> 6) & 0x3F));
        utf8Out[3] = static_cast<UTF8Unit>(0x80 | (cpIn & 0x3F));
        break;
    }
    *utf8Written = need;
}

// Nat keeps the host's byte order and Swp reverses it. These are plain functions so that their
// addresses can go into the routine pointers below.
void CodePoint_to_UTF16Nat(UTF32Unit cpIn, UTF16Unit* out, size_t outLen, size_t* written)
{
    CodePointToUTF16<false>(cpIn, out, outLen, written);
}
void CodePoint_to_UTF16Swp(UTF32Unit cpIn, UTF16Unit* out, size_t outLen, size_t* written)
{
    CodePointToUTF16<true>(cpIn, out, outLen, written);
}
void CodePoint_from_UTF16Nat(const UTF16Unit* in, size_t inLen, UTF32Unit* cpOut, size_t* used)
{
    FromUTF16<false>(in, inLen, cpOut, used);
}
void CodePoint_from_UTF16Swp(const UTF16Unit* in, size_t inLen, UTF32Unit* cpOut, size_t* used)
{
    FromUTF16<true>(in, inLen, cpOut, used);
}
// The _Surrogate forms go straight to the pair code and skip the single-unit case, so the caller
// must already know that the value is above 0xFFFF.
void CodePoint_to_UTF16Nat_Surrogate(UTF32Unit cpIn, UTF16Unit* out, size_t outLen, size_t* written)
{
    ToUTF16Surrogate<false>(cpIn, out, outLen, written);
}
void CodePoint_to_UTF16Swp_Surrogate(UTF32Unit cpIn, UTF16Unit* out, size_t outLen, size_t* written)
{
    ToUTF16Surrogate<true>(cpIn, out, outLen, written);
}
// Likewise, the first unit must already be known to be a surrogate.
void CodePoint_from_UTF16Nat_Surrogate(const UTF16Unit* in, size_t inLen, UTF32Unit* cpOut, size_t* used)
{
    FromUTF16Surrogate<false>(in, inLen, cpOut, used);
}
void CodePoint_from_UTF16Swp_Surrogate(const UTF16Unit* in, size_t inLen, UTF32Unit* cpOut, size_t* used)
{
    FromUTF16Surrogate<true>(in, inLen, cpOut, used);
}

// ---- Bulk converters.

#define PELLOC_XMP_BULK(name, InT, OutT, impl)                                                                         \
    void name(const InT* in, size_t inLen, OutT* out, size_t outLen, size_t* inRead, size_t* outWritten)               \
    {                                                                                                                  \
        impl(in, inLen, out, outLen, inRead, outWritten);                                                              \
    }

// Converters with two template arguments are passed in parentheses below; otherwise the
// preprocessor would split them at the comma into two macro arguments.
PELLOC_XMP_BULK(UTF8_to_UTF16Nat, UTF8Unit, UTF16Unit, Utf8ToUtf16<false>)
PELLOC_XMP_BULK(UTF8_to_UTF16Swp, UTF8Unit, UTF16Unit, Utf8ToUtf16<true>)
PELLOC_XMP_BULK(UTF8_to_UTF32Nat, UTF8Unit, UTF32Unit, Utf8ToUtf32<false>)
PELLOC_XMP_BULK(UTF8_to_UTF32Swp, UTF8Unit, UTF32Unit, Utf8ToUtf32<true>)
PELLOC_XMP_BULK(UTF16Nat_to_UTF8, UTF16Unit, UTF8Unit, Utf16ToUtf8<false>)
PELLOC_XMP_BULK(UTF16Swp_to_UTF8, UTF16Unit, UTF8Unit, Utf16ToUtf8<true>)
PELLOC_XMP_BULK(UTF32Nat_to_UTF8, UTF32Unit, UTF8Unit, Utf32ToUtf8<false>)
PELLOC_XMP_BULK(UTF32Swp_to_UTF8, UTF32Unit, UTF8Unit, Utf32ToUtf8<true>)
PELLOC_XMP_BULK(UTF16Nat_to_UTF32Nat, UTF16Unit, UTF32Unit, (Utf16ToUtf32<false, false>))
PELLOC_XMP_BULK(UTF16Nat_to_UTF32Swp, UTF16Unit, UTF32Unit, (Utf16ToUtf32<false, true>))
PELLOC_XMP_BULK(UTF16Swp_to_UTF32Nat, UTF16Unit, UTF32Unit, (Utf16ToUtf32<true, false>))
PELLOC_XMP_BULK(UTF16Swp_to_UTF32Swp, UTF16Unit, UTF32Unit, (Utf16ToUtf32<true, true>))
PELLOC_XMP_BULK(UTF32Nat_to_UTF16Nat, UTF32Unit, UTF16Unit, (Utf32ToUtf16<false, false>))
PELLOC_XMP_BULK(UTF32Nat_to_UTF16Swp, UTF32Unit, UTF16Unit, (Utf32ToUtf16<false, true>))
PELLOC_XMP_BULK(UTF32Swp_to_UTF16Nat, UTF32Unit, UTF16Unit, (Utf32ToUtf16<true, false>))
PELLOC_XMP_BULK(UTF32Swp_to_UTF16Swp, UTF32Unit, UTF16Unit, (Utf32ToUtf16<true, true>))

#undef PELLOC_XMP_BULK

// ---- Routines by byte order.

UTF8_to_UTF16_Proc UTF8_to_UTF16Native = nullptr;
// All of these pointers are null until InitializeUnicodeConversions has run, and calling through
// one before that is undefined.
UTF8_to_UTF32_Proc UTF8_to_UTF32Native = nullptr;
UTF16_to_UTF8_Proc UTF16Native_to_UTF8 = nullptr;
UTF32_to_UTF8_Proc UTF32Native_to_UTF8 = nullptr;

CodePoint_to_UTF16_Proc CodePoint_to_UTF16BE = nullptr;
CodePoint_to_UTF16_Proc CodePoint_to_UTF16LE = nullptr;
CodePoint_from_UTF16_Proc CodePoint_from_UTF16BE = nullptr;
CodePoint_from_UTF16_Proc CodePoint_from_UTF16LE = nullptr;

UTF8_to_UTF16_Proc UTF8_to_UTF16BE = nullptr;
UTF8_to_UTF16_Proc UTF8_to_UTF16LE = nullptr;
UTF8_to_UTF32_Proc UTF8_to_UTF32BE = nullptr;
UTF8_to_UTF32_Proc UTF8_to_UTF32LE = nullptr;
UTF16_to_UTF8_Proc UTF16BE_to_UTF8 = nullptr;
UTF16_to_UTF8_Proc UTF16LE_to_UTF8 = nullptr;
UTF32_to_UTF8_Proc UTF32BE_to_UTF8 = nullptr;
UTF32_to_UTF8_Proc UTF32LE_to_UTF8 = nullptr;

UTF16_to_UTF32_Proc UTF16BE_to_UTF32BE = nullptr;
UTF16_to_UTF32_Proc UTF16BE_to_UTF32LE = nullptr;
UTF16_to_UTF32_Proc UTF16LE_to_UTF32BE = nullptr;
UTF16_to_UTF32_Proc UTF16LE_to_UTF32LE = nullptr;
UTF32_to_UTF16_Proc UTF32BE_to_UTF16BE = nullptr;
UTF32_to_UTF16_Proc UTF32BE_to_UTF16LE = nullptr;
UTF32_to_UTF16_Proc UTF32LE_to_UTF16BE = nullptr;
UTF32_to_UTF16_Proc UTF32LE_to_UTF16LE = nullptr;

size_t swap32to16Offset = 0;

// Must run before any of the pointers is used. Running it again stores the same values.
void InitializeUnicodeConversions()
{
    // On a little-endian host LE means no swap and BE means swap. The assignments below would be
    // reversed on a big-endian one, so the build stops there.
    static_assert(std::endian::native == std::endian::little, "the routine table assumes a little-endian host");

    UTF8_to_UTF16Native = UTF8_to_UTF16Nat;
    UTF8_to_UTF32Native = UTF8_to_UTF32Nat;
    UTF16Native_to_UTF8 = UTF16Nat_to_UTF8;
    UTF32Native_to_UTF8 = UTF32Nat_to_UTF8;

    CodePoint_to_UTF16BE = CodePoint_to_UTF16Swp;
    CodePoint_to_UTF16LE = CodePoint_to_UTF16Nat;
    CodePoint_from_UTF16BE = CodePoint_from_UTF16Swp;
    CodePoint_from_UTF16LE = CodePoint_from_UTF16Nat;

    UTF8_to_UTF16BE = UTF8_to_UTF16Swp;
    UTF8_to_UTF16LE = UTF8_to_UTF16Nat;
    UTF8_to_UTF32BE = UTF8_to_UTF32Swp;
    UTF8_to_UTF32LE = UTF8_to_UTF32Nat;
    UTF16BE_to_UTF8 = UTF16Swp_to_UTF8;
    UTF16LE_to_UTF8 = UTF16Nat_to_UTF8;
    UTF32BE_to_UTF8 = UTF32Swp_to_UTF8;
    UTF32LE_to_UTF8 = UTF32Nat_to_UTF8;

    // Input and output swap independently. BE to BE swaps on both sides, because the value has to
    // be in host order in between for the surrogate tests and arithmetic.
    UTF16BE_to_UTF32BE = UTF16Swp_to_UTF32Swp;
    UTF16BE_to_UTF32LE = UTF16Swp_to_UTF32Nat;
    UTF16LE_to_UTF32BE = UTF16Nat_to_UTF32Swp;
    UTF16LE_to_UTF32LE = UTF16Nat_to_UTF32Nat;
    UTF32BE_to_UTF16BE = UTF32Swp_to_UTF16Swp;
    UTF32BE_to_UTF16LE = UTF32Swp_to_UTF16Nat;
    UTF32LE_to_UTF16BE = UTF32Nat_to_UTF16Swp;
    UTF32LE_to_UTF16LE = UTF32Nat_to_UTF16Nat;

    swap32to16Offset = 1;
}

// ---- Whole strings.

void ToUTF16(const UTF8Unit* utf8In, size_t utf8Len, std::string* utf16Str, bool bigEndian)
{
    // Picks the functions directly and not through the pointers, so this works before
    // InitializeUnicodeConversions too.
    UTF8_to_UTF16_Proc convert = bigEndian ? UTF8_to_UTF16Swp : UTF8_to_UTF16Nat;
    UTF16Unit buffer[8 * 1024];
    utf16Str->clear();
    // Enough for the whole result: no UTF-8 byte yields more than one 16-bit unit, since four
    // bytes make two units and shorter sequences make one.
    utf16Str->reserve(2 * utf8Len);
    while (utf8Len > 0) {
        size_t read, written;
        convert(utf8In, utf8Len, buffer, sizeof(buffer) / sizeof(buffer[0]), &read, &written);
        // The buffer is empty again on each pass, so a lack of room can't be the cause. If the
        // text ends in a lone 0xC3, the pass before converts everything up to it, and this one
        // writes nothing and throws. Without the check the loop would never end.
        if (written == 0)
            XMP_Throw("Incomplete Unicode at end of string", kXMPErr_BadXML);
        // The count is in units and append wants bytes, hence the factor of 2.
        utf16Str->append(reinterpret_cast<const char*>(buffer), written * 2);
        // Advances by what was read and not by the buffer size: a pair that didn't fit in the last
        // free unit is picked up by the next pass.
        utf8In += read;
        utf8Len -= read;
    }
}

void ToUTF32(const UTF8Unit* utf8In, size_t utf8Len, std::string* utf32Str, bool bigEndian)
{
    UTF8_to_UTF32_Proc convert = bigEndian ? UTF8_to_UTF32Swp : UTF8_to_UTF32Nat;
    UTF32Unit buffer[4 * 1024];
    utf32Str->clear();
    // Four bytes for each input byte is reached only by pure ASCII; longer sequences also make one
    // unit each.
    utf32Str->reserve(4 * utf8Len);
    while (utf8Len > 0) {
        size_t read, written;
        convert(utf8In, utf8Len, buffer, sizeof(buffer) / sizeof(buffer[0]), &read, &written);
        // As in ToUTF16, zero with input remaining means that the last sequence is cut off.
        if (written == 0)
            XMP_Throw("Incomplete Unicode at end of string", kXMPErr_BadXML);
        utf32Str->append(reinterpret_cast<const char*>(buffer), written * 4);
        utf8In += read;
        utf8Len -= read;
    }
}

// utf16Len counts 16-bit units, not bytes. An empty input leaves an empty string.
void FromUTF16(const UTF16Unit* utf16In, size_t utf16Len, std::string* utf8Str, bool bigEndian)
{
    UTF16_to_UTF8_Proc convert = bigEndian ? UTF16Swp_to_UTF8 : UTF16Nat_to_UTF8;
    UTF8Unit buffer[16 * 1024];
    utf8Str->clear();
    // An estimate, not a bound: units from 0x800 up, outside surrogate pairs, take three bytes
    // each, and the string then grows as needed.
    utf8Str->reserve(2 * utf16Len);
    while (utf16Len > 0) {
        size_t read, written;
        convert(utf16In, utf16Len, buffer, sizeof(buffer), &read, &written);
        // Reached when the input ends in a high surrogate. A wrong unit after a high surrogate, or
        // a low one standing first, has already thrown inside the converter.
        if (written == 0)
            XMP_Throw("Incomplete Unicode at end of string", kXMPErr_BadXML);
        utf8Str->append(reinterpret_cast<const char*>(buffer), written);
        utf16In += read;
        utf16Len -= read;
    }
}
