#pragma once

// An XMP_IO over bytes in memory. Writes can be made to fail after a number of bytes, to show what a
// caller leaves behind when its disk fills half-way.

#include "model/xmp/xmp_sdk/source/XMP_IO.hpp"

#include <memory>
#include <optional>
#include <string>

namespace xmpfiles::testing {

class MemoryIO : public XMP_IO {
public:
    enum class Access { ReadOnly, ReadWrite };
    explicit MemoryIO(std::string bytes = {}, Access access = Access::ReadWrite);

    XMP_Uns32 Read(void* buffer, XMP_Uns32 count, bool readAll = false) override;
    void Write(const void* buffer, XMP_Uns32 count) override;
    XMP_Int64 Seek(XMP_Int64 offset, SeekMode mode) override;
    XMP_Int64 Length() override;
    void Truncate(XMP_Int64 length) override;
    XMP_IO* DeriveTemp() override;
    void AbsorbTemp() override;
    void DeleteTemp() override;

    // Writes stop with error 115 once this many more bytes have been written; the bytes up to it land.
    void FailWritesAfter(std::optional<XMP_Int64> bytes) { writeBudget = bytes; }
    const std::string& Bytes() const { return bytes; }
    MemoryIO* Temp() const { return temp.get(); }

private:
    std::string bytes;
    Access access;
    XMP_Int64 offset = 0;
    std::optional<XMP_Int64> writeBudget;
    std::unique_ptr<MemoryIO> temp;
};

} // namespace xmpfiles::testing
