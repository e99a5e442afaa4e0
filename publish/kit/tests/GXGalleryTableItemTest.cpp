// Gallery rows: the item's equality with and without beacons, the creative field record, and the cell's box,
// title, delete button, touch feedback and cover class; the rows drawn with their covers and the lock.
#include "KitScreenTest.h"

#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/GXGalleryTableItem.h"
#include "publish/kit/GXGalleryTableItemCell.h"
#include "publish/kit/images/GXImageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

using ns::testing::runMainUntil;

namespace {

// Sets nothing but the number, which is what the item's equality and hash are tested on.
std::shared_ptr<VoruzaPublishProject> galleryProject(long id)
{
    auto project = std::make_shared<VoruzaPublishProject>();
    project->projectId = ns::Value(id);
    return project;
}

ns::DictionaryPtr beacon(const std::string& uuid, long major, long minor)
{
    return ns::Dictionary::create(
        {{"uuid", ns::Value(uuid)}, {"major", ns::Value(major)}, {"minor", ns::Value(minor)}});
}

// Content and metadata may both be null: the first gives an item without content, the second one
// without a beacon.
std::shared_ptr<GXGalleryTableItem> galleryItem(const std::shared_ptr<VoruzaPublishContentObject>& content,
                                                ns::DictionaryPtr metadata = nullptr)
{
    auto item = GXGalleryTableItem::itemWithContentObject(content);
    item->beaconMetadata = std::move(metadata);
    return item;
}

// Equality is not symmetric here. A receiver with a beacon demands the same uuid, major and minor
// from the other item, while a receiver without one ignores the other's beacon and compares
// content only.
TEST(GXGalleryTableItemTest, EqualityTakesTheBeaconIntoAccountFromTheReceiversSide)
{
    auto project = galleryProject(7);
    // Carries the same number as the project but is another kind of content, to show that the
    // number decides and not the class.
    auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
    wip->workInProgressId = ns::Value(7);
    // Both are kept in variables so that the table can compare an object with itself. A missing
    // number or an id of 0 identifies nothing: two such items are unequal, yet each still equals
    // itself.
    const auto zero = galleryItem(galleryProject(0));
    const auto none = galleryItem(nullptr);
    // The first item is the receiver of isEqual and the second its argument, so swapping them can
    // change the expected result, as the two cases of a beacon against none show.
    struct Case {
        const char* name;
        std::shared_ptr<GXGalleryTableItem> a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same project, no beacons", galleryItem(project), galleryItem(galleryProject(7)), true},
        {"same beacon", galleryItem(project, beacon("U", 1, 2)), galleryItem(project, beacon("U", 1, 2)), true},
        {"another minor", galleryItem(project, beacon("U", 1, 2)), galleryItem(project, beacon("U", 1, 3)), false},
        {"another major", galleryItem(project, beacon("U", 1, 2)), galleryItem(project, beacon("U", 9, 2)), false},
        {"another uuid", galleryItem(project, beacon("U", 1, 2)), galleryItem(project, beacon("V", 1, 2)), false},
        {"beacon against none", galleryItem(project, beacon("U", 1, 2)), galleryItem(project), false},
        {"none against a beacon", galleryItem(project), galleryItem(project, beacon("U", 1, 2)), true},
        {"another project", galleryItem(project), galleryItem(galleryProject(8)), false},
        {"a work in progress with the same number", galleryItem(project), galleryItem(wip), true},
        {"id 0 against id 0", zero, galleryItem(galleryProject(0)), false},
        {"id 0 against itself", zero, zero, true},
        {"no content against no content", none, galleryItem(nullptr), false},
        {"no content against itself", none, none, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a->isEqual(c.b.get()), c.equal) << c.name;
    // The hash is the content's number, 7 here, and 0 where there is no content. Items that
    // compare equal above by sharing the number 7 therefore share a hash as well.
    EXPECT_EQ(galleryItem(project)->hash(), 7u);
    EXPECT_EQ(none->hash(), 0u);
    // A plain table item has no content to compare, so the method has to turn it down by its type.
    EXPECT_FALSE(galleryItem(project)->isEqual(GXTableItem::create().get())) << "not a gallery item";
    EXPECT_NE(galleryItem(project, beacon("U", 1, 2))->description().find("minor"), std::string::npos);
}

// Separates three results for a field's text: the string itself, an empty string when the
// dictionary has no usable text, and no value when the input is not a dictionary.
TEST(GXGalleryTableItemTest, AFieldReadsNameAndAddressAsTextOrEmptyAndCopiesItsValues)
{
    // The name is present but null and the address is absent altogether; both have to read as
    // empty text.
    auto json = ns::Value(ns::Dictionary::create({{"name", ns::Value(nullptr)}}));
    auto read = GXGalleryTableItemField::fieldWithDictionary(json);
    EXPECT_EQ(read->name, std::optional<std::string>(""));
    EXPECT_EQ(read->url, std::optional<std::string>(""));
    EXPECT_TRUE(read->fieldId.isNull()) << "the id is not read";

    auto named = GXGalleryTableItemField::fieldWithDictionary(
        ns::Value(ns::Dictionary::create({{"name", ns::Value("Illustration")}, {"url", ns::Value(42)}})));
    EXPECT_EQ(named->name, std::optional<std::string>("Illustration"));
    EXPECT_EQ(named->url, std::optional<std::string>("")) << "a number is not text";

    // Wrong input still yields a record and not a null pointer, but its name and address stay
    // unset, so a caller can tell it from a dictionary with blank fields.
    auto notDictionary = GXGalleryTableItemField::fieldWithDictionary(ns::Value("name"));
    EXPECT_FALSE(notDictionary->name);
    EXPECT_FALSE(notDictionary->url);
    EXPECT_TRUE(notDictionary->fieldId.isNull());

    // A record made directly starts with the id -1, unlike one read from a dictionary, whose id
    // stays null.
    auto made = GXGalleryTableItemField::create();
    EXPECT_EQ(made->fieldId, ns::Value(-1));
    EXPECT_EQ(made->name, std::optional<std::string>(""));

    // The value 12 differs from both the null and the -1 starting ids, so finding it in the copy
    // proves that the id was carried over and not set afresh.
    named->fieldId = ns::Value(12);
    auto copy = named->copy();
    EXPECT_NE(copy.get(), named.get());
    EXPECT_EQ(copy->fieldId, ns::Value(12));
    EXPECT_EQ(copy->name, named->name);
    EXPECT_EQ(copy->url, named->url);
}

// A cover subclass that differs from its parent only in the class name it reports, which is how
// the test below sees which class a cell has built.
class ZoomingCover : public GXImageView {
public:
    static std::shared_ptr<ZoomingCover> create() { return make<ZoomingCover>(); }
    const char* className() const override { return "ZoomingCover"; }

protected:
    friend class ui::View;
    ZoomingCover() { setUpImageView(); }
};

// Gives each test a fresh cell in the window made by the base fixture.
class GXGalleryTableItemCellTest : public kit_testing::KitScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the window used below belongs to it.
        KitScreenTest::SetUp();
        cell = GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "gallery");
        // The touch tests press at {200, 160}, the centre of this frame (400 / 2 across, 100 + 120
        // / 2 down). Moving the frame means moving those points too.
        cell->setFrame({0, 100, 400, 120});
        window->addSubview(cell);
    }
    std::shared_ptr<GXGalleryTableItemCell> cell;
};

// The cell is created with the Default style and still reports Value2, so the style passed in does
// not decide the result.
TEST_F(GXGalleryTableItemCellTest, TheCellIsOfTheTwoLabelStyleWithACoverAsTheTableSays)
{
    EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value2);
    EXPECT_EQ(cell->reuseIdentifier(), "gallery");
    const auto& cover = cell->coverImageView();
    EXPECT_STREQ(cover->className(), "GXImageView");
    EXPECT_EQ(cover->loadingColor(), (ui::Color{240 / 255.0, 240 / 255.0, 240 / 255.0, 1}));
    EXPECT_EQ(cover->imageContentMode(), ui::ViewContentMode::ScaleAspectFill);
    EXPECT_TRUE(cover->layer()->masksToBounds());
    // With interaction off the cover is passed over when a touch is resolved, which leaves the
    // touch to the row.
    EXPECT_FALSE(cover->isUserInteractionEnabled());
    EXPECT_EQ(cover->superview(), cell->contentView().get());
    ASSERT_TRUE(cell->privateLockIcon()->image()) << "icon_lock_grey from the kit's bundle";

    // The registration belongs to the class and not to one cell. It is read when a cell is made,
    // so a new cell is needed to see its effect.
    GXGalleryTableItemCell::registerCoverViewClass("ZoomingCover", [] { return ZoomingCover::create(); });
    auto zooming = GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "gallery");
    EXPECT_STREQ(zooming->coverImageView()->className(), "ZoomingCover");
    EXPECT_EQ(GXGalleryTableItemCell::coverViewClassName(), "ZoomingCover");
    // The registered class would outlast this test and reach cells made by later ones, so the
    // default cover is put back and checked here.
    GXGalleryTableItemCell::registerCoverViewClass("", nullptr);
    EXPECT_STREQ(GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "g")->coverImageView()->className(),
                 "GXImageView");
}

// The checkmark and the background view serve as traces: both survive if setObject returns early
// for an equal item, and both are replaced if it does its work.
TEST_F(GXGalleryTableItemCellTest, TheSameItemTwiceChangesNothingAndANewItemResetsTheAccessory)
{
    auto first = galleryItem(galleryProject(1));
    cell->setObject(first);
    // Holding the old background keeps it alive, so a new view cannot be given the same address
    // and pass for the old one.
    const auto background = cell->selectedBackgroundView();
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::ImageView>(background));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    cell->setObject(first);
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(cell->selectedBackgroundView(), background);

    auto second = galleryItem(galleryProject(2));
    cell->setObject(second);
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::None);
    EXPECT_NE(cell->selectedBackgroundView(), background);
}

// The box reaches one device pixel past the content on each side. For content of 400 by 120 that
// gives {-1, -1, 402, 122} at scale 1 and {-0.5, -0.5, 401, 121} at scale 2.
TEST_F(GXGalleryTableItemCellTest, ZeroPaddingGrowsTheBoxByOneDevicePixelAndPutsTheTitleAt10And6)
{
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        ui::Screen::mainScreen()->setScale(scale);
        // A new row for each scale keeps borders and frames worked out at the earlier scale from
        // carrying over.
        auto row = GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "gallery");
        row->setFrame({0, 0, 400, 120});
        row->setObject(galleryItem(galleryProject(3)));
        row->titleLabel()->setText("Night harbour");
        row->layoutIfNeeded();
        const double h = 1 / scale;
        const ui::Rect content = row->contentView()->bounds();
        EXPECT_EQ(row->bgView()->frame(), (ui::Rect{-h, -h, content.width() + 2 * h, content.height() + 2 * h}));
        EXPECT_EQ(row->bgView()->layer()->borderWidth(), h);
        // Subviews are drawn from first to last, so the front of the list lies underneath the
        // others.
        EXPECT_EQ(row->bgView(), row->contentView()->subviews().front()) << "below every other subview";
        EXPECT_EQ(row->titleLabel()->frame().origin, (ui::Point{10, 6}));
        EXPECT_GT(row->titleLabel()->frame().width(), 0);
    }

    // With padding and a cover rectangle: the cover inside the padded box, the title beside it.
    cell->setCellPadding({8, 12, 8, 12});
    cell->setCoverImageRect({0, 0, 96, 96});
    cell->titleLabel()->setText("Harbour");
    cell->layoutIfNeeded();
    // The cover rectangle is measured from the padded corner: left padding 12 + 0 and top padding
    // 8 + 0.
    EXPECT_EQ(cell->coverImageView()->frame(), (ui::Rect{12, 8, 96, 96}));
    // The title keeps its 10 and 6 point insets but starts after the cover: 12 + 96 + 10 = 118
    // across, 8 + 6 = 14 down.
    EXPECT_EQ(cell->titleLabel()->frame().origin, (ui::Point{118, 14}));
}

// A plain platform cell of the same size and state gives the reference frame, so the test holds
// whatever size the platform's button has.
TEST_F(GXGalleryTableItemCellTest, TheDeleteButtonSitsSixPointsFurtherLeftCentredOnAWholePoint)
{
    ui::Screen::mainScreen()->setScale(2);
    auto plain = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "plain");
    // The odd height matters: half of 77 is 38.5, so exact centring can ask for a fraction of a
    // point and the rounding is put to use.
    plain->setFrame({0, 0, 400, 77});
    plain->setEditing(true, false);
    plain->setDeleteConfirmationShown(true);
    const ui::Rect platform = plain->deleteConfirmationButton()->frame();

    cell->setFrame({0, 0, 400, 77});
    cell->setEditing(true, false);
    cell->setDeleteConfirmationShown(true);
    const ui::Rect moved = cell->deleteConfirmationButton()->frame();
    EXPECT_EQ(moved.minX(), platform.minX() - 6);
    EXPECT_EQ(moved.size, platform.size);
    // At scale 2 a half point is still a whole device pixel, so this asks for more than sharp
    // edges. The tolerance of 0.5 below allows for the shift that rounding to a whole point can
    // cause.
    EXPECT_EQ(moved.minY(), std::floor(moved.minY()));
    EXPECT_LE(std::abs(moved.minY() + moved.height() / 2 - cell->contentView()->center().y), 0.5);
}

// Follows the box colour through a press, a lift and a cancel, then through selection and
// highlighting set in code.
TEST_F(GXGalleryTableItemCellTest, TouchesGreyTheBoxAndDimTheCoverAndALiftOrACancelPutsThemBack)
{
    cell->setObject(galleryItem(galleryProject(4)));
    EXPECT_FALSE(cell->bgView()->backgroundColor()) << "no colour before the first touch";
    ui::testing::TouchDriver touches(window);
    // The two greys are close, 241 when pressed and 253 at rest, so they are compared as exact
    // colours.
    const ui::Color pressed{241 / 255.0, 241 / 255.0, 241 / 255.0, 1};
    const ui::Color rest{253 / 255.0, 253 / 255.0, 253 / 255.0, 1};
    int finger = touches.down({200, 160});
    EXPECT_EQ(cell->bgView()->backgroundColor(), pressed);
    EXPECT_EQ(cell->coverImageView()->alpha(), 0.75);
    touches.up(finger);
    EXPECT_EQ(cell->bgView()->backgroundColor(), rest);
    EXPECT_EQ(cell->coverImageView()->alpha(), 1);

    finger = touches.down({200, 160});
    // A cancel reaches the cell by another route than a lift, and without its own handling the row
    // would stay grey and dimmed.
    touches.cancelAll();
    EXPECT_EQ(cell->bgView()->backgroundColor(), rest);
    EXPECT_EQ(cell->coverImageView()->alpha(), 1);

    // The pressed colour is painted on by hand as a marker: if it is still there after a call, the
    // call left the box alone.
    cell->bgView()->setBackgroundColor(pressed);
    cell->setSelected(true, false);
    EXPECT_EQ(cell->bgView()->backgroundColor(), pressed) << "selection outside editing leaves it";
    // From here the cell stays in editing mode, where a change of selection or highlight sets the
    // resting colour, even when the highlight is being switched on.
    cell->setEditing(true, false);
    cell->setSelected(false, false);
    EXPECT_EQ(cell->bgView()->backgroundColor(), rest);
    cell->bgView()->setBackgroundColor(pressed);
    cell->setHighlighted(true, false);
    EXPECT_EQ(cell->bgView()->backgroundColor(), rest);
}

// Four rows cover four states of a cover: loaded, loaded beside a lock, failed, and still loading.
// Pixels are read from the picture while the fourth cover is held back.
TEST_F(GXGalleryTableItemCellTest, RowsWithTheirCoversAndTheLockAsTheyAreDrawn)
{
    // mkdtemp writes the final name into this buffer, so it has to be a writable array.
    char pattern[] = "/tmp/gx-gallery-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    // The file roots move to the temporary folder before any cover is requested, so downloads are
    // stored there.
    ns::testing::FileRoots::use(pattern);
    publish_testing::PortfolioServer server;
    auto list = ui::View::create({0, 0, 420, 4 * 112});
    // The rows show projects 31 to 34 at width 202, so this is the path the last row asks for.
    const std::string held = "/covers/34_202.png";
    // The hold is set before the row gets its address; otherwise the cover could arrive before the
    // picture is taken.
    server.holdPath(held);
    list->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->addSubview(list);
    std::vector<std::shared_ptr<GXGalleryTableItemCell>> rows;
    for (int i = 0; i < 4; ++i) {
        auto row = GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "gallery");
        row->setFrame({0, double(i * 112), 420, 112});
        row->setObject(galleryItem(galleryProject(31 + i)));
        row->setCellPadding({8, 10, 8, 10});
        row->setCoverImageRect({0, 0, 128, 95});
        row->titleLabel()->setText("Project " + std::to_string(31 + i));
        // The second row places its lock by hand at 380 to 394 across, inside the row's 420 and
        // well clear of the cover, which ends at 138.
        if (i == 1) {
            row->privateLockIcon()->setFrame({380, 14, 14, 18});
        }
        // The answer is scripted before the address is set a few lines down, so the row's first
        // request already fails.
        if (i == 2)
            server.script("GET", "/covers/33_202.png", {404, "", "image/png"});
        if (i == 3)
            row->coverImageView()->setShowsLoadingIndicator(true); // held: still loading in the picture
        row->coverImageView()->setUrlPath(server.coverURL(31 + i, 202));
        list->addSubview(row);
        rows.push_back(row);
    }
    // The fourth row is left out of the condition: its cover is held, and waiting for it would end
    // in a timeout.
    ASSERT_TRUE(runMainUntil([&] {
        return rows[0]->coverImageView()->image() && rows[1]->coverImageView()->image() &&
               rows[2]->coverImageView()->isFailed();
    }));
    scope.advance(1);
    // Rendering at scale 2 doubles every coordinate, hence the factor 2 in the pixel positions
    // below. The point {70, 50} lies inside the cover, which spans 10 to 138 across and 8 to 103
    // down.
    const cg::Image shot = ui::testing::render(*list, 2);
    ui::testing::writeTestPng(shot, "kit_gallery_rows");
    // The loaded cover's flat colour, and the failed one's loading grey.
    const auto loaded = ui::testing::pixel(shot, 2 * 70, 2 * 50);
    // For project 31 red is 40 + 1643 % 200 = 83, and green on the next line is 40 + 3007 % 200 =
    // 47.
    EXPECT_EQ(loaded[0], 40 + (31 * 53) % 200);
    EXPECT_EQ(loaded[1], 40 + (31 * 97) % 200);
    // The third row starts at 2 * 112 = 224 points. Its cover failed, so the 240 grey of the
    // loading colour shows there.
    const auto failed = ui::testing::pixel(shot, 2 * 70, 2 * (224 + 50));
    EXPECT_EQ(failed[0], 240);
    EXPECT_TRUE(rows[3]->coverImageView()->spinner()->isAnimating());
    server.releasePath(held);
    // The held cover is kept on disk where it arrives: it must arrive while this test's roots stand, not in the
    // user's own cache once they are put back.
    ASSERT_TRUE(runMainUntil([&] { return bool(rows[3]->coverImageView()->image()); }));
    // The views go first and the memory cache after them, so no later test finds these covers in
    // memory. The roots are put back before the folder they pointed to is removed.
    rows.clear();
    list->removeFromSuperview();
    ns::ImageDownloadCache::clearMemory();
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(pattern); // a temp folder left behind harms no later test
}

} // namespace
