/*
 * Tests the colour component as a node whose popover holds the colour panel. The component is the
 * panel's delegate: it takes the panel's reports, paints its node, keeps the colour history and
 * passes the news on to a separate host, played here by NodeHost. The tests read the host's log
 * and the history queue after each closing or report. Closing the popover is what records a
 * colour, so a test sets the colour first and dismisses afterwards.
 */
#include "color/ui/VoruzaColorComponentViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorDesignerMainViewController.h"
#include "device/kit/core/testing/RecordingDeviceHub.h"

namespace {

class NodeHost : public VoruzaColorPickerControllerDelegate {
public:
    void colorPickerControllerColorChanged(const std::optional<ui::Color>& color) override { note("changed", color); }
    void colorPickerControllerColorSet(const std::optional<ui::Color>& color) override { note("set", color); }
    void dismissColorPickerController(VoruzaColorViewController&) override { log.push_back("dismiss"); }
    void colorPickerColorHistoryCleared() override { log.push_back("cleared"); }
    std::vector<std::string> log;

private:
    void note(const char* what, const std::optional<ui::Color>& color)
    {
        // The hex value is printed as a decimal number, so black logs as "changed:0" and white
        // would log as "changed:16777215". An empty optional logs as "nil".
        log.push_back(std::string(what) + ":" +
                      (color ? std::to_string(VoruzaColor::initWithColor(*color)->hex()) : "nil"));
    }
};

class ComponentTest : public colorui::testing::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        useScreen(320, 568);
        component = VoruzaColorComponentViewController::create();
        component->setDelegate(host);
    }
    void TearDown() override
    {
        // Released while the window, the libraries and the shared bridge are still up, since the
        // base class takes those down next.
        component.reset();
        PanelTest::TearDown();
    }
    static ui::Color grey(double v) { return ui::Color{v, v, v, 1}; }
    static unsigned long hexOf(const ui::Color& c) { return VoruzaColor::initWithColor(c)->hex(); }

    // Declared before the component, so the hub is built first and destroyed after it.
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<NodeHost> host = std::make_shared<NodeHost>();
    std::shared_ptr<VoruzaColorComponentViewController> component;
};

TEST_F(ComponentTest, AFreshNodeIsBlackWithAnEmptyHistoryAndThePenMenuMakesItThroughTheFactory)
{
    const auto appearance = component->nodeAppearance();
    // Checked with ASSERT because the next line dereferences the optional.
    ASSERT_TRUE(appearance->backgroundColor());
    EXPECT_EQ(hexOf(*appearance->backgroundColor()), 0u);
    EXPECT_EQ(hexOf(*appearance->highlightedBackgroundColor()), 0u);
    EXPECT_EQ(appearance->innerBorderSize(), std::optional<double>(1.0));
    EXPECT_FALSE(appearance->adjustsImageWhenHighlighted());
    EXPECT_TRUE(component->colorHistoryManaged());
    ASSERT_TRUE(component->colorHistoryQueue());
    EXPECT_TRUE(component->colorHistoryQueue()->empty());
    EXPECT_TRUE(component->hasPopoverContent());
    EXPECT_EQ(component->popoverBackgroundColor(), std::optional<ui::Color>(ui::Color{1, 1, 1, 1}));
    // The root's delegate is the component itself; the host is kept apart.
    EXPECT_EQ(component->VoruzaColorViewController::delegate().get(),
              static_cast<VoruzaColorPickerControllerDelegate*>(component.get()));
    EXPECT_EQ(component->internalDelegate(), host);

    VoruzaColorComponentViewController::registerPenMenuColorContent();
    auto made = VoruzaDevicePenMenuContents::makeColorContent();
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaColorComponentViewController>(made));
    // The factory is static and would otherwise stay registered for the tests that follow.
    VoruzaDevicePenMenuContents::setColorContentFactory(nullptr);
}

TEST_F(ComponentTest, TheArrowFollowsTheNodeAndThePopoverIsAtLeastThePanelsSize)
{
    EXPECT_EQ(component->preferredContentSize(), (ui::Size{320, 560})) << "the phone's root asks for no size";
    component->setPreferredContentSize({300, 500});
    struct Case {
        ui::Point at;
        unsigned long arrow;
    };
    // At the same height, x = 400 gives 8 and x = 330 gives 4. A zero in either coordinate gives
    // 12, which is both bits together.
    for (const Case& c : {Case{{400, 200}, 8}, Case{{330, 200}, 4}, Case{{0, 200}, 12}, Case{{400, 0}, 12}}) {
        component->setNodeButtonPosition(c.at);
        EXPECT_EQ(component->popoverArrowDirection(), c.arrow) << c.at.x << "," << c.at.y;
    }
    component->setPreferredContentSize({0, 0});
    // A preferred size of zero falls back to the 320 by 560 seen at the start, so the popover
    // cannot collapse.
    EXPECT_EQ(component->componentPreferredContentSize(), (ui::Size{320, 560}));
}

TEST_F(ComponentTest, ClosingsRecordTheLastColourNewestFirstKeepingFourteen)
{
    // A closing without a change records and reports the colour again.
    component->willPresentInView(nullptr, {});
    component->popoverDismissed();
    // The second closing adds black again: equal neighbours in the history are not merged.
    component->popoverDismissed();
    ASSERT_EQ(component->colorHistoryQueue()->size(), 2u);
    EXPECT_EQ(host->log, (std::vector<std::string>{"changed:0", "dismiss", "changed:0", "dismiss"}));

    // Thirteen greys from 0.05 to 0.65 join the two blacks, making 15 entries for 14 places. The
    // older black drops out, leaving the last grey in front and one black at the back.
    for (int i = 1; i <= 13; ++i) {
        component->setInitialColor(grey(i / 20.0));
        component->popoverDismissed();
    }
    const auto& queue = *component->colorHistoryQueue();
    ASSERT_EQ(queue.size(), 14u);
    EXPECT_EQ(hexOf(queue.front()), hexOf(grey(13 / 20.0)));
    EXPECT_EQ(hexOf(queue.back()), 0u) << "the oldest black is the fourteenth";
    auto shown = component->colorHistory();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), 14u);
    EXPECT_EQ(hexOf(shown->front()), hexOf(grey(13 / 20.0)));

    // The panel's set colour paints the node and becomes the one recorded.
    host->log.clear();
    component->setInitialColor(grey(0.5));
    component->colorPickerControllerColorSet(grey(0.5));
    EXPECT_EQ(hexOf(*component->nodeAppearance()->backgroundColor()), hexOf(grey(0.5)));
    // One report from the panel must reach the host once, not a second time through the repainting
    // of the node.
    EXPECT_EQ(host->log.size(), 1u);

    // Management on twice keeps the entries; off drops them; the clear empties them.
    component->setColorHistoryManaged(true);
    EXPECT_EQ(component->colorHistoryQueue()->size(), 14u);
    host->log.clear();
    component->colorPickerColorHistoryCleared();
    EXPECT_TRUE(component->colorHistoryQueue()->empty());
    EXPECT_EQ(host->log, std::vector<std::string>{"cleared"}) << "the host empties the history it keeps";
    // Puts an entry into the emptied queue, so that switching management off has something to
    // drop.
    component->addToColorHistoryQueue(grey(0.1));
    component->setColorHistoryManaged(false);
    EXPECT_FALSE(component->colorHistoryQueue());
    // Adding while management is off must be ignored and must not bring the queue back.
    component->addToColorHistoryQueue(grey(0.2));
    EXPECT_FALSE(component->colorHistoryQueue());
}

} // namespace
