// The cover picker as the facade opens it (first screen, or after the module list), over the loopback network,
// with the touch driver on the manual clock and the scripted camera and library.
#include "ProjectEditorFixture.h"

#include "platform/foundation/Device.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageHeader.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/PhotoDoubles.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"
#include "publish/VoruzaPublishCropViewController.h"
#include "publish/project/VoruzaPublishProjectCoverViewController.h"
#include "publish/project/VoruzaPublishProjectInfoViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

using project_testing::markedPage;

// Four flat quadrants: red top left, green top right, blue bottom left, yellow bottom right.
cg::Image coverTestQuadrants(int width, int height)
{
    // The pixels are written as tightly packed three-byte triples, so the offset 3 * (y * width +
    // x) holds only while a row has no padding and the format stays RGB8.
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Integer halves put the middle column or row of an odd size on the right or bottom
            // side: with width 5, x = 2 already counts as right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            std::uint8_t* px = p + 3 * (y * width + x);
            // The || binds tighter than ?:, so the whole condition picks the value. The four
            // triples come out as 230,20,20 then 20,200,20 on top, and 20,20,220 then 230,200,20
            // below. Neighbouring quadrants differ by at least 180 in some channel, so a crop that
            // is shifted or flipped shows up far above the tolerance of a pixel comparison.
            px[0] = (!bottom && !right) || (bottom && right) ? 230 : 20;
            px[1] = right ? 200 : 20;
            px[2] = bottom && !right ? 220 : 20;
        }
    return image;
}

// Shared set-up for the cover tests. The helpers find screens by walking the live presentation
// chain from the presenter and keep no pointer of their own, so they give the current state after
// a push, a dismissal or a fresh start, and null when nothing matches.
class ProjectCoverTest : public project_testing::ProjectEditorTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the registrations belong to an environment it
        // prepares. Both screens are registered, since a flow opened here may go on from the cover
        // to the info form.
        ProjectEditorTest::SetUp();
        VoruzaPublishRegisterProjectCoverScreen();
        VoruzaPublishRegisterProjectInfoScreen();
    }
    // The cover step first (no module step), with these pages and an optional host cover.
    std::shared_ptr<VoruzaPublishProjectCoverViewController>
    openCover(const std::vector<cg::Image>& pages, std::optional<cg::Image> cover = std::nullopt,
              std::int64_t editingOptions = VoruzaPublishProjectEditingOptionCover, std::int64_t resources = 7)
    {
        // The specs are filled in completely before the facade gets them, because the screen is
        // built from them during that call or the clock step after it. A test that wants other
        // sources passes another resources value; the default 7 allows the camera, the album and
        // the cloud entry.
        auto specs = VoruzaPublishProjectSpecs::create();
        specs->setImages(pages);
        specs->setCoverImage(std::move(cover));
        specs->setEditingOptions(editingOptions);
        specs->setResourceOptions(resources);
        VoruzaPublish::sharedInstance().continueShowingProjectEditorWithSpecs(specs, presenter, host);
        // Time moves only by hand here, so the presentation needs this step before the stack is
        // searched. The result is null if the flow did not reach the cover, which is why callers
        // assert it first.
        scope.advance(1);
        return cover_();
    }
    std::shared_ptr<ui::NavigationController> navigation() const
    {
        // With nothing presented the cast gets a null pointer and gives null back, so callers need
        // just one check.
        return std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    }
    std::shared_ptr<VoruzaPublishProjectCoverViewController> cover_() const
    {
        // The whole stack is searched rather than its top, so the cover is still found with
        // another screen pushed over it. The search runs from the root upwards and the first match
        // wins.
        auto stack = navigation();
        if (!stack)
            return nullptr;
        for (const auto& screen : stack->viewControllers())
            if (auto found = std::dynamic_pointer_cast<VoruzaPublishProjectCoverViewController>(screen))
                return found;
        return nullptr;
    }
    // What is presented over the publish navigation, if anything.
    std::shared_ptr<ui::ViewController> overNavigation() const
    {
        // One level above the publish navigation: a camera holder, an album picker or an alert. A
        // controller presented by that one in turn is not reached from here.
        auto stack = navigation();
        return stack ? stack->presentedViewController() : nullptr;
    }
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        // Goes up the presentation chain one controller at a time and looks at what each one
        // presents, so an alert is found whether the presenter, the navigation or something above
        // it shows it. The lowest alert wins, and the walk ends at the first controller that
        // presents nothing.
        for (ui::ViewController* at = presenter.get(); at; at = at->presentedViewController().get())
            if (auto shown = std::dynamic_pointer_cast<ui::AlertController>(at->presentedViewController()))
                return shown;
        return nullptr;
    }
    static std::vector<std::string> actionTitles(const ui::AlertController& alert)
    {
        // Titles keep the order of the actions, so a comparison with an expected list checks the
        // order as well as the set.
        std::vector<std::string> out;
        for (const auto& action : alert.actions())
            out.push_back(action->title());
        return out;
    }
    // The strip laid out: the items' cells and the footer.
    static long stripItems(VoruzaPublishProjectCoverViewController& screen)
    {
        // Cells and the footer come into being in a layout pass. Tests also call this just for
        // that effect, before they ask for a cell or the footer.
        screen.imagePickerView()->layoutIfNeeded();
        return screen.imagePickerView()->numberOfItemsInSection(0);
    }
    // The window's picture loaded (files load through the image cache) and the screen laid out again.
    bool loaded(VoruzaPublishProjectCoverViewController& screen)
    {
        // Both conditions are needed: the picture arrives asynchronously, and Next is enabled as a
        // separate step. The result is kept before the extra half second and the layout, so a
        // timeout is still reported to the caller, while a success leaves zoom, offset and frames
        // settled enough to measure.
        const bool done = untilOnTheClock(
            [&] { return !screen.cropImageView()->image().isNull() && screen.nextItem()->isEnabled(); });
        scope.advance(0.5);
        screen.view()->layoutIfNeeded();
        return done;
    }
    std::string writePicture(const cg::Image& image, const std::string& name) const
    {
        // Files go into the test's own directory under the given name, so two pictures in one test
        // need different names. PNG is lossless, which lets a pixel comparison blame the crop and
        // not the encoding.
        const std::string path = dir + "/" + name;
        cg::writeImageFile(image, path, cg::ImageType::PNG);
        return path;
    }

    // As a member it is in place before SetUp runs and is gone before the base fixture is
    // destroyed. Tests that install another library source put photos.library back at the end,
    // since the source is set statically and not per screen.
    ui::testing::PhotoScope photos;
};

// The window by the screen's size: a pad's landscape view is too short for a full-width window, so it is 600
// wide and centred between side bars; the bars leave exactly the window's height.
TEST_F(ProjectCoverTest, TheWindowIsSixHundredWideWhereAFullWidthOneWouldNotFitAndTheBarsFrameIt)
{
    // R stands for the cover's aspect, 404 / 316 ≈ 1.278. The view heights are the window's less
    // the 44-point bar: 768 − 44 = 724, 1024 − 44 = 980 and 568 − 44 = 524. In the landscape row
    // the side bars share what 600 leaves of 1024, so (1024 − 600) / 2 = 212, which is also the
    // container's x.
    struct Row {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Rect window;
        double viewHeight, strip, containerX, containerWidth, bar, side;
    } rows[] = {
        // Below the 44-point bar: 724 − 97 = 627 < 1024 / R ≈ 801; bars ceil((627 − 469.3) / 2).
        {"pad_landscape", ns::Device::Idiom::Pad, {0, 0, 1024, 768}, 724, 97, 212, 600, 79, 212},
        // 883 > 768 / R ≈ 600.7: full width; bars ceil((883 − 600.7) / 2).
        {"pad_portrait", ns::Device::Idiom::Pad, {0, 0, 768, 1024}, 980, 97, 0, 768, 142, 0},
        // 451 > 320 / R ≈ 250.3; bars ceil((451 − 250.3) / 2).
        {"phone", ns::Device::Idiom::Phone, {0, 0, 320, 568}, 524, 73, 0, 320, 101, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row's editor has to go first, or the next one would open over its state.
        // Idiom and window size are then set before opening, so the screen is laid out for this
        // row's device from the start.
        clearFacade();
        ns::Device::setUserInterfaceIdiom(row.idiom);
        window->setFrame(row.window);
        auto screen = openCover({coverTestQuadrants(800, 600), markedPage(300, 900)});
        ASSERT_TRUE(screen);
        screen->view()->layoutIfNeeded();
        ASSERT_TRUE(loaded(*screen));
        const double W = row.window.width(), H = row.viewHeight;
        // The view's own size is asserted before the frames, because the expected frames are
        // derived from it; a wrong bar height would otherwise show up as a row of confusing frame
        // failures.
        ASSERT_EQ(screen->view()->bounds().width(), W);
        ASSERT_EQ(screen->view()->bounds().height(), H);
        // The strip takes the bottom of the view and the container exactly the rest above it, so
        // the two meet at H − strip without a gap or an overlap.
        EXPECT_EQ(screen->imagePickerView()->frame(), (ui::Rect{0, H - row.strip, W, row.strip}));
        EXPECT_EQ(screen->containerView()->frame(), (ui::Rect{row.containerX, 0, row.containerWidth, H - row.strip}));
        EXPECT_EQ(screen->obscureTopView()->frame(), (ui::Rect{0, 0, W, row.bar}));
        EXPECT_EQ(screen->obscureBottomView()->frame(), (ui::Rect{0, H - row.strip - row.bar, W, row.bar}));
        // With a full-width container the left bar has width 0 and the right one starts at the
        // view's edge, so the same two checks serve the rows without side bars.
        EXPECT_EQ(screen->obscureLeftView()->frame().width(), row.side);
        EXPECT_EQ(screen->obscureRightView()->frame().minX(), row.containerX + row.containerWidth);
        // The window between the bars is the cover's aspect, within the rounding of one bar.
        const double window = H - row.strip - 2 * row.bar;
        // Each bar is rounded up and so takes up to a point from the window, hence the tolerance
        // of 2. For pad_portrait the bars leave 883 − 2 × 142 = 599 against the exact 600.7. The
        // local name window hides the fixture's window for the rest of the loop body.
        EXPECT_NEAR(window, row.containerWidth * 316 / 404, 2.0);
        png(std::string("project_cover_") + row.name);
    }
}

// Framing: the minimum zoom covers the window by the image's narrow side, at most ten times that; a stored −1
// gives the minimum and the unset offset centres; tapping the chosen cell again keeps the framing.
TEST_F(ProjectCoverTest, TheImageCoversTheWindowAtTheMinimumAndAStoredFramingComesBack)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    window->setFrame({0, 0, 768, 1024});
    // Window 768 × 600.7 on this view.
    auto screen = openCover({markedPage(400, 1200), coverTestQuadrants(4000, 500)});
    // The two pictures are chosen so that opposite sides decide the minimum zoom: the first is
    // much taller than the window's shape, the second much wider.
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    auto& scroll = *screen->cropImageScrollView();
    // Covering takes the larger of the two ratios: 768 / 400 = 1.92 against 600.7 / 1200 ≈ 0.5.
    // With the smaller one the image would leave most of the window's width empty.
    EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), 768.0 / 400) << "portrait: the width fills the window";
    EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), 10 * 768.0 / 400);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), scroll.minimumZoomScale());
    EXPECT_DOUBLE_EQ(scroll.contentOffset().x, 0);
    // The scroll view is as tall as the container, 980 − 97 = 883, and not as the window between
    // the bars. The image is 1.92 × 1200 = 2304 tall, so the offset is (2304 − 883) / 2 = 710.5;
    // equal bars above and below make that the window's centre too.
    EXPECT_DOUBLE_EQ(scroll.contentOffset().y, (768.0 / 400 * 1200 - (980 - 97)) / 2) << "centred below the bar";

    screen->didSelectImageAtIndex(1);
    ASSERT_TRUE(loaded(*screen));
    // Here the height decides: 768 / R ≈ 600.7 and 600.7 / 500 ≈ 1.20, while the width would need
    // just 768 / 4000 = 0.192.
    EXPECT_DOUBLE_EQ(scroll.minimumZoomScale(), (768 / (404.0 / 316)) / 500) << "wide: the height fills it";
    EXPECT_DOUBLE_EQ(scroll.maximumZoomScale(), 10 * scroll.minimumZoomScale());

    // A pinch before anything is stored survives the layout passes that follow it.
    {
        const double before = scroll.zoomScale();
        const ui::Point mid = middleOf(*screen->containerView());
        // Two fingers start 80 points apart and end 200 apart after five steps of 12 each, a
        // spread of 2.5. The check asks for a growth of 1.3, which leaves room for the movement a
        // recognizer uses up before it begins.
        auto fingers = touches.downAll({{mid.x - 40, mid.y}, {mid.x + 40, mid.y}});
        for (int step = 1; step <= 5; ++step) {
            touches.advance(0.02);
            touches.move(
                {{fingers[0], {mid.x - 40 - 12 * step, mid.y}}, {fingers[1], {mid.x + 40 + 12 * step, mid.y}}});
        }
        touches.up(fingers);
        scope.advance(0.5);
        // Without marking the view dirty the next call could have nothing to do, and the check
        // would pass without a layout pass having run over the pinched zoom.
        screen->view()->setNeedsLayout();
        screen->view()->layoutIfNeeded();
        // Shows that the zoom below survives by itself: with no stored framing, the layout pass
        // has nothing to restore it from.
        EXPECT_FALSE(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageSpecsExist());
        EXPECT_GT(scroll.zoomScale(), before * 1.3) << "kept through a layout pass";
    }
    // A framing of its own, kept by a second tap on the same cell and by a new screen for the same specs.
    scroll.setZoomScale(2 * scroll.minimumZoomScale());
    // The offset follows the zoom because a change of zoom can move the content. At twice the
    // minimum the image is about 9611 × 1201, so (900, 40) lies inside the scrollable range and
    // needs no clamping.
    scroll.setContentOffset({900, 40});
    // Read back instead of computed, so later comparisons are with the value the scroll view
    // really took.
    const double zoom = scroll.zoomScale();
    // The cell for item 1 has to exist before it can be tapped. It is the candidate chosen above,
    // so the tap is a second choice of the same image and must not run the default framing again.
    screen->imagePickerView()->layoutIfNeeded();
    auto cell = screen->imagePickerView()->cellForItemAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    tap(*cell);
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), zoom);
    EXPECT_EQ(scroll.contentOffset(), (ui::Point{900, 40}));
    // Writes the live zoom and offset into the shared specs, which is how the next screen gets
    // them; the two controllers share nothing else here.
    screen->storeSpecs();
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    auto again = VoruzaPublishProjectCoverViewController::create();
    auto holder = GXNavigationController::createWithRootViewController(again);
    // The new screen gets the same bounds as the old one, so the window and the minimum zoom are
    // the same and the stored offset means the same place in the image.
    holder->view()->setFrame(window->bounds());
    window->setRootViewController(holder);
    ASSERT_TRUE(loaded(*again));
    EXPECT_EQ(*again->cropImageView()->urlPath(), *screen->urlPathForCoverAtIndex(1));
    EXPECT_DOUBLE_EQ(again->cropImageScrollView()->zoomScale(), zoom);
    EXPECT_EQ(again->cropImageScrollView()->contentOffset(), (ui::Point{900, 40}));

    // The reset's values: −1 clamps to the minimum, the unset offset centres.
    specs->setCoverImageZoomScale(-1);
    // Both values are replaced before the positioning call, which reads them from the specs. With
    // just one replaced, the result would mix the default with the old framing.
    specs->setCoverImageContentOffset(kVoruzaPublishProjectCoverInvalidOffsetPoint);
    again->sizeAndPositionCropImageViewUsingDefaults(false);
    auto& reset = *again->cropImageScrollView();
    EXPECT_DOUBLE_EQ(reset.zoomScale(), reset.minimumZoomScale());
    // The width now overflows: 1.2014 × 4000 ≈ 4805.7, less 768 and halved, is about 2018.9. The
    // expectation uses the actual zoom, so the tolerance has to cover floating-point error alone.
    EXPECT_NEAR(reset.contentOffset().x, (reset.zoomScale() * 4000 - 768) / 2, 1e-9);
    // Fingers spread apart zoom the image; a drag moves it.
    {
        // The same spread as before, but now with a framing stored in the specs, so this shows
        // that stored values do not pin the image against the fingers.
        const double before = reset.zoomScale();
        const ui::Point mid = middleOf(*again->containerView());
        auto fingers = touches.downAll({{mid.x - 40, mid.y}, {mid.x + 40, mid.y}});
        for (int step = 1; step <= 5; ++step) {
            touches.advance(0.02);
            touches.move(
                {{fingers[0], {mid.x - 40 - 12 * step, mid.y}}, {fingers[1], {mid.x + 40 + 12 * step, mid.y}}});
        }
        touches.up(fingers);
        scope.advance(0.5);
        EXPECT_GT(reset.zoomScale(), before * 1.3) << "pinched";
        const ui::Point offset = reset.contentOffset();
        // A finger moving left moves the content left, so the offset grows. Of the 60 points
        // travelled 30 must arrive, which allows for the distance before a drag is recognised.
        touches.drag({mid.x, mid.y}, {mid.x - 60, mid.y - 30});
        scope.advance(3); // any glide ends
        EXPECT_GT(reset.contentOffset().x, offset.x + 30) << "dragged";
    }
}

// Candidates by what the specs hold; a chosen index past the end falls back on the first project image.
TEST_F(ProjectCoverTest, TheStripHoldsTheStartingCoverTheProjectsImagesAndTheAddedOnesAndNoneLeavesNextOff)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    window->setFrame({0, 0, 1024, 768});
    {
        SCOPED_TRACE("a starting cover alone");
        // No project images at all, so the one candidate can come from nowhere but the host's
        // cover.
        auto screen = openCover({}, markedPage(640, 480));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(loaded(*screen));
        EXPECT_EQ(stripItems(*screen), 1);
        EXPECT_EQ(screen->urlPathForCoverAtIndex(0),
                  VoruzaPublishProjectSpecs::sharedSpecs()->startingCoverImagePath());
        EXPECT_TRUE(screen->nextItem()->isEnabled());
    }
    {
        SCOPED_TRACE("none");
        clearFacade();
        auto screen = openCover({});
        ASSERT_TRUE(screen);
        // The count lays out the strip as well, which the footer check further down depends on.
        EXPECT_EQ(stripItems(*screen), 0);
        // An empty strip is told apart from a choice of item 0 by a special index value, and Next
        // stays off because there is nothing to cut.
        EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex(),
                  kVoruzaPublishProjectCoverNoChosenIndex);
        EXPECT_FALSE(screen->nextItem()->isEnabled());
        ASSERT_TRUE(screen->imagePickerFooterView()) << "the add box alone";
        EXPECT_EQ(screen->imagePickerFooterView()->accessibilityLabel(), std::optional<std::string>("Add Cover"));
        png("project_cover_empty");

        // A photo from the album then shows in the strip, chosen, and in the window.
        screen->assetPickerControllerDidFinishPickingMediaWithInfo(
            *ui::AssetPickerController::create(GXViewController::create()),
            {ui::ImagePickerMediaInfo{std::nullopt, coverTestQuadrants(600, 400)}});
        // The picker passed above was created for the call and not presented, so this exercises
        // the result handler alone. The photo has to be loaded before the window and Next can be
        // checked.
        ASSERT_TRUE(loaded(*screen));
        EXPECT_EQ(stripItems(*screen), 1);
        auto cell = screen->imagePickerView()->cellForItemAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->isSelected());
        EXPECT_FALSE(
            std::static_pointer_cast<VoruzaPublishProjectCoverCollectionViewCell>(cell)->overlayView()->isHidden());
        EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex(), 0u);
        EXPECT_FALSE(screen->cropImageView()->image().isNull());
        EXPECT_TRUE(screen->nextItem()->isEnabled());
        png("project_cover_photo_added");
    }
    {
        SCOPED_TRACE("a stored index past the end");
        clearFacade();
        // The pointer is taken before the screen opens and used after it, so the checks count on
        // the facade filling this shared object rather than putting another in its place.
        auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
        auto screen = openCover({markedPage(300, 200), markedPage(200, 300)});
        ASSERT_TRUE(screen);
        // Marks the framing as stored, so that the index set next counts as an earlier choice.
        // With two images the valid indexes are 0 and 1, and 7 is well past them.
        specs->setCoverImageSpecsExist(true);
        specs->setCoverImageChosenIndex(7);
        auto again = VoruzaPublishProjectCoverViewController::create();
        (void)again->view();
        // The correction is written back to the specs and not just applied to the picture shown,
        // so whatever reads the index later gets a valid one. Loading the view, just above, is
        // what triggers it.
        EXPECT_EQ(specs->coverImageChosenIndex(), 0u);
        EXPECT_EQ(again->cropImageView()->urlPath(), std::optional<std::string>(specs->projectImagePaths()->front()));
    }
}

// Strip widths come from the files' headers: a cut file whose header is whole still has its width.
TEST_F(ProjectCoverTest, StripCellsAreAsWideAsTheHeadersSayBetween44And150)
{
    // The square shows the rule: 97 − 16 = 81 on the pad and 73 − 16 = 57 on the phone, so the
    // width is the aspect times the strip's height less 16. The wide picture would get 4 × 81 =
    // 324 and is held at 150; the narrow one would get 8.1 and is raised to 44.
    const std::string wide = writePicture(markedPage(4000, 1000), "wide.png");
    const std::string narrow = writePicture(markedPage(100, 1000), "narrow.png");
    const std::string square = writePicture(markedPage(500, 500), "square.png");
    const std::string cut = dir + "/cut.png";
    {
        // A PNG begins with an 8-byte signature and a 25-byte IHDR chunk that carries the size, so
        // 64 bytes keep the dimensions and lose nearly all of the pixel data. A full decode of
        // this file would fail.
        std::ifstream in(wide, std::ios::binary);
        std::string head(64, '\0');
        in.read(head.data(), 64);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the widths are read.
        std::ofstream(cut, std::ios::binary) << head;
    }
    std::ofstream(dir + "/text.png") << "no picture here";
    struct Row {
        std::string path;
        double pad, phone;
    } rows[] = {
        {wide, 150, 150},
        {narrow, 44, 44},
        {square, 81, 57},
        {cut, 150, 150},
        {dir + "/text.png", 44, 44},
        {dir + "/missing.png", 44, 44},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // A file whose size can't be read, be it text or missing, gets the lower limit of 44. The
        // cell stays wide enough to tap and the caller has no error to handle.
        EXPECT_EQ(VoruzaPublishProjectCoverViewController::stripWidthForFile(row.path, 97), row.pad);
        EXPECT_EQ(VoruzaPublishProjectCoverViewController::stripWidthForFile(row.path, 73), row.phone);
    }
}

// A strip of 50 candidates of mixed shapes, on a pad, with the add box at its end.
TEST_F(ProjectCoverTest, AStripOfFiftyMixedCandidatesScrollsToItsAddBox)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    window->setFrame({0, 0, 1024, 768});
    // The three shapes hit both limits and the range between: 400 × 120 is held at 150, 120 × 400
    // is raised to 44 and the square gets 81. With 17, 17 and 16 of them the cells alone add up to
    // 4594 points, so the strip must scroll on a 1024-point view.
    std::vector<cg::Image> pages;
    for (int i = 0; i < 50; ++i)
        pages.push_back(i % 3 == 0   ? markedPage(400, 120)
                        : i % 3 == 1 ? markedPage(120, 400)
                                     : coverTestQuadrants(200, 200));
    auto screen = openCover(pages);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    EXPECT_EQ(stripItems(*screen), 50);
    // The visible cells are asked for afresh on each poll, so cells that come or go meanwhile are
    // taken into account. The wait keeps half-loaded cells out of the picture written below.
    ASSERT_TRUE(untilOnTheClock([&] {
        for (const auto& cell : screen->imagePickerView()->visibleCells())
            if (!std::static_pointer_cast<VoruzaPublishProjectCoverCollectionViewCell>(cell)->imageView()->isLoaded())
                return false;
        return true;
    }));
    scope.advance(1);
    png("project_cover_strip_fifty");
    auto& strip = *screen->imagePickerView();
    // Each candidate fills its cell, cropped to it.
    for (const auto& cell : strip.visibleCells())
        if (auto cover = std::dynamic_pointer_cast<VoruzaPublishProjectCoverCollectionViewCell>(cell))
            EXPECT_TRUE(cover->imageView()->clipsToBounds());
    // The largest offset is the content's width less the visible width; there the footer is in
    // view, and the layout pass that follows brings it into being.
    strip.setContentOffset({strip.contentSize().width - strip.bounds().width(), 0});
    strip.layoutIfNeeded();
    ASSERT_TRUE(screen->imagePickerFooterView());
    EXPECT_EQ(screen->imagePickerFooterView()->frame().width(), 88);
    // The box is inset by 8 at the top and bottom and on the right, but not on the left: 88 − 8 =
    // 80 wide, and 16 less than the footer in height.
    const ui::Rect box = screen->imagePickerFooterView()->boxView()->frame();
    EXPECT_EQ(box.minY(), 8);
    EXPECT_EQ(box.width(), 80) << "8 narrower on the right";
    EXPECT_EQ(box.height(), screen->imagePickerFooterView()->bounds().height() - 16);
    EXPECT_EQ(screen->imagePickerFooterView()->imageView()->frame(), (ui::Rect{0, 0, box.width(), box.height()}))
        << "the plus fills the box";
}

// The add sheet lists the sources the options and the device allow; on a pad it is a popover from the box.
// Denied access shows the alerts.
TEST_F(ProjectCoverTest, TheAddSheetOffersTheAllowedSourcesAndDeniedAccessAlerts)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    window->setFrame({0, 0, 1024, 768});
    // The resources value is a set of bits: 1 is the cloud entry, 2 the camera and 4 the album, so
    // 6 means camera and album. The camera needs its bit and a device that has one, which is why
    // the second row loses it with 7 still set. Cancel closes the list in each row.
    struct Row {
        const char* name;
        std::int64_t resources;
        bool camera;
        std::vector<std::string> titles;
    } rows[] = {
        {"all", 7, true, {"Camera", "Photo Album", "Cirrane", "Cancel"}},
        {"no camera on the device", 7, false, {"Photo Album", "Cirrane", "Cancel"}},
        {"cloud only", 1, true, {"Cirrane", "Cancel"}},
        {"camera and album", 6, true, {"Camera", "Photo Album", "Cancel"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        // Set before the box is tapped, since the sheet's entries depend on the device having a
        // camera.
        photos.camera->available = row.camera;
        auto screen =
            openCover({markedPage(400, 300)}, std::nullopt, VoruzaPublishProjectEditingOptionCover, row.resources);
        ASSERT_TRUE(screen);
        // Called for its layout pass; the count is of no interest here, but without the pass the
        // footer may not exist yet.
        stripItems(*screen);
        auto footer = screen->imagePickerFooterView();
        ASSERT_TRUE(footer);
        tap(*footer->boxView());
        auto sheet = shownAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(actionTitles(*sheet), row.titles);
        auto* popover = sheet->popoverPresentationController();
        ASSERT_TRUE(popover);
        EXPECT_EQ(popover->sourceView(), screen->containerView());
        // The footer lives in the strip's coordinates and the popover is anchored in the
        // container's, so the frame has to be converted. The strip lies below the container, so
        // the resulting rectangle is outside the container's bounds, and that is expected.
        const ui::Rect box = footer->superview()->convertRectToView(footer->frame(), screen->containerView().get());
        EXPECT_EQ(popover->sourceRect(), box);
        // Compared as a std::string, because == on two const char pointers would compare
        // addresses.
        if (std::string(row.name) == "all") {
            png("project_cover_add_sheet");
            // It follows the box when moved.
            auto& strip = *screen->imagePickerView();
            strip.setContentOffset({strip.contentOffset().x + 0, 0});
            ui::Rect moved{};
            std::shared_ptr<ui::View> in;
            // The rectangle goes in empty and is filled by the handler, so equality with the box
            // shows that the handler wrote it.
            screen->popoverPresentationControllerWillRepositionPopoverToRect(*popover, moved, in);
            EXPECT_EQ(moved, box);
        }
        // The sheet is closed and given time to go before the next row starts, so shownAlert
        // cannot find this row's sheet again.
        sheet->dismissViewControllerAnimated(false);
        scope.advance(0.5);
    }

    // Denied: the camera's refusal comes off the main thread and alerts on it; the library's alerts at once.
    clearFacade();
    photos.camera->available = true;
    // An undetermined status makes the screen ask for access, and the scripted answer is then no.
    // A status of Denied from the start would skip the asynchronous answer that this part is
    // about.
    photos.camera->status = ui::AuthorizationStatus::NotDetermined;
    photos.camera->grantsAccess = false;
    auto screen = openCover({markedPage(400, 300)});
    ASSERT_TRUE(screen);
    screen->getImageFromCamera();
    // Blocks until the answer has been given on the other thread, while the manual clock stands
    // still. The alert's absence below therefore means it was not shown straight from that thread,
    // and not that the answer was still on its way; advancing the clock then lets the main thread
    // show it.
    photos.camera->waitForAnswers();
    EXPECT_NE(photos.camera->answeredOn.load(), std::this_thread::get_id());
    EXPECT_FALSE(shownAlert()) << "not from the camera's queue";
    scope.advance(0.5);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("Error"));
    EXPECT_EQ(alert->message(), std::optional<std::string>("Access to the camera is currently disabled. Please check "
                                                           "your privacy settings and try again."));
    alert->dismissViewControllerAnimated(false);
    scope.advance(0.5);

    auto denied = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
    // Already refused, so no request is made and there is no answer to wait for.
    denied->status = ui::AuthorizationStatus::Denied;
    ui::AssetsLibrary::setSource(denied);
    screen->getImageFromAlbum();
    scope.advance(0.5);
    alert = shownAlert();
    ASSERT_TRUE(alert);
    // The refusal must stop the flow as well as report it: no picker may be open along with the
    // alert.
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::AssetPickerController>(overNavigation()));
    ui::AssetsLibrary::setSource(photos.library);
}

// The camera: granted access shows it wrapped in the kit's navigation; its photo becomes the chosen candidate
// once it has closed. The album: the picker above the screen, three photos three candidates.
TEST_F(ProjectCoverTest, ACameraPhotoAndAlbumPhotosBecomeChosenCandidates)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    window->setFrame({0, 0, 375, 667});
    auto screen = openCover({markedPage(400, 300)});
    ASSERT_TRUE(screen);
    screen->getImageFromCamera();
    scope.advance(1);
    auto holder = std::dynamic_pointer_cast<GXNavigationController>(overNavigation());
    ASSERT_TRUE(holder);
    auto camera = std::dynamic_pointer_cast<GXCameraController>(holder->topViewController());
    ASSERT_TRUE(camera);
    // The photo is handed over by calling the delegate method directly, with the camera still
    // presented. The new candidate is chosen after the dismissal, so the index is checked once
    // before and once after the clock moves.
    screen->cameraPickerController(*camera, coverTestQuadrants(640, 480));
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex(), 0u) << "chosen after it closes";
    scope.advance(1);
    EXPECT_FALSE(overNavigation());
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex(), 1u);
    // The added covers are kept in a list of their own. It holds 1 entry while the strip holds 2,
    // because the strip puts the project's image in front; the new photo therefore has index 1.
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->coverImagePaths()->count(), 1u);
    EXPECT_EQ(stripItems(*screen), 2);

    auto library = std::make_shared<ui::testing::ScriptedLibrary>(nullptr); // authorised, no albums
    ui::AssetsLibrary::setSource(library);
    screen->getImageFromAlbum();
    scope.advance(1);
    auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(overNavigation());
    // The message names whatever is presented and the access status, since a missing picker could
    // come from a refusal as well as from a failed presentation.
    ASSERT_TRUE(picker) << (overNavigation() ? overNavigation()->className() : "nothing") << " "
                        << int(ui::AssetsLibrary::authorizationStatus());
    EXPECT_TRUE(std::dynamic_pointer_cast<GXAlbumPickerController>(picker->viewControllers().front()));
    screen->assetPickerControllerDidFinishPickingMediaWithInfo(
        *picker, {ui::ImagePickerMediaInfo{std::nullopt, markedPage(100, 100)},
                  ui::ImagePickerMediaInfo{std::nullopt, markedPage(200, 100)},
                  ui::ImagePickerMediaInfo{std::nullopt, markedPage(100, 200)}});
    scope.advance(1);
    EXPECT_FALSE(overNavigation());
    // Two candidates and three new ones make five, and the last one picked is chosen, index 4.
    EXPECT_EQ(stripItems(*screen), 5);
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageChosenIndex(), 4u);
    const auto last = screen->urlPathForCoverAtIndex(4);
    ASSERT_TRUE(last);
    // The third photo is the only one of 100 × 200, so its size at index 4 shows that the picking
    // order was kept. The size is read from the file, which shows that the photo was written out
    // too.
    EXPECT_EQ(cg::imagePixelSizeOfFile(*last), (cg::ImagePixelSize{100, 200}));
    EXPECT_EQ(std::filesystem::path(*last).extension(), ".jpg");
    ui::AssetsLibrary::setSource(photos.library);
}

// Next on a quadrant image framed at the minimum: a 404 × 316 bitmap of what the window showed (PIL's crop and
// resize of the same file), sent as the project's cover when no info step follows.
TEST_F(ProjectCoverTest, NextCutsTheWindowToFourHundredFourByThreeSixteenAndPublishesItAsTheCover)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    window->setFrame({0, 0, 1024, 768});
    // Framed at the minimum a 1200 × 600 image shows its full height: the window holds the centred 767 × 600.
    auto screen = openCover({coverTestQuadrants(1200, 600)});
    ASSERT_TRUE(screen);
    ASSERT_TRUE(loaded(*screen));
    ASSERT_TRUE(screen->nextItem()->isEnabled());
    png("project_cover_quadrants");
    // The project's own file is compared, and not the picture in memory, so that PIL and the
    // screen start from the same pixels.
    const std::string source = VoruzaPublishProjectSpecs::sharedSpecs()->projectImagePaths()->front();
    scope.advance(0.5);
    // A real touch on the bar item, so the item's enabled state and action are covered too. The
    // crop is read straight after it without moving the clock, so it has to be ready by the time
    // the tap returns.
    touches.tap(middleOf(*screen->nextItem()->view()));
    const auto cropped = VoruzaPublishProjectSpecs::sharedSpecs()->coverImageCropped();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->width(), 404);
    EXPECT_EQ(cropped->height(), 316);
    const std::string ours = writePicture(*cropped, "ours.png");
    // The expected window is 600 × 404 / 316 ≈ 767.1 source pixels wide, from x ≈ 216.5 to 983.5.
    // Samples 12 apart give 34 × 26 = 884 points, and one is bad if a channel is off by more than
    // 40. That allows for different resampling near the quadrant edges, while a wrong quadrant
    // differs by 180 or more.
    const std::string script = "import sys\nfrom PIL import Image\n"
                               "src = Image.open(sys.argv[1]).convert('RGB')\n"
                               "w = 600 * 404 / 316\n"
                               "want = src.crop(((1200 - w) / 2, 0, (1200 + w) / 2, 600)).resize((404, 316))\n"
                               "got = Image.open(sys.argv[2]).convert('RGB')\n"
                               "bad = 0\n"
                               "for y in range(4, 316, 12):\n"
                               "    for x in range(4, 404, 12):\n"
                               "        a, b = want.getpixel((x, y)), got.getpixel((x, y))\n"
                               "        bad += max(abs(a[i] - b[i]) for i in range(3)) > 40\n"
                               "print(bad)\n";
    // The whole output is compared, so a script that stops with an error fails the test as well as
    // one that counts bad samples.
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " + source + " " +
                               ours),
              "0\n")
        << "samples off PIL's crop";

    // Publishing goes over the loopback network, so the host's last callback is awaited before the
    // server's requests are read. On a timeout the message lists the callbacks that did arrive.
    ASSERT_TRUE(untilOnTheClock([&] {
        return !host->calls.empty() && host->calls.back() == "projectPublishDidComplete";
    })) << ::testing::PrintToString(host->calls);
    const auto puts = server.requestsTo("/v2/project/editor/1000");
    ASSERT_FALSE(puts.empty());
    // The body is binary multipart data, which can't go through a command line, so it reaches the
    // script as a file.
    const std::string body = dir + "/details.bin";
    std::ofstream(body, std::ios::binary) << puts[0].body;
    // The server keeps the content type apart from the body, and the boundary is in it. The script
    // puts that header back in front so that the email parser can split the parts, then prints the
    // size of each part that has a file name. One line of output thus also means that just one
    // file was sent.
    const std::string parts = "import sys, email, email.policy, io\nfrom PIL import Image\n"
                              "raw = open(sys.argv[2], 'rb').read()\n"
                              "msg = email.message_from_bytes(b'Content-Type: ' + sys.argv[1].encode() + "
                              "b'\\r\\n\\r\\n' + raw, policy=email.policy.HTTP)\n"
                              "for part in msg.iter_parts():\n"
                              "    if part.get_filename():\n"
                              "        im = Image.open(io.BytesIO(part.get_payload(decode=True)))\n"
                              "        print(im.size[0], im.size[1])\n";
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(parts) + " " +
                               ns::testing::shellQuoted(publish_testing::sentType(puts[0])) + " " + body),
              "404 316\n");
}

// With the info step after it, Next pushes the form; pushed after the module list the screen keeps its back item.
TEST_F(ProjectCoverTest, TheModuleListsNextReachesTheCoverAndItsNextTheInfoForm)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    window->setFrame({0, 0, 1024, 768});
    auto list = open({markedPage(400, 300)}, 14);
    ASSERT_TRUE(list);
    list->goContinue();
    // The list does its own work before it pushes the next step, so the cover is polled for
    // instead of expected after a fixed time.
    ASSERT_TRUE(untilOnTheClock([&] { return cover_() != nullptr; }));
    auto screen = cover_();
    EXPECT_EQ(navigation()->topViewController(), screen);
    // A left item of the screen's own would take the place of the navigation's back button, and
    // the user could not return to the module list.
    EXPECT_FALSE(screen->navigationItem()->leftBarButtonItem()) << "the back item stays";
    EXPECT_EQ(screen->title(), std::optional<std::string>("Select a Cover"));
    screen->goContinue();
    scope.advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishProjectInfoViewController>(navigation()->topViewController()));
    // The crop is stored in the specs on the way to the form, so it is there for whatever
    // publishes later, with no need for the cover screen.
    EXPECT_TRUE(VoruzaPublishProjectSpecs::sharedSpecs()->coverImageCropped());
}

} // namespace

namespace {

// The module list's Albums button: the picker above the list; three photos give three image modules at the end,
// written as JPEG files into the editor's folder, and the picker closes.
TEST_F(ProjectCoverTest, TheAlbumsButtonAppendsAModuleForEachPickedPhotoAndClosesThePicker)
{
    // Installed before the list opens, so access counts as granted from the first question on.
    ui::AssetsLibrary::setSource(std::make_shared<ui::testing::ScriptedLibrary>(nullptr)); // authorised
    auto list = open({markedPage(400, 300)}, 14, 4);
    ASSERT_TRUE(list);
    // The value 4 leaves the album as the one source, so the toolbar has a single button and the
    // search below can't pick another.
    EXPECT_EQ(toolbarButtons(*list), std::vector<std::string>{"Albums"});
    // The buttons sit one level down, inside holders. The loops run to the end and keep the last
    // cast, which is enough with one button. The raw pointer is owned by the toolbar and is good
    // as long as the list is.
    ui::Button* albums = nullptr;
    for (const auto& holder : list->toolbarView()->subviews())
        for (const auto& button : holder->subviews())
            albums = dynamic_cast<ui::Button*>(button.get());
    ASSERT_TRUE(albums);
    list->changeToEditMode(); // the toolbar shows in edit mode
    scope.advance(1);
    tap(*albums);
    scope.advance(0.5);
    auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(overNavigation());
    ASSERT_TRUE(picker);
    list->assetPickerControllerDidFinishPickingMediaWithInfo(
        *picker, {ui::ImagePickerMediaInfo{std::nullopt, markedPage(100, 100)},
                  ui::ImagePickerMediaInfo{std::nullopt, markedPage(200, 100)},
                  ui::ImagePickerMediaInfo{std::nullopt, markedPage(100, 200)}});
    scope.advance(1);
    EXPECT_FALSE(overNavigation()) << "the picker closed";
    // One module from the opening page and three from the photos.
    ASSERT_EQ(list->items().size(), 4u);
    // The new modules go to the end in picking order, so the last one must be the 100 × 200 photo.
    // Item and path are both checked before the path is dereferenced.
    auto last = std::dynamic_pointer_cast<VoruzaPublishProjectTableItem>(list->items().back());
    ASSERT_TRUE(last && last->imagePath);
    EXPECT_EQ(cg::imagePixelSizeOfFile(*last->imagePath), (cg::ImagePixelSize{100, 200}));
    // Files belonging to the editor must lie in its temporary folder, so the directory is compared
    // with the one the shared specs name.
    EXPECT_EQ(std::filesystem::path(*last->imagePath).parent_path(),
              std::filesystem::path(*VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory()));
    png("project_modules_added_from_album");
    ui::AssetsLibrary::setSource(photos.library);
}

} // namespace

namespace {

// The module list's camera (scripted): a refusal answered off the main thread alerts on it; a photo pushes the
// crop screen, not animated, with the camera's aspect; the crop's result becomes a module and the camera closes;
// the camera's album button opens the picker above it.
TEST_F(ProjectCoverTest, TheCameraPhotoIsCroppedIntoAModuleAndARefusalAlertsOnTheMainThread)
{
    // Set before the first request, since the status decides whether the user is asked at all and
    // grantsAccess decides the answer.
    photos.camera->status = ui::AuthorizationStatus::NotDetermined;
    photos.camera->grantsAccess = false;
    auto list = open({markedPage(400, 300)}, 14, 2);
    ASSERT_TRUE(list);
    EXPECT_EQ(toolbarButtons(*list), std::vector<std::string>{"Camera"});
    list->addContentCamera();
    // The answer has been given once this returns, but the main thread has not run its share yet,
    // so the alert must still be absent until the clock moves.
    photos.camera->waitForAnswers();
    EXPECT_NE(photos.camera->answeredOn.load(), std::this_thread::get_id());
    EXPECT_FALSE(shownAlert()) << "not from the camera's queue";
    scope.advance(0.5);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), std::optional<std::string>("Error"));
    alert->dismissViewControllerAnimated(false);
    scope.advance(0.5);

    // The same list is tried again with access granted, which shows that a refusal leaves it
    // usable.
    photos.camera->grantsAccess = true;
    photos.camera->status = ui::AuthorizationStatus::Authorized;
    list->addContentCamera();
    scope.advance(1);
    auto holder = std::dynamic_pointer_cast<GXNavigationController>(overNavigation());
    ASSERT_TRUE(holder);
    auto camera = std::dynamic_pointer_cast<GXCameraController>(holder->topViewController());
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->showsAspectRatio());
    // The camera's aspect has to be set before the photo is handed over, because the crop screen
    // takes it at that moment; 1 arrives there as the square.
    camera->setAspectRatio(1);
    list->cameraPickerController(*camera, markedPage(900, 600));
    // Looked up before the clock moves: an animated push would still need time, so finding the
    // screen on top now shows that it was pushed without one.
    auto crop = std::dynamic_pointer_cast<VoruzaPublishCropViewController>(holder->topViewController());
    ASSERT_TRUE(crop) << "pushed at once";
    EXPECT_EQ(crop->aspectRatio(), VoruzaPublishCropAspectSquare);
    scope.advance(1);
    png("project_camera_crop");
    crop->goCrop();
    scope.advance(1);
    EXPECT_FALSE(overNavigation()) << "the camera closed";
    ASSERT_EQ(list->items().size(), 2u);
    auto added = std::dynamic_pointer_cast<VoruzaPublishProjectTableItem>(list->items().back());
    ASSERT_TRUE(added && added->imagePath);
    // The largest square in a 900 × 600 photo has a side of 600. A result near that size shows
    // that the crop works on the photo's pixels and not on the smaller picture on screen; one
    // pixel is left for rounding.
    const auto size = cg::imagePixelSizeOfFile(*added->imagePath);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, size->height) << "square";
    EXPECT_NEAR(size->width, 600, 1) << "at the photo's own resolution";

    auto library = std::make_shared<ui::testing::ScriptedLibrary>(nullptr); // authorised
    ui::AssetsLibrary::setSource(library);
    list->addContentCamera();
    scope.advance(1);
    // The first camera has closed by now, so holder and camera are fetched again; the old pointers
    // would refer to controllers that are no longer presented.
    holder = std::dynamic_pointer_cast<GXNavigationController>(overNavigation());
    ASSERT_TRUE(holder);
    camera = std::dynamic_pointer_cast<GXCameraController>(holder->topViewController());
    ASSERT_TRUE(camera);
    list->cameraPickerControllerShouldShowSavedPhotos(*camera);
    scope.advance(1);
    // Asked of the camera's holder and not through overNavigation(), which would return the holder
    // itself: the picker is one level higher, and the camera stays open beneath it.
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::AssetPickerController>(holder->presentedViewController()))
        << "the picker above the camera";
    ui::AssetsLibrary::setSource(photos.library);
}

} // namespace
