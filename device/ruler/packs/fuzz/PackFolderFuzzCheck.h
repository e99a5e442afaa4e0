#pragma once

#include "device/ruler/packs/TWKStravenPack.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// Shared by the fuzz target and the test suite's run over mutated inputs. An input is the text of a packs index,
// a NUL, then the manifest of one pack folder named "p" beside it. Each storage name the manifest holds gets a small
// shape file, so the shape reading is reached. A crash, a folder outside the packs folder or a
// pack whose shape IDs and shapes differ abort.
namespace packs_fuzz {

inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "pack folder check failed: %s\n", what);
        std::abort();
    }
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// `root` is a folder of the caller's; its "packs" folder is written afresh for each input.
inline void checkInput(const std::filesystem::path& root, const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto nul = input.find('\0');
    const std::string_view index = input.substr(0, nul);
    const std::string_view manifest = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

    const auto packs = root / "packs";
    std::error_code ec;
    std::filesystem::remove_all(packs, ec);
    std::filesystem::create_directories(packs / "p" / "components");
    writeFile(packs / "index.txt", index);
    writeFile(packs / "p" / "manifest", manifest);
    // Quoted names of letters, digits, "-" and "." that end in ".svg" are storage names: each gets a file.
    int files = 0;
    for (std::size_t open = manifest.find('"'); open != std::string_view::npos && files < 8;) {
        const std::size_t close = manifest.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        const std::string_view name = manifest.substr(open + 1, close - open - 1);
        const bool plain = name.size() > 4 && name.size() < 80 && name.find("..") == std::string_view::npos &&
                           std::all_of(name.begin(), name.end(), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
                           });
        if (plain && name.substr(name.size() - 4) == ".svg") {
            writeFile(packs / "p" / "components" / std::string(name), "M 0,0\nL 10,0\n10,10\nz\n");
            ++files;
        }
        open = manifest.find('"', close + 1);
    }

    const auto folder = ns::URL::fileURLWithPath(packs.string(), true);
    const std::string prefix = std::filesystem::weakly_canonical(packs).string() + "/";
    for (const auto& url : TWKStravenPack::loadStravenPackListFromIndexFile("index.txt", folder)) {
        const std::string listed = std::filesystem::weakly_canonical(url.path()).string();
        require(listed.rfind(prefix, 0) == 0, "listed folders stay inside the packs folder");
        require(std::filesystem::is_directory(listed), "listed folders are folders");
    }
    if (auto pack = TWKStravenPack::stravenPackFromVoruzaDcx(ns::URL::fileURLWithPath((packs / "p").string(), true))) {
        require(pack->shapeIDs().has_value(), "a read pack records its shape IDs");
        require(pack->shapeIDs()->size() == pack->numShapes(), "one shape per recorded ID");
    }
}

} // namespace packs_fuzz
