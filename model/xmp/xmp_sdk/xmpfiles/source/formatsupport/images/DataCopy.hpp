#pragma once

// Whether an engine parsing a block in memory takes its own copy or works on the caller's bytes.

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <new>
#include <vector>

enum class DataCopy { Refer, Copy };

// The bytes a parse works on: a copy kept in `owned`, or the caller's own. A copy longer than `limit` is refused
// with the engine's error.
inline XMP_Uns8* TakeBlock(const void* data, XMP_Uns32 length, DataCopy copy, std::vector<XMP_Uns8>& owned,
                           XMP_Uns32 limit, XMP_StringPtr tooLong, XMP_Int32 errorID)
{
    if (copy == DataCopy::Refer)
        return static_cast<XMP_Uns8*>(const_cast<void*>(data));
    if (length > limit)
        XMP_Throw(tooLong, errorID);
    try {
        owned.assign(static_cast<const XMP_Uns8*>(data), static_cast<const XMP_Uns8*>(data) + length);
    } catch (const std::bad_alloc&) {
        XMP_Throw("Out of memory", kXMPErr_NoMemory);
    }
    return owned.data();
}
