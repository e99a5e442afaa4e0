/*
 * Builds comment cells and placeholder cells outside any viewer and checks their frames, text
 * attributes, link handling and drawn pixels. The fixture turns a made-up comment into an item,
 * asks the cell class for the row height at a table's width, and then frames, fills and lays out a
 * cell of that height. The device idiom is state shared by the whole process and decides the
 * margins, so each test sets it before it measures anything and the fixture puts the old value
 * back.
 */
#include "publish/viewers/GXProjectCommentsTableItem.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/foundation/testing/Regex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ProjectCommentCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Row heights come from measured text, so the resources and fonts have to be in place
        // before a test builds its first cell.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom_ = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom_); }

    // A nullopt body or date is stored as it is, so a test can ask for a comment that lacks
    // either. The user is set even when the name is empty. Without a third argument the date is
    // the present moment, which is why the timestamp is later matched by its shape and not by its
    // value.
    static std::shared_ptr<VoruzaPublishComment> comment(const std::string& name, std::optional<std::string> body,
                                                         std::optional<ns::Date> when = ns::Date::now())
    {
        auto made = std::make_shared<VoruzaPublishComment>();
        made->user = VoruzaPublishUser::create();
        made->user->displayName = name;
        made->body = std::move(body);
        made->timestamp = when;
        return made;
    }

    // A cell filled and laid out as the viewer does: margin, then the fill, at the table's width and row height.
    std::shared_ptr<GXProjectCommentsTableItemCell> cellFor(const std::shared_ptr<GXProjectCommentsTableItem>& item,
                                                            double width, double margin)
    {
        // The table lends its width to the height calculation; the cell is never added to it.
        auto table = ui::TableView::create({0, 0, width, 600});
        // The margin has to be on the item before the height is asked for, because on a pad it
        // narrows the text column and so changes how many lines the body takes.
        item->commentHMargin = margin;
        const double height = GXProjectCommentsTableItemCell::tableViewRowHeightForObject(*table, item);
        auto cell =
            GXProjectCommentsTableItemCell::create(ui::TableViewCellStyle::Default, "GXProjectCommentsTableItemCell");
        cell->setFrame({0, 0, width, height});
        item->commentHMargin = margin;
        cell->setObject(item);
        cell->layoutIfNeeded();
        return cell;
    }

    // As a member it is constructed before SetUp runs and outlives TearDown, so the whole test has
    // it.
    ui::testing::ApplicationScope scope;
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
};

// Compares with a tiny tolerance, since expected widths such as 0.96 * free are floating-point
// products that need not match to the last bit.
void expectFrame(const ui::Rect& frame, const ui::Rect& expected)
{
    EXPECT_NEAR(frame.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(frame.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(frame.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(frame.size.height, expected.size.height, 1e-9);
}

// Answers that it opens links, so the cell hands them over, and keeps the addresses in the order
// they arrive.
class LinkTaker : public GXProjectCommentsCellDelegate {
public:
    bool implementsOpenWebURL() const override { return true; }
    void openWebURL(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

TEST_F(ProjectCommentCellsTest, TheTextColumnFollowsTheIdiomAndTheMarginAndRowsKeepTheirLeastHeight)
{
    // The text starts 54 after the avatar. On the phone the item's margin of 65 is ignored for a
    // fixed 12, so the column runs from 66 to 308. On the 768 pad it starts at 119 and is 560
    // wide, ending at 679, which is 24 short of the right margin.
    struct Case {
        const char* name;
        ns::Device::Idiom idiom;
        double width, margin;
        double avatarX, textX, textWidth;
    };
    // Two hundred wide letters overflow even the widest column, so the name's width can be
    // compared with the column exactly; a short name would give a narrower label.
    const std::string longName(200, 'W');
    for (const Case& c : {Case{"phone", ns::Device::Idiom::Phone, 320, 65, 12, 66, 320 - 78},
                          Case{"pad", ns::Device::Idiom::Pad, 768, 65, 65, 65 + 54, 768 - 130 - 78},
                          Case{"wide pad", ns::Device::Idiom::Pad, 1024, 170, 170, 170 + 54, 1024 - 340 - 78}}) {
        SCOPED_TRACE(c.name);
        ns::Device::setUserInterfaceIdiom(c.idiom);
        const std::string body = "A longer comment that wraps over several lines of the column, with words enough "
                                 "to take three or four lines even on the widest pad that shows the thread.";
        auto cell = cellFor(GXProjectCommentsTableItem::itemWithComment(comment(longName, body)), c.width, c.margin);
        EXPECT_EQ(cell->avatar()->frame(), (ui::Rect{c.avatarX, 12, 39, 39}));
        EXPECT_EQ(cell->userLabel()->frame().minX(), c.textX);
        EXPECT_EQ(cell->commentLabel()->frame().minX(), c.textX);
        EXPECT_EQ(cell->timestampLabel()->frame().minX(), c.textX);
        // The long name is cut to the column on one line; the wrapped text fills the column.
        EXPECT_EQ(cell->userLabel()->frame().size.width, c.textWidth);
        EXPECT_LT(cell->userLabel()->frame().size.height, 20);
        // The bound is 33.6, which a single line would not reach, while the name and the date are
        // held to one line by their limits of 20 and 18.
        EXPECT_GT(cell->commentLabel()->frame().size.height, 2 * 14 * 1.2);
        EXPECT_LE(cell->commentLabel()->frame().size.width, c.textWidth);
        EXPECT_LT(cell->timestampLabel()->frame().size.height, 18);
        // The kit's date format, in the current locale.
        EXPECT_TRUE(
            ns::testing::regexMatches(cell->timestampLabel()->text(), R"([A-Z][a-z]{2} \d{1,2} at \d{1,2}:\d\d[AP]M)"))
            << cell->timestampLabel()->text();
        // The whole text and date fit the measured row, which ends 12 below the date.
        EXPECT_NEAR(cell->timestampLabel()->frame().maxY() + 12, cell->frame().size.height, 0.5);
        // 62 is the least height, checked below, so this shows that a long comment makes the row
        // grow past it.
        EXPECT_GT(cell->frame().size.height, 62);

        auto table = ui::TableView::create({0, 0, c.width, 600});
        // One comment has no body at all and the other a single short word. Both need less than
        // the least height and must land on exactly 62, whatever the idiom and width of the case.
        for (auto shortOne : {comment("", std::nullopt, std::nullopt), comment("", std::string("ok"), std::nullopt)}) {
            auto item = GXProjectCommentsTableItem::itemWithComment(shortOne);
            item->commentHMargin = c.margin;
            EXPECT_EQ(GXProjectCommentsTableItemCell::tableViewRowHeightForObject(*table, item), 62);
        }
        // A comment without an author is filled with empty texts.
        auto empty = cellFor(GXProjectCommentsTableItem::itemWithComment(std::make_shared<VoruzaPublishComment>()),
                             c.width, c.margin);
        // This comment did not go through comment(), so it was given no user, body or date;
        // filling and measuring have to cope with that.
        EXPECT_EQ(empty->userLabel()->text(), "");
        EXPECT_EQ(empty->timestampLabel()->text(), "");
    }
}

TEST_F(ProjectCommentCellsTest, EditingKeepsTheTextNoTallerAndCutsItAtTheTailUntilEditingEnds)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    std::string body;
    // Twelve rounds of 16 characters make 192, far more than one line of the 242 wide phone column
    // holds.
    for (int i = 0; i < 12; ++i)
        body += "words that wrap ";
    auto cell = cellFor(GXProjectCommentsTableItem::itemWithComment(comment("Ana", body)), 320, 0);
    const double before = cell->commentLabel()->frame().size.height;
    // The text must be several lines tall to begin with, or the later check that it grows no
    // taller would prove little.
    ASSERT_GT(before, 40);
    // Reads the label's text afresh at each call, because the break mode is expected to change
    // between calls.
    auto mode = [&] {
        return cell->commentLabel()->attributedText().attributesAtIndex(0).paragraphStyle->lineBreakMode;
    };
    EXPECT_EQ(mode(), cg::LineBreakMode::ByWordWrapping);

    // The edit control narrows the content while the row lays out again: the text must not grow taller.
    cell->setEditingStyle(ui::TableViewCellEditingStyle::Delete);
    // The style is set before editing starts, so the row knows it has a delete control to make
    // room for. Nothing is animated, and the new mode and height are read straight away.
    cell->setEditing(true, false);
    EXPECT_EQ(mode(), cg::LineBreakMode::ByTruncatingTail);
    EXPECT_LE(cell->commentLabel()->frame().size.height, before);

    // Leaving the editing state has to bring back word wrapping, or the comment would stay cut at
    // its tail.
    cell->setEditing(false, false);
    EXPECT_EQ(mode(), cg::LineBreakMode::ByWordWrapping);
}

TEST_F(ProjectCommentCellsTest, TheHairlineBelongsToTheCellAndLinksGoToADelegateThatTakesThem)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto item = GXProjectCommentsTableItem::itemWithComment(comment("Ana", std::string("see www.example.com now")));
    auto table = ui::TableView::create({0, 0, 320, 600});
    item->commentHMargin = 0;
    auto cell = GXProjectCommentsTableItemCell::create(ui::TableViewCellStyle::Default, "c");
    auto taker = std::make_shared<LinkTaker>();
    // The delegate is in place before the fill, an order cellFor leaves no room for, so this test
    // builds its cell by hand.
    cell->setDelegate(taker);
    cell->setFrame({0, 0, 320, GXProjectCommentsTableItemCell::tableViewRowHeightForObject(*table, item)});
    cell->setObject(item);
    cell->layoutIfNeeded();

    EXPECT_EQ(cell->topDiv()->superview(), static_cast<ui::View*>(cell.get()));
    // One over the scale is one device pixel: 0.5 points on a 2x screen.
    EXPECT_EQ(cell->topDiv()->frame().size.height, 1 / ui::Screen::mainScreen()->scale());

    const auto& text = cell->commentLabel()->attributedText();
    cg::TextRange range;
    const auto& link = text.attributesAtIndex(4, &range);
    ASSERT_TRUE(link.link);
    EXPECT_EQ(*link.link, "http://www.example.com");
    EXPECT_EQ(range.length, 15u);
    // False keeps the system from opening the link as well, since the delegate has already been
    // given it.
    EXPECT_FALSE(cell->textViewShouldInteractWithURL(*cell->commentLabel(), *link.link, range));
    EXPECT_EQ(taker->opened, std::vector<std::string>{"http://www.example.com"});

    // Without a taker the system opens the link.
    cell->setDelegate({});
    EXPECT_TRUE(cell->textViewShouldInteractWithURL(*cell->commentLabel(), *link.link, range));
}

TEST_F(ProjectCommentCellsTest, PlaceholderRowsAre63HighWithBarsOfTheirShareOfTheFreeWidth)
{
    for (auto idiom : {ns::Device::Idiom::Phone, ns::Device::Idiom::Pad}) {
        ns::Device::setUserInterfaceIdiom(idiom);
        for (double width : {320.0, 1024.0}) {
            auto table = ui::TableView::create({0, 0, width, 600});
            auto item = GXProjectMockCommentsTableItem::create();
            // The margin of 40 counts on the pad; the phone uses 12 in its place, as the expected
            // margin below shows.
            item->commentHMargin = 40;
            ASSERT_EQ(GXProjectMockCommentsTableItemCell::tableViewRowHeightForObject(*table, item), 63);
            auto cell = GXProjectMockCommentsTableItemCell::create(ui::TableViewCellStyle::Default, "m");
            cell->setFrame({0, 0, width, 63});
            cell->setObject(item);
            cell->layoutIfNeeded();
            const double margin = idiom == ns::Device::Idiom::Pad ? 40 : 12;
            expectFrame(cell->mockCommentAvatarView->frame(), ui::Rect{margin, 8.5, 44, 44});
            // On a 320 phone x is 66 and free is 320 - 66 - 12 = 242, which gives bars 48.4,
            // 232.32 and 36.3 wide. On a 1024 pad x is 94 and free is 890, which gives 178, 854.4
            // and 133.5. The bars follow each other every 17 points: 12 of bar and 5 of gap.
            const double x = margin + 54, free = width - x - margin;
            expectFrame(cell->mockCommentLine1->frame(), ui::Rect{x, 8.5, 0.2 * free, 12});
            expectFrame(cell->mockCommentLine2->frame(), ui::Rect{x, 25.5, 0.96 * free, 12});
            expectFrame(cell->mockCommentLine3->frame(), ui::Rect{x, 42.5, 0.15 * free, 12});
        }
    }
}

TEST_F(ProjectCommentCellsTest, AThreadOfCommentsAndPlaceholdersDrawsAsRows)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // The rows must leave the point probed at the end inside these 400 points, or it would fall
    // outside the picture.
    auto thread = ui::View::create({0, 0, 320, 400});
    thread->setBackgroundColor(ui::Color{1, 1, 1, 1});
    double y = 0;
    // Latin with a link, Japanese and Arabic, so that the picture covers several scripts and a
    // right-to-left one.
    for (auto c : {comment("Ana Lima", std::string("Lovely light on the second plate — see www.example.com")),
                   comment("山田 花子", std::string("とても美しい作品です。色の使い方が素晴らしい。")),
                   comment("سارة", std::string("عمل رائع جدا"))}) {
        auto cell = cellFor(GXProjectCommentsTableItem::itemWithComment(c), 320, 0);
        // cellFor leaves the cell at the top, so it is moved down to the running y while it keeps
        // its measured height.
        cell->setFrame({0, y, 320, cell->frame().size.height});
        thread->addSubview(cell);
        y += cell->frame().size.height;
    }
    for (int i = 0; i < 2; ++i) {
        auto cell = GXProjectMockCommentsTableItemCell::create(ui::TableViewCellStyle::Default, "m");
        cell->setFrame({0, y, 320, 63});
        cell->setObject(GXProjectMockCommentsTableItem::create());
        thread->addSubview(cell);
        y += 63;
    }
    thread->layoutIfNeeded();
    for (const auto& row : thread->subviews())
        row->layoutIfNeeded();
    auto image = ui::testing::render(*thread, 2);
    ui::testing::writeTestPng(image, "project_comment_rows_320");
    // The placeholder's square is the highlighted grey.
    const auto square = ui::testing::pixel(image, 2 * 30, int(2 * (y - 63 + 30)));
    // y has moved past the last placeholder, so the probe lies 30 across and 30 down in that row,
    // inside the avatar square that spans 12 to 56 across and 8.5 to 52.5 down.
    EXPECT_EQ(square, (std::array<int, 4>{246, 246, 246, 255}));
}

} // namespace
