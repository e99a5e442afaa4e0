/*
 * Checks the bar with the two sign-in buttons against a fake delegate: its layout and texts for a
 * pad and a phone, then a run of touches sent through a window. The fixture's bar() sets the
 * device kind and builds the view on the shared Host, whose recorded calls and settable answers
 * let a test see what the view asked and steer what it hears. The touch test is one continuous
 * story: the offline tap, the online tap and the end of the sign-in each build on the state the
 * step before left behind.
 */
#include "sharedui/tour/OGQTourSignInView.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Stands in for the app behind the bar. It performs nothing itself: a tap shows up as a word in
// told, in order and not cleared between steps, and a test plays the progress of a sign-in by
// setting inProgress and then calling authenticationStateChanged() on the view.
struct Host : OGQTourSignInViewDelegate {
    ui::Color accent{0.12, 0.55, 0.85, 1};
    int accentAsked = 0;
    std::vector<std::string> told;
    bool inProgress = false;
    ui::Color accentColor() override
    {
        // Counted so that a test can tell when the colour is read, not just which colour came
        // back.
        ++accentAsked;
        return accent;
    }
    void signIn() override { told.push_back("signIn"); }
    void createVoruzaID() override { told.push_back("createVoruzaID"); }
    bool isAuthenticationInProgress() override { return inProgress; }
};

class OGQTourSignInViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The device kind and the network state outlive a single test, so both are saved here and
        // put back in TearDown; otherwise a phone or offline setting would leak into the next
        // test.
        idiom = ns::Device::userInterfaceIdiom();
        network = OGQNetwork::instance()->networkState();
    }
    void TearDown() override
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        OGQNetwork::instance()->setNetworkState(network);
    }
    std::shared_ptr<OGQTourSignInView> bar(ns::Device::Idiom kind, double width, double height)
    {
        // The idiom comes first so that the bar is built for that device. The y then puts the bar
        // at the foot of a 768-point screen: a height of 87 gives 681.
        ns::Device::setUserInterfaceIdiom(kind);
        return OGQTourSignInView::initWithFrame({0, 768 - height, width, height}, host);
    }
    // A button's place in the bar is read from its superview, since the button's own frame is
    // relative to that holder and not to the bar.
    static ui::Rect place(const ui::Button& button) { return button.superview()->frame(); }
    void writePng(ui::Window& window, const std::string& name)
    {
        // Pictures are written only when the variable names a directory; an ordinary run skips the
        // rendering too.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window.layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    ns::Device::Idiom idiom{};
    std::int64_t network = 0;
};

TEST_F(OGQTourSignInViewTest, TheButtonsSitSideBySideOnAPadAndHalveAPhone)
{
    auto pad = bar(ns::Device::Idiom::Pad, 1024, 87);
    // Two buttons of 264 with a gap of 9 take 537 points; the 487 left over split into 243 on the
    // left and 244 on the right.
    EXPECT_EQ(place(*pad->signUpButton()), (ui::Rect{243, 10, 264, 62}));
    EXPECT_EQ(place(*pad->signInButton()), (ui::Rect{516, 10, 264, 62}));
    EXPECT_EQ(pad->signUpButton()->titleForState(ui::ControlStateNormal), "Get a free Voruza ID");
    EXPECT_EQ(pad->signInButton()->titleForState(ui::ControlStateSelected), "Signing in");
    EXPECT_EQ(pad->signInButton()->accessibilityLabel(), "SignInButton");
    EXPECT_EQ(pad->signInActivityIndicator()->frame(), (ui::Rect{30, 16, 30, 30}));
    EXPECT_EQ(host->accentAsked, 2) << "asked while the bar is made, not again";

    auto phone = bar(ns::Device::Idiom::Phone, 375, 50);
    // An odd width cannot be halved in whole points: 375 becomes 188 and 187, which meet without a
    // gap or an overlap.
    EXPECT_EQ(place(*phone->signUpButton()), (ui::Rect{0, 0, 188, 50}));
    EXPECT_EQ(place(*phone->signInButton()), (ui::Rect{188, 0, 187, 50}));
    EXPECT_EQ(phone->signUpButton()->titleForState(ui::ControlStateNormal), "Sign up for free");
    // Centred in the left half: (188 - 30) / 2 = 79 across and (50 - 30) / 2 = 10 down.
    EXPECT_EQ(phone->signUpActivityIndicator()->frame(), (ui::Rect{79, 10, 30, 30}));
    EXPECT_EQ(phone->signUpActivityIndicator()->alpha(), 0.5);
    EXPECT_EQ(phone->signUpActivityIndicator()->accentColor(), std::optional<ui::Color>(ui::Color{1, 1, 1, 1}))
        << "white on a phone";
    // The idiom has been Phone since the second bar was made, so this also shows that the first
    // bar keeps the colour it was built with.
    EXPECT_EQ(pad->signInActivityIndicator()->accentColor(),
              std::optional<ui::Color>(ui::Color{0x66 / 255.0, 0x66 / 255.0, 0x66 / 255.0, 1}))
        << "dark grey on a pad";
}

TEST_F(OGQTourSignInViewTest, ATapAsksTheHostAndTheSpinnerFollowsTheSignIn)
{
    auto view = bar(ns::Device::Idiom::Pad, 1024, 87);
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setBackgroundColor(ui::Color{0.9, 0.9, 0.9, 1});
    window->addSubview(view);
    window->makeKeyAndVisible();
    ui::testing::TouchDriver touches(window);
    // Window points at the middle of each button: its x in the bar plus half of 264, and the bar's
    // top 681 plus 10 plus half of 62, giving (648, 722) and (375, 722). They repeat the pad
    // numbers of the layout test, so a change of layout has to be made in both places.
    const ui::Point signIn{516 + 132, 681 + 10 + 31}, signUp{243 + 132, 681 + 10 + 31};
    app.advance(0.05);
    writePng(*window, "sharedui_tour_sign_in_idle.png");

    // Offline: the host is told and answers itself; the button stays as it was.
    OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
    touches.tap(signIn);
    EXPECT_EQ(host->told, std::vector<std::string>{"signIn"});
    EXPECT_FALSE(view->signInButton()->isSelected());
    EXPECT_EQ(view->signInButton()->currentTitle(), "Sign in with Voruza ID");
    // The host now reports progress, yet the spinner stays still after a tap that left the button
    // unselected. The flag remains true into the online part below.
    host->inProgress = true;
    view->authenticationStateChanged();
    EXPECT_FALSE(view->signInActivityIndicator()->isAnimating());
    writePng(*window, "sharedui_tour_sign_in_offline.png");

    // Online: the in-progress title, then the spinner while the host says so.
    OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    touches.tap(signIn);
    EXPECT_EQ(view->signInButton()->currentTitle(), "Signing in");
    view->authenticationStateChanged();
    EXPECT_TRUE(view->signInActivityIndicator()->isAnimating());
    EXPECT_FALSE(view->signUpActivityIndicator()->isAnimating());
    app.advance(0.05);
    writePng(*window, "sharedui_tour_sign_in_busy.png");
    {
        // On a pad the spinner is dark grey: what it draws is grey, down to about #666.
        auto spinner = view->signInActivityIndicator();
        // A null target converts to window coordinates. The picture is rendered at scale 1, so
        // these points serve directly as pixel rows and columns.
        const ui::Rect f = spinner->convertRectToView(spinner->bounds(), nullptr);
        const cg::Image shot = ca::Compositor::renderImage(*window->layer(), 1);
        const std::size_t bpp = cg::bytesPerPixel(shot.format());
        int darkest = 255, mostColoured = 0;
        for (int y = int(f.minY()); y < int(f.maxY()); ++y)
            for (int x = int(f.minX()); x < int(f.maxX()); ++x) {
                const std::uint8_t* p = shot.row(y) + x * bpp;
                darkest = std::min<int>(darkest, std::min({p[0], p[1], p[2]}));
                // The spread between a pixel's largest and smallest channel is 0 for a pure grey.
                // Taking the extremes of the three bytes makes the order of red and blue
                // irrelevant.
                mostColoured = std::max<int>(mostColoured, std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}));
            }
        EXPECT_LT(darkest, 0x78) << "the spinner's strokes";
        EXPECT_LT(mostColoured, 12) << "grey, not coloured";
    }
    host->inProgress = false;
    view->authenticationStateChanged();
    EXPECT_FALSE(view->signInActivityIndicator()->isAnimating());
    EXPECT_TRUE(view->signInActivityIndicator()->isHidden());
    EXPECT_EQ(view->signInButton()->currentTitle(), "Sign in with Voruza ID");

    // The pressed background shows only while the finger is down.
    const cg::Image normal = view->signUpButton()->backgroundImageForState(ui::ControlStateNormal);
    const cg::Image pressed = view->signUpButton()->backgroundImageForState(ui::ControlStateHighlighted);
    const int finger = touches.down(signUp);
    EXPECT_EQ(view->signUpButton()->currentBackgroundImage().data(), pressed.data());
    touches.up(finger);
    EXPECT_EQ(view->signUpButton()->currentBackgroundImage().data(), normal.data());
    EXPECT_TRUE(view->signUpButton()->isSelected());
    // The offline tap was told to the host as well, hence signIn twice.
    EXPECT_EQ(host->told, (std::vector<std::string>{"signIn", "signIn", "createVoruzaID"}));
    host->accent = {1, 0, 0, 1};
    EXPECT_EQ(view->signUpButton()->currentBackgroundImage().data(), normal.data())
        << "a later accent colour changes nothing";
}

} // namespace
