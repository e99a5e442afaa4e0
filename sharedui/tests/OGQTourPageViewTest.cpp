/*
 * Checks the layout of a tour page, with the artwork area on top, the heading under it and the
 * description below, for a phone and a pad frame. Texts and label offset are set through the view,
 * layoutSubviews is called by hand, and the label frames are read back. The pad test also covers
 * which touches the page keeps and which it lets through to a view below, and it can write a
 * picture of the page.
 */
#include "sharedui/tour/OGQTourPageView.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/base/OGQViewConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

class OGQTourPageViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        idiom = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    std::shared_ptr<OGQTourPageView> page(ns::Device::Idiom kind, const ui::Rect& frame)
    {
        ns::Device::setUserInterfaceIdiom(kind);
        auto view = OGQTourPageView::initWithFrame(frame);
        view->setHeadingText("Draw Anywhere");
        return view;
    }
    // The width of the description unwrapped, rounded up to a whole point so that the line has
    // room. It reads the attributed text, so a description has to be set first.
    static double oneLineWidth(const OGQTourPageView& view)
    {
        return std::ceil(float(view.descriptionLabel()->attributedText()->size().width));
    }

    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
};

TEST_F(OGQTourPageViewTest, APhonePageStacksArtworkHeadingAndDescription)
{
    auto view = page(ns::Device::Idiom::Phone, {0, 0, 320, 568});
    view->setDescriptionText("Sketch ideas.");
    view->layoutSubviews();
    EXPECT_EQ(view->contentView()->frame(), (ui::Rect{0, 0, 320, 438}));
    // The heading starts 10 below the artwork, 438 + 10 = 448, and its 40 points end at 488, where
    // the description begins.
    EXPECT_EQ(view->headingLabel()->frame(), (ui::Rect{0, 448, 320, 40}));
    EXPECT_EQ(view->headingLabel()->font(), OGQViewConstants::uiLightFontWithSize(28));
    EXPECT_EQ(view->headingLabel()->textColor(), OGQTourPageView::tourHeadingColor());
    const ui::Rect d = view->descriptionLabel()->frame();
    EXPECT_EQ(d.minY(), 488);
    EXPECT_EQ(d.width(), oneLineWidth(*view)) << "a line is as wide as its text";
    EXPECT_EQ(d.minX(), std::floor((320 - d.width()) / 2));

    view->setDescriptionText("Pen, pencil, markers and watercolour: every stroke you make is kept as vectors, so "
                             "your drawings stay sharp at any size and on any screen you show them on.");
    view->layoutSubviews();
    const ui::Rect wrapped = view->descriptionLabel()->frame();
    // A long text wraps within 300, the page's width less 20, and may fill what is left under the
    // heading: 568 - 488 = 80 points.
    EXPECT_LE(wrapped.width(), 300);
    EXPECT_GT(wrapped.width(), 250);
    EXPECT_LE(wrapped.height(), 80) << "cut to the room under the heading";
    EXPECT_GT(wrapped.height(), 40);

    view->setLabelOffset(20);
    view->layoutSubviews();
    // The offset is added to the usual gap: 438 + 10 + 20 = 468, and the description moves down
    // with the heading.
    EXPECT_EQ(view->headingLabel()->frame().minY(), 468);
    EXPECT_EQ(view->descriptionLabel()->frame().minY(), 508);

    view->setHeadingText("A heading that changes nothing else");
    EXPECT_EQ(view->headingLabel()->frame(), (ui::Rect{0, 468, 320, 40}));
    view->setDescriptionText("");
    view->layoutSubviews();
    EXPECT_EQ(view->descriptionLabel()->frame().width(), 0);
    // With no text the width is 0, and centring gives 320 / 2 = 160.
    EXPECT_EQ(view->descriptionLabel()->frame().minX(), 160);
    EXPECT_EQ(view->descriptionText(), "");
}

TEST_F(OGQTourPageViewTest, APadPageWrapsAt490AndTouchesFallThrough)
{
    auto view = page(ns::Device::Idiom::Pad, {0, 0, 1024, 768});
    view->setDescriptionText("Pen, pencil, markers and watercolour: every stroke you make is kept as vectors, so "
                             "your drawings stay sharp at any size and on any screen you show them on.");
    view->layoutSubviews();
    EXPECT_EQ(view->contentView()->frame(), (ui::Rect{0, 0, 1024, 443}));
    // On a pad the gap is 20 and the heading 57 high, so the description starts at 443 + 20 + 57 =
    // 520.
    EXPECT_EQ(view->headingLabel()->frame(), (ui::Rect{0, 463, 1024, 57}));
    EXPECT_EQ(view->headingLabel()->font(), OGQViewConstants::uiLightFontWithSize(35));
    const ui::Rect d = view->descriptionLabel()->frame();
    EXPECT_EQ(d.minY(), 520);
    EXPECT_LE(d.width(), 490);
    EXPECT_GT(d.width(), 400);
    EXPECT_EQ(d.minX(), std::floor((1024 - d.width()) / 2));
    const auto& attributes = view->descriptionLabel()->attributedText()->attributesAtIndex(0);
    EXPECT_EQ(attributes.paragraphStyle->lineHeightMultiple, 1.3);
    EXPECT_EQ(attributes.foregroundColor, OGQTourPageView::tourDescriptionColor());

    // By default a touch on the artwork area is not the page's own, so hit testing passes it on.
    // Clearing canScrollOnContentView makes that area take touches; y = 480 lies in the heading,
    // between 463 and 520, and is still refused.
    EXPECT_FALSE(view->pointInside({500, 200}, nullptr)) << "the scroll view below takes it";
    view->setCanScrollOnContentView(false);
    EXPECT_TRUE(view->pointInside({500, 200}, nullptr));
    EXPECT_FALSE(view->pointInside({500, 480}, nullptr)) << "the labels never take a touch";

    // The rest only prepares the picture file: a plain box, centred at x = 512, serves as artwork.
    auto artwork = ui::View::create({312, 60, 400, 320});
    artwork->setBackgroundColor(ui::Color{0.85, 0.9, 0.95, 1});
    view->contentView()->addSubview(artwork);
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    window->addSubview(view);
    window->makeKeyAndVisible();
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / "sharedui_tour_page_pad.png").string(), cg::ImageType::PNG);
}

} // namespace
