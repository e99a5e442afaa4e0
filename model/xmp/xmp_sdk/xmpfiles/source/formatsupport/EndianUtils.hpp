/*
 * Builds numbers from single bytes with shifts and takes them apart the same way, so the result
 * does not depend on the host's own byte order and the pointer may have any alignment. The 64-bit
 * and floating-point functions are put together from the narrower ones. Nothing checks a length:
 * the caller must provide 2, 4 or 8 bytes at the pointer.
 */
#pragma once

// Unaligned reads and writes of 16-, 32- and 64-bit quantities in either byte order. Floats and doubles move as
// their IEEE 754 bit patterns.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <cstring>

inline XMP_Uns16 GetUns16BE(const void* p)
{
    const auto* b = static_cast<const XMP_Uns8*>(p);
    // Bytes 12 34 in hex give 0x1234 here and 0x3412 in the little-endian twin.
    return XMP_Uns16((b[0] << 8) | b[1]);
}
inline XMP_Uns16 GetUns16LE(const void* p)
{
    const auto* b = static_cast<const XMP_Uns8*>(p);
    return XMP_Uns16((b[1] << 8) | b[0]);
}
inline XMP_Uns32 GetUns32BE(const void* p)
{
    const auto* b = static_cast<const XMP_Uns8*>(p);
    // Widening to unsigned before the shift matters: a byte of 0x80 or more, promoted to int and
    // shifted by 24, would run into the sign bit.
    return (XMP_Uns32(b[0]) << 24) | (XMP_Uns32(b[1]) << 16) | (XMP_Uns32(b[2]) << 8) | b[3];
}
inline XMP_Uns32 GetUns32LE(const void* p)
{
    const auto* b = static_cast<const XMP_Uns8*>(p);
    return (XMP_Uns32(b[3]) << 24) | (XMP_Uns32(b[2]) << 16) | (XMP_Uns32(b[1]) << 8) | b[0];
}
inline XMP_Uns64 GetUns64BE(const void* p)
{
    const auto* b = static_cast<const XMP_Uns8*>(p);
    return (XMP_Uns64(GetUns32BE(b)) << 32) | GetUns32BE(b + 4);
}
inline XMP_Uns64 GetUns64LE(const void* p)
{
    const auto* b = static_cast<const XMP_Uns8*>(p);
    // The high half is stored second, so it is read from offset 4.
    return (XMP_Uns64(GetUns32LE(b + 4)) << 32) | GetUns32LE(b);
}

inline void PutUns16BE(XMP_Uns16 value, void* p)
{
    auto* b = static_cast<XMP_Uns8*>(p);
    b[0] = XMP_Uns8(value >> 8);
    // The cast keeps the low eight bits, so 0x1234 is stored as 12 then 34.
    b[1] = XMP_Uns8(value);
}
inline void PutUns16LE(XMP_Uns16 value, void* p)
{
    auto* b = static_cast<XMP_Uns8*>(p);
    b[1] = XMP_Uns8(value >> 8);
    b[0] = XMP_Uns8(value);
}
inline void PutUns32BE(XMP_Uns32 value, void* p)
{
    auto* b = static_cast<XMP_Uns8*>(p);
    b[0] = XMP_Uns8(value >> 24);
    b[1] = XMP_Uns8(value >> 16);
    b[2] = XMP_Uns8(value >> 8);
    b[3] = XMP_Uns8(value);
}
inline void PutUns32LE(XMP_Uns32 value, void* p)
{
    auto* b = static_cast<XMP_Uns8*>(p);
    b[3] = XMP_Uns8(value >> 24);
    b[2] = XMP_Uns8(value >> 16);
    b[1] = XMP_Uns8(value >> 8);
    b[0] = XMP_Uns8(value);
}

inline float GetFloatBE(const void* p)
{
    const XMP_Uns32 bits = GetUns32BE(p);
    float value;
    // Copying the bits avoids both a numeric conversion and a pointer cast that breaks the
    // aliasing rules.
    std::memcpy(&value, &bits, 4);
    return value;
}
inline float GetFloatLE(const void* p)
{
    const XMP_Uns32 bits = GetUns32LE(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}
inline double GetDoubleBE(const void* p)
{
    const XMP_Uns64 bits = GetUns64BE(p);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}
inline double GetDoubleLE(const void* p)
{
    const XMP_Uns64 bits = GetUns64LE(p);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}
inline void PutFloatBE(float value, void* p)
{
    XMP_Uns32 bits;
    std::memcpy(&bits, &value, 4);
    PutUns32BE(bits, p);
}
inline void PutFloatLE(float value, void* p)
{
    XMP_Uns32 bits;
    std::memcpy(&bits, &value, 4);
    PutUns32LE(bits, p);
}
inline void PutDoubleBE(double value, void* p)
{
    XMP_Uns64 bits;
    std::memcpy(&bits, &value, 8);
    auto* b = static_cast<XMP_Uns8*>(p);
    // High half first, each half itself big-endian; the narrowing cast on the next line drops the
    // upper 32 bits.
    PutUns32BE(XMP_Uns32(bits >> 32), b);
    PutUns32BE(XMP_Uns32(bits), b + 4);
}
inline void PutDoubleLE(double value, void* p)
{
    XMP_Uns64 bits;
    std::memcpy(&bits, &value, 8);
    auto* b = static_cast<XMP_Uns8*>(p);
    // Low half first, the mirror image of PutDoubleBE.
    PutUns32LE(XMP_Uns32(bits), b);
    PutUns32LE(XMP_Uns32(bits >> 32), b + 4);
}
