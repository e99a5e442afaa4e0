/*
 * Checks the layered-document panel from the outside: where it sits in a window, how its toolbar
 * and list share the height, and when it closes. The fixture sets up a private file root, the
 * device idiom and an empty pick list, and open() presents a panel over a browser in a fresh
 * window. The tests then change the pick list, post a notification or raise a keyboard, and read
 * the resulting frames back. The pick list is static state outside the panel, so it is emptied
 * before and after a test.
 */
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/common/VoruzaCommonPopupViewController.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The id serves as layer id, as index and in the name, so two calls with one id give separate
// objects that stand for the same layer. The checks on duplicate picks rely on that.
std::shared_ptr<VoruzaPSDLayerImage> layerImage(long id)
{
    auto dict =
        ns::Dictionary::create({{"layerId", ns::Value(id)}, {"name", ns::Value("Layer " + std::to_string(id))}});
    return std::make_shared<VoruzaPSDLayerImage>(
        std::make_shared<VoruzaPSDPreviewLayerNode>(dict, std::size_t(id), std::nullopt));
}

class PSDPanelTest : public ::testing::Test {
protected:
    PSDPanelTest()
    {
        // The file root comes first, so that the defaults reset on the next line start from the
        // temporary folder and not from the root used before.
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    }
    ~PSDPanelTest() override
    {
        // Teardown starts while the roots and the idiom are still the test's: the picks go, then
        // the window, and the run loop drains what is still queued before the global settings are
        // put back.
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // The popup over a browser in a window of that size, as the one-up viewer opens it.
    void open(ui::Size size)
    {
        window = ui::Window::create({0, 0, size.width, size.height});
        browser = VoruzaAssetBrowserNavigationController::create(ui::ViewController::create());
        window->setRootViewController(browser);
        window->makeKeyAndVisible();
        container = VoruzaStoragePSDContainerViewController::create();
        // The main controller wraps the container and is given the browser before it is presented.
        // A second open() in one test replaces the four members, so the test goes on with the
        // latest panel.
        main = VoruzaStoragePSDMainViewController::create(container);
        main->setAssetBrowserNavigationController(browser);
        VoruzaCommonPopupViewController::presentPopupViewControllerCallViewWillAppear(*browser, main,
                                                                                      VoruzaPopupWillAppear::Called);
        // Gives the presentation time to end and then forces a layout, since the tests read frames
        // straight after open().
        app.advance(1);
        window->layoutIfNeeded();
    }
    void render(const std::string& name)
    {
        // Pictures are written only when the variable names a folder, so an ordinary run leaves
        // none; the name "tablet" gives psd_panel_tablet.png.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / ("psd_panel_" + name + ".png")).string(), cg::ImageType::PNG);
    }

    // Members are destroyed in reverse order: the controllers and the window first, then the
    // application scope, and the temporary folder last.
    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> browser;
    std::shared_ptr<VoruzaStoragePSDContainerViewController> container;
    std::shared_ptr<VoruzaStoragePSDMainViewController> main;
};

TEST_F(PSDPanelTest, ThePanelIsCentredInTheKeyWindowAndStaysWhileDismissalIsOff)
{
    struct Case {
        ui::Size window;
        ui::Rect frame;
    };
    // The panel is 600 by 680 and centred: (1024 - 600) / 2 = 212 and (768 - 680) / 2 = 44, and
    // with the window turned 84 and 172.
    for (const Case& c : {Case{{1024, 768}, {212, 44, 600, 680}}, Case{{768, 1024}, {84, 172, 600, 680}}}) {
        SCOPED_TRACE(c.window.width);
        open(c.window);
        EXPECT_EQ(main->view()->frame(), c.frame);
        EXPECT_EQ(main->view()->layer()->cornerRadius(), 3);
        ASSERT_TRUE(container->navBarController());
        EXPECT_EQ(container->navBarController()->view()->frame(), (ui::Rect{0, 0, 600, 50}));
        if (c.window.width == 1024)
            render("tablet");
        // The static calculation has to agree with the frame the presentation really gave.
        EXPECT_EQ(VoruzaStoragePSDMainViewController::panelFrameInWindowOfSize(c.window), c.frame);
    }

    // Closing is refused while a chosen selection is being opened, and done otherwise.
    main->setDismissDisabled(true);
    // This acts on the portrait panel, the last one the loop opened.
    main->dismissPSD();
    // Without this second, a dismissal that had merely been started could pass for a refused one.
    app.advance(1);
    EXPECT_TRUE(main->view()->window()) << "still shown";
    main->setDismissDisabled(false);
    main->dismissPSD();
    app.advance(1);
    EXPECT_FALSE(main->view()->window());

    // On a phone the view keeps its own frame, with neither toolbar nor hairline.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    open({375, 667});
    EXPECT_FALSE(container->navBarController()) << "no toolbar on a phone";
    // Centring the tablet's panel here would give (375 - 600) / 2 = -112.5 and (667 - 680) / 2 =
    // -6.5, which the compared frame holds cut to -112 and -6.
    EXPECT_NE(main->view()->frame(), (ui::Rect{-112, -6, 600, 680})) << "not the tablet's panel";
    render("phone");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
}

TEST_F(PSDPanelTest, TheOpenButtonCountsThePicksAndTheToolbarFollowsThem)
{
    open({1024, 768});
    // Both values are taken before a pick exists, as the base for the sums below: the list is
    // height - top tall, less the bar's height while the toolbar shows.
    const double height = container->view()->bounds().height();
    const double top = container->containerView()->frame().minY();
    EXPECT_TRUE(container->selectionToolbar()->isHidden());

    struct Case {
        std::size_t count;
        const char* title;
    };
    // 99 is the last count shown as a number, and 100 the first that turns into 99+.
    const Case cases[] = {
        {1, "Open"}, {2, "Open 2 Files"}, {99, "Open 99 Files"}, {100, "Open 99+ Files"}, {250, "Open 99+ Files"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Starting from no picks hides the toolbar again, so its return is checked for each row
        // and not just for the first.
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        for (std::size_t i = 0; i < c.count; ++i)
            VoruzaStoragePSDLayerImageSelectionState::addLayerImage(layerImage(long(i) + 1));
        EXPECT_EQ(container->openButton()->currentTitle().value_or(""), c.title);
        EXPECT_EQ(container->openButton()->accessibilityLabel(), c.title);
        EXPECT_FALSE(container->selectionToolbar()->isHidden());
        EXPECT_EQ(container->containerView()->frame().height(),
                  height - top - container->selectionToolbar()->frame().height());
    }
    render("toolbar");
    // The bar is the panel's own, on screen, under a one-point hairline, over the panel's white.
    EXPECT_EQ(container->selectionToolbar()->window(), window.get());
    // This has to stop the test on failure, because front() on an empty list is undefined.
    ASSERT_FALSE(container->selectionToolbar()->subviews().empty());
    EXPECT_EQ(container->selectionToolbar()->subviews().front()->frame().height(), 1);
    ASSERT_TRUE(container->view()->backgroundColor());
    EXPECT_EQ(*container->view()->backgroundColor(), (ui::Color{1, 1, 1, 1}));

    // The instructions come over the panel, their text a pale grey.
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaStoragePSDExtractionWillDisplayMainControllerNotification);
    app.advance(1);
    EXPECT_FALSE(container->instructionsView()->isHidden());
    EXPECT_EQ(container->instructionsView()->window(), window.get());
    EXPECT_EQ(container->instructionsView()->alpha(), 1);
    const cg::Color pale = container->instructionsLabel()->textColor();
    // Channels are fractions of one, so 213 is held as about 0.835; the tolerance absorbs the
    // rounding.
    EXPECT_NEAR(pale.red * 255, 213, 0.01);
    EXPECT_NEAR(pale.green * 255, 217, 0.01);
    EXPECT_NEAR(pale.blue * 255, 221, 0.01);
    EXPECT_EQ(pale.alpha, 1);

    // The same layer twice is one pick; the last removal hides the toolbar and gives its height back.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    auto first = layerImage(7);
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(first);
    // A different object for layer 7, so the pick list has to compare layers and not pointers.
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(layerImage(7));
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 1u);
    EXPECT_TRUE(VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(layerImage(7)));
    // One removal undoes both additions, since only one entry was kept.
    VoruzaStoragePSDLayerImageSelectionState::removeLayerImage(first);
    EXPECT_TRUE(container->selectionToolbar()->isHidden());
    EXPECT_EQ(container->containerView()->frame().height(), height - top);
}

TEST_F(PSDPanelTest, WithTheKeyboardTheToolbarSitsOnItAndGoesBackAfter)
{
    // The keyboard lives for the whole test and exists before a field asks for it.
    ui::testing::SoftwareKeyboard keyboard(352);
    open({1024, 768});
    const double height = container->view()->bounds().height();
    const double top = container->containerView()->frame().minY();
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(layerImage(1));
    // The bar's height is read while a pick keeps the toolbar showing.
    const double bar = container->selectionToolbar()->frame().height();

    // A plain field, there only to raise and lower the keyboard by taking and giving up first
    // responder.
    auto field = ui::TextField::create({10, 60, 200, 30});
    container->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    app.advance(1);
    ASSERT_TRUE(container->keyboardVisible());
    const double line = container->keyboardEndFrame().minY();
    // The keyboard must really overlap the panel, or the checks below could hold without anything
    // having moved.
    EXPECT_LT(line, height);
    EXPECT_EQ(container->selectionToolbar()->frame().maxY(), line) << "on the keyboard";
    // From the top down come list, bar and keyboard, with no gap between them.
    EXPECT_EQ(container->containerView()->frame().maxY(), line - bar);

    // The last pick removed: the list reaches the keyboard.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    EXPECT_TRUE(container->selectionToolbar()->isHidden());
    EXPECT_EQ(container->containerView()->frame().maxY(), line);

    ASSERT_TRUE(field->resignFirstResponder());
    app.advance(1);
    EXPECT_FALSE(container->keyboardVisible());
    EXPECT_EQ(container->containerView()->frame().height(), height - top);
    // The toolbar is hidden by now, yet its frame is back at the bottom edge, in place for the
    // next pick.
    EXPECT_EQ(container->selectionToolbar()->frame().maxY(), height);
}

} // namespace
