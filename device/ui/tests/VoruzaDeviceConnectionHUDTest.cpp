/*
 * Shows the connection panel over a host view and checks its place, timing, texts, icon and drawn
 * pixels. Its life is a fade in of 0.25 s, a wait of one second and a fade out of 0.25 s, after
 * which it leaves the host. The timing test stops the clock on both sides of those moments, while
 * the others look at the panel right after showing it.
 */
#include "device/ui/VoruzaDeviceConnectionHUD.h"

#include "PenMenuFixture.h"
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>

namespace {

class ConnectionHUDTest : public PenMenuFixture {
protected:
    void SetUp() override
    {
        // Set before anything is shown, so that the panel's images are looked up in the source
        // tree's resources.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        PenMenuFixture::SetUp();
        // The panel takes its fill from the hub's accent; the blue of 0.8 is what the colour
        // checks below look for.
        hub.accent = cg::Color{0.1, 0.4, 0.8, 1};
        // As large as the window and at its origin, so host coordinates are also window
        // coordinates.
        host = ui::View::create({0, 0, 1024, 768});
        window->addSubview(host);
    }
    void TearDown() override
    {
        PenMenuFixture::TearDown();
        ns::Bundle::setMainBundlePath("");
    }
    std::shared_ptr<ui::View> host;
};

TEST_F(ConnectionHUDTest, ThePanelSitsMidScreenRisesInAndIsGoneAfterOneAndAHalfSecondsWhateverTheDuration)
{
    // All three durations must give the same timeline: the argument does not change how long the
    // panel stays.
    for (std::uint64_t duration : {0ull, 10ull, 600ull}) {
        auto hud = VoruzaDeviceConnectionHUD::create();
        hud->showWithDuration(duration, host, 0);
        // Centred across: (1024 - 184) / 2 = 420. Down, (768 - 181) / 2 = 293.5, which lands on
        // the whole point 294.
        EXPECT_EQ(hud->frame(), (ui::Rect{420, 294, 184, 181}));
        EXPECT_EQ(hud->superview(), host.get());
        // The fade in ends at rest; it started from alpha 0, 5 points lower.
        EXPECT_EQ(hud->alpha(), 1);
        EXPECT_EQ(hud->transform(), ui::AffineTransform::identity());
        // Just past the 0.25 s fade in.
        app.advance(0.26);
        // The fade out is set up at once, to start after a second.
        auto fade = hud->layer()->animationForKey("opacity");
        ASSERT_NE(fade, nullptr);
        EXPECT_NEAR(fade->beginTimeOffset(), 1.0, 1e-9);
        EXPECT_NEAR(fade->duration(), 0.25, 1e-9);
        // Now at 1.30 s, 0.05 s into the fade out. The view's own values already hold the end
        // state while the animation runs.
        app.advance(1.04);
        EXPECT_EQ(hud->alpha(), 0) << "fading out";
        EXPECT_EQ(hud->transform(), ui::AffineTransform::translation(0, 5)) << "dropping back";
        app.advance(0.15);
        EXPECT_EQ(hud->superview(), host.get()) << "at 1.45 s";
        // At 1.56 s, past the end at 1.5 s, when the panel has removed itself.
        app.advance(0.11);
        EXPECT_EQ(hud->superview(), nullptr) << duration;
    }
}

TEST_F(ConnectionHUDTest, TypeZeroShowsConnectedAndAnyOtherTypeDisconnected)
{
    // The size of this icon is expected for every type, so the disconnected icon must have the
    // same size.
    const auto connected = VoruzaDeviceBundleManager::getImage("penHUDConnected");
    ASSERT_TRUE(connected);
    for (std::uint64_t type : {0ull, 1ull, 7ull}) {
        auto hud = VoruzaDeviceConnectionHUD::create();
        hud->showWithDuration(10, host, type);
        hud->layoutIfNeeded();
        EXPECT_EQ(hud->currentType(), type);
        EXPECT_EQ(hud->label()->text(), type == 0 ? "Pen connected" : "Pen disconnected") << type;
        EXPECT_EQ(hud->iconView()->image().size(), connected.size());
        EXPECT_EQ(hud->iconView()->image().renderingMode(), cg::ImageRenderingMode::AlwaysOriginal);
        // The label fills the panel's width and reaches its bottom edge: 111 + 70 = 181.
        EXPECT_EQ(hud->label()->frame(), (ui::Rect{0, 111, 184, 70}));
        EXPECT_EQ(hud->layer()->cornerRadius(), 10);
        ASSERT_TRUE(hud->layer()->backgroundColor());
        // The accent's own alpha of 1 is replaced by 0.78, while its blue is kept.
        EXPECT_NEAR(hud->layer()->backgroundColor()->alpha, 0.78, 1e-6);
        EXPECT_NEAR(hud->layer()->backgroundColor()->blue, 0.8, 1e-6);
    }
}

TEST_F(ConnectionHUDTest, ProxyTextsGiveWayToTheDefaultsAndOwnValuesStay)
{
    // Recorded before the panel is made, so it would show if the panel's default text did not take
    // over.
    VoruzaDeviceConnectionHUD::appearance().setConnectedLabel("From the host");
    auto hud = VoruzaDeviceConnectionHUD::create();
    hud->showWithDuration(10, host, 0);
    EXPECT_EQ(hud->connectedLabel(), "Pen connected");

    auto icon = cg::Image::create(60, 40, cg::PixelFormat::RGBA8Premultiplied);
    hud->setConnectedIcon(icon);
    hud->setCornerRadius(12.5);
    hud->setBorderSize(2);
    hud->layoutIfNeeded();
    // An icon is centred at its own size without rounding: (184 - 60) / 2 = 62 and (181 - 40) / 2
    // = 70.5.
    EXPECT_EQ(hud->iconView()->frame(), (ui::Rect{62, 70.5, 60, 40}));
    EXPECT_EQ(hud->layer()->cornerRadius(), 12.5);
    EXPECT_EQ(hud->layer()->borderWidth(), 2);
    // Own values survive the panel entering a window again.
    host->addSubview(hud);
    EXPECT_EQ(hud->layer()->cornerRadius(), 12.5);
}

TEST_F(ConnectionHUDTest, RendersBothPanels)
{
    auto on = VoruzaDeviceConnectionHUD::create();
    on->showWithDuration(10, host, 0);
    auto off = VoruzaDeviceConnectionHUD::create();
    off->showWithDuration(10, host, 1);
    // The first panel spans 420 to 604, so moving the second by 200 puts it at 620 to 804, clear
    // of the first.
    off->setCenter({off->center().x + 200, off->center().y});
    window->layoutIfNeeded();
    writePng("connection_hud.png");
    // The middle of the connected panel's top strip is the accent at 0.78 over the window's paper.
    auto image = ca::Compositor::renderImage(*window->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    // Row 300 is 6 points below the panel's top at 294, and column 512 is its middle; a pixel
    // takes 4 bytes.
    const auto* p = image.row(300) + 4 * 512;
    // Blue over the window's 0.93: 0.8 * 0.78 + 0.93 * 0.22 = 0.8286, or 211 of 255, give or take
    // 3.
    EXPECT_NEAR(p[2], std::lround(255 * (0.8 * 0.78 + 0.93 * 0.22)), 3);
    // Its words are white: the lightest pixel of the line of text in the middle of the label, by its darkest
    // channel (the label's top reaches under the icon).
    const ui::Rect words = on->label()->convertRectToView(on->label()->bounds(), nullptr);
    // The label starts at 294 + 111 = 405 and is 70 high, so the middle is 440 and rows 435 to 444
    // are scanned.
    const double middle = words.minY() + words.height() / 2;
    int lightest = 0;
    for (int y = int(middle - 5); y < int(middle + 5); ++y)
        for (int x = int(words.minX()); x < int(words.maxX()); ++x) {
            const auto* q = image.row(y) + 4 * x;
            // The smallest channel is high only when all three are, so a bright but coloured pixel
            // does not pass for white.
            lightest = std::max(lightest, int(std::min({q[0], q[1], q[2]})));
        }
    EXPECT_GE(lightest, 250);
}

} // namespace
