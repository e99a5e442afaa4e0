// The tool bar's colour popover and its "Erase History?" alert, drawn headless as the screen tests write them and
// presented by the desktop host in the real window on a private X server: the two pictures agree within one level
// a channel, so the test pictures show what a person sees.
#include "ToolBarFixtures.h"

#include "app/tools/PellocMarkingToolMenu.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ViewTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class ToolBarOnTheDeskTest : public toolbar_testing::ToolBarTest {
protected:
    // The headless picture against the window's screenshot: the largest difference of one channel, and how many
    // pixels differ at all. The screen has no alpha: both are compared as the premultiplied colour shown.
    struct Difference {
        int largest = 256;
        long pixels = 0;
    };
    static Difference compare(const cg::Image& headless, const desktop::testing::Screenshot& shot)
    {
        Difference d;
        const cg::Image rgba = headless.converted(cg::PixelFormat::RGBA8Premultiplied);
        if (rgba.width() != shot.width || rgba.height() != shot.height)
            return d;
        d.largest = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const std::uint8_t* p = rgba.row(y) + std::size_t(x) * 4;
                const auto s = shot.at(x, y);
                int worst = 0;
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(int(p[c]) - s[std::size_t(c)]));
                d.largest = std::max(d.largest, worst);
                d.pixels += worst != 0;
            }
        return d;
    }
    // The window shown by the host until the picture it presents has settled.
    desktop::testing::Screenshot settled(desktop::testing::HostOnXvfb& desk)
    {
        desk.pump(0.5);
        return desk.screenshot();
    }

    // Before the fixture's set-up: the bar's windows belong to the application the desk presents.
    ui::testing::ApplicationScope scope;
};

TEST_F(ToolBarOnTheDeskTest, ThePopoverAndTheAlertShowTheSameHeadlessAndInTheWindow)
{
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    open();

    tap(*bar->markingToolMenu()->colorButton());
    runFor(0.3);
    ASSERT_TRUE(bar->colorPopover() && bar->colorPopover()->isPopoverVisible());
    const auto popover = settled(desk);
    popover.save("toolbar_color_popover_desktop.png");
    writeScreen("toolbar_color_popover_headless");
    const Difference withPopover = compare(ui::testing::screenPicture(), popover);
    EXPECT_LE(withPopover.largest, 1) << withPopover.pixels << " pixels differ";
    bar->colorPopover()->dismissPopoverAnimated(false);
    runFor(0.3);

    editState->setUndoCountDrawingLayers(2);
    editState->setRedoCountDrawingLayers(40);
    tap(*bar->closePellocButton());
    runFor(0.3);
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    ASSERT_EQ(alerts[0]->title(), "Erase History?");
    const auto alert = settled(desk);
    alert.save("toolbar_erase_history_desktop.png");
    writeScreen("toolbar_erase_history_headless");
    const Difference withAlert = compare(ui::testing::screenPicture(), alert);
    EXPECT_LE(withAlert.largest, 1) << withAlert.pixels << " pixels differ";
    alerts[0]->dismissWithClickedButtonIndex(1, false);
    runFor(0.5);
}

} // namespace
