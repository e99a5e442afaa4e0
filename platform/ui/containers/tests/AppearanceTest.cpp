/*
 * Checks how values recorded on appearance proxies reach navigation bars and their items, and
 * which value wins when several apply. Values are taken up when a container enters a window, so
 * the tests record them first and then call onScreen. Plain values come first, values for a
 * containing class replace them, and what was set on the instance itself beats both. The recorder
 * is shared, so the fixture resets it after each test.
 */
#include "platform/ui/kernel/Appearance.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// Two containers of their own class, as the shells and pickers that style their bars are.
class Shell : public NavigationController {
public:
    static std::shared_ptr<Shell> create(const std::shared_ptr<ViewController>& root)
    {
        auto shell = make<Shell>();
        shell->setViewControllers({root}, false);
        return shell;
    }
};
class Picker : public NavigationController {
public:
    static std::shared_ptr<Picker> create(const std::shared_ptr<ViewController>& root)
    {
        auto picker = make<Picker>();
        picker->setViewControllers({root}, false);
        return picker;
    }
};

// A 4 by 4 image of one colour. The tests ask only whether an image has arrived, so its size and
// content do not matter.
cg::Image dot(Color color)
{
    auto c = cg::BitmapContext::create(4, 4, cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    c->setFillColor(color);
    c->fillRect({0, 0, 4, 4});
    return c->makeImage();
}

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
    }
    // Without this, values recorded by one test would style the bars of the next.
    void TearDown() override { AppearanceRecorder::shared().reset(); }
    // A controller whose item has a right bar item, inside a container put on screen.
    template <class Container> std::shared_ptr<Container> onScreen(BarButtonItemPtr& item)
    {
        // The title and the item are in place before the container is built and enters the window,
        // so the bar has both when the recorded values are applied. The item is handed back
        // through the reference because the caller inspects it too.
        auto root = ViewController::create();
        root->setTitle("Root");
        item = BarButtonItem::createWithTitle("Edit", BarButtonItemStyle::Plain, ns::Selector());
        root->navigationItem()->setRightBarButtonItem(item);
        auto container = Container::create(root);
        window->setRootViewController(container);
        scope.advance(0);
        return container;
    }

    // Members are built in this order and destroyed in reverse, so the scope exists before SetUp
    // creates the window and outlives it.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window;
};

} // namespace

TEST_F(AppearanceTest, ContainedInValuesReachBarsAndItemsInThatClassOnly)
{
    const Color slate{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
    const cg::Font font = cg::Font::systemFont(18);
    const cg::Image shadow = dot({0, 0, 0, 0.5}), background = dot({1, 1, 1, 1}), arrow = dot({0, 0, 1, 1});
    auto inShell = NavigationBar::appearanceWhenContainedIn<Shell>();
    cg::TextAttributes title;
    title.font = font;
    inShell.setTitleTextAttributes(title);
    inShell.setShadowImage(shadow);
    inShell.setBackgroundImage(background, BarMetrics::Default);
    inShell.setTintColor(slate);
    inShell.setBackIndicatorImage(arrow);
    inShell.setBackIndicatorTransitionMaskImage(arrow);
    cg::TextAttributes itemTitle;
    itemTitle.font = font;
    // Item titles are recorded on the item class and for one control state, apart from the bar's
    // own title attributes above.
    BarButtonItem::appearanceWhenContainedIn<Shell>().setTitleTextAttributes(itemTitle, ControlStateNormal);
    // A picker's bars are tinted blue, and bars in general take a grey bar tint before any contained value.
    NavigationBar::appearanceWhenContainedIn<Picker>().setBarTintColor(Color{0, 0, 1, 1});
    // Recorded after the picker's blue, yet the picker's bar still ends up blue: the kind of value
    // decides, not the order of recording. The shell has no bar tint of its own kind, so its bar
    // stays grey.
    NavigationBar::appearance().setBarTintColor(Color{0.5, 0.5, 0.5, 1});

    BarButtonItemPtr item;
    auto shell = onScreen<Shell>(item);
    auto bar = shell->navigationBar();
    ASSERT_TRUE(bar->titleTextAttributes());
    EXPECT_EQ(bar->titleTextAttributes()->font, font);
    EXPECT_EQ(bar->titleLabel()->font(), font);
    EXPECT_FALSE(bar->shadowImage().isNull());
    EXPECT_FALSE(bar->backgroundImageForBarMetrics(BarMetrics::Default).isNull());
    EXPECT_EQ(bar->tintColor(), slate);
    EXPECT_FALSE(bar->backIndicatorImage().isNull());
    EXPECT_FALSE(bar->backIndicatorTransitionMaskImage().isNull());
    EXPECT_EQ(bar->barTintColor(), (Color{0.5, 0.5, 0.5, 1}));
    ASSERT_TRUE(item->titleTextAttributesForState(ControlStateNormal));
    EXPECT_EQ(item->titleTextAttributesForState(ControlStateNormal)->font, font);
    // The font has to reach the button the bar shows for the item, not just be stored on the item.
    auto button = std::dynamic_pointer_cast<Button>(bar->viewForItem(item.get()));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleLabel()->font(), font);

    BarButtonItemPtr pickerItem;
    auto picker = onScreen<Picker>(pickerItem);
    auto pickerBar = picker->navigationBar();
    EXPECT_EQ(pickerBar->barTintColor(), (Color{0, 0, 1, 1})) << "contained-in after plain";
    EXPECT_FALSE(pickerBar->titleTextAttributes()) << "the shell's values stay in shells";
    EXPECT_TRUE(pickerBar->shadowImage().isNull());
    EXPECT_FALSE(pickerItem->titleTextAttributesForState(ControlStateNormal));

    BarButtonItemPtr plainItem;
    // This is the base class of both containers, and neither contained-in rule applies to it: a
    // value recorded for Shell reaches a Shell, not any navigation controller. Only the plain grey
    // is left.
    auto plain = onScreen<NavigationController>(plainItem);
    EXPECT_EQ(plain->navigationBar()->barTintColor(), (Color{0.5, 0.5, 0.5, 1}));
    EXPECT_TRUE(plain->navigationBar()->backgroundImageForBarMetrics(BarMetrics::Default).isNull());
}

TEST_F(AppearanceTest, ALaterValueReplacesWholeWaitsForTheNextEntryAndNeverBeatsTheInstance)
{
    // The proxy is kept and used again below; each setter call records a new value for bars that
    // enter a window later.
    auto proxy = NavigationBar::appearanceWhenContainedIn<Shell>();
    cg::TextAttributes first;
    first.font = cg::Font::systemFont(21);
    first.foregroundColor = Color{1, 1, 1, 1};
    proxy.setTitleTextAttributes(first);

    BarButtonItemPtr item;
    auto shell = onScreen<Shell>(item);
    auto bar = shell->navigationBar();
    ASSERT_TRUE(bar->titleTextAttributes());
    EXPECT_EQ(bar->titleTextAttributes()->foregroundColor, (Color{1, 1, 1, 1}));

    // A replacement without a colour: the colour falls back to the default, not to the first value; and the bar on
    // screen keeps what it has until it enters a window again.
    cg::TextAttributes second;
    second.font = cg::Font::systemFont(19);
    proxy.setTitleTextAttributes(second);
    EXPECT_EQ(bar->titleTextAttributes()->font, first.font) << "not applied to a bar that exists";
    // Taking the container out and putting it back makes the bar enter the window a second time,
    // and that is when the replacement is picked up: the font goes from 21 to 19.
    window->setRootViewController(nullptr);
    window->setRootViewController(shell);
    scope.advance(0);
    EXPECT_EQ(bar->titleTextAttributes()->font, second.font);
    EXPECT_FALSE(bar->titleTextAttributes()->foregroundColor) << "an attribute not given is dropped";
    // With no colour in the attributes the label goes back to black, not to the white of the first
    // value.
    EXPECT_EQ(bar->titleLabel()->textColor(), (Color{0, 0, 0, 1}));

    // What the instance sets is its own.
    bar->setBarTintColor(Color{1, 0, 0, 1});
    // Green is recorded after the bar was given red, and the bar then enters the window again. It
    // must stay red, since a value set on the instance is not overwritten by a later recorded one.
    proxy.setBarTintColor(Color{0, 1, 0, 1});
    window->setRootViewController(nullptr);
    window->setRootViewController(shell);
    EXPECT_EQ(bar->barTintColor(), (Color{1, 0, 0, 1}));
}
