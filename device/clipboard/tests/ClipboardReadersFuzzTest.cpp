// The fuzz targets' seeds, replayed: each reader takes every seed without a crash, and the seeds mean what
// they say.
#include "device/clipboard/fuzz/ClipboardReadersFuzz.h"

#include "platform/foundation/files/FileManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The source directory is a string literal, so it joins the text next to it before `name` is
// added.
std::string corpus(const std::string& name)
{
    return PELLOC_SOURCE_DIR "/device/clipboard/fuzz/" + name;
}

// A file that cannot be opened reads as empty data; the checks on named seeds below would then
// fail on their content.
ns::Data seed(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return ns::Data::fromString(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(ClipboardReadersFuzz, EverySeedIsReadAndTheSeedsMeanWhatTheySay)
{
    for (const auto& [folder, read] : {std::pair{"favourites-corpus", &clipboard::fuzz::readFavourites},
                                       std::pair{"local-copy-corpus", &clipboard::fuzz::readLocalCopy}}) {
        // Counted because a folder without files would otherwise pass having replayed nothing.
        int seeds = 0;
        for (const auto& entry : std::filesystem::directory_iterator(corpus(folder))) {
            const ns::Data data = seed(entry.path().string());
            EXPECT_NO_THROW(read(data.bytes(), data.length())) << entry.path();
            ++seeds;
        }
        EXPECT_GE(seeds, 5) << folder;
    }
    EXPECT_EQ(clipboard::favouriteNames(seed(corpus("favourites-corpus/three.json"))),
              (std::vector<std::string>{"newest.png", "middle.png", "oldest.png"}));
    // Text that is not JSON gives no list at all, which differs from a list with no names.
    EXPECT_FALSE(clipboard::favouriteNames(seed(corpus("favourites-corpus/not-json.txt"))));
    auto item = VoruzaDevicePenCloudPasteboard::itemFromArchive(seed(corpus("local-copy-corpus/item.bplist")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentType(), "image/png");
    // The same archive is accepted in its XML form as well as in the binary one.
    EXPECT_TRUE(VoruzaDevicePenCloudPasteboard::itemFromArchive(seed(corpus("local-copy-corpus/xml-form.plist"))));
    // One field too many refuses the whole archive; the extra field is not just skipped, and
    // values of the wrong type end the same way.
    EXPECT_FALSE(VoruzaDevicePenCloudPasteboard::itemFromArchive(seed(corpus("local-copy-corpus/extra-field.bplist"))));
    EXPECT_FALSE(VoruzaDevicePenCloudPasteboard::itemFromArchive(seed(corpus("local-copy-corpus/wrong-types.bplist"))));
}

} // namespace
