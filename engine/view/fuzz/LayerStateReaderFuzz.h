#pragma once

#include "engine/base/Fault.h"
#include "engine/base/stores/KeyValueStore.h"
#include "engine/view/TiledLayerStates.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace view::fuzz {

// A journal of saved layer states in one input: records of a 4-byte little-endian length and that many bytes,
// each the "color.tiff.zimg" of the next state, as a saved page holds them.
inline std::vector<std::string> splitJournal(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> states;
    std::size_t at = 0;
    while (at + 4 <= size && states.size() < 8) {
        const std::uint32_t length = std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
                                     std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
        at += 4;
        if (length > size - at)
            break;
        states.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return states;
}

inline std::string joinJournal(const std::vector<std::string>& states)
{
    std::string out;
    for (const std::string& state : states) {
        const auto length = static_cast<std::uint32_t>(state.size());
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((length >> shift) & 0xff));
        out += state;
    }
    return out;
}

// Reads the newest state reassembled across all of them, as the journal does after loading a page. Damaged
// input may only end in a Fault or in "Insufficient data"; anything else escapes and counts as a finding.
inline void readJournal(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> files = splitJournal(data, size);
    if (files.empty())
        return;
    std::filesystem::remove_all(folder);
    LayerStates states;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string root = folder + "/" + std::to_string(k);
        std::filesystem::create_directories(root);
        {
            std::FILE* out = std::fopen((root + "/color.tiff.zimg").c_str(), "wb");
            if (!out)
                return;
            std::fwrite(files[k].data(), 1, files[k].size(), out);
            std::fclose(out);
        }
        states.put(k, base::FileSystemKeyValueStore::create(root), true, true);
    }
    try {
        auto image = impl::TiledStateStoreImage::create(states, "color.tiff", files.size() - 1);
        auto tiled = std::dynamic_pointer_cast<base::TiledImageDataProvider>(image);
        // Assembling visits every tile of every state; keep each run small enough to stay fast.
        if (tiled && tiled->ystep() * tiled->ysize() <= (std::uint64_t(1) << 22) &&
            tiled->isize() * tiled->jsize() <= (std::uint64_t(1) << 14))
            tiled->data();
    } catch (const base::Fault&) {
        // A refused input is a right answer; only a crash or a sanitizer report is a finding.
    } catch (const std::range_error&) {
        // The same, for sizes out of range.
    }
    std::filesystem::remove_all(folder);
}

} // namespace view::fuzz
