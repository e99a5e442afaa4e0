// One input is a store's files: the root information file, the root collection's manifest and the cache
// database, cut apart at the first two NUL bytes. The store opens, lists and re-sorts whatever they say.
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/FileRoots.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void write(const std::string& path, std::string_view bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the store reads it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Runs once per process. The process id keeps fuzzers running side by side out of each other's
    // folders.
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("pelloc-assets-fuzz-" + std::to_string(::getpid()));
        ns::testing::FileRoots::use((d / "roots").string());
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        return d.string();
    }();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The bytes A NUL B NUL C give first = 1 and second = 3, so the parts are A, B and C.
    auto first = input.find('\0');
    auto second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    std::string_view info = input.substr(0, first);
    // With a single NUL, second is npos and the computed length is huge; substr cuts it at the end
    // of the input, so the manifest takes the rest.
    std::string_view manifest =
        first == std::string_view::npos ? std::string_view() : input.substr(first + 1, second - first - 1);
    std::string_view cache = second == std::string_view::npos ? std::string_view() : input.substr(second + 1);

    std::string root = dir + "/AssetContext";
    // Files left by the previous input would make a result depend on more than the present one.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/collections/ROOT");
    std::filesystem::create_directories(root + "/projects/P");
    write(root + "/rootInfo.json.txt", info);
    write(root + "/collections/ROOT/manifest", manifest);
    // Without cache bytes no database file is made, so the store also gets opened with none
    // present.
    if (!cache.empty())
        write(root + "/AssetContextCache.sqlite", cache);

    TWKAssetContext::storageRequiresConversion(root);
    ns::ErrorPtr error;
    auto context = TWKAssetContext::createContextAtPath(root, "user", 1, nullptr, "client", "type", "metadata", "group",
                                                        "app", {}, &error);
    if (!error && context->rootCollection()) {
        auto collection = context->rootCollection();
        for (std::int64_t i = 0; i < collection->assetCount(); ++i)
            collection->assetAtIndex(i);
        // Negating the present setting makes this a change of order whatever the input led to.
        collection->setSortedByCreationDate(!collection->sortedByCreationDate());
        context->hasPendingUploads();
    }
    return 0;
}
