#pragma once

// Builds TIFF streams in code, in either byte order, one directory at a time.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"

#include <string>
#include <vector>

namespace formattest {

class TIFFBuilder {
public:
    struct Entry {
        XMP_Uns16 tag;
        XMP_Uns16 type;
        XMP_Uns32 count;
        std::string value; // stream order; longer than 4 bytes goes after the directory
    };

    explicit TIFFBuilder(bool bigEndian, XMP_Uns32 primaryOffset = 8) : big(bigEndian)
    {
        bytes = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
        U32(primaryOffset);
    }

    std::string U16Bytes(XMP_Uns16 v) const
    {
        std::string out(2, '\0');
        (big ? PutUns16BE : PutUns16LE)(v, out.data());
        return out;
    }
    std::string U32Bytes(XMP_Uns32 v) const
    {
        std::string out(4, '\0');
        (big ? PutUns32BE : PutUns32LE)(v, out.data());
        return out;
    }
    Entry Short(XMP_Uns16 tag, XMP_Uns16 v) const { return {tag, kTIFF_ShortType, 1, U16Bytes(v)}; }
    Entry Long(XMP_Uns16 tag, XMP_Uns32 v) const { return {tag, kTIFF_LongType, 1, U32Bytes(v)}; }
    Entry Ascii(XMP_Uns16 tag, const std::string& text) const
    {
        return {tag, kTIFF_ASCIIType, XMP_Uns32(text.size() + 1), text + std::string(1, '\0')};
    }
    Entry Rational(XMP_Uns16 tag, XMP_Uns32 num, XMP_Uns32 denom) const
    {
        return {tag, kTIFF_RationalType, 1, U32Bytes(num) + U32Bytes(denom)};
    }

    size_t Here() const { return bytes.size(); }
    void U16(XMP_Uns16 v) { bytes += U16Bytes(v); }
    void U32(XMP_Uns32 v) { bytes += U32Bytes(v); }
    void Patch32(size_t at, XMP_Uns32 v) { bytes.replace(at, 4, U32Bytes(v)); }

    // Writes one directory here and its long values after it; returns where each entry's value field lies, so
    // links can be patched once their targets are placed. The next-IFD field is at the returned back() + 4.
    std::vector<size_t> IFD(const std::vector<Entry>& entries, XMP_Uns32 next = 0)
    {
        std::vector<size_t> fields;
        U16(XMP_Uns16(entries.size()));
        std::vector<std::pair<size_t, const Entry*>> later;
        for (const Entry& entry : entries) {
            U16(entry.tag);
            U16(entry.type);
            U32(entry.count);
            fields.push_back(Here());
            if (entry.value.size() <= 4) {
                bytes += entry.value + std::string(4 - entry.value.size(), '\0');
            } else {
                later.emplace_back(Here(), &entry);
                U32(0);
            }
        }
        nextField = Here();
        U32(next);
        for (const auto& [field, entry] : later) {
            Patch32(field, XMP_Uns32(Here()));
            bytes += entry->value;
            if (bytes.size() & 1)
                bytes += '\0';
        }
        return fields;
    }

    bool big;
    std::string bytes;
    size_t nextField = 0; // of the last directory written
};

} // namespace formattest
