#include "app/pagecommands/tests/OpenPageWithView.h"

namespace {

using namespace page_testing;

using SavePageWithViewTest = OpenPageWithViewTest;

TEST_F(SavePageWithViewTest, AStateThatCannotBeWrittenFailsTheSaveAndKeepsTheStoredStates)
{
    const std::string old = (dir / "old").string();
    std::ofstream(old) << "an earlier state";
    ASSERT_TRUE(page->addComponentWithFile(old, "image/tiff", "state_9_color.tiff.zimg"));
    drawWatercolour(0);
    render();

    // The next state folders' names are taken by regular files. A frame the loop draws while the save waits
    // may mark a state of its own first, so more than the very next number is blocked.
    auto& journals = artworkView->view()->strategy().journalManager();
    const std::string taken = journals.nextStatePath();
    std::vector<std::string> blocked;
    for (unsigned long n = 1; n <= 16; ++n) {
        blocked.push_back(journals.rootPath() + "/" +
                          std::to_string(std::stoul(fs::path(taken).filename().string()) + n));
        std::ofstream(blocked.back()) << "not a folder";
    }
    Answer answer = saveWithView();
    ASSERT_TRUE(answer.fault);
    EXPECT_NE(answer.fault->localizedDescription().find("Could not save the page."), std::string::npos);
    EXPECT_EQ(page->allComponentNamesWithPrefix("state_"), std::vector<std::string>{"state_9_color.tiff.zimg"});
    EXPECT_FALSE(page->getComponent("artwork.svg"));
    EXPECT_TRUE(contents->artwork()->changed());

    for (const std::string& path : blocked)
        fs::remove(path);
    Answer again = saveWithView();
    ASSERT_FALSE(again.fault) << again.fault->description();
    auto states = page->allComponentNamesWithPrefix("state_");
    EXPECT_NE(std::find(states.begin(), states.end(), "state_1_color.tiff.zimg"), states.end());
    EXPECT_EQ(std::find(states.begin(), states.end(), "state_9_color.tiff.zimg"), states.end())
        << "a state the journal no longer has is removed";
    EXPECT_TRUE(componentFile("artwork.svg"));
}

} // namespace
