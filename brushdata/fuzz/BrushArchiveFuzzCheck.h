#pragma once

#include "brushdata/LocalClient.h"
#include "brushdata/ResolverCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

// A ".brush" archive from outside goes through the store's import into a fresh data folder. Whatever the
// archive holds, nothing is written outside the folder, a refused import leaves no brush folder and no
// temporary, and an accepted one leaves exactly one folder, named by the GUID it reports and within the caps.
namespace brushdata::fuzz {

inline void requireArchive(bool condition)
{
    if (!condition)
        std::abort();
}

inline std::uint64_t bytesBelow(const std::filesystem::path& folder)
{
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            total += entry.file_size(ec);
    return total;
}

inline void checkArchive(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path root = fs::temp_directory_path() / ("pelloc-archive-fuzz-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root / "data", ec);
    const fs::path archive = root / "in.brush";
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    ResolverCache cache;
    LocalClient store(&cache, false);
    store.setDataDirectory((root / "data").string());
    bool present = true;
    const std::string guid = store.LoadMetaDataFromArchive(archive.string(), present, false);
    requireArchive(!present); // the cache was empty

    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        (void)entry;
        ++entries;
    }
    requireArchive(entries == 2); // the archive and the data folder, nothing beside them
    const fs::path brushes = root / "data" / "Brushes";
    std::size_t folders = 0;
    for (const auto& entry : fs::directory_iterator(brushes, ec)) {
        ++folders;
        requireArchive(!guid.empty());
        requireArchive(bytesBelow(entry.path()) <= LocalClient::kMaxArchiveBytes);
    }
    requireArchive(guid.empty() ? folders == 0 : folders == 1);
    if (!guid.empty())
        requireArchive(cache.GetBrushByGUID(guid) != nullptr);
    fs::remove_all(root, ec);
}

} // namespace brushdata::fuzz
