#pragma once

// What the camera card fuzz targets do with one input: its sections (split at kSeparator) become the files of a
// card built in a RAM folder; the clip is opened, read, updated with a new title and read again. Any bytes may
// fail only with toolkit errors, and an update that reports success reads back with its title.

#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFileHandler.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/XMPFiles.hpp"
#include "model/xmp/xmp_sdk/xmpfiles/source/filehandlers/LinkedInHandlers.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cardfuzz {

inline constexpr const char kSeparator[] = "\n--8<--\n";

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "camera card check failed: %s\n", what);
        std::abort();
    }
}

inline std::vector<std::string> Sections(const std::string& input, size_t count)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (parts.size() + 1 < count) {
        const size_t next = input.find(kSeparator, at);
        if (next == std::string::npos)
            break;
        parts.push_back(input.substr(at, next - at));
        at = next + sizeof kSeparator - 1;
    }
    parts.push_back(input.substr(std::min(at, input.size())));
    parts.resize(count);
    return parts;
}

// A fresh folder in RAM for this process.
inline std::string FreshRoot()
{
    static const std::string root = [] {
        std::atexit([] {
            std::error_code ignored; // the folder is this fuzzer's own; a leftover only holds memory
            std::filesystem::remove_all("/dev/shm/pelloc-card-fuzz-" + std::to_string(::getpid()), ignored);
        });
        return "/dev/shm/pelloc-card-fuzz-" + std::to_string(::getpid());
    }();
    std::error_code error;
    std::filesystem::remove_all(root, error); // a folder left by the last input; nothing else uses it
    std::filesystem::create_directories(root, error);
    return root;
}

inline void Write(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline void Initialize()
{
    static const bool ready = [] {
        XMPFiles::SetHandlerRows(RegisterLinkedInHandlers);
        return XMPFiles::Initialize(0, nullptr, nullptr);
    }();
    Require(ready, "the framework initialises");
}

inline void OpenReadUpdate(const std::string& clipPath)
{
    Initialize();
    try {
        XMPFiles files;
        if (files.OpenFile(clipPath.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead)) {
            SXMPMeta xmp;
            (void)files.GetXMP(&xmp, nullptr, nullptr, nullptr);
            std::vector<std::string> list;
            files.handler->FillMetadataFiles(&list);
            files.handler->FillAssociatedResources(&list);
            (void)files.handler->GetFileModDate(nullptr);
            files.CloseFile();
        }
    } catch (const XMP_Error&) {
        // Damaged card files are refused with toolkit errors.
    }
    bool updated = false;
    try {
        XMPFiles files;
        if (files.OpenFile(clipPath.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForUpdate)) {
            SXMPMeta xmp;
            (void)files.GetXMP(&xmp, nullptr, nullptr, nullptr);
            xmp.SetLocalizedText(kXMP_NS_DC, "title", "", "x-default", "Fuzzed \xC3\xA9 title");
            xmp.AppendArrayItem(kXMP_NS_DC, "creator", kXMP_PropArrayIsOrdered, "Fuzz");
            files.PutXMP(xmp);
            files.CloseFile();
            updated = true;
        }
    } catch (const XMP_Error&) {
        // As above: a sidecar the core can't parse, or a card the update can't write.
    }
    if (!updated)
        return;
    XMPFiles files;
    Require(files.OpenFile(clipPath.c_str(), kXMP_UnknownFile, kXMPFiles_OpenForRead), "the updated clip opens");
    SXMPMeta xmp;
    std::string title;
    Require(files.GetXMP(&xmp, nullptr, nullptr, nullptr), "the updated clip has XMP");
    Require(xmp.GetLocalizedText(kXMP_NS_DC, "title", "", "x-default", nullptr, &title, nullptr),
            "the updated clip has a title");
}

} // namespace cardfuzz
