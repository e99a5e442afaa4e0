/*
 * Implements both byte orders by handing values to the EndianUtils function of matching width and
 * order. Each class has one shared instance behind getInstance, and the methods keep no state, so
 * one object can serve many callers. Only putUns64 does work of its own: it writes two 32-bit
 * halves, whose sequence depends on the byte order.
 */
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/iff/IEndian.h"

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/EndianUtils.hpp"

// Floats and doubles move as bit patterns, so NaN payloads survive a read and a write.

const LittleEndian& LittleEndian::getInstance()
{
    // Built on the first call, so a static reference in another source file, such as
    // WAVEBehavior's mEndian, can bind to it whatever order static objects are set up in.
    static const LittleEndian instance;
    return instance;
}
XMP_Uns16 LittleEndian::getUns16(const void* address) const
{
    return GetUns16LE(address);
}
XMP_Uns32 LittleEndian::getUns32(const void* address) const
{
    return GetUns32LE(address);
}
XMP_Uns64 LittleEndian::getUns64(const void* address) const
{
    return GetUns64LE(address);
}
float LittleEndian::getFloat(const void* address) const
{
    return GetFloatLE(address);
}
double LittleEndian::getDouble(const void* address) const
{
    return GetDoubleLE(address);
}
void LittleEndian::putUns16(XMP_Uns16 value, void* address) const
{
    PutUns16LE(value, address);
}
void LittleEndian::putUns32(XMP_Uns32 value, void* address) const
{
    PutUns32LE(value, address);
}
void LittleEndian::putUns64(XMP_Uns64 value, void* address) const
{
    // The cast keeps the low half, which goes first: 0x0102030405060708 becomes 08 07 06 05, then
    // 04 03 02 01 from offset 4.
    PutUns32LE(XMP_Uns32(value), address);
    PutUns32LE(XMP_Uns32(value >> 32), static_cast<XMP_Uns8*>(address) + 4);
}
void LittleEndian::putFloat(float value, void* address) const
{
    PutFloatLE(value, address);
}
void LittleEndian::putDouble(double value, void* address) const
{
    PutDoubleLE(value, address);
}

const BigEndian& BigEndian::getInstance()
{
    static const BigEndian instance;
    return instance;
}
XMP_Uns16 BigEndian::getUns16(const void* address) const
{
    return GetUns16BE(address);
}
XMP_Uns32 BigEndian::getUns32(const void* address) const
{
    return GetUns32BE(address);
}
XMP_Uns64 BigEndian::getUns64(const void* address) const
{
    return GetUns64BE(address);
}
float BigEndian::getFloat(const void* address) const
{
    return GetFloatBE(address);
}
double BigEndian::getDouble(const void* address) const
{
    return GetDoubleBE(address);
}
void BigEndian::putUns16(XMP_Uns16 value, void* address) const
{
    PutUns16BE(value, address);
}
void BigEndian::putUns32(XMP_Uns32 value, void* address) const
{
    PutUns32BE(value, address);
}
void BigEndian::putUns64(XMP_Uns64 value, void* address) const
{
    // The high half goes first here: 0x0102030405060708 becomes 01 02 03 04, then 05 06 07 08 from
    // offset 4.
    PutUns32BE(XMP_Uns32(value >> 32), address);
    PutUns32BE(XMP_Uns32(value), static_cast<XMP_Uns8*>(address) + 4);
}
void BigEndian::putFloat(float value, void* address) const
{
    PutFloatBE(value, address);
}
void BigEndian::putDouble(double value, void* address) const
{
    PutDoubleBE(value, address);
}
