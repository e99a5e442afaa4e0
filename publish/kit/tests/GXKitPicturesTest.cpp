// The kit's screens as the window shows them, composited into $PELLOC_TEST_PNG_DIR: a sectioned list in both
// schemes, the empty and the error hint, the bar with its progress line and the OK alert. Each picture is also
// checked where the kit puts a colour of its own.
#include "KitListScreen.h"
#include "KitScreenTest.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/Text.h"
#include "platform/net/URLError.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ViewTree.h"
#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

using kit_testing::KitDetailScreen;
using kit_testing::KitListScreen;

namespace {

std::array<int, 4> bytes(const cg::Color& c)
{
    auto b = [](double v) { return int(std::lround(v * 255)); };
    return {b(c.red * c.alpha), b(c.green * c.alpha), b(c.blue * c.alpha), b(c.alpha)};
}

bool near(const std::array<int, 4>& a, const std::array<int, 4>& b, int tolerance = 2)
{
    for (std::size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

} // namespace

class GXKitPicturesTest : public kit_testing::KitScreenTest {
protected:
    // A point of a view, in the picture.
    static cg::Point at(const ui::View& view, cg::Point point) { return view.convertPointToView(point, nullptr); }
};

TEST_F(GXKitPicturesTest, ASectionedListInBothSchemes)
{
    struct Scheme {
        const char* name;
        bool fromSDK;
        cg::Color header;
    };
    for (const Scheme& scheme : {Scheme{"kit_list_network", false, {247 / 255.0, 247 / 255.0, 247 / 255.0, 1}},
                                 Scheme{"kit_list_sdk", true, {242 / 255.0, 246 / 255.0, 247 / 255.0, 1}}}) {
        SCOPED_TRACE(scheme.name);
        auto list = KitListScreen::create();
        list->setTitle("Collections");
        auto navigation = scheme.fromSDK ? std::static_pointer_cast<GXNavigationController>(
                                               VoruzaPublishNavigationController::createWithRootViewController(list))
                                         : GXNavigationController::createWithRootViewController(list);
        show(navigation);
        EXPECT_EQ(list->isPresentedFromSDK(), scheme.fromSDK);
        ASSERT_EQ(list->numberOfSections(), 4);
        const cg::Image picture = ui::testing::screenPicture();
        ui::testing::writeTestPng(picture, scheme.name);
        // The first section's header band, past its title's end, in the scheme's colour.
        auto header = list->tableView()->headerViewForSection(0);
        ASSERT_TRUE(header);
        const cg::Point band = at(*header, {header->bounds().width() - 20, header->bounds().height() / 2});
        EXPECT_TRUE(near(ui::testing::pixel(picture, int(band.x), int(band.y)), bytes(scheme.header)))
            << band.x << "," << band.y;
        // The rows' text is dark on white; some pixel of the first row's line is far from white.
        auto cell = list->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0));
        ASSERT_TRUE(cell);
        bool ink = false;
        for (int x = 15; x < 200 && !ink; ++x) {
            const cg::Point p = at(*cell, {double(x), cell->bounds().height() / 2});
            ink = ui::testing::pixel(picture, int(p.x), int(p.y))[0] < 128;
        }
        EXPECT_TRUE(ink);
    }
}

TEST_F(GXKitPicturesTest, TheHintsTheBarsProgressAndTheOKAlert)
{
    auto detail = KitDetailScreen::create();
    detail->setTitle("Appreciations");
    auto navigation = GXNavigationController::createWithRootViewController(detail);
    show(navigation);
    auto bar = navigation->kitNavigationBar();
    bar->setProgress(0.4);
    bar->layoutIfNeeded();
    scope.advance(0.1);
    cg::Image picture = ui::testing::screenPicture();
    ui::testing::writeTestPng(picture, "kit_empty_hint_and_progress");
    // The progress line: green to 40% of the bar, not beyond.
    const int lineY = int(bar->frame().maxY()) - 1;
    const int width = int(bar->frame().width());
    EXPECT_TRUE(
        near(ui::testing::pixel(picture, width * 4 / 10 - 3, lineY), bytes({43 / 255.0, 173 / 255.0, 25 / 255.0, 1})));
    EXPECT_FALSE(near(ui::testing::pixel(picture, width * 4 / 10 + 3, lineY),
                      bytes({43 / 255.0, 173 / 255.0, 25 / 255.0, 1}), 40));
    // The link in the kit blue, somewhere in the hint below its title.
    auto hint = detail->emptyView();
    const cg::Rect area = hint->convertRectToView(hint->bounds(), nullptr);
    bool blue = false;
    // Converted once: each pixel() of the screen's own picture converts all of it.
    const cg::Image rgba = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    for (int y = int(area.minY()); y < int(area.maxY()) && !blue; ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()) && !blue; ++x) {
            const auto px = ui::testing::pixel(rgba, x, y);
            blue = px[2] > 200 && px[0] < 80 && px[1] < 150;
        }
    }
    EXPECT_TRUE(blue) << "the link's glyphs are blue";

    detail->showError(true, ns::Error::create(ns::kURLErrorDomain, -1001));
    scope.advance(0.1);
    EXPECT_EQ(detail->errorView()->textView()->text(), "Connection Timed Out");
    ui::testing::writeTestPng(ui::testing::screenPicture(), "kit_error_hint");

    auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle("Saved", "Your project is on the network.",
                                                                    ui::AlertControllerStyle::Alert);
    detail->presentViewController(alert, false);
    scope.advance(0.5);
    ASSERT_TRUE(alert->alertView());
    picture = ui::testing::screenPicture();
    ui::testing::writeTestPng(picture, "kit_ok_alert");
    const cg::Rect ok = alert->alertView()->buttonFrameAtIndex(0);
    EXPECT_TRUE(near(ui::testing::pixel(picture, int(ok.minX()) + 4, int(ok.minY()) + 4), {255, 255, 255, 255}))
        << "the box is white under its button";
}
