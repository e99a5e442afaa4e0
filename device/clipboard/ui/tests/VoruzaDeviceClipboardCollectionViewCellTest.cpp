// The item cell and its spinners: content modes, the signed scrim opacity, frames, and its states on the clock.
#include "ClipboardUiFixture.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewItem.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewMessageCell.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "platform/ca/Animation.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace clipui_testing;
using Cell = VoruzaDeviceClipboardCollectionViewCell;

namespace {

// Makes a picture with every byte at 0xff, which is opaque white in premultiplied BGRA. The buffer
// needs four bytes a pixel, so 100 by 100 takes 40000, and the cast to size_t comes first so that
// the product isn't worked out in int. The scale only tags the picture: w and h stay its pixel
// counts.
cg::Image clipcellPicture(int w, int h, double scale = 1)
{
    return cg::Image::create(w, h, cg::PixelFormat::BGRA8Premultiplied,
                             std::vector<std::uint8_t>(std::size_t(w) * h * 4, 0xff))
        .withScale(scale, cg::ImageOrientation::Up);
}

// Keeps the callbacks in one list in the order they arrive, so a single comparison shows both that
// each button reached its own callback and that none fired twice.
struct ClipcellTouches : VoruzaDeviceClipboardCollectionViewCellDelegate {
    std::vector<std::string> calls;
    void favoriteTouched(Cell&) override { calls.push_back("favorite"); }
    void deleteTouched(Cell&) override { calls.push_back("delete"); }
    void tryAgainTouched(Cell&) override { calls.push_back("try again"); }
};

} // namespace

// The comparison is strict on both sides. 100 by 100 in a 158 by 118 cell is smaller both ways and
// is centred; 100 by 118 equals the cell's height and is fitted, as is a picture of exactly the
// cell's size.
TEST_F(ClipboardUiTest, CellCentresSmallImagesAndFitsTheOthers)
{
    using Mode = ui::ViewContentMode;
    struct Case {
        const char* name;
        int w, h;
        Mode mode;
    };
    const Case cases[] = {
        {"smaller both ways", 100, 100, Mode::Center},
        {"as high", 100, 118, Mode::ScaleAspectFit},
        {"wider", 300, 50, Mode::ScaleAspectFit},
        {"as large", 158, 118, Mode::ScaleAspectFit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = Cell::initWithFrame({0, 0, 158, 118});
        // The picture goes in before the cell size, so the mode must come out right once both are
        // known.
        cell->setImage(clipcellPicture(c.w, c.h));
        cell->setCellSize({158, 118});
        EXPECT_EQ(cell->imageContentMode(), c.mode);
        EXPECT_EQ(cell->imageSize(), (ui::Size{double(c.w), double(c.h)}));
        // A nil image and a zero cell size change nothing.
        cell->setImage({});
        // Only the width is zero here, and one zero side is enough for the size to be ignored. The
        // image size still answers for the picture set before the empty one.
        cell->setCellSize({0, 118});
        EXPECT_EQ(cell->imageContentMode(), c.mode);
        EXPECT_EQ(cell->imageSize(), (ui::Size{double(c.w), double(c.h)}));
    }
    // A cell that never had a picture reports 80 by 80 as its image size, so that size can't be
    // used to tell whether there is a picture; the missing PNG data can.
    auto empty = Cell::initWithFrame({0, 0, 158, 118});
    EXPECT_EQ(empty->imageSize(), (ui::Size{80, 80}));
    EXPECT_FALSE(empty->getPNGImageData());
}

// The sign picks the scrim and the magnitude its opacity: -0.3 puts 0.3 on the left one and 0 on
// the right one. A magnitude above 1 is capped, so 1.5 gives 1. The cover flow relies on this, as
// its attributes carry alphas such as -0.75 and 1.5.
TEST_F(ClipboardUiTest, SignedAlphaDrivesTheScrimsNotTheCell)
{
    struct Case {
        double alpha, right, left;
    };
    const Case cases[] = {{0.5, 0.5, 0}, {-0.3, 0, 0.3}, {0, 0, 0}, {1.5, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        auto cell = Cell::initWithFrame({0, 0, 512, 468});
        cell->setAlpha(c.alpha);
        EXPECT_DOUBLE_EQ(cell->scrimRight()->alpha(), c.right);
        EXPECT_DOUBLE_EQ(cell->scrimLeft()->alpha(), c.left);
        // The signed value must not reach the view's own alpha or its layer, or a centred card,
        // whose alpha is 0, would vanish.
        EXPECT_EQ(cell->alpha(), 1);
        EXPECT_EQ(cell->layer()->opacity(), 1);
    }
    // A card narrow enough for its thumbnail never darkens.
    for (double width : {400.0, 401.0}) {
        auto card = VoruzaDeviceClipboardCollectionViewMessageCell::initWithFrame({0, 0, width, 118});
        // Frame and cell size agree, so these cases don't tell which of the two decides the mode.
        card->setCellSize({width, 118});
        card->setAlpha(0.6);
        // The limit of 400 belongs to thumbnail mode. At 400 both scrims stay at 0, and at 401 the
        // same 0.6 goes right and -0.6 goes left.
        EXPECT_EQ(card->isInThumbnailMode(), width <= 400);
        EXPECT_DOUBLE_EQ(card->scrimRight()->alpha(), width <= 400 ? 0 : 0.6);
        card->setAlpha(-0.6);
        EXPECT_DOUBLE_EQ(card->scrimLeft()->alpha(), width <= 400 ? 0 : 0.6);
    }
}

TEST_F(ClipboardUiTest, CellFramesItsBadgesSpinnersAndPanels)
{
    for (ui::Size size : {ui::Size{512, 468}, ui::Size{158, 118}}) {
        SCOPED_TRACE(size.width);
        // The origin isn't zero, so a part placed in the coordinates of the cell's parent would be
        // off by 40 and 30.
        auto cell = Cell::initWithFrame({40, 30, size.width, size.height});
        cell->layoutIfNeeded();
        // The large cell gives a middle of (256, 234) and the small one (79, 59). Both sets of
        // badges and panels are laid out at both sizes, whichever set is shown.
        const double W = size.width, H = size.height, mx = W / 2, my = H / 2;
        // Delete and favourite badges of one size share a corner. In the large cell that is (452,
        // 408), and with a side of 46 the badge ends 14 short of the right and bottom edges.
        for (const auto& badge : {cell->largeDeleteButton(), cell->largeFavoriteButton()})
            EXPECT_EQ(badge->frame().origin, (ui::Point{W - 60, H - 60}));
        for (const auto& badge : {cell->smallDeleteButton(), cell->smallFavoriteButton()})
            EXPECT_EQ(badge->frame().origin, (ui::Point{W - 32, H - 32}));
        EXPECT_EQ(cell->largeDeleteButton()->frame().size, (ui::Size{46, 46}));
        // The spinners are centred by half their side, so the large one starts at (222, 200) in
        // the large cell and at (45, 25) in the small one.
        EXPECT_EQ(cell->waitIndicator()->frame(), (ui::Rect{mx - 34, my - 34, 68, 68}));
        EXPECT_EQ(cell->smallWaitIndicator()->frame(), (ui::Rect{mx - 24, my - 24, 48, 48}));
        EXPECT_EQ(cell->noImageView()->frame(), (ui::Rect{0, 0, W, H}));

        // The panel is stacked downwards, each part measured from the one above it, so a change to
        // the icon's height moves the label and the button too.
        const ui::Rect icon = cell->imageIcon()->frame(), label = cell->noImageLabel()->frame();
        EXPECT_DOUBLE_EQ(icon.minX() + icon.width() / 2, mx);
        // The icon's top is 64 above the middle: 170 in the large cell, but -5 in the small one,
        // which lies above the cell's edge.
        EXPECT_EQ(icon.minY(), std::floor(my - 64));
        EXPECT_EQ(label, (ui::Rect{20, icon.maxY() + 4, W - 40, 32}));
        const ui::Rect again = cell->tryAgainButton()->frame();
        // Half a point is allowed because a button of odd width that starts on a whole point can't
        // be centred exactly.
        EXPECT_NEAR(again.minX() + again.width() / 2, mx, 0.5);
        EXPECT_EQ(again.minY(), label.maxY() - 10);

        const ui::Rect iconSmall = cell->imageIconSmall()->frame(), labelSmall = cell->noImageLabelSmall()->frame();
        // The small panel hangs from the top by a fixed 16 and doesn't follow the cell's height,
        // unlike the large one, which hangs from the middle.
        EXPECT_EQ(iconSmall.minY(), 16);
        EXPECT_EQ(labelSmall, (ui::Rect{10, iconSmall.maxY() - 12, W - 20, 64}));
        EXPECT_EQ(cell->tryAgainButtonSmall()->frame().minY(), labelSmall.maxY() - 17);
        EXPECT_GT(cell->tryAgainButtonSmall()->frame().width(), 0) << "sized to its title";
    }
}

TEST_F(ClipboardUiTest, SpinnerFadesInOnceAndHidesAtOnce)
{
    // The second argument picks the kind: 0 gives the large white style with the indicator shifted
    // by 3 and 1, while 1 gives the smaller style with no shift, as the end of this test shows.
    auto spinner = VoruzaDeviceClipboardWaitIndicator::initWithFrame({0, 0, 68, 68}, 0);
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->layer()->cornerRadius(), 12);
    EXPECT_EQ(spinner->waitIndicator()->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_NEAR(spinner->waitIndicator()->color().red, 0xC0 / 255.0, 1e-6);
    EXPECT_EQ(spinner->waitIndicator()->color().alpha, 1);
    spinner->layoutIfNeeded();
    EXPECT_EQ(spinner->waitIndicator()->frame(), (ui::Rect{3, 1, 68, 68}));

    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->backgroundColor(), (ui::Color{0, 0, 0, 0}));
    // The alpha is already 1 while the fade runs from 0. Reading alpha() therefore says nothing
    // about how far the fade has come; only the animation on the layer does.
    auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(spinner->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(fade->fromValue()), 0);
    EXPECT_EQ(spinner->alpha(), 1);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    // Moving the clock by the whole duration ends the fade, and the finished animation must leave
    // the layer.
    app.advance(0.25);
    EXPECT_TRUE(spinner->layer()->animationKeys().empty());

    // A second start changes neither its colour nor its alpha.
    spinner->setAlpha(0.9);
    // The 0.9 is a marker. Had this start run in full, the background would be black at 0.7 and
    // the alpha back at 1.
    spinner->startAnimatingWithBackground();
    EXPECT_EQ(spinner->backgroundColor(), (ui::Color{0, 0, 0, 0}));
    EXPECT_EQ(spinner->alpha(), 0.9);

    // Hiding happens within the call, with no need to move the clock.
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->layer()->animationKeys().empty()) << "no fade out";

    // After a stop the same call does take effect, so what blocks a start is a running spinner and
    // not an earlier start.
    spinner->startAnimatingWithBackground();
    EXPECT_EQ(spinner->backgroundColor(), (ui::Color{0, 0, 0, 0.7}));
    auto small = VoruzaDeviceClipboardWaitIndicator::initWithFrame({0, 0, 48, 48}, 1);
    small->layoutIfNeeded();
    EXPECT_EQ(small->waitIndicator()->frame(), (ui::Rect{0, 0, 48, 48}));
    EXPECT_EQ(small->waitIndicator()->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::White);
}

TEST_F(ClipboardUiTest, CellStatesFailurePanelsBadgesAndReuse)
{
    auto cell = Cell::initWithFrame({0, 0, 512, 468});
    auto touches = std::make_shared<ClipcellTouches>();
    cell->setDelegate(touches);

    // Badges: one of a kind and size at a time, the other kind untouched.
    cell->displayDeleteBadge(ClipboardCellSize::Small);
    cell->displayFavoriteBadge(ClipboardCellSize::Large);
    cell->displayDeleteBadge(ClipboardCellSize::Large);
    // The large delete badge replaced the small one, while the large favourite badge stayed up
    // although it has the same frame. Showing one kind doesn't clear the other.
    EXPECT_TRUE(cell->smallDeleteButton()->isHidden());
    EXPECT_FALSE(cell->largeDeleteButton()->isHidden());
    EXPECT_FALSE(cell->largeFavoriteButton()->isHidden());
    cell->selectFavoriteBadge(ClipboardCellSize::Large);
    // Selecting swaps the picture of the normal state and doesn't use a separate selected state,
    // so the first picture is kept here to compare with the one after deselecting.
    const cg::Image selected = cell->largeFavoriteButton()->imageForState(ui::ControlStateNormal);
    cell->deSelectFavoriteBadge(ClipboardCellSize::Large);
    EXPECT_NE(cell->largeFavoriteButton()->imageForState(ui::ControlStateNormal).data(), selected.data());
    // The small delete button is hidden at this point and still reports, because the event is sent
    // to it directly. This checks the wiring of the buttons, not whether a finger could reach
    // them.
    for (const auto& b : {cell->largeFavoriteButton(), cell->smallDeleteButton(), cell->tryAgainButtonSmall()})
        b->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(touches->calls, (std::vector<std::string>{"favorite", "delete", "try again"}));

    // Over the large failure panel only the background form starts.
    cell->startWaitAnimation(ClipboardCellSize::Small);
    // One call for the large panel stops the spinners, the small one included, hides both large
    // badges and hides the picture.
    cell->showNoImageMessage(ClipboardCellSize::Large);
    EXPECT_FALSE(cell->smallWaitIndicator()->isAnimating()) << "the panel stops the spinners";
    EXPECT_TRUE(cell->largeDeleteButton()->isHidden() && cell->largeFavoriteButton()->isHidden());
    EXPECT_TRUE(cell->imageView()->isHidden());
    EXPECT_FALSE(cell->noImageView()->isHidden());
    // The plain start is dropped while the panel is up, with no error and nothing kept for later.
    cell->startWaitAnimation(ClipboardCellSize::Large);
    EXPECT_FALSE(cell->waitIndicator()->isAnimating());
    cell->startWaitAnimationWithBackground(ClipboardCellSize::Large);
    EXPECT_TRUE(cell->waitIndicator()->isAnimating());
    // Subviews run from back to front, so the last one is drawn over the panel.
    EXPECT_EQ(cell->contentView()->subviews().back(), cell->waitIndicator()) << "brought to the front";
    // Showing the small panel leaves the large one up, so both are visible until
    // hideNoImageMessage clears them together and brings the picture back.
    cell->showNoImageMessage(ClipboardCellSize::Small);
    EXPECT_FALSE(cell->noImageView()->isHidden()) << "the other panel keeps its state";
    cell->hideNoImageMessage();
    EXPECT_TRUE(cell->noImageView()->isHidden() && cell->noImageViewSmall()->isHidden());
    EXPECT_FALSE(cell->imageView()->isHidden());
    // With the panels gone a plain start works again.
    cell->startWaitAnimation(ClipboardCellSize::Small);
    EXPECT_TRUE(cell->smallWaitIndicator()->isAnimating());

    // Reuse leaves nothing behind.
    cell->setId("device-links/7");
    cell->setImage(clipcellPicture(40, 30));
    cell->setCellSize({512, 468});
    cell->displayFavoriteBadge(ClipboardCellSize::Small);
    cell->showNoImageMessage(ClipboardCellSize::Small);
    cell->contentView()->setAlpha(0.3);
    // The cell has to be given its id, picture and size afresh after this. The content view's
    // alpha is reset as well, or the next item would appear at 0.3.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->id());
    EXPECT_FALSE(cell->imageView()->image());
    EXPECT_EQ(cell->cellSize(), (ui::Size{0, 0}));
    for (const auto& b : {cell->largeDeleteButton(), cell->largeFavoriteButton(), cell->smallDeleteButton(),
                          cell->smallFavoriteButton()})
        EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(cell->waitIndicator()->isAnimating() || cell->smallWaitIndicator()->isAnimating());
    EXPECT_TRUE(cell->noImageView()->isHidden() && cell->noImageViewSmall()->isHidden());
    EXPECT_EQ(cell->contentView()->alpha(), 1);
}

TEST_F(ClipboardUiTest, CellGivesItsImageAsPngThatLibpngReads)
{
    auto cell = Cell::initWithFrame({0, 0, 158, 118});
    // At a scale of 2 the picture measures 60 by 45 points. The file must come out at 120 by 90,
    // so pixels are written and the scale doesn't shrink them.
    cell->setImage(clipcellPicture(120, 90, 2));
    const auto data = cell->getPNGImageData();
    ASSERT_TRUE(data);
    const std::string path = ::testing::TempDir() + "clipboard_cell_image.png";
    ASSERT_TRUE(data->writeToFile(path, true));
    const auto png = cg::testing::PngPixels::read(path);
    EXPECT_EQ(png.width, 120);
    EXPECT_EQ(png.height, 90);
    // The source bytes were all 0xff, so the fourth component of a pixel is 255 if opacity
    // survives the trip.
    EXPECT_EQ(png.at(5, 5)[3], 255);
    std::filesystem::remove(path);
}

TEST_F(ClipboardUiTest, CellShadowFollowsItsBounds)
{
    // The shadow is turned on at 100 by 80 and the bounds grow afterwards. A path built only in
    // enableShadow would still be 100 by 80.
    auto cell = Cell::initWithFrame({0, 0, 100, 80});
    cell->enableShadow();
    EXPECT_EQ(cell->layer()->shadowRadius(), 4);
    EXPECT_DOUBLE_EQ(cell->layer()->shadowOpacity(), 0.3);
    cell->setBounds({0, 0, 512, 468});
    ASSERT_TRUE(cell->layer()->shadowPath());
    EXPECT_EQ(cell->layer()->shadowPath()->boundingBox(), (ui::Rect{0, 0, 512, 468}));
    // Turning the shadow off is checked by its opacity alone; nothing here requires the path to
    // go.
    cell->disableShadow();
    EXPECT_EQ(cell->layer()->shadowOpacity(), 0);
}

TEST(ClipboardItemTest, ItemsKnowTheirKindAndHoldTheirImageWeakly)
{
    using Item = VoruzaDeviceClipboardCollectionViewItem;
    using Type = ClipboardItemContentType;
    EXPECT_EQ(Item::init()->contentType(), Type::Blank);
    EXPECT_EQ(Item::initWithDeviceLink("l")->contentType(), Type::Clipping);
    EXPECT_TRUE(Item::initWithDeviceLink("l")->hasDeviceLink());
    EXPECT_EQ(Item::initWithName("n")->contentType(), Type::Favorite);
    EXPECT_EQ(Item::initSampleWithName("n")->contentType(), Type::SampleFavorite);
    EXPECT_FALSE(Item::initWithName("")->hasName());
    EXPECT_FALSE(Item::init()->hasName());
    EXPECT_FALSE(Item::initWithDeviceLink("")->hasDeviceLink());
    // The raw values 0 to 7 are tried, and only 3 to 6 are messages. A new or moved enumerator
    // inside that range would change which items count as messages.
    for (long t = 0; t <= 7; ++t)
        EXPECT_EQ(Item::initWithContentType(Type(t))->isMessageType(), t >= 3 && t <= 6) << t;

    auto item = Item::init();
    // A null picture is accepted and leaves a size of 0 by 0.
    item->updateImage(nullptr);
    EXPECT_EQ(item->imageSize(), (ui::Size{0, 0}));
    EXPECT_FALSE(item->imageIsLoaded());
    auto image = std::make_shared<const cg::Image>(cg::Image::create(30, 20, cg::PixelFormat::BGRA8Premultiplied));
    item->updateImage(image);
    EXPECT_TRUE(item->imageIsLoaded());
    EXPECT_EQ(item->getImage(), image);
    // This drops the last strong reference. The item no longer counts as loaded but still answers
    // 30 by 20, so it has to keep the size itself and not ask the picture for it.
    image.reset();
    EXPECT_FALSE(item->imageIsLoaded()) << "released elsewhere";
    EXPECT_EQ(item->imageSize(), (ui::Size{30, 20})) << "the size stays";
    EXPECT_NE(Item::init(), Item::init());
}
