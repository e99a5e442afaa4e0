/*
 * Declares an abstract reader and writer for integers, floats and doubles at raw addresses, with
 * two implementations that differ only in byte order. Code picks one through its getInstance and
 * then works through a const IEndian reference, so the order is chosen once and not at every
 * field. The methods get an address without a length, so the caller must already know that enough
 * bytes are there.
 */
#pragma once

// Numbers of either byte order through one interface, so one chunk engine serves big-endian AIFF and
// little-endian RIFF. Four-character codes are always read big-endian, also in little-endian files.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

// Each call covers just the width of its type: putUns32 at offset 4 writes bytes 4 to 7 and leaves
// byte 8 alone.
class IEndian {
public:
    virtual ~IEndian() = default;
    virtual XMP_Uns16 getUns16(const void* address) const = 0;
    virtual XMP_Uns32 getUns32(const void* address) const = 0;
    virtual XMP_Uns64 getUns64(const void* address) const = 0;
    virtual float getFloat(const void* address) const = 0;
    virtual double getDouble(const void* address) const = 0;
    virtual void putUns16(XMP_Uns16 value, void* address) const = 0;
    virtual void putUns32(XMP_Uns32 value, void* address) const = 0;
    virtual void putUns64(XMP_Uns64 value, void* address) const = 0;
    virtual void putFloat(float value, void* address) const = 0;
    virtual void putDouble(double value, void* address) const = 0;
};

// Least significant byte first: the 16-bit value 0x1234 is stored as 34 12.
class LittleEndian final : public IEndian {
public:
    static const LittleEndian& getInstance();
    XMP_Uns16 getUns16(const void* address) const override;
    XMP_Uns32 getUns32(const void* address) const override;
    XMP_Uns64 getUns64(const void* address) const override;
    float getFloat(const void* address) const override;
    double getDouble(const void* address) const override;
    void putUns16(XMP_Uns16 value, void* address) const override;
    void putUns32(XMP_Uns32 value, void* address) const override;
    void putUns64(XMP_Uns64 value, void* address) const override;
    void putFloat(float value, void* address) const override;
    void putDouble(double value, void* address) const override;
};

// Most significant byte first: 0x1234 is stored as 12 34.
class BigEndian final : public IEndian {
public:
    static const BigEndian& getInstance();
    XMP_Uns16 getUns16(const void* address) const override;
    XMP_Uns32 getUns32(const void* address) const override;
    XMP_Uns64 getUns64(const void* address) const override;
    float getFloat(const void* address) const override;
    double getDouble(const void* address) const override;
    void putUns16(XMP_Uns16 value, void* address) const override;
    void putUns32(XMP_Uns32 value, void* address) const override;
    void putUns64(XMP_Uns64 value, void* address) const override;
    void putFloat(float value, void* address) const override;
    void putDouble(double value, void* address) const override;
};
