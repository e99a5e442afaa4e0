/*
 * Checks the comment panel's rows, empty headers, counts and revision strip, and the tracker of
 * the signed-in user, on the panel fixture's manual clock and loopback network. Much of the
 * expected geometry is computed from measured text, icon and thumbnail sizes plus fixed gaps, so a
 * changed font or image shifts both sides together. The strip is driven through a small recording
 * source instead of a real project or work. The tint and tracker tests change the process-wide
 * user, which the fixture clears before and after each test.
 */
#include "publish/comments/panel/VoruzaPublishCommentCells.h"
#include "publish/comments/panel/VoruzaPublishCommentHeaders.h"
#include "publish/comments/panel/tests/CommentPanelFixture.h"

#include "publish/comments/VoruzaPublishCommentImageAsset.h"
#include "publish/comments/VoruzaPublishCommentsConstants.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/dates/ClockDate.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TextView.h"
#include "publish/people/VoruzaPublishColors.h"

namespace {

class CommentCellsTest : public CommentPanelTest {};

// A source of revisions only, for the strip: it counts what the strip tells it.
class CellsStripSource : public VoruzaPublishCommentSource {
public:
    // The revision count stays at the base class's initial 0, which is how a source looks before
    // its revisions arrive.
    static std::shared_ptr<CellsStripSource> unloaded()
    {
        return std::shared_ptr<CellsStripSource>(new CellsStripSource);
    }
    static std::shared_ptr<CellsStripSource> withRevisions(std::int64_t count)
    {
        // The constructor is protected, so std::make_shared could not reach it; the static members
        // call new themselves.
        auto source = std::shared_ptr<CellsStripSource>(new CellsStripSource);
        source->setRevisionCount(count);
        return source;
    }
    void viewWillAppear() override {}
    void viewWillDisappear() override {}
    std::int64_t headerAttributeValueFromIndexPath(const ns::IndexPath&) override { return 0; }
    VoruzaPublishCellClass headerCellClassFromIndexPath(const ns::IndexPath&) override { return {}; }
    // Each call is appended, repeats included, so a test can compare both the order and the number
    // of reports.
    void setRevisionIndex(std::int64_t index) override { told.push_back(index); }
    std::shared_ptr<VoruzaPublishImageAssetProtocol> imageAssetFromRevisionIndex(std::int64_t) override
    {
        return nullptr;
    }
    void publishComment(const std::string&) override {}
    void updateComments() override {}
    std::vector<std::int64_t> told;

protected:
    // Claims a version section and carries a placeholder id; host, tracker and panel are null
    // because the strip tests look only at the revision count and the reported indexes.
    CellsStripSource() : VoruzaPublishCommentSource(true, ns::Value(std::int64_t(1)), nullptr, nullptr, nullptr) {}
    bool sameComment(const VoruzaPublishCommentImageAsset&, const VoruzaPublishCommentImageAsset&) const override
    {
        return false;
    }
    void cacheComments(const std::shared_ptr<std::vector<std::shared_ptr<VoruzaPublishComment>>>&) override {}
    void announceComments() override {}
};

TEST_F(CommentCellsTest, RelativeDatesCountWholeUnitsWithTheirSingularOrPluralWord)
{
    struct Age {
        double seconds;
        const char* text;
    };
    // Read once for the whole table: the clock moves only when a test advances it, so an age of
    // 299 is still exactly 299 seconds when its text is made.
    const double now = ns::clockDate().timeIntervalSince1970();
    // The ages sit on both sides of each unit change. From 300 seconds on the remainder is
    // dropped, not rounded: 3599 / 60 gives 59 minutes, 7199 / 3600 gives 1 hour, 604799 / 86400
    // gives 6 days. Weeks are the largest unit here, so 365 days / 7 gives 52 weeks. A date an
    // hour ahead of the clock reads as "just now", with no negative count.
    for (const Age& age : {Age{0, "just now"}, Age{299, "just now"}, Age{300, "5 minutes ago"},
                           Age{3599, "59 minutes ago"}, Age{3600, "1 hour ago"}, Age{7199, "1 hour ago"},
                           Age{86399, "23 hours ago"}, Age{86400, "1 day ago"}, Age{604799, "6 days ago"},
                           Age{604800, "1 week ago"}, Age{365 * 86400.0, "52 weeks ago"}, Age{-3600, "just now"}}) {
        EXPECT_EQ(VoruzaPublishCommentCell::relativeStringFromDate(
                      ns::Date::dateWithTimeIntervalSince1970(now - age.seconds)),
                  age.text)
            << age.seconds << " s";
    }
    // The clock moves the text: made once per asset, from the clock's reading.
    const auto written = ns::Date::dateWithTimeIntervalSince1970(now);
    app.advance(300);
    EXPECT_EQ(VoruzaPublishCommentCell::relativeStringFromDate(written), "5 minutes ago");
}

TEST_F(CommentCellsTest, DescriptionHeightsAndPostedDatesWithoutADescriptionOrADate)
{
    const ns::Date epoch = ns::Date::dateWithTimeIntervalSince1970(0);
    // Without a description the height is 1 whether the date is missing, the epoch or a real one,
    // so a date alone does not open up the cell.
    for (const auto& date : {std::optional<ns::Date>{}, std::optional<ns::Date>{epoch},
                             std::optional<ns::Date>{ns::Date::dateWithTimeIntervalSince1970(1700000000)}})
        EXPECT_EQ(VoruzaPublishDescriptionCell::heightForDescription(std::nullopt, 328, date), 1);
    // A missing date and the epoch both give one space, not an empty text. The height check below
    // measures that same space as the date's line.
    EXPECT_EQ(VoruzaPublishDescriptionCell::stringFromDate(std::nullopt), " ");
    EXPECT_EQ(VoruzaPublishDescriptionCell::stringFromDate(epoch), " ");
    // The kit's pattern: the hour on a 0-to-11 clock, the marker after it (22:13 UTC is 10:13 PM).
    const std::string posted =
        VoruzaPublishDescriptionCell::stringFromDate(ns::Date::dateWithTimeIntervalSince1970(1700000000));
    // Only the start of the text is compared, because the day and hour depend on the time zone.
    // The instant falls on 14 or 15 November everywhere, so the month holds.
    EXPECT_EQ(posted.rfind("Posted Nov ", 0), 0u) << posted;
    // Three lines of 17 points, the gaps, and one line of the date.
    const double w = 328;
    const std::string text = "One line.\nTwo lines.\nThree lines.";
    const double lines = VoruzaPublishTextHeight(text, VoruzaPublishDescriptionCell::fontAttributes(), w);
    EXPECT_EQ(lines, 51);
    // The date is missing here, yet its line is still counted: 51 for the text, 23 and 15 for the
    // gaps, which makes 89, plus the height of one space in the date's font.
    EXPECT_EQ(VoruzaPublishDescriptionCell::heightForDescription(text, w, std::nullopt),
              51 + 23 + 15 +
                  VoruzaPublishTextHeight(" ", VoruzaPublishDescriptionCell::creationDateFontAttributes(), 0));
}

TEST_F(CommentCellsTest, OnlyTheSignedInUsersOwnCommentsAreTintedAndOnlyOnceTheAssetIsKnown)
{
    VoruzaPublishUserUtil::instance().setLoggedInUser(person(7));
    const ui::Color accent = VoruzaPublishUIColorWithHex(0x59B45B, 1);
    const double w = VoruzaPublishCommentsConstants::panelWidth();
    const double now = ns::clockDate().timeIntervalSince1970();
    // Two hours behind the clock, so that the date label can be checked as "2 hours ago" further
    // down.
    const auto mine = VoruzaPublishCommentImageAsset::createWithVoruzaPublishComment(comment(1, 7, "Mine", now - 7200));
    const auto theirs = VoruzaPublishCommentImageAsset::createWithVoruzaPublishComment(comment(2, 8, "Theirs"));

    auto cell = VoruzaPublishCommentCell::create({0, 0, w, 100});
    // The order matters: the tint is decided when the accent is set, against the asset held at
    // that moment. The early cell below makes the same calls the other way round and stays clear.
    cell->setAsset(mine);
    cell->setAccentColor(accent);
    ui::Color tint = accent;
    tint.alpha = 0.1;
    EXPECT_EQ(cell->backgroundColor(), std::optional<ui::Color>(tint));
    EXPECT_EQ(cell->userNameLabel()->text(), "Reader 7");
    EXPECT_EQ(cell->commentTextView()->text(), "Mine");

    // The same cell is used again on purpose: the tint left by the user's own comment must go when
    // the row shows somebody else's.
    cell->setAsset(theirs);
    cell->setAccentColor(accent);
    EXPECT_EQ(cell->backgroundColor()->alpha, 0) << "another's comment stays clear";

    auto early = VoruzaPublishCommentCell::create({0, 0, w, 100});
    early->setAccentColor(accent);
    early->setAsset(mine);
    EXPECT_EQ(early->backgroundColor()->alpha, 0) << "the accent before the asset tints nothing";

    // Called directly, without the notification, so the user is gone before the next line. The
    // cell then gets the very asset that was tinted above, which leaves the missing user as the
    // only difference.
    VoruzaPublishUserUtil::instance().userLoggedOut();
    cell->setAsset(mine);
    cell->setAccentColor(accent);
    EXPECT_EQ(cell->backgroundColor()->alpha, 0) << "signed out, nobody's comment is tinted";

    // The row's parts stack under the name: the text, then the date 8 below it, and the height adds them up.
    const double text = VoruzaPublishTextHeight("Mine", VoruzaPublishCommentCell::commentFontAttributes(),
                                                VoruzaPublishCommentCell::commentContentWidth());
    EXPECT_EQ(cell->commentTextView()->frame().height(), text);
    EXPECT_EQ(cell->dateLabel()->frame().minY(), cell->commentTextView()->frame().maxY() + 8);
    EXPECT_EQ(cell->dateLabel()->text(), "2 hours ago");
    // The date's height is measured at the label's own width, while the comment's text is measured
    // at the shared content width.
    EXPECT_EQ(cell->dateLabel()->frame().height(),
              VoruzaPublishTextHeight("2 hours ago", VoruzaPublishCommentCell::commentDateFontAttributes(),
                                      cell->dateLabel()->frame().width()));
    EXPECT_EQ(cell->commentTextView()->textContainerInset(), ui::EdgeInsets{}) << "the text starts at its frame";
}

TEST_F(CommentCellsTest, EmptyHeadersStackPlaceholderRowsThatEndAboveTheBottomEdge)
{
    auto header = VoruzaPublishCommentProjectEmptyHeader::create({0, 0, 380, 300});
    ASSERT_TRUE(VoruzaPublishCommentKitImage("comments_empty_state"));
    // The row positions below depend on this height: each row is 40 tall with a gap of 20, a step
    // of 60. If the image changes size, the test stops here and not at a puzzling list of tops.
    ASSERT_EQ(VoruzaPublishCommentKitImage("comments_empty_state").size().height, 40);
    // Rows are placed within a height of 300, starting below 60: the first is at 60 + 20 = 80, and
    // the last at 200 ends at 240. One at 260 would end at exactly 300, and touching the edge
    // already rules it out.
    header->createEmptyComments(300, 60);
    std::vector<double> tops;
    for (const auto& row : header->emptyComments()) {
        tops.push_back(row->frame().minY());
        EXPECT_EQ(row->frame().minX(), 26);
    }
    EXPECT_EQ(tops, (std::vector<double>{80, 140, 200})) << "the next, at 260, would end on the edge";

    // Laid out for its own size: the message under the divider, the rows under the message.
    auto sized = VoruzaPublishCommentWIPEmptyHeader::create({0, 0, 380, 500});
    EXPECT_EQ(sized->messageLabel()->text(), "Nobody has commented on this revision yet. Be the first.");
    EXPECT_EQ(sized->messageLabel()->frame().minY(), 21);
    ASSERT_FALSE(sized->emptyComments().empty());
    EXPECT_EQ(sized->emptyComments()[0]->frame().minY(), sized->messageLabel()->frame().maxY() + 20);
    EXPECT_LT(sized->emptyComments().back()->frame().maxY(), 500);
    const std::size_t tall = sized->emptyComments().size();
    // Changing the frame alone must rebuild the rows; no further call is made before they are
    // counted again.
    sized->setFrame({0, 0, 380, 200});
    EXPECT_LT(sized->emptyComments().size(), tall) << "a shorter header has fewer rows";
}

TEST_F(CommentCellsTest, CountsShowTheirDigitsUngroupedBesideTheirIcon)
{
    auto cell = VoruzaPublishCommentCountCell::create();
    cell->setCount(1234);
    EXPECT_EQ(cell->countLabel()->text(), "1234");
    ASSERT_TRUE(cell->iconView()->image());
    const double icon = cell->iconView()->image().size().width;
    EXPECT_EQ(cell->countLabel()->frame().minX(), icon + 5);
    // The static width must agree with what a laid-out cell really takes up, because it is
    // computed without a cell: the icon, a gap of 5 and the digits.
    EXPECT_EQ(VoruzaPublishCommentCountCell::widthForCount(1234), icon + 5 + cell->countLabel()->frame().width());
    EXPECT_EQ(cell->countLabel()->accessibilityLabel(), std::optional<std::string>("CommentCountCell"));
}

TEST_F(CommentCellsTest, TheStripRestsOnTheNearestRevisionEvenPastSixtyFive)
{
    const double t = VoruzaPublishCommentsConstants::thumbnailWidth();
    struct Rest {
        double offset;
        std::int64_t index;
    };
    // An offset is divided by the full thumbnail width and rounded to the nearest index, so 0.49
    // of a width stays at 0 and 4 points past the third stays at 3. The last case is 65 widths
    // less 325 points; it gives 64 as long as 325 points are between half a width and one and a
    // half widths.
    for (const Rest& rest :
         {Rest{0, 0}, Rest{t * 0.49, 0}, Rest{3 * t, 3}, Rest{3 * t + 4, 3}, Rest{69 * t, 69}, Rest{65 * (t - 5), 64}})
        EXPECT_EQ(VoruzaPublishCommentPanelThumbnailCell::revisionIndexForOffset(rest.offset), rest.index)
            << rest.offset;

    // Through the strip of 70 revisions: its resting offset reaches the source as that revision.
    auto source = CellsStripSource::withRevisions(70);
    auto cell = VoruzaPublishCommentPanelThumbnailCell::create(
        {0, 0, VoruzaPublishCommentsConstants::panelWidth(), VoruzaPublishCommentPanelThumbnailCell::height()});
    cell->setDelegate(source);
    auto strip = cell->thumbnailCollectionView();
    strip->layoutIfNeeded();
    EXPECT_EQ(strip->numberOfItemsInSection(0), 70);
    strip->setContentOffset({69 * t, 0});
    // The end of the scroll is reported by hand, since setting the offset involves no
    // deceleration. The exact list compared below also shows that neither the offset changes nor
    // the layout told the source anything by themselves.
    cell->scrollViewDidEndDecelerating(*strip);
    strip->setContentOffset({3 * t, 0});
    cell->scrollViewDidEndDecelerating(*strip);
    EXPECT_EQ(source->told, (std::vector<std::int64_t>{69, 3}));

    // A work whose revisions have not come yet: an empty strip.
    auto unloaded = CellsStripSource::unloaded();
    auto waiting = VoruzaPublishCommentPanelThumbnailCell::create(
        {0, 0, VoruzaPublishCommentsConstants::panelWidth(), VoruzaPublishCommentPanelThumbnailCell::height()});
    waiting->setDelegate(unloaded);
    waiting->thumbnailCollectionView()->layoutIfNeeded();
    EXPECT_EQ(waiting->thumbnailCollectionView()->numberOfItemsInSection(0), 0);
}

TEST_F(CommentCellsTest, TheUserTrackerFollowsSignInsAndSignOutsAndKeepsItsUserOverAFailedAnswer)
{
    auto& tracker = VoruzaPublishUserUtil::instance();
    server.setPerson("1234", 7);
    // The fixture has already made the tracker and cleared its user, so its observer is in place
    // and a user found after settling can only come from this sign-in.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedInNotification, nullptr);
    settle();
    ASSERT_TRUE(tracker.loggedInUser());
    EXPECT_EQ(tracker.loggedInUser()->uniqueID.integerValue(), 7);
    // An answer with an error keeps the user.
    server.script("GET", "/v2/users/1234", {500, R"({"valid":false,"code":0})"});
    tracker.updateUser();
    settle();
    ASSERT_TRUE(tracker.loggedInUser());
    EXPECT_EQ(tracker.loggedInUser()->uniqueID.integerValue(), 7);
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAuthManagerLoggedOutNotification, nullptr);
    // Checked without settling: signing out clears the user inside the notification call and waits
    // for no answer.
    EXPECT_FALSE(tracker.loggedInUser());
}

} // namespace
