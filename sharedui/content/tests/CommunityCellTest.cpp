/*
 * Drives the community's project cell and its section header against a test server whose answers
 * can be held back and released. Records are made from JSON; a cell shows one through setAsset,
 * and owners and covers arrive later through the main loop. Holding a path fixes the order of
 * events, so a test can look at a cell between two answers or reuse it before its cover arrives.
 * The layout tests pin the frames of both idioms, and the reuse test also looks into the shared
 * image cache and its queue of pending thumbnails.
 */
#include "sharedui/content/community/OGQCommunityProjectCollectionViewCell.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"
#include "sharedui/content/community/OGQCommunityProjectViewHeader.h"
#include "sharedui/content/tests/CommunityFixture.h"

namespace {

class CommunityCellTest : public content_testing::CommunityFixture {
protected:
    std::shared_ptr<OGQCommunityProjectAsset> record(const std::string& text)
    {
        return OGQCommunityProjectAsset::createWithDictionary(content_testing::json(text));
    }
    // The default frame is the pad's cell size; phone tests pass their own. The cell joins the
    // fixture's window, so it is on screen like a real one.
    std::shared_ptr<OGQCommunityProjectCollectionViewCell> cell(ui::Rect frame = {0, 0, 218, 202})
    {
        auto made = OGQCommunityProjectCollectionViewCell::initWithFrame(frame);
        window->addSubview(made);
        return made;
    }
    // A record with just an id, a name and one cover under the key "404". The URL comes from the
    // server, so that loading it reaches the path coverPath names.
    std::string coverRecord(long id) const
    {
        return R"({"id":)" + std::to_string(id) + R"(,"name":"Project )" + std::to_string(id) +
               R"(","covers":{"404":")" + server.coverURL(id, 404) + R"("}})";
    }
    // Must name the same picture as coverRecord's URL, since holding a path that is never
    // requested would hold nothing; id 1 gives "/covers/1_404.png".
    static std::string coverPath(long id) { return "/covers/" + std::to_string(id) + "_404.png"; }
};

TEST_F(CommunityCellTest, TheCreditNamesOneOwnerOrSaysThereAreSeveral)
{
    for (const char* name : {"ann", "bob", "cleo"})
        server.setUser(name, std::string(1, char(std::toupper(name[0]))) + (name + 1));
    // Held before the records are made, so bob cannot resolve early and the state with one known
    // owner can be observed.
    server.holdPath("/v2/users/bob");
    auto two = record(R"({"id":1,"owners":[{"username":"ann"},{"username":"bob"}]})");
    auto three = record(R"({"id":2,"owners":[{"username":"ann"},{"username":"bob"},{"username":"cleo"}]})");
    auto none = record(R"({"id":3})");
    auto shown = cell();
    shown->setAsset(two);
    // With bob held, two knows only ann and three knows ann and cleo, so a held owner does not
    // keep the others back. three resolves without having been shown in a cell.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return two->ownersCount() == 1 && three->ownersCount() == 2; }));
    EXPECT_EQ(shown->artistLabel()->text(), "by Ann");
    server.releasePath("/v2/users/bob");
    // No setAsset is called after the release: the shown cell has to update its credit by itself
    // when the second owner arrives.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return two->ownersCount() == 2 && three->ownersCount() == 3; }));
    // The by-format takes the multiple-owners text as it takes a name.
    EXPECT_EQ(shown->artistLabel()->text(), "by Multiple Owners") << "the second owner resolved while shown";
    EXPECT_EQ(shown->artistName(), "Multiple Owners");
    shown->setAsset(three);
    EXPECT_EQ(shown->artistLabel()->text(), "by Multiple Owners");
    // A record without owners must clear the credit, or the cell would keep the previous record's
    // text.
    shown->setAsset(none);
    EXPECT_EQ(shown->artistLabel()->text(), "");
    EXPECT_EQ(shown->artistName(), std::nullopt);
}

TEST_F(CommunityCellTest, TheCountIsAtMostFortyPointsWideAndTheIconSitsBeforeIt)
{
    struct Case {
        ns::Device::Idiom idiom;
        ui::Rect frame;
    };
    for (const Case& c :
         {Case{ns::Device::Idiom::Pad, {0, 0, 218, 202}}, Case{ns::Device::Idiom::Phone, {0, 0, 351, 133}}}) {
        SCOPED_TRACE(int(c.idiom));
        // Set before the cell is made, so that the cell is built for the idiom the case expects.
        ns::Device::setUserInterfaceIdiom(c.idiom);
        auto shown = cell(c.frame);
        // Seven digits need more than 40 points, so the width is cut to exactly 40 while the text
        // keeps every digit.
        shown->setLikesCount(1234567);
        const ui::Rect count = shown->likesCountLabel()->frame(), icon = shown->likeIconView()->frame();
        EXPECT_EQ(shown->likesCountLabel()->text(), "1234567");
        EXPECT_EQ(count.width(), 40);
        EXPECT_EQ(icon.maxX(), count.minX() - 3);
        EXPECT_NEAR(icon.minY() + icon.height() / 2, count.minY() + count.height() / 2, 0.5) << "centred in its row";
        const double cw = shown->attributionContainerView()->frame().width();
        if (c.idiom == ns::Device::Idiom::Pad)
            EXPECT_EQ(count.maxX(), cw) << "at the right end";
        else
            EXPECT_EQ(icon.minX(), 5) << "on a phone the icon ends the row's start";
        // The same cell takes a shorter number, so the label has to shrink again and not stay at
        // its widest.
        shown->setLikesCount(7);
        EXPECT_LT(shown->likesCountLabel()->frame().width(), 40);
        // The label is the text's width rounded up: the digits end on its right edge, against the row's end.
        EXPECT_EQ(shown->likesCountLabel()->textAlignment(), cg::TextAlignment::Right);
    }
}

TEST_F(CommunityCellTest, APhoneCellShowsTheNameBesideItsCoverAndAPadOnlyKeepsIt)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = cell({0, 0, 351, 133});
    // The cover and the column beside it fill the cell: 169 + 182 = 351 across, and 5 + 128 = 133
    // down.
    EXPECT_EQ(phone->imageView()->frame(), (ui::Rect{0, 0, 169, 133}));
    EXPECT_TRUE(phone->imageView()->clipsToBounds());
    EXPECT_EQ(phone->imageView()->contentMode(), ui::ViewContentMode::ScaleAspectFill) << "covers fill, cropped";
    EXPECT_EQ(phone->attributionContainerView()->frame(), (ui::Rect{169, 5, 182, 128}));
    phone->setAsset(record(R"({"id":4,"name":"Ĉiuj Ŝtonoj — 夜の街の長い名前のある絵"})"));
    ASSERT_TRUE(phone->projectLabel());
    EXPECT_EQ(phone->projectLabel()->text(), "Ĉiuj Ŝtonoj — 夜の街の長い名前のある絵");
    // 172 is the column's 182 less 10. The long name mixes scripts and must stay inside both
    // limits.
    EXPECT_LE(phone->projectLabel()->frame().width(), 172);
    EXPECT_LE(phone->projectLabel()->frame().height(), 50);
    EXPECT_EQ(phone->projectLabel()->frame().minY(), 0) << "the name starts the column";
    EXPECT_EQ(phone->projectLabel()->font().size, 12);
    EXPECT_TRUE(phone->projectLabel()->font().bold);
    // The credit hangs from the name's bottom edge with a gap of 5, so it moves with the height of
    // the name.
    EXPECT_EQ(phone->artistLabel()->frame().minY(), phone->projectLabel()->frame().maxY() + 5);

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = cell();
    EXPECT_EQ(pad->imageView()->frame(), (ui::Rect{0, 0, 218, 169}));
    // On a pad the row lies below the cover, 169 + 33 = 202, with 10 points free on each side: 10
    // + 198 + 10 = 218.
    EXPECT_EQ(pad->attributionContainerView()->frame(), (ui::Rect{10, 169, 198, 33}));
    // 198 - 130 leaves 68 points, enough for a count of at most 40, the gap of 3 and the icon.
    EXPECT_EQ(pad->artistLabel()->frame(), (ui::Rect{0, 0, 130, 33})) << "the credit leaves the rest to the count";
    pad->setAsset(record(R"({"id":4,"name":"Stored"})"));
    EXPECT_EQ(pad->projectName(), "Stored");
    EXPECT_FALSE(pad->projectLabel()) << "a pad shows no name";
}

TEST_F(CommunityCellTest, AReusedCellWithdrawsItsRequestAndIgnoresALateCover)
{
    auto images = OGQImageCache::instance();
    // The first load holds the thumbnail queue, so the second request waits in the pending list.
    server.holdPath(coverPath(1));
    auto first = cell();
    first->setAsset(record(coverRecord(1)));
    // Waits until the request has reached the server, so it is known to be running before the
    // second one is queued behind it.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt(coverPath(1)) == 1; }));
    auto second = cell();
    second->setAsset(record(coverRecord(2)));
    // Kept in a local because prepareForReuse sets the cell's own id to 0, and the search below
    // still needs the old one.
    const std::uint64_t pending = second->imageRequestID();
    ASSERT_NE(pending, 0u);
    // Searches the pending list by request id, so a request of another cell cannot be taken for
    // this one.
    const auto queued = [&] {
        for (const auto& parms : images->queueForThumbs())
            if (parms->requestID == pending)
                return true;
        return false;
    };
    ASSERT_TRUE(queued());
    second->prepareForReuse();
    EXPECT_FALSE(queued()) << "withdrawn from the pending list";
    EXPECT_EQ(second->imageRequestID(), 0u);

    // The first cell shows another project before its cover arrives: the cover is not shown.
    first->prepareForReuse();
    // This record has no cover of its own, so an image in the cell could only be the late one.
    first->setAsset(record(R"({"id":3})"));
    server.releasePath(coverPath(1));
    // The load must have finished before the check, or an empty cell would prove nothing; the
    // cache entry below confirms that the cover did arrive.
    ASSERT_TRUE(ns::testing::runMainUntilDrained({images->operationQueueForThumbs().get()}));
    app.advance(1);
    EXPECT_FALSE(first->imageView()->image()) << "the late cover was for the old record";
    EXPECT_TRUE(images->thumbnailImageCache()->get(server.coverURL(1, 404)).has_value()) << "but it is cached";

    // Shown again, the cached cover comes before the request returns, with no id left pending.
    auto again = record(coverRecord(1));
    first->setAsset(again);
    EXPECT_EQ(first->imageRequestID(), 0u);
    EXPECT_TRUE(first->imageView()->image());
}

// The credit is centred at 328, half of the parent's 656, and each line stops 20 points short of
// it. A credit 100 wide would start at 278, so the left line would run from 0 to 258 and the right
// one from 398 to 656.
TEST_F(CommunityCellTest, TheHeaderCentresItsCreditBetweenTwoLines)
{
    auto header = OGQCommunityProjectViewHeader::initWithFrame({0, 0, 676, 40});
    EXPECT_EQ(std::string(OGQCommunityProjectViewHeader::identifier()), "OGQCommunityProjectViewHeader");
    ASSERT_EQ(header->subviews().size(), 1u);
    auto parent = header->subviews()[0];
    EXPECT_EQ(parent->frame(), (ui::Rect{10, 4, 656, 32}));
    ASSERT_EQ(parent->subviews().size(), 3u);
    // The order of the subviews matters here: the credit first, then the left line, then the
    // right.
    const ui::Rect credit = parent->subviews()[0]->frame(), left = parent->subviews()[1]->frame(),
                   right = parent->subviews()[2]->frame();
    EXPECT_NEAR(credit.minX() + credit.width() / 2, 328, 0.5);
    EXPECT_EQ(left, (ui::Rect{0, 8, credit.minX() - 20, 1}));
    // Half the credit's width is rounded up, so the right line starts on a whole point even when
    // the credit's width is odd: 101 gives 328 + 51 + 20 = 399.
    EXPECT_EQ(right.minX(), 328 + std::ceil(credit.width() / 2) + 20);
    EXPECT_EQ(right.width(), left.width());
    for (std::size_t i : {1u, 2u})
        EXPECT_EQ(parent->subviews()[i]->backgroundColor(), (ui::Color{0, 0, 0, 0.2})) << "a faint line";
}

} // namespace
