/*
 * Builds project cards at fixed frames in the pad and phone idioms and checks what they show for
 * scripted projects. The fixture prepares resources, fonts, locale, idiom and two page pictures,
 * and projectOf turns a page count and a picture count into a project. Each test hands such a
 * project to the card through setProjectData and then reads the card's frames, texts and hidden
 * flags. The scripted pages log the sizes they are asked for, which shows the pages a card leaves
 * alone. Cards are reused from case to case, so what an earlier project left behind would show up
 * too.
 */
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "sharedui/content/testing/RecordingProjectPages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using content_testing::RecordedPage;
using content_testing::RecordedProject;

// Locale and idiom are set through static setters and outlive a test, so SetUp fixes them and
// TearDown puts them back.
class ProjectGridCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // The count's text depends on the locale: under en_US 1234 reads "1,234 Drawings",
        // whatever the machine itself is set to.
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        std::string pattern = (std::filesystem::temp_directory_path() / "grid-cell-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the string's own
        // buffer, and pattern holds the real path only afterwards.
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        content_testing::writePagePng(folder + "/a.png", {0.95, 0.75, 0.3, 1});
        content_testing::writePagePng(folder + "/b.png", {0.4, 0.7, 0.9, 1});
    }
    void TearDown() override
    {
        ns::Locale::setCurrentLocaleIdentifier("");
        // The phone test switches the idiom, and a later test in the same process would otherwise
        // start with it.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        std::error_code ignored; // a folder left behind in the temp dir harms nothing
        std::filesystem::remove_all(folder, ignored);
    }
    // The first withViews pages get a picture, a.png and b.png in turn; the rest get an empty
    // path, so they log the size asked for but return no view. projectOf("Sketches", 3, 1) gives
    // page 0 a.png and pages 1 and 2 nothing.
    std::shared_ptr<RecordedProject> projectOf(const std::string& name, int pages, int withViews)
    {
        auto project = std::make_shared<RecordedProject>(name, pages);
        for (int i = 0; i < pages; ++i)
            project->pageRecords.push_back(
                std::make_shared<RecordedPage>(i < withViews ? folder + (i % 2 ? "/b.png" : "/a.png") : ""));
        return project;
    }
    ui::testing::ApplicationScope app;
    std::string folder;
};

TEST_F(ProjectGridCellTest, APadCardHasItsHeroAndFourThumbnailsAndShowsTheFirstFivePages)
{
    auto cell = OGQContentProjectGridCollectionCell::initWithFrame({0, 0, 221, 247});
    EXPECT_EQ(cell->heroCell().frame(), (ui::Rect{0, 41, 221, 165}));
    // The thumbnails start at x = 0, 55, 110 and 165, directly under the hero (41 + 165 = 206),
    // and reach the card's bottom at 206 + 41 = 247.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(cell->smallCell(i).frame(), (ui::Rect{(i - 1) * 55.0, 206, 55, 41})) << i;
    EXPECT_FALSE(cell->projectCommentButton()) << "no icons on the pad";

    // A slot is shown when its page exists and filled when that page returns a view. With 3 pages
    // and 1 view, slots 0 to 2 are shown but only slot 0 has a subview.
    struct Case {
        int pages, withViews;
        std::vector<bool> shown;
        std::vector<bool> filled;
    } cases[] = {
        {7, 7, {true, true, true, true, true}, {true, true, true, true, true}},
        {3, 1, {true, true, true, false, false}, {true, false, false, false, false}},
        {0, 0, {false, false, false, false, false}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        auto project = projectOf("Sketches", c.pages, c.withViews);
        // The same card goes from 7 pages to 3 to 0, so views of the earlier project must be gone
        // for the subview counts to match.
        cell->setProjectData(project);
        for (int i = 0; i < 5; ++i) {
            // Slot 0 is the hero; smallCell counts from 1, so the slot number can be passed on as
            // it is.
            ui::View& slot = i == 0 ? cell->heroCell() : cell->smallCell(i);
            EXPECT_EQ(!slot.isHidden(), c.shown[std::size_t(i)]) << c.pages << " pages, slot " << i;
            EXPECT_EQ(slot.subviews().size(), c.filled[std::size_t(i)] ? 1u : 0u) << c.pages << " pages, slot " << i;
        }
        // A page past the fifth has no slot, and asking it for a view would be wasted work. Even
        // one ask would leave a size in its log.
        for (int i = 5; i < c.pages; ++i)
            EXPECT_TRUE(project->pageRecords[std::size_t(i)]->asked.empty()) << "page " << i + 1 << " is not asked";
        // The hero's page is asked exactly once, at the hero's own size, so a second ask or a
        // thumbnail size would fail here.
        if (c.pages == 7)
            EXPECT_EQ(project->pageRecords[0]->asked, (std::vector<cg::Size>{{221, 165}}));
    }
    // The last case left the card empty, so it is filled again before its picture is taken.
    cell->setProjectData(projectOf("Sketches", 7, 7));
    ui::testing::writeTestPng(ui::testing::render(*cell, 2), "grid_card_pad@2x");
}

TEST_F(ProjectGridCellTest, TheCountIsGroupedAndALongPadTitleStopsShortOfIt)
{
    auto cell = OGQContentProjectGridCollectionCell::initWithFrame({0, 0, 221, 247});
    struct Case {
        int pages;
        const char* text;
    } cases[] = {{0, "0 Drawings"}, {1, "1 Drawing"}, {2, "2 Drawings"}, {1234, "1,234 Drawings"}};
    for (const Case& c : cases) {
        // The title is too long for the card, so its right edge is set by the room the count
        // leaves.
        cell->setProjectData(projectOf("Études préliminaires pour la façade du théâtre", c.pages, 0));
        EXPECT_EQ(cell->pageCountLabel().text(), c.text);
        // 211 is the card's width of 221 less a margin of 10, the same margin the title has on the
        // left.
        EXPECT_EQ(cell->pageCountLabel().frame().maxX(), 211) << "fitted to the right edge";
        EXPECT_EQ(cell->titleLabel().frame().maxX(), cell->pageCountLabel().frame().minX() - 20) << c.text;
        EXPECT_EQ(cell->titleLabel().frame().minX(), 10);
    }
    cell->setProjectData(projectOf("Croquis", 2, 0));
    // A title that fits is only as wide as its text, so it ends before the 20 point gap begins.
    EXPECT_LT(cell->titleLabel().frame().maxX(), cell->pageCountLabel().frame().minX() - 20) << "a short title";
}

TEST_F(ProjectGridCellTest, ThePhoneIconsTellWhatIsPublished)
{
    // The idiom is set before the card is made, since a card made under Pad has no icon buttons.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto cell = OGQContentProjectGridCollectionCell::initWithFrame({0, 0, 300, 345});
    ASSERT_TRUE(cell->projectCommentButton() && cell->wipCommentButton());
    EXPECT_EQ(cell->projectCommentButton()->frame(), (ui::Rect{262, 16, 28, 28}));
    // Both icons take the same place, 10 points from the right edge (262 + 28 = 290 of 300), so no
    // case expects both at once.
    EXPECT_EQ(cell->wipCommentButton()->frame(), (ui::Rect{262, 16, 28, 28}));
    // The project's icon is a framed square with rounded corners.
    EXPECT_EQ(cell->projectCommentButton()->layer()->cornerRadius(), 4);
    EXPECT_EQ(cell->projectCommentButton()->layer()->borderWidth(), 1);
    struct Case {
        const char* what;
        std::optional<std::string> project;
        std::vector<int> publishedPages;
        bool projectIcon, pageIcon;
    } cases[] = {
        {"published, pages too", "p1", {1}, true, false},
        {"published alone", "p1", {}, true, false},
        {"a published last page", std::nullopt, {3}, false, true},
        {"nothing published", std::nullopt, {}, false, false},
    };
    for (const Case& c : cases) {
        auto project = projectOf("Blocco", 4, 4);
        project->published = c.project;
        // The page's id has to be in place before setProjectData, which is the call that hands the
        // project to the card.
        for (int i : c.publishedPages)
            project->pageRecords[std::size_t(i)]->wip = "w" + std::to_string(i);
        cell->setProjectData(project);
        EXPECT_EQ(!cell->projectCommentButton()->isHidden(), c.projectIcon) << c.what;
        EXPECT_EQ(!cell->wipCommentButton()->isHidden(), c.pageIcon) << c.what;
        // hasWips depends on the pages alone, so it is true in the first case although the page
        // icon is hidden there.
        EXPECT_EQ(cell->hasWips(), !c.publishedPages.empty()) << c.what;
        if (c.projectIcon)
            ui::testing::writeTestPng(ui::testing::render(*cell, 2), "grid_card_phone@2x");
    }
}

} // namespace
