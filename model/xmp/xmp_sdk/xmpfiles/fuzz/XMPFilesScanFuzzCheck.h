#pragma once

// What the scan fuzzer checks for one input, shared with the suite's replay of the corpus: the first byte
// picks buffer sizes for the scanner; the rest is the stream. The scanner must cover the stream without gaps
// whatever the splits, and a file holding the stream must open, update and close safely through the door,
// failing only with toolkit errors and leaving no temp file.

#include "model/xmp/xmp_sdk/xmpfiles/TXMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPScanner.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace xmpfilesfuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "xmpfiles scan check failed: %s\n", what);
        std::abort();
    }
}

inline void CheckScanInput(const std::uint8_t* data, size_t size, const std::string& folder)
{
    if (size == 0)
        return;
    const unsigned splitSeed = data[0];
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    XMPScanner scanner(XMP_Int64(stream.size()));
    size_t at = 0;
    unsigned step = splitSeed | 1;
    while (at < stream.size()) {
        const size_t piece = std::min(stream.size() - at, size_t(1 + (step % 97)));
        try {
            scanner.Scan(stream.data() + at, XMP_Int64(at), XMP_Int64(piece));
        } catch (const XMPScanner::ScanError&) {
            // A packet too long or starting before the stream: the scan of that buffer stops there.
            return;
        }
        at += piece;
        step = step * 1103515245u + 12345u;
    }
    std::vector<XMPScanner::SnipInfo> snips;
    scanner.Report(snips);
    XMP_Int64 covered = 0;
    for (const auto& snip : snips) {
        Require(snip.fOffset == covered, "stretches leave a gap");
        Require(snip.fLength > 0, "an empty stretch");
        covered += snip.fLength;
    }
    Require(covered == XMP_Int64(stream.size()), "stretches do not cover the stream");

    // As scanned text, and as the chunks of a PNG: the PNG handler walks them and writes a packet in place
    // or rewrites the file around a new one.
    static const std::string kPNGSignature("\x89PNG\r\n\x1A\n", 8);
    const std::string png = stream.compare(0, 8, kPNGSignature) == 0 ? stream : kPNGSignature + stream;
    for (const auto& [name, bytes] : {std::pair<std::string, const std::string&>{"input.svg", stream},
                                      std::pair<std::string, const std::string&>{"input.png", png}}) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        try {
            SXMPFiles files;
            if (files.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForUpdate)) {
                SXMPMeta meta;
                files.GetXMP(&meta);
                meta.SetProperty(kXMP_NS_XMP, "CreatorTool", "fuzz");
                files.PutXMP(meta);
                files.CloseFile(kXMPFiles_UpdateSafely);
            }
            SXMPFiles again;
            if (again.OpenFile(path, kXMP_UnknownFile, kXMPFiles_OpenForRead)) {
                SXMPMeta meta;
                again.GetXMP(&meta);
                again.CloseFile(0);
            }
        } catch (const XMP_Error&) {
            // Malformed packets, packets that no longer fit and PNGs without IHDR are refused with toolkit
            // errors.
        }
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string left = entry.path().filename().string();
            Require(left == "input.svg" || left == "input.png", "a temp file was left behind");
        }
    }
}

} // namespace xmpfilesfuzz
