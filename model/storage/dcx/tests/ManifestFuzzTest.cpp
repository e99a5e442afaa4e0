/*
 * Runs the fuzz target's check as ordinary unit tests, over the seed corpus, a few hand-written
 * odd inputs and 3000 seeded mutations. An input passes when the check returns an empty string;
 * other text is the failure to report. The seed test also parses the files directly, to pin which
 * of them must be refused.
 */
#include "model/storage/dcx/fuzz/ManifestReaderFuzz.h"

#include "ManifestTestSupport.h"
#include "model/storage/base/VoruzaDCXError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Contents and names are pushed in the same pass, so index i means the same file in both lists.
// The directory order is unspecified, so the seed that a random index picks may differ between
// machines.
std::vector<std::string> corpus(std::vector<std::string>* names = nullptr)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PELLOC_SOURCE_DIR "/model/storage/dcx/fuzz/corpus")) {
        files.push_back(dcxtest::readFile(entry.path().string()));
        if (names)
            names->push_back(entry.path().filename().string());
    }
    return files;
}

// An empty result does not say whether the input was read or refused, only that the check had no
// complaint.
std::string check(const std::string& input)
{
    return voruzadcx::fuzz::readManifest(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(VoruzaDCXManifestFuzz, SeedsReadAndWriteBack)
{
    std::vector<std::string> names;
    auto seeds = corpus(&names);
    // Without a minimum count, an empty corpus directory would let the loop below pass with
    // nothing checked.
    ASSERT_GE(seeds.size(), 7u);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(check(seeds[i]), "");
        // The damaged seeds are refused as damaged; every other one reads.
        ns::ErrorPtr error;
        auto manifest = dcxtest::manifestFrom(seeds[i], &error);
        // Searching from position 0 backwards can only match at the start, so this is a prefix
        // test on the file name.
        if (names[i].rfind("damaged-", 0) == 0) {
            EXPECT_FALSE(manifest);
            // The -1 makes a refusal without an error object fail the comparison instead of
            // dereferencing null.
            EXPECT_EQ(error ? error->code() : -1, VoruzaDCXErrorInvalidManifest);
        } else {
            EXPECT_TRUE(manifest) << (error ? error->description() : "");
        }
    }
    // Pins one damaged seed by name, so the refusal branch above cannot silently go unused.
    EXPECT_NE(std::find(names.begin(), names.end(), "damaged-duplicate-node-id.json"), names.end());
}

TEST(VoruzaDCXManifestFuzz, HostileShapes)
{
    // These mix numbers out of range, values of the wrong type, paths that climb or start at the
    // root, 600 nested arrays and an escaped NUL.
    const std::vector<std::string> inputs = {
        R"({"name":"n","type":"t","manifest-format-version":5,"width":1e400})",
        R"({"name":"n","type":"t","manifest-format-version":5,"children":null})",
        R"({"name":"n","type":"t","manifest-format-version":5,"id":5,"state":[],"local":"x"})",
        R"({"name":"n","type":"t","manifest-format-version":-3})",
        R"({"name":"n","type":"t","manifest-format-version":1e30})",
        R"({"name":"n","type":"t","manifest-format-version":5,"children":[{"id":3,"path":4,"components":[{"id":[],"path":{}}]}]})",
        R"({"name":"n","type":"t","manifest-format-version":5,"components":[{"path":"../../x"},{"path":"/abs"},{"path":""}]})",
        std::string(600, '[') + std::string(600, ']'),
        "{\"name\":\"n\",\"type\":\"t\",\"manifest-format-version\":5,\"x\":\"\\u0000\"}",
    };
    for (const auto& input : inputs)
        EXPECT_EQ(check(input), "") << input.substr(0, 100);
}

// A short, seeded run of the fuzz target's checks over mutations of the seeds.
TEST(VoruzaDCXManifestFuzz, MutatedManifestsFailCleanly)
{
    auto seeds = corpus();
    const std::string tokens[] = {"{",
                                  "}",
                                  "[",
                                  "]",
                                  ",",
                                  ":",
                                  "\"",
                                  "null",
                                  "0",
                                  "-1",
                                  "1e999",
                                  "\"children\"",
                                  "\"components\"",
                                  "\"path\"",
                                  "\"id\"",
                                  "[]",
                                  "{}",
                                  "\"/\"",
                                  "\"..\""};
    // The fixed seed makes the generator give the same sequence on each run.
    std::mt19937 random(20261217);
    for (int run = 0; run < 3000; ++run) {
        std::string input = seeds[random() % seeds.size()];
        int edits = 1 + int(random() % 6);
        // An erase can empty the input, and the modulo by its size below would then divide by
        // zero.
        for (int e = 0; e < edits && !input.empty(); ++e) {
            std::size_t at = random() % input.size();
            switch (random() % 4) {
            case 0:
                // The byte can take any value, so the text may stop being valid UTF-8.
                input[at] = char(random());
                break;
            case 1:
                // Removes 1 to 12 bytes; erase stops at the end of the string when fewer are left.
                input.erase(at, 1 + random() % 12);
                break;
            case 2:
                input.insert(at, tokens[random() % std::size(tokens)]);
                break;
            default: {
                // Splice a piece of another seed in, so whole subtrees move about.
                const std::string& other = seeds[random() % seeds.size()];
                std::size_t from = random() % other.size();
                // The piece is at most 199 bytes, and substr cuts it short at the end of the other
                // seed.
                input.insert(at, other.substr(from, random() % 200));
                break;
            }
            }
        }
        ASSERT_EQ(check(input), "") << "run " << run << "\n" << input;
    }
}

} // namespace
