#pragma once

#include "model/xmp/xmp_sdk/xmpcore/utilities/MD5.h"
#include "model/xmp/xmp_sdk/xmpcore/XMP.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Shared by the JPEG packet fuzz target and the suite's replay. An input is what a JPEG file's
// segments carry: the standard packet, the marker below, then the extended packet. Both are read
// through the client door, merged, and packaged again; the core's own errors are fine, a crash, a
// leak, an escaped exception or a packet over the limit is not.
namespace xmpcore::jpegfuzz {

inline constexpr std::string_view kMarker{"\0EXTENDED\0", 10};

inline void requireAt(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "JPEG packet check failed: %s\n", what);
        std::abort();
    }
}
#define require(c) requireAt((c), #c)

inline std::string upperMD5(const std::string& bytes)
{
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    unsigned char digest[16];
    MD5Final(digest, &context);
    static const char hex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : digest) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 0x0F]);
    }
    return text;
}

inline bool parseInto(SXMPMeta& meta, std::string_view bytes)
{
    try {
        meta.ParseFromBuffer(bytes.data(), static_cast<XMP_StringLen>(bytes.size()));
        return true;
    } catch (const XMP_Error&) {
        return false;
    }
}

inline void checkSegments(const std::uint8_t* data, std::size_t size)
{
    SXMPMeta::Initialize();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find(kMarker);
    const std::string_view standardBytes = input.substr(0, split);
    const std::string_view extendedBytes =
        split == std::string_view::npos ? std::string_view() : input.substr(split + kMarker.size());

    SXMPMeta full;
    if (!parseInto(full, standardBytes))
        return;
    SXMPMeta extended;
    if (!extendedBytes.empty() && parseInto(extended, extendedBytes)) {
        try {
            SXMPUtils::MergeFromJPEG(&full, extended);
        } catch (const XMP_Error&) {
            return;
        }
        require(!full.DoesPropertyExist(kXMP_NS_XMP_Note, "HasExtendedXMP"));
    }

    std::string standard, extendedOut, digest;
    try {
        SXMPUtils::PackageForJPEG(full, &standard, &extendedOut, &digest);
    } catch (const XMP_Error&) {
        require(standard.empty() && extendedOut.empty() && digest.empty());
        return;
    }
    require(standard.size() <= 65000);
    require(extendedOut.empty() == digest.empty());

    SXMPMeta again;
    require(parseInto(again, standard));
    std::string named;
    const bool hasNote = again.GetProperty(kXMP_NS_XMP_Note, "HasExtendedXMP", &named, nullptr);
    if (!extendedOut.empty()) {
        require(digest == upperMD5(extendedOut));
        require(hasNote && named == digest);
        SXMPMeta extendedAgain;
        require(parseInto(extendedAgain, extendedOut));
        SXMPUtils::MergeFromJPEG(&again, extendedAgain);
    }
}

#undef require

} // namespace xmpcore::jpegfuzz
