#pragma once

// What the engines' fuzz targets check for one input, shared with the suite's replay of their seeds. Every
// engine must take any bytes: parse, change, write back and parse again, failing only with toolkit errors, and
// what it wrote must read back with the change in it.

#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/IPTC_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/PSIR_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/ReconcileLegacy.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/formatsupport/images/TIFF_Support.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/testing/MemoryIO.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace formatfuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "format support check failed: %s\n", what);
        std::abort();
    }
}

inline std::string Bytes(const std::uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Parse, set a tag, update, parse again: in memory (append and condensing rewrite) and through a file stream.
inline void CheckTIFFInput(const std::uint8_t* data, size_t size)
{
    const std::string input = Bytes(data, size);
    const char text[] = "fuzz description";
    try {
        TIFF_MemoryReader reader;
        std::string scratch = input; // the reader tweaks what it is handed
        reader.ParseMemoryStream(scratch.data(), XMP_Uns32(scratch.size()), DataCopy::Refer);
        for (XMP_Uns8 ifd = 0; ifd <= kTIFF_LastRealIFD; ++ifd) {
            TIFF_Manager::TagInfoMap tags;
            reader.GetIFD(ifd, &tags);
            for (const auto& [id, info] : tags) {
                if (info.dataLen)
                    Require(info.dataPtr != nullptr, "a reader value has its bytes");
                std::string decoded;
                (void)reader.GetTag_EncodedString(ifd, id, &decoded);
                XMP_Uns32 integer;
                (void)reader.GetTag_Integer(ifd, id, &integer);
                double real;
                (void)reader.GetTag_Double(ifd, id, &real);
            }
        }
    } catch (const XMP_Error&) {
        // A refused stream is a finding only if something other than the toolkit's error escapes.
    }
    for (TIFF_Condense condense : {TIFF_Condense::Keep, TIFF_Condense::Condense}) {
        try {
            TIFF_FileWriter writer;
            writer.ParseMemoryStream(input.data(), XMP_Uns32(input.size()));
            writer.SetTag_ASCII(kTIFF_ExifIFD, 42016, text);
            void* out = nullptr;
            const XMP_Uns32 length = writer.UpdateMemoryStream(&out, condense);
            // Read back by the writer: the reader's in-place tweak would rewrite values that a damaged directory
            // overlaps.
            TIFF_FileWriter reread;
            reread.ParseMemoryStream(out, length);
            XMP_StringPtr value = nullptr;
            XMP_StringLen valueLength = 0;
            Require(reread.GetTag_ASCII(kTIFF_ExifIFD, 42016, &value, &valueLength), "the new tag reads back");
            Require(valueLength == sizeof text && std::memcmp(value, text, sizeof text) == 0, "with its value");
        } catch (const XMP_Error&) {
            // Refused for its content (a tag a rewrite cannot carry, a damaged directory): the toolkit's answer.
        }
    }
    try {
        xmpfiles::testing::MemoryIO file(input);
        TIFF_FileWriter writer;
        writer.ParseFileStream(&file);
        writer.SetTag_ASCII(kTIFF_PrimaryIFD, 270, text);
        writer.UpdateFileStream(&file, nullptr);
        TIFF_FileWriter reread;
        reread.ParseMemoryStream(file.Bytes().data(), XMP_Uns32(file.Bytes().size()));
        XMP_StringPtr value = nullptr;
        XMP_StringLen valueLength = 0;
        Require(reread.GetTag_ASCII(kTIFF_PrimaryIFD, 270, &value, &valueLength) && valueLength == sizeof text &&
                    std::memcmp(value, text, sizeof text) == 0,
                "the file's new description reads back");
    } catch (const XMP_Error&) {
        // As above: a file the writer refuses.
    }
}

// Parse, change, rebuild, parse again; the same block through a file walk that is declared shorter.
inline void CheckPSIRInput(const std::uint8_t* data, size_t size)
{
    const std::string input = Bytes(data, size);
    try {
        PSIR_MemoryReader reader;
        reader.ParseMemoryResources(input.data(), XMP_Uns32(input.size()));
        PSIR_FileWriter writer;
        writer.ParseMemoryResources(input.data(), XMP_Uns32(input.size()), DataCopy::Refer);
        for (XMP_Uns16 id : kPSIR_MetadataIDs) {
            PSIR_Manager::ImgRsrcInfo a, b;
            Require(reader.GetImgRsrc(id, &a) == writer.GetImgRsrc(id, &b), "reader and writer see the same");
        }
        writer.SetImgRsrc(kPSIR_XMP, "<x:xmpmeta/>", 12);
        writer.DeleteImgRsrc(kPSIR_IPTC);
        void* out = nullptr;
        const XMP_Uns32 length = writer.UpdateMemoryResources(&out);
        PSIR_MemoryReader reread;
        reread.ParseMemoryResources(out, length);
        PSIR_Manager::ImgRsrcInfo info;
        Require(reread.GetImgRsrc(kPSIR_XMP, &info) && info.dataLen == 12, "the new XMP reads back");
        Require(!reread.GetImgRsrc(kPSIR_IPTC, nullptr), "the deleted IPTC stays deleted");
    } catch (const XMP_Error&) {
        // The toolkit's refusal of a block.
    }
    try {
        xmpfiles::testing::MemoryIO source(input);
        PSIR_FileWriter writer;
        writer.ParseFileResources(&source, XMP_Uns32(input.size() - input.size() / 4));
        writer.SetImgRsrc(kPSIR_IPTCDigest, "0123456789abcdef", 16);
        xmpfiles::testing::MemoryIO output;
        const XMP_Uns32 length = writer.UpdateFileResources(&source, &output, nullptr, nullptr, nullptr);
        Require(output.Bytes().size() == size_t(length) + 4, "the block follows its length");
        PSIR_MemoryReader reread;
        reread.ParseMemoryResources(output.Bytes().data() + 4, length);
        PSIR_Manager::ImgRsrcInfo info;
        Require(reread.GetImgRsrc(kPSIR_IPTCDigest, &info) && info.dataLen == 16, "the new digest reads back");
    } catch (const XMP_Error&) {
        // As above, for the file walk.
    }
}

// Parse, read every dataset, reconcile with XMP both ways, change, rebuild and parse again.
inline void CheckIPTCInput(const std::uint8_t* data, size_t size)
{
    const std::string input = Bytes(data, size);
    try {
        IPTC_Reader reader;
        reader.ParseMemoryDataSets(input.data(), XMP_Uns32(input.size()));
        for (int id = 0; id < 256; ++id) {
            std::string value;
            for (size_t i = 0; i < reader.GetDataSet(XMP_Uns8(id), nullptr); ++i)
                (void)reader.GetDataSet_UTF8(XMP_Uns8(id), &value, i);
        }
        SXMPMeta xmp;
        PhotoDataUtils::Import2WayIPTC(reader, &xmp, kDigestMissing);
        IPTC_Writer writer;
        writer.ParseMemoryDataSets(input.data(), XMP_Uns32(input.size()));
        PhotoDataUtils::ExportIPTC(xmp, &writer);
        writer.SetDataSet_UTF8(kIPTC_Keyword, "fuzz", 4, -1);
        const size_t keywords = writer.GetDataSet(kIPTC_Keyword, nullptr);
        writer.UpdateMemoryDataSets();
        IPTC_Reader reread;
        reread.ParseMemoryDataSets(writer.iptcContent, writer.iptcLength);
        Require(reread.UsingUTF8(), "a changed block declares UTF-8");
        Require(reread.GetDataSet(kIPTC_Keyword, nullptr) == keywords, "every keyword reads back");
        std::string last;
        reread.GetDataSet_UTF8(kIPTC_Keyword, &last, keywords - 1);
        Require(last == "fuzz", "the new keyword is the last");
    } catch (const XMP_Error&) {
        // The toolkit's refusal of a block.
    }
}

} // namespace formatfuzz
