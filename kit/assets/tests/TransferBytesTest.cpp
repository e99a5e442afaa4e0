#include "ProjectTestSupport.h"

#include "kit/assets/TWKTransferBytes.h"
#include "platform/foundation/testing/RemoveTree.h"

using namespace assettest;

namespace {

std::int64_t sizeIf(const std::string& path)
{
    return fs::exists(path) ? std::int64_t(fs::file_size(path)) : 0;
}

} // namespace

// Over real files in both storage schemes: the current branch holds A (4 bytes) and B (8 bytes), the pulled
// branch the same two plus C (16 bytes).
TEST_F(ProjectTest, TransferByteCounts)
{
    for (long scheme : {0L, 1L}) {
        SCOPED_TRACE(scheme == 0 ? "copy-on-write" : "directories");
        auto folder = (dir / ("c" + std::to_string(scheme))).string();
        auto composite = VoruzaDCXComposite::createWithName(std::string("P"), std::string(kProjectType), folder, scheme,
                                                            std::string("9F8E7D6C-5B4A-4938-8271-605F4E3D2C1B"));
        auto current = composite->current();
        for (auto [name, text] : {std::pair{"A", "aaaa"}, std::pair{"B", "bbbbbbbb"}})
            ASSERT_TRUE(current->addComponent(std::string(name), std::nullopt, std::string("text/plain"), std::nullopt,
                                              std::string(name) + ".txt", nullptr, file(text, "txt"), false, nullptr));
        ASSERT_TRUE(composite->commitChangesWithError(nullptr));
        auto pulled = current->mutableCopy();
        ASSERT_TRUE(pulled->addComponent(std::string("C"), std::nullopt, std::string("text/plain"), std::nullopt,
                                         std::string("C.txt"), nullptr, file("cccccccccccccccc", "txt"), false,
                                         nullptr));
        ASSERT_TRUE(pulled->writeManifestTo(*composite->pulledManifestPath(), nullptr));
        ASSERT_TRUE(current->writeManifestTo(*composite->pushedManifestPath(), nullptr));
        // The pull wrote the files its branch names that are not there yet (the directories scheme keeps
        // its own copies).
        const std::map<std::string, std::string> texts = {{"A", "aaaa"}, {"B", "bbbbbbbb"}, {"C", "cccccccccccccccc"}};
        auto pulledBranch = composite->pulled();
        ASSERT_TRUE(pulledBranch);
        for (auto& c : pulledBranch->getAllComponents()) {
            auto path = *pulledBranch->pathForComponent(*c, nullptr);
            if (!fs::exists(path)) {
                fs::create_directories(fs::path(path).parent_path());
                std::ofstream(path) << texts.at(*c->name());
            }
        }

        // Only the copy-on-write scheme keeps its manifests at "pull.manifest" and "push.manifest".
        auto pullManifest = sizeIf(folder + "/pull.manifest");
        auto pushManifest = sizeIf(folder + "/push.manifest");
        EXPECT_EQ(pullManifest > 0, scheme == 0);
        EXPECT_EQ(pushManifest > 0, scheme == 0);
        // Files are left out only where both branches use them under the same path: the copy-on-write
        // scheme shares A and B, the directories scheme shares nothing.
        std::int64_t shared = scheme == 0 ? 0 : 4 + 8;
        EXPECT_EQ(twk::recordPulledData(composite, true), pullManifest + 4 + 8 + 16);
        EXPECT_EQ(twk::recordPulledData(composite, false), pullManifest + 16 + shared);
        EXPECT_EQ(twk::recordPushedData(composite), 4 + 8 + pushManifest);

        current->markCompositeForDeletion();
        EXPECT_EQ(twk::recordPushedData(composite), pushManifest);

        (void)ns::testing::removeTree(folder);
        EXPECT_EQ(twk::recordPulledData(composite, true), 0);
        EXPECT_EQ(twk::recordPushedData(composite), 0);
    }
}
