#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A screen whose list outlives it in the window, as a kit list does: going, it lets go of the list's delegate,
// which asks the list to be laid out again.
class ListScreen : public ui::ViewController {
public:
    static std::shared_ptr<ListScreen> create() { return make<ListScreen>(); }
    ~ListScreen() override
    {
        if (list)
            list->setNeedsLayout();
    }
    void viewDidLoad() override
    {
        ui::ViewController::viewDidLoad();
        list = ui::View::create(view()->bounds());
        view()->addSubview(list);
    }
    std::shared_ptr<ui::View> list;

protected:
    ListScreen() = default;
    friend class ui::ViewController;
};

} // namespace

// A window let go of takes its root screen with it; a view the screen marks for layout while it goes asks a
// window that is being destroyed, which schedules nothing, and later views still get their passes.
TEST(WindowTeardownTest, AViewMarkedForLayoutWhileItsWindowIsDestroyedSchedulesNoPass)
{
    ui::testing::ApplicationScope app;
    std::weak_ptr<ui::View> list;
    {
        auto window = ui::Window::create({0, 0, 320, 480});
        auto screen = ListScreen::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        ASSERT_TRUE(screen->list);
        list = screen->list;
        screen.reset();
    }
    EXPECT_TRUE(list.expired());
    app.advance(0.1);

    auto window = ui::Window::create({0, 0, 320, 480});
    auto view = ui::View::create({0, 0, 10, 10});
    window->addSubview(view);
    window->layoutIfNeeded();
    view->setNeedsLayout();
    app.advance(0.1);
    EXPECT_FALSE(view->needsLayout()) << "the pass of a live window still runs";
}
