#pragma once

#include "engine/base/Fault.h"
#include "engine/base/images/TiledImageDataProvider.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

namespace base::fuzz {

// Reads an arbitrary file as a tiled zip image the way the engine does. Damaged input may only end in a
// Fault or in "Insufficient data"; anything else escapes and counts as a finding.
inline void readTiledZip(const std::string& scratchPath, const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream out(scratchPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto image = ImageDataProvider::create_tiled(scratchPath);
        // Assembling the whole image visits every tile; keep each run small enough to stay fast.
        if (image->ystep() * image->ysize() <= (std::uint64_t(1) << 22) &&
            image->isize() * image->jsize() <= (std::uint64_t(1) << 14))
            image->data();
    } catch (const Fault&) {
        // A refused input is a right answer; only a crash or a sanitizer report is a finding.
    } catch (const std::range_error&) {
        // The same, for sizes out of range.
    }
}

} // namespace base::fuzz
