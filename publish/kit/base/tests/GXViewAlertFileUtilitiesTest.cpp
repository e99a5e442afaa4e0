/*
 * Checks the helpers that search the view and controller trees, build alerts and make temporary
 * folders, using real windows, controllers and files. The tree tests share a fixture that shows a
 * window with a root controller; each test hangs its own views or presentations on that root.
 * Presentations and dismissals are followed by an advance of the fixture's scope, and one check is
 * made on purpose between a dismissal and that advance. The alert tests also count references, to
 * prove how long a field's handler lives.
 */
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/TabBarController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXFileUtilities.h"
#include "publish/kit/base/GXViewUtilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Gives each tree test a visible key window of 1024 by 768 with an empty root controller.
class GXViewTreeUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        scope.advance(0);
    }

    // Members are destroyed in reverse order, so the scope, declared first, is set up before the
    // window and controller exist and outlives both.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

} // namespace

// A navigation controller is opened to its top controller, but a tab controller is itself the
// answer, even with a navigation controller inside it. A null controller gives null.
TEST_F(GXViewTreeUtilitiesTest, TheTopMostControllerFollowsPresentationsButNotDismissalsOrTabs)
{
    EXPECT_FALSE(GXViewUtilities::topMostViewControllerFromViewController(nullptr));
    EXPECT_EQ(GXViewUtilities::topMostViewControllerFromViewController(root), root);

    auto second = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(ui::ViewController::create());
    navigation->pushViewController(second, false);
    root->presentViewController(navigation, false);
    // The presentation is given time to settle before the search, which follows what root
    // presents.
    scope.advance(1);
    EXPECT_EQ(GXViewUtilities::topMostViewControllerFromViewController(root), second) << "a navigation's top";

    // The dismissal is animated so that it is still under way at the next line. The assertion on
    // isBeingDismissed makes sure the search is tried in that state, where root still has a
    // controller on its way out.
    navigation->dismissViewControllerAnimated(true);
    ASSERT_TRUE(navigation->isBeingDismissed());
    EXPECT_EQ(GXViewUtilities::topMostViewControllerFromViewController(root), root) << "leaving, it is passed by";
    // This lets the dismissal end before root is asked to present the tab controller.
    scope.advance(1);

    auto tabs = ui::TabBarController::create();
    tabs->setViewControllers({ui::NavigationController::create(ui::ViewController::create())}, false);
    root->presentViewController(tabs, false);
    scope.advance(1);
    EXPECT_EQ(GXViewUtilities::topMostViewControllerFromViewController(root), tabs) << "a tab controller stays shut";
}

// The tree is root's view holding first and second, with grandchild inside first. Both labels
// match "Label", and finding grandchild shows that first's subviews are searched before its
// sibling: a search by level would give second.
TEST_F(GXViewTreeUtilitiesTest, SearchesGoDepthFirstAndAncestorsStartWithTheViewItself)
{
    auto first = ui::View::create();
    auto grandchild = ui::Label::create();
    auto second = ui::Label::create();
    first->addSubview(grandchild);
    root->view()->addSubview(first);
    root->view()->addSubview(second);
    EXPECT_EQ(GXViewUtilities::subviewWithClassNameInView(*root->view(), "Label"), grandchild);
    EXPECT_EQ(GXViewUtilities::subviewWithClassNameInView(*second, "Label"), second);
    EXPECT_FALSE(GXViewUtilities::subviewWithClassNameInView(*first, "TextField"));
    EXPECT_EQ(GXViewUtilities::ancestorWithClassNameInView(*grandchild, "Label"), grandchild);
    EXPECT_EQ(GXViewUtilities::ancestorWithClassNameInView(*grandchild, "Window"), window);
    // A label is a kind of ui::View, so the dynamic_cast succeeds on the starting view and the
    // search goes no further up.
    EXPECT_EQ(GXViewUtilities::ancestorWithKindOfClassInView<ui::View>(*grandchild), grandchild);
    EXPECT_EQ(GXViewUtilities::ancestorWithKindOfClassInView<ui::Window>(*grandchild), window);
    // With no match the climb runs past the window and ends in null.
    EXPECT_FALSE(GXViewUtilities::ancestorWithKindOfClassInView<ui::TextField>(*grandchild));

    EXPECT_EQ(GXViewUtilities::viewControllerForView(*root->view()), root);
    EXPECT_EQ(GXViewUtilities::viewControllerForView(*grandchild), root);
    EXPECT_FALSE(GXViewUtilities::viewControllerForView(*ui::View::create()));

    auto field = ui::TextField::create({0, 0, 100, 30});
    first->addSubview(field);
    // Adding a text field does not make it the first responder, so the search has to come back
    // empty until becomeFirstResponder succeeds.
    EXPECT_FALSE(GXViewUtilities::findFirstResponderInView(*root->view()));
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(GXViewUtilities::findFirstResponderInView(*root->view()), field);
    // By now first holds the label and the field, and the field is still first responder; both
    // have to go.
    GXViewUtilities::removeAllSubviewsFromView(*first);
    EXPECT_TRUE(first->subviews().empty());
    // A second call on a view that has no subviews must simply return.
    GXViewUtilities::removeAllSubviewsFromView(*first);
}

TEST_F(GXViewTreeUtilitiesTest, VisibilityNeedsAShownViewInAWindowAndItsBoundsAgainstTheWindows)
{
    // Each row changes a view of 100 by 50 that is already in the window, then states both
    // answers. Fully asks that the view's bounds cover the window's, not that the whole view can
    // be seen, so the plain row expects false for it.
    struct Case {
        const char* name;
        std::function<void(ui::View&)> change;
        bool partly, fully;
    };
    const Case cases[] = {
        {"in view", [](ui::View&) {}, true, false},
        {"as large as the window",
         [](ui::View& v) {
             v.setFrame({0, 0, 1024, 768});
         },
         true, true},
        {"hidden", [](ui::View& v) { v.setHidden(true); }, false, false},
        {"transparent", [](ui::View& v) { v.setAlpha(0); }, false, false},
        {"empty",
         [](ui::View& v) {
             v.setFrame({10, 10, 0, 0});
         },
         false, false},
        {"out of the window", [](ui::View& v) { v.removeFromSuperview(); }, false, false},
        // Its own bounds are compared, not its place: a view off to the side still meets the window.
        {"far off",
         [](ui::View& v) {
             // The bounds of this view are 10 by 10 from its own origin whatever its frame's
             // place, so they meet the window's bounds but cannot cover them.
             v.setFrame({5000, 5000, 10, 10});
         },
         true, false},
    };
    for (const Case& c : cases) {
        auto view = ui::View::create({10, 10, 100, 50});
        // The view is added before the change is applied, since one row takes it out again; the
        // local pointer keeps it alive through that.
        root->view()->addSubview(view);
        c.change(*view);
        EXPECT_EQ(GXViewUtilities::isViewVisible(*view, GXViewVisibility::Partly), c.partly) << c.name;
        EXPECT_EQ(GXViewUtilities::isViewVisible(*view, GXViewVisibility::Fully), c.fully) << c.name;
        view->removeFromSuperview();
    }

    std::vector<std::string> posted;
    auto& centre = ns::NotificationCenter::defaultCenter();
    for (const char* name : {GXStatusBarShouldShowNotification, GXStatusBarShouldHideNotification})
        centre.addObserver(&posted, name, nullptr, [&posted](const ns::Notification& n) { posted.push_back(n.name); });
    // Hiding comes first so that the recorded order differs from the order of registration and
    // shows which call posts which name.
    GXViewUtilities::hideStatusBar();
    GXViewUtilities::showStatusBar();
    // The observer holds a reference to the local vector, so it must be removed before posted goes
    // out of scope. The vector's address is the key it was registered under.
    centre.removeObserver(&posted);
    EXPECT_EQ(posted,
              (std::vector<std::string>{"GXStatusBarShouldHideNotification", "GXStatusBarShouldShowNotification"}));
}

// The cancel action comes after OK, and both have no handler, so a tap on either runs no code of
// the caller. Without a cancel title the alert has the OK action alone.
TEST(GXAlertUtilitiesTest, TheOKAlertHasOneHandlerlessDefaultActionAndACancelTitleAddsOne)
{
    auto ok = GXAlertUtilities::okButtonAlertControllerWithTitle("Saved", "All done.", ui::AlertControllerStyle::Alert);
    EXPECT_EQ(ok->title(), "Saved");
    EXPECT_EQ(ok->message(), "All done.");
    EXPECT_EQ(ok->preferredStyle(), ui::AlertControllerStyle::Alert);
    ASSERT_EQ(ok->actions().size(), 1u);
    EXPECT_EQ(ok->actions()[0]->title(), "OK");
    EXPECT_EQ(ok->actions()[0]->style(), ui::AlertActionStyle::Default);
    EXPECT_FALSE(ok->actions()[0]->hasHandler());

    auto two = GXAlertUtilities::okButtonAlertControllerWithTitle("Leave?", "", std::string("Stay"),
                                                                  ui::AlertControllerStyle::ActionSheet);
    EXPECT_EQ(two->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    ASSERT_EQ(two->actions().size(), 2u);
    EXPECT_EQ(two->actions()[1]->title(), "Stay");
    EXPECT_EQ(two->actions()[1]->style(), ui::AlertActionStyle::Cancel);
    EXPECT_FALSE(two->actions()[1]->hasHandler());
}

TEST(GXAlertUtilitiesTest, AFieldsHandlerRunsOnEachEditAndGoesWithTheField)
{
    ui::testing::ApplicationScope scope;
    // The number is never read: the pointer is copied into the handler, and its use count tells
    // whether the handler still exists.
    auto captured = std::make_shared<int>(0);
    std::vector<std::string> seen;
    std::weak_ptr<ui::TextField> weakField;
    {
        auto alert = ui::AlertController::create("Name", "", ui::AlertControllerStyle::Alert);
        // The first handler runs once, while the field is being added, which is why "configured"
        // comes before any text. The second runs on each edit.
        GXAlertUtilities::addTextFieldWithConfigurationHandler(
            [&seen](ui::TextField& f) {
                seen.push_back("configured");
                f.setPlaceholder("Name");
            },
            [&seen, captured](ui::TextField& f) { seen.push_back(f.text()); }, *alert);
        // This adds a second field with a handler but no configuration. Its "2:" prefix shows that
        // an edit reaches the handler of its own field and not the other's.
        GXAlertUtilities::addTextDidChangeCompletion([&seen](ui::TextField& f) { seen.push_back("2:" + f.text()); },
                                                     *alert);
        ASSERT_EQ(alert->textFields().size(), 2u);
        auto field = alert->textFields()[0];
        weakField = field;
        EXPECT_EQ(field->placeholder(), "Name");
        // The handler sees the field's whole text after each edit, so two single letters are
        // recorded as "A" and "An".
        field->insertText("A");
        field->insertText("n");
        alert->textFields()[1]->insertText("x");
        EXPECT_EQ(seen, (std::vector<std::string>{"configured", "A", "An", "2:x"}));
        EXPECT_TRUE(GXAlertUtilities::hasHandlerForTextField(*field));
        // One count is the local pointer and the other the copy in the stored handler, so the
        // handler is kept exactly once.
        EXPECT_EQ(captured.use_count(), 2);
    }
    // The alert and the local field pointer ended with the block. An expired pointer proves that
    // the registry of handlers does not keep the field alive.
    ASSERT_TRUE(weakField.expired());
    EXPECT_EQ(captured.use_count(), 1) << "the handler and what it holds went with the field";

    // A field that was never registered (wherever it is made) runs no one's handler.
    auto stranger = ui::TextField::create({0, 0, 10, 10});
    EXPECT_FALSE(GXAlertUtilities::hasHandlerForTextField(*stranger));
    seen.clear();
    // The change is reported by hand first and then by a real edit, so both ways in are tried for
    // a field without a handler.
    GXAlertUtilities::textFieldDidChange(*stranger);
    stranger->insertText("z");
    EXPECT_TRUE(seen.empty());
}

TEST(GXFileUtilitiesTest, TwoTemporaryFoldersAreTwoNewFoldersInThePrivateTemporaryFolder)
{
    const auto a = GXFileUtilities::createTemporaryDirectory();
    const auto b = GXFileUtilities::createTemporaryDirectory();
    // Both results are optional, so they are checked before they are read below.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    const std::filesystem::path temporary = ns::FileManager::defaultManager()->temporaryDirectory();
    for (const auto& path : {*a, *b}) {
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
        EXPECT_TRUE(std::filesystem::is_empty(path)) << path;
        // The parent is compared with the normalized path because this is a comparison of path
        // text, in which a "." or a doubled separator would count as a difference.
        EXPECT_EQ(std::filesystem::path(path).parent_path(), temporary.lexically_normal()) << path;
        // remove deletes a folder only when it is empty, which the check above expects, so no
        // folder is left behind by the test.
        std::filesystem::remove(path);
    }
    struct stat info {};
    ASSERT_EQ(stat(temporary.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries; 0700 leaves read, write and
    // search to the owner and nothing to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(GXFileUtilities::documentsDirectory().empty());
}
