/*
 * Drives popups with scripted touches and a stepped clock, then checks the callbacks their
 * delegate receives, their layout and their arrow colours. A test builds a popup or a card, puts
 * the popup on the fixture's 1024 x 768 window, advances the clock past the fade in, and then taps
 * or waits. Callbacks land in one list in the order they arrive, so comparing it with an expected
 * list checks order and number as well as content. The tap on OK reports popupClosed at once,
 * while dismissPopup follows only when the fade out has ended.
 */
#include "device/setup/VoruzaDevicePopupSimpleViewController.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace voruza_device_popup_test {

namespace {

struct RecordingPopupDelegate : VoruzaDevicePopupSimpleViewControllerDelegate {
    void popupClosed() override { calls.push_back("popupClosed"); }
    void dismissPopup(VoruzaDevicePopupBaseViewController&) override { calls.push_back("dismissPopup"); }
    std::vector<std::string> calls;
};

// A popup whose flags and arrow a test sets, over a 200 x 100 content.
class PlainPopup : public VoruzaDevicePopupBaseViewController {
public:
    // The title flag is set before initialize(), so whatever that sets up can already ask
    // contentShowsTitle() and get the final answer. Tests set the public flags afterwards, but
    // before show().
    static std::shared_ptr<PlainPopup> create(bool titled)
    {
        auto popup = make<PlainPopup>();
        popup->titled_ = titled;
        popup->initialize();
        return popup;
    }
    // Both arguments are ignored: the content is 200 x 100 wherever the popup points, so a test
    // can work out which points lie inside it.
    void setupContentViewWithCenter(ui::Point, ui::Rect) override
    {
        setContentView(ui::View::create({0, 0, 200, 100}));
        contentView()->setBackgroundColor(ui::Color{1, 1, 1, 1});
    }
    bool contentShowsTitle() const override { return titled_; }

private:
    bool titled_ = false;
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        fingers.emplace(window);
    }
    void TearDown() override
    {
        // The touch driver was made from the window, so it goes first. The bundle path is static
        // state that would outlive the test, hence the reset at the end.
        fingers.reset();
        window.reset();
        ns::Bundle::setMainBundlePath("");
    }
    // Gives the popup a parent, builds its view around the window's middle, and only then attaches
    // the delegate. Flags that shape the view, such as shouldPresentArrow, must be set by the
    // caller beforehand. The default edge of 0 names no arrow side.
    void show(const std::shared_ptr<VoruzaDevicePopupBaseViewController>& popup, unsigned edge = 0)
    {
        root->addChildViewController(popup);
        popup->setupViewWithCenter({512, 384}, edge, 20);
        root->view()->addSubview(popup->view());
        popup->setDelegate(delegate);
    }
    void writePng(const std::string& name)
    {
        // Pictures are written only when the variable names a folder; an ordinary run renders
        // nothing here.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the windows,
    // views and touch driver below live inside this application.
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::optional<ui::testing::TouchDriver> fingers;
    std::shared_ptr<RecordingPopupDelegate> delegate = std::make_shared<RecordingPopupDelegate>();
};

TEST_F(PopupTest, WithEveryFlagOffAPopupStaysAndIgnoresTapsUntilAskedToGo)
{
    auto popup = PlainPopup::create(false);
    show(popup);
    // The popup's own view fills the window although its content is only 200 x 100, which is how
    // it can notice taps outside the content.
    EXPECT_EQ(popup->view()->frame(), (ui::Rect{0, 0, 1024, 768}));
    app.advance(0.3);
    EXPECT_EQ(popup->view()->alpha(), 1);
    fingers->tap({20, 20});
    app.advance(10);
    EXPECT_TRUE(delegate->calls.empty());
    popup->disappearAndRequestDismissal();
    app.advance(0.2);
    EXPECT_TRUE(delegate->calls.empty()) << "still fading";
    // Together 0.3 s since the request, just past the 0.25 s fade; the check at 0.2 s shows that
    // the delegate isn't told early.
    app.advance(0.1);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"dismissPopup"});
}

TEST_F(PopupTest, TapsInsideNeverCloseTheTimeOutDoesAndTheArrowTakesTheTitleBarsColourOnTop)
{
    auto popup = PlainPopup::create(true);
    popup->shouldDismissOnTouchOutside = true;
    popup->shouldTimeout = true;
    popup->timeout = 3;
    popup->shouldPresentArrow = true;
    popup->shouldDim = true;
    show(popup, PopupArrowEdgeTop);
    app.advance(0.3);
    // The middle of the window, so inside the content. shouldDismissOnTouchOutside is on, so a tap
    // wrongly taken as outside would show up as a dismissal within the next 0.5 s.
    fingers->tap({512, 384});
    app.advance(0.5);
    EXPECT_TRUE(delegate->calls.empty()) << "a tap inside";
    auto arrow = std::dynamic_pointer_cast<ca::ShapeLayer>(popup->arrowLayer());
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->fillColor(), VoruzaDeviceColor::popupDarkGray());
    EXPECT_NEAR(popup->view()->backgroundColor()->alpha, 0.19, 1e-9);
    // Clock so far: 0.3 + 0.5 + 2.4 = 3.2 s. The time-out starts after the 0.25 s fade in and ends
    // at 3.25 s, and the fade out ends at 3.5 s. The next step reaches 3.6 s, so the two checks
    // bracket the dismissal.
    app.advance(2.4);
    EXPECT_TRUE(delegate->calls.empty()) << "3.2 s in";
    app.advance(0.4);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"dismissPopup"}) << "3 s after the fade in, then a 0.25 s fade";

    // With the same titled content, the other edges and no edge at all give a white arrow, the
    // content's own background; only the top arrow touches the title bar and takes its colour.
    for (unsigned edge : {0u, 2u, 4u, 8u}) {
        auto white = PlainPopup::create(true);
        white->shouldPresentArrow = true;
        show(white, edge);
        auto layer = std::dynamic_pointer_cast<ca::ShapeLayer>(white->arrowLayer());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->fillColor(), (cg::Color{1, 1, 1, 1})) << edge;
    }
}

TEST_F(PopupTest, TheTwoCardsAndATitledTwoButtonCardMeasureAsTheyShould)
{
    auto trouble = VoruzaDevicePopupTroubleshootView::create();
    EXPECT_EQ(trouble->frame().size, (ui::Size{333, 228}));
    auto could = VoruzaDevicePopupCouldNotConnectView::create();
    EXPECT_EQ(could->frame().size, (ui::Size{333, 200}));
    EXPECT_NE(could->titleLabel->text().find("Pen"), std::string::npos) << "no pen: the generic name";
    for (const auto& card : std::vector<std::shared_ptr<VoruzaDevicePopupBaseView>>{trouble, could}) {
        EXPECT_FALSE(card->showsTitle());
        ASSERT_EQ(card->buttons().size(), 1u);
        const auto& ok = card->buttons()[0];
        // The button spans the card's full width along its bottom 44 points: y is 184 on the 228
        // high card and 156 on the 200 high one.
        EXPECT_EQ(ok->frame(), (ui::Rect{0, card->frame().size.height - 44, 333, 44}));
        EXPECT_EQ(ok->titleForState(ui::ControlStateNormal), std::optional<std::string>("OK"));
        EXPECT_EQ(ok->titleColorForState(ui::ControlStateNormal), hub.accent);
        EXPECT_EQ(ok->tag(), 0);
    }

    struct Titled : VoruzaDevicePopupBaseView {
        static std::shared_ptr<Titled> create()
        {
            auto card = make<Titled>();
            card->setFrame({0, 0, 300, 80});
            card->addContentView(ui::View::create({0, 0, 300, 80}), Title::Shown, std::string("Title"),
                                 {"Cancel", "Go"});
            return card;
        }
    };
    auto titled = Titled::create();
    EXPECT_TRUE(titled->showsTitle());
    // The 80 high content grows by a 48 title bar and a 44 button row to 172. The title pushes the
    // content down to y = 48, and the buttons start at 48 + 80 = 128, each half of the 300 width.
    EXPECT_EQ(titled->frame().size.height, 80 + 48 + 44);
    ASSERT_EQ(titled->buttons().size(), 2u);
    // Tags run against the order of the titles: "Cancel" at index 0 has tag 1 and the last button
    // has tag 0, as the lone OK does. Code that tells buttons apart by tag must not treat it as an
    // index.
    EXPECT_EQ(titled->buttons()[0]->tag(), 1);
    EXPECT_EQ(titled->buttons()[1]->tag(), 0);
    EXPECT_EQ(titled->buttons()[0]->frame(), (ui::Rect{0, 128, 150, 44}));
    EXPECT_EQ(titled->contentView()->frame(), (ui::Rect{0, 48, 300, 80}));
}

TEST_F(PopupTest, OkClosesAtOnceAndDismissesAfterTheFadeAndATapOutsideOnlyDismisses)
{
    auto popup = VoruzaDevicePopupSimpleViewController::simplePopoverWithView(
        VoruzaDevicePopupTroubleshootView::create(), root, delegate);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->parentViewController(), root.get());
    app.advance(0.3);
    window->layoutIfNeeded();
    EXPECT_EQ(popup->card()->center(), (ui::Point{512, 384}));
    writePng("popup_troubleshoot.png");
    const auto& ok = popup->card()->buttons()[0];
    // The middle of the 333 x 44 button, converted from its own coordinates to the window's, which
    // the touch driver uses.
    fingers->tap(ok->convertPointToView({166, 22}, nullptr));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"popupClosed"});
    app.advance(0.3);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"popupClosed", "dismissPopup"}));

    delegate->calls.clear();
    auto second = VoruzaDevicePopupSimpleViewController::simplePopoverWithView(
        VoruzaDevicePopupCouldNotConnectView::create(), root, delegate);
    app.advance(0.3);
    window->layoutIfNeeded();
    writePng("popup_could_not_connect.png");
    // The 333 x 200 card centred on (512, 384) covers x from 345.5 to 678.5 and y from 284 to 484,
    // so this point is well outside. No popupClosed is expected, since no button was used.
    fingers->tap({30, 700});
    app.advance(0.3);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"dismissPopup"});
}

} // namespace

} // namespace voruza_device_popup_test
