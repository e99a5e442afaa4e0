/*
 * Feeds the asset record reader each corpus file as it stands and then 200 damaged forms of it,
 * and checks the two playlist readers on fixed texts. The reader's check answers with a text that
 * is empty when all went well, so a failure shows both the complaint and the start of the input.
 * The corpus is read from the source tree, which must be there when the test runs.
 */
#include "model/assets/fuzz/AssetRecordsFuzz.h"
#include "model/network/testing/KitTestSupport.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/SharedInstance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

std::vector<std::string> corpus()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/model/assets/fuzz/corpus")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream s;
        // An empty file sets the fail bit of s, but str() still gives an empty string, so the file
        // counts as a seed.
        s << in.rdbuf();
        files.push_back(s.str());
    }
    return files;
}

std::string check(const std::string& input)
{
    return voruzaassets::fuzz::readAssetInputs(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

} // namespace

// A short, seeded run of the fuzz target's checks over the seeds and their mutations.
TEST(AssetRecordsFuzz, SeedsAndMutationsBuildRecordsCleanly)
{
    // Records may reach the shared cache: it lives in a folder of this test's own.
    kittest::TempDir roots;
    ns::testing::FileRoots::use(roots.path());
    // Declared after roots and so destroyed before it, also when an ASSERT leaves the test early:
    // the shared cache is dropped first, then the file roots are reset, and only then does the
    // folder's owner go.
    struct Restore {
        ~Restore()
        {
            ns::testing::SharedInstance<VoruzaCommonCache>::drop();
            ns::testing::FileRoots::use("");
        }
    } restore;
    auto seeds = corpus();
    ASSERT_GE(seeds.size(), 8u);
    // The zero byte is built by count, since a plain literal would end at it and give an empty
    // token. The last two are numbers too large for a double and for a 64-bit integer.
    const std::string tokens[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"",
                                  "null",
                                  "\"name\":",
                                  "\"id\":",
                                  "~exp=",
                                  "~",
                                  "\"type\":\"application/vnd.voruza.directory+json\"",
                                  "\"content-type\":",
                                  "\"hls_playlist\":",
                                  "https://",
                                  "%",
                                  "/",
                                  "..",
                                  "\xFF",
                                  std::string(1, '\0'),
                                  "1e999",
                                  "99999999999999999999"};
    std::mt19937 random(57);
    for (const auto& seed : seeds) {
        EXPECT_EQ(check(seed), "") << seed.substr(0, 80);
        for (int round = 0; round < 200; ++round) {
            std::string input = seed;
            for (int edits = 1 + int(random() % 4); edits > 0; --edits) {
                // The position may be the end itself: with 10 bytes it runs from 0 to 10. There an
                // insert appends and an erase removes nothing, but an overwrite has no byte to
                // change, hence its own check. An erase near the end is cut short: 5 bytes from
                // position 8 removes 2.
                const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
                switch (random() % 3) {
                case 0:
                    input.insert(at, tokens[random() % std::size(tokens)]);
                    break;
                case 1:
                    input.erase(at, random() % 8);
                    break;
                default:
                    if (at < input.size())
                        input[at] = char(random());
                }
            }
            ASSERT_EQ(check(input), "") << input.substr(0, 120);
        }
    }
}

TEST(PlaylistReaders, ExpiryAndSchemeAreReadBounded)
{
    EXPECT_EQ(VoruzaAssetFile::playlistExpiry("https://x/v.m3u8~exp=86500~acl"), std::optional<std::uint64_t>(86500));
    EXPECT_EQ(VoruzaAssetFile::playlistExpiry("https://x/v~EXP=12~"), std::optional<std::uint64_t>(12));
    // Too many digits give the largest value instead of wrapping round to an early expiry. The
    // texts refused below lack the marker, the digits, the closing tilde or the opening one.
    EXPECT_EQ(VoruzaAssetFile::playlistExpiry("https://x/v~exp=99999999999999999999999~"),
              std::optional<std::uint64_t>(UINT64_MAX));
    for (const char* none : {"https://x/v.m3u8", "~exp=~", "~exp=12", "exp=12~"})
        EXPECT_FALSE(VoruzaAssetFile::playlistExpiry(none)) << none;
    // The scheme is matched in either case, but it is not enough alone: "https:" is refused below,
    // as are other schemes, a relative address and a number.
    EXPECT_TRUE(VoruzaAssetFile::acceptedPlaylist(ns::Value(std::string("HTTPS://cdn/v.m3u8"))));
    EXPECT_TRUE(VoruzaAssetFile::acceptedPlaylist(ns::Value(std::string("http://cdn/v.m3u8"))));
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https:", "cdn/v.m3u8", ""})
        EXPECT_FALSE(VoruzaAssetFile::acceptedPlaylist(ns::Value(std::string(refused)))) << refused;
    EXPECT_FALSE(VoruzaAssetFile::acceptedPlaylist(ns::Value(3)));
}
