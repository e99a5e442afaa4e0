/*
 * Tests the image tool bar inside a window that holds the canvas container, with touches sent
 * through a touch driver and animations played by running the main loop. The first fixture covers
 * the strip itself: its layout, its controls, how it shows and hides, and which touches it lets
 * through to the canvas. The second adds a scripted storage server, file and market browsers and
 * an account, and follows a pick from a menu row to the placed picture. A pick shows the progress
 * indicator once and hides it once when its last item ends, failed or not, so the tests wait on
 * the host's hide count. The bar keeps its menu and image source until then and has to release
 * both afterwards.
 */
#include "app/drawing/views/ImageControllerView.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "analytics/RVQMobile.h"
#include "analytics/testing/RVQMobileRecorder.h"
#include "app/drawing/commands/AppModeCommands.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/ImageSourceDelegate.h"
#include "app/drawing/tests/ScreenFixtures.h"
#include "app/organizer/base/PellocRenditionView.h"
#include "app/tools/base/BasePopoverMenuBackgroundView.h"
#include "imagepanel/sources/MYRImageSourceMenuStrategy.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/utils/TWKUIUtilities.h"
#include "model/assets/VoruzaSelection.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/testing/ScriptedAssetBrowser.h"
#include "ui/market/testing/ScriptedMarketAsset.h"
#include "ui/market/testing/ScriptedMarketBrowser.h"

#include <set>

using namespace screen_testing;

namespace {

// The root view controller's part for the drawing screen.
class Host : public DrawingScreenHost {
public:
    std::shared_ptr<PellocContainerView> pellocContainerView() const override { return container; }
    void showProgressIndicator() override { ++shows; }
    void hideProgressIndicator() override { ++hides; }
    std::shared_ptr<PellocContainerView> container;
    // Counted separately, so that a test can see an indicator shown twice or one that is still up.
    int shows = 0, hides = 0;
};

// A file of the scripted storage server: its rendition is the file itself, fetched on a worker and handed to
// the main queue, as the storage client does.
class LoopbackStorageFile : public VoruzaAssetFile {
public:
    // The url is kept as text and parsed at each request; it has to be a valid one, because the
    // parsed value is used without a check.
    LoopbackStorageFile(std::string name, std::string url) : name_(std::move(name)), url_(std::move(url)) {}
    std::string name() const override { return name_; }
    void getRenditionWithType(int, cg::Size, int, ProgressBlock, CompletionBlock onCompletion, CancellationBlock,
                              ErrorBlock onError) override
    {
        const ns::URL url = *ns::URL::URLWithString(url_);
        // The blocks copy the url and the callbacks and do not capture this, so the file object
        // may be gone before the answer arrives.
        ns::dispatch::async(ns::dispatch::globalQueue(), [url, onCompletion, onError] {
            // The request blocks its thread, which is why it runs on a worker while the main loop
            // stays free to turn.
            const ns::SynchronousResponse answer = ns::sendSynchronousRequest(ns::URLRequest(url));
            // Callbacks go through the main queue, so they run when the test turns the main loop
            // and may touch views and the page.
            ns::dispatch::async(ns::dispatch::mainQueue(), [answer, onCompletion, onError] {
                // No response at all counts as status 0, so a lost connection takes the error
                // branch. There a transport error is passed on as it is; a plain bad status such
                // as 500 becomes a new error with that code.
                const long status = answer.response ? answer.response->statusCode() : 0;
                if (status == 200)
                    onCompletion(answer.body, false);
                else
                    onError(answer.error ? answer.error : ns::Error::create("LoopbackStorageFile", status));
            });
        });
    }

private:
    std::string name_, url_;
};

// The drawing screen in a window: the container, and over it the bar as the tools view adds it (hidden,
// over the whole screen).
class ImageToolBarTest : public ScreenTest {
public:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The host gets its container before it becomes the current one, so nobody can ask it for
        // a container it does not have.
        host->container = container;
        DrawingScreenHost::setCurrent(host);
        RVQMobile::setClient(analytics);
        window = ui::Window::create({0, 0, 1024, 768});
        window->addSubview(container);
        // As large as the window, and added after the container so that it lies over the canvas.
        bar = ImageControllerView::initWithFrame({0, 0, 1024, 768});
        bar->setHidden(true);
        window->addSubview(bar);
        window->makeKeyAndVisible();
        // The touch driver works on the window, so it is made once the window is complete.
        fingers.emplace(window);
        // The page is ready: no veil over it.
        container->canvasView()->setContentsAreReady(true);
        // Leaves time for the first layout and any opening animation to finish before a test
        // measures or taps.
        runFor(0.3);
    }
    // Undone roughly in reverse. The touch driver goes before its window, the views leave the
    // window before it is released, and the global host and analytics client are cleared so that
    // the next test does not meet objects of this one. The base fixture, whose container is still
    // used here, is torn down last.
    void TearDown() override
    {
        fingers.reset();
        bar->removeFromSuperview();
        container->removeFromSuperview();
        bar.reset();
        window.reset();
        ns::testing::SharedInstance<ui::Application>::drop();
        host->container.reset();
        RVQMobile::setClient(nullptr);
        DrawingScreenHost::setCurrent({});
        ScreenTest::TearDown();
    }
    ui::Point centreInWindow(const ui::View& view) const
    {
        // A null target view means window coordinates, which are what the touch driver and the
        // window's hitTest take.
        return view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    }
    void enterImageMode()
    {
        AppModeCommands::setAppMode(AppMode::Image);
        // Lets the bar finish rising, since taps are aimed at the place where its controls come to
        // rest.
        runFor(0.25);
    }
    // Compares the address of the pixel data, so two icons that merely look alike do not match.
    bool showsIcon(const cg::Image& icon) const { return bar->sendToButton()->imageForState(0).data() == icon.data(); }
    void writeScreen(const std::string& name)
    {
        image_testing::writePng(ca::Compositor::renderImage(*window->layer()), name);
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<RVQMobileRecorder> analytics = std::make_shared<RVQMobileRecorder>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ImageControllerView> bar;
    std::optional<ui::testing::TouchDriver> fingers;
};

} // namespace

TEST_F(ImageToolBarTest, TheStripIsLaidOutByItsTable)
{
    const auto& strip = bar->containerView();
    // The Done label is measured with its own font and rounded up to a whole point, so the
    // expected layout follows the font instead of a fixed width.
    const double doneWidth = std::ceil(twk::sizeForString("Done", ViewConstants::uiLightFontWithSize(17)).width);
    // x, y, width of each control in the strip, left to right, dividers included.
    const double slider = 10 + 48 + 1 + 19 + 48 + 16;
    // The slider starts at 142, so the send button is at 142 + 225 + 15 + 1 = 383, the delete
    // button at 432 and Done at 499.
    const double sendTo = slider + 225 + 15 + 1;
    const double del = sendTo + 48 + 1;
    const double done = del + 48 + 1 + 18;
    const ui::Rect want[] = {
        {10, 0, 48, 44},
        {58, 0, 1, 44},
        {78, 0, 48, 44},
        {slider, 5, 225, ui::Slider::kHeight},
        {slider + 225 + 15, 0, 1, 44},
        {sendTo, 0, 48, 44},
        {sendTo + 48, 0, 1, 44},
        {del, 0, 48, 44},
        {del + 48, 0, 1, 44},
        {done, 0, doneWidth, 44},
    };
    // Checked before the loop, which uses the same index for the subviews and the table.
    ASSERT_EQ(strip->subviews().size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strip->subviews()[i]->frame(), want[i]);
    }
    EXPECT_EQ(strip->subviews()[0], bar->addButton());
    EXPECT_EQ(strip->subviews()[3], bar->opacitySlider());
    EXPECT_EQ(strip->subviews()[9], bar->doneButton());
    const double width = done + doneWidth + 21;
    // The strip ends 30 points above the bottom edge, so its top is at 768 - 44 - 30 = 694.
    EXPECT_EQ(strip->frame(), (ui::Rect{std::round((1024 - width) / 2), 768 - 44 - 30, width, 44}));
    // Half of the height of 44, which makes the ends of the strip round.
    EXPECT_EQ(strip->layer()->cornerRadius(), 22);
    EXPECT_EQ(strip->layer()->borderColor(), twk::UIColorWithHex(0xEDEDED, 1));
    // The left and top margins give way while the right and bottom ones keep their size. Growing
    // the bar by 200 by 100 therefore moves the strip by the full 200 in x and from 694 to 794 in
    // y.
    EXPECT_EQ(strip->autoresizingMask(),
              ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin);
    EXPECT_EQ(bar->addButton()->accessibilityLabel(), "addImageButton");
    EXPECT_EQ(bar->deleteButton()->accessibilityLabel(), "deleteImageButton");
    EXPECT_EQ(bar->doneButton()->currentTitle(), "Done");
    EXPECT_EQ(bar->opacitySlider()->minimumTrackTintColor(), ViewConstants::accentColor());
    EXPECT_EQ(bar->addButton()->imageView()->renderingMode(), ui::ImageRenderingMode::AlwaysTemplate);
    // A wider screen keeps the strip centred at the bottom.
    bar->setFrame({0, 0, 1224, 868});
    EXPECT_EQ(strip->frame().origin, (ui::Point{std::round((1024 - width) / 2) + 200, 868 - 44 - 30}));
}

TEST_F(ImageToolBarTest, TheControlsFollowTheSelectionAndSendToMovesTheImage)
{
    auto* image = insert(160, 120, 0x30A0D0);
    // Leaving image mode drops the selection, which is the state the disabled controls are tested
    // in.
    AppModeCommands::setAppMode(AppMode::Drawing);
    runFor(0.25);
    ASSERT_EQ(editState->selectedImage(), nullptr);
    // The four differ in type, so they are cast to Control to share one list. Adding an image and
    // Done need no selection and stay enabled.
    for (const auto& control : {std::static_pointer_cast<ui::Control>(bar->sendToButton()),
                                std::static_pointer_cast<ui::Control>(bar->deleteButton()),
                                std::static_pointer_cast<ui::Control>(bar->opacitySlider()),
                                std::static_pointer_cast<ui::Control>(bar->opacityButton())})
        EXPECT_FALSE(control->isEnabled());
    EXPECT_TRUE(bar->addButton()->isEnabled());
    EXPECT_TRUE(bar->doneButton()->isEnabled());
    EXPECT_TRUE(showsIcon(bar->sendToForegroundImage()));
    EXPECT_EQ(bar->sendToButton()->accessibilityLabel(), "sendToForegroundButton");

    // Image mode selects the picture, which is on the background layer; take it to the foreground.
    enterImageMode();
    ASSERT_FALSE(bar->isHidden());
    ASSERT_EQ(editState->selectedImage(), image);
    EXPECT_TRUE(bar->sendToButton()->isEnabled());
    fingers->tap(centreInWindow(*bar->sendToButton()));
    ASSERT_EQ(editState->selectedImageLayer(), &layer(2));
    // The button offers the opposite of where the image is now: on layer 2 it shows the icon and
    // label for the background.
    EXPECT_TRUE(showsIcon(bar->sendToBackgroundImage()));
    EXPECT_EQ(bar->sendToButton()->accessibilityLabel(), "sendToBackgroundButton");
    // Lets running animations settle before the window is drawn to a file. The picture is for
    // looking at; nothing is checked against it.
    runFor(0.5);
    writeScreen("image_tool_bar_foreground_selected");
    // And back behind the drawing.
    fingers->tap(centreInWindow(*bar->sendToButton()));
    EXPECT_EQ(image->parent(), &layer(0));
    EXPECT_TRUE(showsIcon(bar->sendToForegroundImage()));
}

TEST_F(ImageToolBarTest, ATapOnTheSliderTrackSetsTheOpacityThere)
{
    auto* image = insert(160, 120, 0x30A0D0);
    enterImageMode();
    const auto& slider = bar->opacitySlider();
    EXPECT_EQ(slider->value(), 1);
    // Three quarters along the track, converted to window coordinates. The track runs from 0 to 1,
    // so the tap stands for an opacity of 0.75.
    const ui::Point at =
        slider->convertPointToView({slider->bounds().width() * 0.75, slider->bounds().height() / 2}, nullptr);
    fingers->tap(at);
    EXPECT_NEAR(image->opacity(), 0.75, 1e-6);
    EXPECT_NEAR(slider->value(), 0.75, 1e-6);
    // The touch has ended, so the slider must not stay in its pressed look.
    EXPECT_FALSE(slider->isHighlighted());
}

TEST_F(ImageToolBarTest, DoneLeavesImageModeAndTheBarSinks)
{
    insert(160, 120, 0x30A0D0);
    enterImageMode();
    ASSERT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->transform(), ui::AffineTransform::identity());
    fingers->tap(centreInWindow(*bar->doneButton()));
    // The mode and the selection change at once, before the bar has finished moving.
    EXPECT_EQ(full->appMode(), AppMode::Drawing);
    EXPECT_EQ(editState->selectedImage(), nullptr);
    // Sinking: the strip's top edge ends at the bottom of the screen.
    EXPECT_FALSE(bar->isHidden());
    // The transform already holds its end value while the animation plays. Moving down by 74, the
    // strip's height of 44 plus the gap of 30, puts its top at 768.
    EXPECT_EQ(bar->transform(), ui::AffineTransform::translation(0, 44 + 30));
    // The two waits bracket a quarter of a second: at 0.24 the bar is still shown, at 0.26 it is
    // hidden.
    runFor(0.24);
    EXPECT_FALSE(bar->isHidden());
    runFor(0.02);
    EXPECT_TRUE(bar->isHidden());
    // Reset once the bar is out of sight, so that it does not start its next appearance from the
    // lowered place.
    EXPECT_EQ(bar->transform(), ui::AffineTransform::identity());
}

TEST_F(ImageToolBarTest, TouchesBesideTheStripReachTheCanvas)
{
    insert(160, 120, 0x30A0D0);
    enterImageMode();
    // The bar covers the whole window above the canvas, so its hit test has to let go of points
    // outside the strip, or nobody could draw or move an image in image mode.
    EXPECT_EQ(window->hitTest({100, 100}, nullptr), container->canvasView());
    EXPECT_EQ(window->hitTest({20, 740}, nullptr), container->canvasView()) << "beside the strip, at its height";
    EXPECT_EQ(window->hitTest(centreInWindow(*bar->deleteButton()), nullptr), bar->deleteButton());
}

TEST_F(ImageToolBarTest, ImageModeOnABarePageOpensTheSources)
{
    enterImageMode();
    auto popover = bar->imageMenuPopover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    // The rectangle is in the strip's coordinates, in which the button's frame is given, so it
    // goes together with the strip as the presenting view.
    EXPECT_EQ(popover->presentedRect(), bar->addButton()->frame());
    EXPECT_EQ(popover->presentedView(), bar->containerView());
    EXPECT_EQ(popover->permittedArrowDirections(), 2u);
    EXPECT_EQ(popover->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(popover->popoverBackgroundViewClass().name, "BasePopoverMenuBackgroundView");
    EXPECT_EQ(std::string(popover->popoverBackgroundViewClass().make()->className()), "BasePopoverMenuBackgroundView");
    auto menu = std::dynamic_pointer_cast<MYRImageSourceMenuViewController>(popover->contentViewController());
    ASSERT_TRUE(menu);
    // The bar is cast to its delegate base before the comparison, because with several bases the
    // address of that part can differ from the address of the bar.
    EXPECT_EQ(menu->viewControllerDelegate().get(), static_cast<MYRImageSourceMenuViewControllerDelegate*>(bar.get()));
    EXPECT_EQ(menu->menuStrategy()->imageSourceDelegate(), bar->imageSourceDelegate());
    EXPECT_EQ(menu->presentingPopover(), popover);
    EXPECT_EQ(menu->backButton(), nullptr);
    EXPECT_TRUE(bar->imageSourceMultipleSelectionEnabled());
    // Tapping outside lets go of the menu and its delegate.
    popover->dismissByUser();
    EXPECT_EQ(bar->imageMenuPopover(), nullptr);
    EXPECT_EQ(bar->imageSourceDelegate(), nullptr);

    // A page with pictures opens nothing by itself.
    AppModeCommands::setAppMode(AppMode::Drawing);
    runFor(0.25);
    insert(10, 10, 0);
    // Goes back to drawing mode after the insert, so that entering image mode below is a real
    // change and the bar has to decide again whether to open the menu.
    AppModeCommands::setAppMode(AppMode::Drawing);
    runFor(0.25);
    enterImageMode();
    EXPECT_EQ(bar->imageMenuPopover(), nullptr);
}

TEST_F(ImageToolBarTest, ACameraRollPictureLandsAtTheCanvasCentreAndIsCounted)
{
    enterImageMode();
    auto source = bar->imageSourceDelegate();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->viewSize(), (cg::Size{1024, 768}));
    EXPECT_EQ(source->location(), (cg::Point{512, 384}));
    // Calls the source directly in place of a picker. The two values checked above, view size and
    // location, are what the placement rests on.
    source->addImage(solid(90, 60, 0xE0A020), std::optional<std::string>("IMG_0001.JPG"));
    source->trackImageAnalytics(0, 1);
    ASSERT_EQ(layer(0).numChildren(), 1u);
    auto* placed = ImageOperations::findTopImageOnLayer(&layer(0));
    const geom::Box<float> b = placed->bounds();
    // The middle of the image's bounds is carried through its transform into page space, where the
    // centre of the canvas is (0, 0).
    const ui::Point centre =
        platformTransform(placed->transform()).apply({(b.xmin + b.xmax) / 2.0, (b.ymin + b.ymax) / 2.0});
    EXPECT_NEAR(centre.x, 0, 1e-3);
    EXPECT_NEAR(centre.y, 0, 1e-3);
    std::vector<RVQMobileRecorder::Call> tracked;
    // Other calls are recorded too, some perhaps without data, so the data is tested first and
    // then the action name.
    for (const auto& call : analytics->calls())
        if (call.data && call.data->objectForKey("rvq.mobile.event.action").stringOr("") == "imageInserted")
            tracked.push_back(call);
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].name, "Page-Workflow");
    EXPECT_EQ(tracked[0].data->objectForKey("rvq.mobile.event.area").stringOr(""), "cameraRoll");
    // The count given to trackImageAnalytics arrives as the images attribute, and source 0 as the
    // area "cameraRoll".
    EXPECT_EQ(tracked[0].data->objectForKey("rvq.mobile.event.att.images").integerValue(), 1);

    const std::pair<long, const char*> areas[] = {
        {0, "cameraRoll"}, {1, "camera"}, {2, "fileBrowser"}, {3, "market"}, {4, "clipboard"}};
    for (const auto& [sourceId, area] : areas)
        EXPECT_EQ(ImageSourceDelegate::mapToAnalyticsId(sourceId), area);
    // Both calls have to pass through the delegate to the current screen host, whose counters they
    // raise.
    source->showProgressIndicator();
    source->hideProgressIndicator();
    EXPECT_EQ(host->shows, 1);
    EXPECT_EQ(host->hides, 1);
}

namespace {

std::string pngFile(int width, int height, std::uint32_t rgb)
{
    const auto bytes = cg::encodeImage(solid(width, height, rgb), cg::ImageType::PNG);
    // Built from a range and not from a C string, so the zero bytes inside the PNG data are kept.
    return std::string(bytes.begin(), bytes.end());
}

// The sources a person picks from in the menu that image mode opened, against the scripted storage server.
class ImageSourcesTest : public ImageToolBarTest {
public:
    void SetUp() override
    {
        ImageToolBarTest::SetUp();
        // State 1 lets the network rows work; the last test sets 0 to take the network away.
        account->setNetworkState(1);
        TWKAccountModel::setInstance(account);
    }
    void TearDown() override
    {
        // The global account is cleared before the screen goes, so nothing later finds the account
        // of this test.
        TWKAccountModel::setInstance(nullptr);
        ImageToolBarTest::TearDown();
    }
    // Taps the row of the shown menu at that index.
    void chooseRow(long row)
    {
        auto popover = bar->imageMenuPopover();
        ASSERT_TRUE(popover);
        auto menu = std::dynamic_pointer_cast<MYRImageSourceMenuViewController>(popover->contentViewController());
        ASSERT_TRUE(menu);
        auto cell = menu->menu()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(row, 0));
        ASSERT_TRUE(cell);
        // A point inside the row, converted to the window so that the tap takes the normal touch
        // path.
        fingers->tap(cell->convertPointToView({100, 22}, nullptr));
        runFor(0.3);
    }
    std::shared_ptr<VoruzaSelection> served(const std::string& name)
    {
        // Wraps a file whose url points at the scripted server, so choosing it leads to a real
        // request.
        return std::make_shared<VoruzaSelectionAssetFile>(
            std::make_shared<LoopbackStorageFile>(name, server.baseURL("files/" + name)));
    }
    std::size_t gets() const
    {
        std::size_t n = 0;
        // The comparison is a bool and adds 1 for each GET.
        for (const auto& request : server.requests())
            n += request.method == "GET";
        return n;
    }
    // The colour at the middle of every placed picture, as libpng reads its component file.
    std::multiset<std::uint32_t> placedColours() const
    {
        // Downloads may end in any order and two pictures may share a colour, so neither a list
        // nor a plain set would do.
        std::multiset<std::uint32_t> out;
        for (const auto& name : document->allComponentNamesWithPrefix("image")) {
            const auto png = cg::testing::PngPixels::read(*document->getComponent(name)->filePath());
            // Each pixel takes four bytes, row after row. For a picture 60 wide and 40 high the
            // middle pixel is 20 * 60 + 30 = 1230, at byte 4920.
            const std::uint8_t* p = &png.rgba[(std::size_t(png.height / 2) * png.width + png.width / 2) * 4];
            // Packs red, green and blue into one number in the form that solid() takes, so the
            // result compares directly with the colour that was served. Alpha is left out.
            out.insert((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
        }
        return out;
    }
    std::vector<long> fileBrowserUsage() const
    {
        // One entry for each recorded event, holding the image count it reported, so both the
        // number of events and their values can be checked.
        std::vector<long> out;
        for (const auto& call : analytics->calls())
            if (call.data && call.data->objectForKey("rvq.mobile.event.action").stringOr("") == "imageInserted" &&
                call.data->objectForKey("rvq.mobile.event.area").stringOr("") == "fileBrowser")
                out.push_back(call.data->objectForKey("rvq.mobile.event.att.images").integerValue());
        return out;
    }

    voruza::testing::ScriptedStorageServer server;
    // Members are built in the order of their declaration, so both scopes exist before the
    // browsers below are installed, and they are destroyed after those pointers.
    voruza::testing::AssetBrowserScope fileScope;
    voruza::testing::MarketBrowserScope marketScope;
    std::shared_ptr<voruza::testing::ScriptedAssetBrowser> files = voruza::testing::ScriptedAssetBrowser::install();
    std::shared_ptr<voruza::testing::ScriptedMarketBrowser> market = voruza::testing::ScriptedMarketBrowser::install();
    std::shared_ptr<TWKAccountModel> account = TWKAccountModel::create();
};

} // namespace

TEST_F(ImageSourcesTest, CloudFilesFromTheStorageServerArePlacedWithTheirPixelsAndEndThePickOnce)
{
    // Each file has its own colour and shape, so a picture placed twice or swapped for another
    // would show in the colours read back.
    server.serveFile("/files/a.png", pngFile(60, 40, 0xD02020), "\"a\"", "image/png");
    server.serveFile("/files/b.png", pngFile(50, 50, 0x20A040), "\"b\"", "image/png");
    server.serveFile("/files/c.png", pngFile(40, 60, 0x2040C0), "\"c\"", "image/png");
    enterImageMode();
    chooseRow(2);
    EXPECT_EQ(bar->imageMenuPopover()->isPopoverVisible(), false) << "the row closed the menu";
    ASSERT_EQ(files->openings.size(), 1u);
    EXPECT_EQ(files->openings[0].configuration->options(), 3u);

    files->choose({served("a.png"), served("b.png"), served("c.png")});
    // Choosing three files is one pick, so the indicator comes up once and not once for each file.
    EXPECT_EQ(host->shows, 1) << "the progress indicator, once";
    EXPECT_EQ(host->hides, 0);
    // The answers reach the main queue from workers, so the loop has to turn until the last of
    // them hides the indicator.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return host->hides == 1; }));
    drainTasks();
    EXPECT_EQ(gets(), 3u);
    EXPECT_EQ(placedColours(), (std::multiset<std::uint32_t>{0xD02020, 0x20A040, 0x2040C0}));
    EXPECT_EQ(layer(0).numChildren(), 3u);
    // The whole pick is reported as one event, with a count of 1.
    EXPECT_EQ(fileBrowserUsage(), (std::vector<long>{1}));
    EXPECT_EQ(bar->imageMenuPopover(), nullptr) << "picking is done";
    EXPECT_EQ(bar->imageSourceDelegate(), nullptr);

    // A file the server fails still ends the pick; the other two are placed.
    voruza::testing::StorageAnswer failure;
    // The loopback file turns any status but 200 into an error, so this file ends in the error
    // callback.
    failure.status = 500;
    server.on("GET", "/files/broken.png", failure);
    // The first pick released the menu, so the add button has to open a new one before a row can
    // be chosen.
    fingers->tap(centreInWindow(*bar->addButton()));
    runFor(0.3);
    chooseRow(2);
    files->choose({served("a.png"), served("broken.png"), served("c.png")});
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return host->hides == 2; }));
    drainTasks();
    presenter->errors.clear();
    // Three more requests on top of the first three: a.png and c.png are fetched again, though
    // they were placed before.
    EXPECT_EQ(gets(), 6u);
    // Three pictures from the first pick and two from this one.
    EXPECT_EQ(layer(0).numChildren(), 5u);
    EXPECT_EQ(host->shows, 2);
    EXPECT_EQ(fileBrowserUsage(), (std::vector<long>{1, 1}));
    EXPECT_EQ(bar->imageMenuPopover(), nullptr);
}

TEST_F(ImageSourcesTest, AMarketAssetWhoseDownloadFailsStillEndsThePick)
{
    enterImageMode();
    chooseRow(3);
    ASSERT_EQ(market->openings.size(), 1u);
    // The scripted asset answers with an error in place of data. The indicator must still go down,
    // or the screen would stay busy.
    market->choose(std::make_shared<voruza::testing::ScriptedMarketAsset>(
        "Dunes", cg::Size{300, 200}, ns::Error::create("NSURLErrorDomain", -1009)));
    EXPECT_EQ(host->shows, 1);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return host->hides == 1; }));
    presenter->errors.clear();
    EXPECT_EQ(layer(0).numChildren(), 0u);
    EXPECT_EQ(bar->imageMenuPopover(), nullptr);

    // Without a network the alert shows, no browser opens and picking ends.
    account->setNetworkState(0);
    fingers->tap(centreInWindow(*bar->addButton()));
    runFor(0.3);
    chooseRow(2);
    // Row 2 opened the file browser in the test above; without a network it must stop at the
    // alert.
    EXPECT_EQ(files->openings.size(), 0u);
    EXPECT_EQ(bar->imageMenuPopover(), nullptr);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The list of visible alerts is shared, so the alert is closed here and does not stay up for a
    // later test.
    alerts[0]->dismissWithClickedButtonIndex(0, false);
}
