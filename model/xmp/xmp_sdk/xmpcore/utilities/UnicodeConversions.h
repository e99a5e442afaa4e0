/*
 * Declares converters at three levels: one code point at a time, whole buffers, and whole strings.
 * The code point and buffer routines write into room supplied by the caller and report through
 * size_t pointers how many units they used and produced, so a caller can resume where a bulk call
 * stopped. The routines named for big-endian, little-endian or native order are function pointers,
 * shared by the whole program. InitializeUnicodeConversions has to run before a call goes through
 * one of them.
 */
#pragma once

// Conversions between UTF-8, UTF-16 and UTF-32. Lengths count units: bytes, 16-bit or 32-bit units.
// "Nat" is the host's byte order (little-endian here), "Swp" the other. A bulk converter stops early
// at a character cut off by the end of its input or one that does not fit its room; its counts say
// how far it got.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <cstddef>
#include <string>

using UTF8Unit = XMP_Uns8;
using UTF16Unit = XMP_Uns16;
using UTF32Unit = XMP_Uns32;

// ---- Code points.

void CodePoint_from_UTF8(const UTF8Unit* utf8In, size_t utf8Len, UTF32Unit* cpOut, size_t* utf8Read);
void CodePoint_from_UTF8_Multi(const UTF8Unit* utf8In, size_t utf8Len, UTF32Unit* cpOut, size_t* utf8Read);
// Four bytes of room are enough for a Unicode code point: 0x41 takes one byte, 0x20AC takes three,
// E2 82 AC, and 0x1F600 takes four.
void CodePoint_to_UTF8_Multi(UTF32Unit cpIn, UTF8Unit* utf8Out, size_t utf8Len, size_t* utf8Written);

// Code points up to 0xFFFF fill one unit and higher ones fill two, so room for two units is
// enough.
void CodePoint_to_UTF16Nat(UTF32Unit cpIn, UTF16Unit* utf16Out, size_t utf16Len, size_t* utf16Written);
// Swapping is done inside a unit and does not reorder a surrogate pair: 0x1F600 is D83D DE00 in
// host order and 3DD8 00DE swapped.
void CodePoint_to_UTF16Swp(UTF32Unit cpIn, UTF16Unit* utf16Out, size_t utf16Len, size_t* utf16Written);
void CodePoint_from_UTF16Nat(const UTF16Unit* utf16In, size_t utf16Len, UTF32Unit* cpOut, size_t* utf16Read);
void CodePoint_from_UTF16Swp(const UTF16Unit* utf16In, size_t utf16Len, UTF32Unit* cpOut, size_t* utf16Read);

// Surrogate pairs exist for code points from 0x10000 to 0x10FFFF. The pair carries the code point
// less 0x10000 in two halves of ten bits: 0x1F600 leaves 0xF600, whose halves 0x3D and 0x200 give
// D83D and DE00.
void CodePoint_to_UTF16Nat_Surrogate(UTF32Unit cpIn, UTF16Unit* utf16Out, size_t utf16Len, size_t* utf16Written);
void CodePoint_to_UTF16Swp_Surrogate(UTF32Unit cpIn, UTF16Unit* utf16Out, size_t utf16Len, size_t* utf16Written);
void CodePoint_from_UTF16Nat_Surrogate(const UTF16Unit* utf16In, size_t utf16Len, UTF32Unit* cpOut, size_t* utf16Read);
void CodePoint_from_UTF16Swp_Surrogate(const UTF16Unit* utf16In, size_t utf16Len, UTF32Unit* cpOut, size_t* utf16Read);

// ---- Bulk converters.

void UTF8_to_UTF16Nat(const UTF8Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
// Output room of inLen units is enough, since one to three bytes make one UTF-16 unit and four
// bytes make two.
void UTF8_to_UTF16Swp(const UTF8Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
void UTF8_to_UTF32Nat(const UTF8Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
void UTF8_to_UTF32Swp(const UTF8Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
// Reserve three bytes per input unit for the worst case. A surrogate pair needs less, four bytes
// for its two units.
void UTF16Nat_to_UTF8(const UTF16Unit* in, size_t inLen, UTF8Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
void UTF16Swp_to_UTF8(const UTF16Unit* in, size_t inLen, UTF8Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
// The worst case here is four bytes of output for one input unit.
void UTF32Nat_to_UTF8(const UTF32Unit* in, size_t inLen, UTF8Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
void UTF32Swp_to_UTF8(const UTF32Unit* in, size_t inLen, UTF8Unit* out, size_t outLen, size_t* inRead,
                      size_t* outWritten);
void UTF16Nat_to_UTF32Nat(const UTF16Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
void UTF16Nat_to_UTF32Swp(const UTF16Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
void UTF16Swp_to_UTF32Nat(const UTF16Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
void UTF16Swp_to_UTF32Swp(const UTF16Unit* in, size_t inLen, UTF32Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
// One UTF-32 unit can need two UTF-16 units, so outLen should be twice inLen when the input must
// fit in one call.
void UTF32Nat_to_UTF16Nat(const UTF32Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
void UTF32Nat_to_UTF16Swp(const UTF32Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
void UTF32Swp_to_UTF16Nat(const UTF32Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);
void UTF32Swp_to_UTF16Swp(const UTF32Unit* in, size_t inLen, UTF16Unit* out, size_t outLen, size_t* inRead,
                          size_t* outWritten);

// ---- Routines by byte order, set once by InitializeUnicodeConversions.

using CodePoint_to_UTF16_Proc = void (*)(UTF32Unit, UTF16Unit*, size_t, size_t*);
using CodePoint_from_UTF16_Proc = void (*)(const UTF16Unit*, size_t, UTF32Unit*, size_t*);
using UTF8_to_UTF16_Proc = void (*)(const UTF8Unit*, size_t, UTF16Unit*, size_t, size_t*, size_t*);
using UTF8_to_UTF32_Proc = void (*)(const UTF8Unit*, size_t, UTF32Unit*, size_t, size_t*, size_t*);
using UTF16_to_UTF8_Proc = void (*)(const UTF16Unit*, size_t, UTF8Unit*, size_t, size_t*, size_t*);
using UTF32_to_UTF8_Proc = void (*)(const UTF32Unit*, size_t, UTF8Unit*, size_t, size_t*, size_t*);
using UTF16_to_UTF32_Proc = void (*)(const UTF16Unit*, size_t, UTF32Unit*, size_t, size_t*, size_t*);
using UTF32_to_UTF16_Proc = void (*)(const UTF32Unit*, size_t, UTF16Unit*, size_t, size_t*, size_t*);

extern UTF8_to_UTF16_Proc UTF8_to_UTF16Native;
extern UTF8_to_UTF32_Proc UTF8_to_UTF32Native;
extern UTF16_to_UTF8_Proc UTF16Native_to_UTF8;
extern UTF32_to_UTF8_Proc UTF32Native_to_UTF8;

// On a little-endian host, big-endian order is the swapped one.
extern CodePoint_to_UTF16_Proc CodePoint_to_UTF16BE;
extern CodePoint_to_UTF16_Proc CodePoint_to_UTF16LE;
extern CodePoint_from_UTF16_Proc CodePoint_from_UTF16BE;
extern CodePoint_from_UTF16_Proc CodePoint_from_UTF16LE;

extern UTF8_to_UTF16_Proc UTF8_to_UTF16BE;
extern UTF8_to_UTF16_Proc UTF8_to_UTF16LE;
extern UTF8_to_UTF32_Proc UTF8_to_UTF32BE;
extern UTF8_to_UTF32_Proc UTF8_to_UTF32LE;
extern UTF16_to_UTF8_Proc UTF16BE_to_UTF8;
extern UTF16_to_UTF8_Proc UTF16LE_to_UTF8;
extern UTF32_to_UTF8_Proc UTF32BE_to_UTF8;
extern UTF32_to_UTF8_Proc UTF32LE_to_UTF8;

extern UTF16_to_UTF32_Proc UTF16BE_to_UTF32BE;
extern UTF16_to_UTF32_Proc UTF16BE_to_UTF32LE;
extern UTF16_to_UTF32_Proc UTF16LE_to_UTF32BE;
extern UTF16_to_UTF32_Proc UTF16LE_to_UTF32LE;
extern UTF32_to_UTF16_Proc UTF32BE_to_UTF16BE;
extern UTF32_to_UTF16_Proc UTF32BE_to_UTF16LE;
extern UTF32_to_UTF16_Proc UTF32LE_to_UTF16BE;
extern UTF32_to_UTF16_Proc UTF32LE_to_UTF16LE;

extern size_t swap32to16Offset;

// Writes shared global pointers, so finish this call before other threads start converting.
void InitializeUnicodeConversions();

// ---- Whole strings. The UTF-16 and UTF-32 strings hold their units as bytes in the asked order.

void ToUTF16(const UTF8Unit* utf8In, size_t utf8Len, std::string* utf16Str, bool bigEndian);
// The result takes four bytes per code point and usually holds zero bytes, so take its length from
// size() and not from a C string function.
void ToUTF32(const UTF8Unit* utf8In, size_t utf8Len, std::string* utf32Str, bool bigEndian);
// utf16Len counts 16-bit units: for text held as bytes in a std::string, pass half of its size.
void FromUTF16(const UTF16Unit* utf16In, size_t utf16Len, std::string* utf8Str, bool bigEndian);
