/*
 * Keeps a whole file in a string with one shared position that Read, Write and Seek move. A temp
 * is a second MemoryIO owned by this one: DeriveTemp creates it, then AbsorbTemp takes its bytes
 * over or DeleteTemp drops it.
 */
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include "model/xmp/xmp_sdk/xmpcore/utilities/XMP_LibUtils.h"

#include <algorithm>
#include <cstring>

namespace xmpfiles::testing {

MemoryIO::MemoryIO(std::string bytes, Access access) : bytes(std::move(bytes)), access(access) {}

XMP_Uns32 MemoryIO::Read(void* buffer, XMP_Uns32 count, bool readAll)
{
    const XMP_Int64 left = XMP_Int64(bytes.size()) - offset;
    const XMP_Uns32 amount = static_cast<XMP_Uns32>(std::min<XMP_Int64>(count, std::max<XMP_Int64>(left, 0)));
    // The check comes before the copy, so a refused read leaves the position unchanged.
    if (readAll && amount < count)
        XMP_Throw("MemoryIO::Read, not enough data", kXMPErr_EnforceFailure);
    std::memcpy(buffer, bytes.data() + offset, amount);
    offset += amount;
    return amount;
}

void MemoryIO::Write(const void* buffer, XMP_Uns32 count)
{
    if (access == Access::ReadOnly)
        XMP_Throw("MemoryIO::Write, read-only", kXMPErr_FilePermission);
    XMP_Uns32 amount = count;
    // With a budget of 10, a first write of 6 leaves 4; a second write of 6 stores 4 bytes, leaves
    // 0 and throws.
    const bool fails = writeBudget && *writeBudget < XMP_Int64(count);
    if (fails)
        amount = static_cast<XMP_Uns32>(*writeBudget);
    if (offset + amount > XMP_Int64(bytes.size()))
        bytes.resize(static_cast<size_t>(offset + amount));
    std::memcpy(bytes.data() + offset, buffer, amount);
    offset += amount;
    if (writeBudget)
        *writeBudget -= amount;
    if (fails)
        XMP_Throw("MemoryIO::Write, injected failure", kXMPErr_WriteError);
}

XMP_Int64 MemoryIO::Seek(XMP_Int64 to, SeekMode mode)
{
    XMP_Int64 target = to;
    if (mode == kXMP_SeekFromCurrent)
        target += offset;
    else if (mode == kXMP_SeekFromEnd)
        target += XMP_Int64(bytes.size());
    XMP_Enforce(target >= 0);
    // Seeking past the end of a writable file grows it with zero bytes.
    if (target > XMP_Int64(bytes.size())) {
        if (access == Access::ReadOnly)
            XMP_Throw("MemoryIO::Seek, read-only seek beyond EOF", kXMPErr_EnforceFailure);
        bytes.resize(static_cast<size_t>(target));
    }
    offset = target;
    return offset;
}

XMP_Int64 MemoryIO::Length()
{
    return XMP_Int64(bytes.size());
}

void MemoryIO::Truncate(XMP_Int64 length)
{
    XMP_Enforce(length <= XMP_Int64(bytes.size()));
    bytes.resize(static_cast<size_t>(length));
    // The position may not stay beyond the new end.
    offset = std::min(offset, length);
}

XMP_IO* MemoryIO::DeriveTemp()
{
    // Repeated calls return the same temp. It starts without a write budget of its own, and the
    // pointer dies with AbsorbTemp or DeleteTemp.
    if (!temp)
        temp = std::make_unique<MemoryIO>();
    return temp.get();
}

void MemoryIO::AbsorbTemp()
{
    if (!temp)
        XMP_Throw("MemoryIO::AbsorbTemp, no temp to absorb", kXMPErr_InternalFailure);
    bytes = temp->bytes;
    offset = 0;
    temp.reset();
}

void MemoryIO::DeleteTemp()
{
    temp.reset();
}

} // namespace xmpfiles::testing
