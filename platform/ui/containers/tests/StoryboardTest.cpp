/*
 * Builds storyboards and nibs from registered factory functions and checks when outlets, awake
 * calls, segues and view loading happen relative to each other. The scenes append to one global
 * log, which the first test clears between stages so that each comparison covers a single step.
 * That test goes from a list to a detail scene by a tapped button, with a preview embedded on the
 * way, and then unwinds back to the list. The second test covers nib owners and a table scene
 * whose prototype cell is registered in its factory.
 */
#include "platform/ui/containers/Storyboard.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// Shared by all Scene objects, so it has to be cleared before a stage whose lines are compared.
std::vector<std::string> gLog;

// A scene that logs its lifecycle and segue calls under its own name, with a switch to refuse
// segues. The storyboard's factories fill its outlets.
class Scene : public ViewController {
public:
    static std::shared_ptr<Scene> create(std::string name) { return make<Scene>(std::move(name)); }
    explicit Scene(std::string name) : name_(std::move(name)) {}
    std::shared_ptr<Button> doneButton; // an outlet
    std::shared_ptr<View> container;    // an outlet for the embed
    // Sampled from doneButton inside awakeFromNib. True therefore shows both that the awake call
    // came and that the outlet was already set by then.
    bool outletsAtAwake = false;
    bool refuse = false;
    void awakeFromNib() override
    {
        outletsAtAwake = doneButton != nullptr;
        gLog.push_back(name_ + " awake");
    }
    void loadView() override
    {
        // The base call comes first so that there is a view for the container to join. List and
        // Preview have no container and skip that step.
        ViewController::loadView();
        if (container) {
            view()->addSubview(container);
        }
    }
    void viewDidLoad() override
    {
        // The number of children shows whether an embed segue has already run: Detail logs 1 here
        // because its preview is attached before viewDidLoad.
        gLog.push_back(name_ + " loaded, " + std::to_string(childViewControllers().size()) + " children");
    }
    bool shouldPerformSegueWithIdentifier(const std::string& identifier, ns::Object*) override
    {
        // Logged before the answer is given, so a refused segue still leaves its "should" line.
        gLog.push_back(name_ + " should " + identifier);
        return !refuse;
    }
    void prepareForSegue(StoryboardSegue& segue, ns::Object*) override
    {
        // The cast gives null for a missing destination or one that is not a Scene, and the log
        // then shows "?" in place of a name.
        auto* destination = dynamic_cast<Scene*>(segue.destinationViewController().get());
        gLog.push_back(name_ + " prepare " + segue.identifier() + " -> " + (destination ? destination->name_ : "?"));
    }
    // Accepts the unwind only for this action and only in the scene named List. Detail, where the
    // unwind starts, answers false, so the list is the scene that receives it.
    bool canPerformUnwindSegueAction(const std::string& action, ViewController&, ns::Object*) override
    {
        return action == "unwindToList:" && name_ == "List";
    }
    void unwindSegueAction(const std::string& action, StoryboardSegue&) override
    {
        gLog.push_back(name_ + " " + action);
    }

private:
    friend class ViewController;
    std::string name_;
};

// Registers three scenes and the segues between them: List shows Detail, Detail embeds Preview,
// and Detail unwinds by action name. Each factory fills the outlets before it returns the scene,
// which lets awakeFromNib see them.
std::shared_ptr<Storyboard> registerLibrary()
{
    auto board = Storyboard::registerStoryboard("Library");
    board->addScene("ListID", [](Storyboard&) {
        auto scene = Scene::create("List");
        scene->doneButton = Button::buttonWithType(ButtonType::System);
        // This button gets a frame because the test taps it; the other two only have to exist.
        scene->doneButton->setFrame({10, 300, 100, 44});
        return scene;
    });
    board->addScene("DetailID", [](Storyboard&) {
        auto scene = Scene::create("Detail");
        scene->doneButton = Button::buttonWithType(ButtonType::System);
        scene->container = View::create({0, 100, 300, 200});
        return scene;
    });
    board->addScene("PreviewID", [](Storyboard&) {
        auto scene = Scene::create("Preview");
        scene->doneButton = Button::buttonWithType(ButtonType::System);
        return scene;
    });
    board->setInitialScene("ListID");
    board->addSegue("ListID", {"ShowDetail", StoryboardSegueKind::Show, "DetailID", nullptr, ""});
    // The container is looked up from the source controller by a function, because it belongs to
    // the particular Detail instance. The static_cast relies on the DetailID factory returning a
    // Scene.
    board->addSegue("DetailID", {"EmbedPreview", StoryboardSegueKind::Embed, "PreviewID",
                                 [](ViewController& source) { return static_cast<Scene&>(source).container; }, ""});
    // An unwind names no destination scene. It gives an action, and the scene that accepts the
    // action becomes the destination.
    board->addSegue("DetailID", {"Done", StoryboardSegueKind::Unwind, "", nullptr, "unwindToList:"});
    return board;
}

} // namespace

// Follows one path through the library: refused tap, accepted push with its embed, then unwind.
// The log is compared after each stage.
TEST(StoryboardTest, ScenesComeWithTheirOutletsAndSeguesRunThroughTheController)
{
    ui::testing::ApplicationScope scope;
    gLog.clear();
    registerLibrary();
    auto board = Storyboard::storyboardWithName("Library", nullptr);
    // Unknown storyboard names and unknown scene identifiers both raise and do not return null.
    EXPECT_THROW(Storyboard::storyboardWithName("Nowhere", nullptr), ns::InvalidArgumentException);
    EXPECT_THROW(board->instantiateViewControllerWithIdentifier("NoSuchID"), ns::InvalidArgumentException);

    auto list = std::static_pointer_cast<Scene>(board->instantiateInitialViewController());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->outletsAtAwake) << "outlets are set before awakeFromNib";
    EXPECT_EQ(list->storyboard(), board);
    auto navigation = NavigationController::create(list);
    auto window = Window::create({0, 0, 1024, 768});
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The scene's loadView adds only the container, so the button is put into the view by hand to
    // be reachable by touch.
    list->view()->addSubview(list->doneButton);
    Storyboard::connectSegue(*list->doneButton, *list, "ShowDetail");
    window->layoutIfNeeded();

    // The button wired to the push asks should-perform, then prepare gets the destination.
    list->refuse = true;
    ui::testing::TouchDriver touches(window);
    // The touch driver is given window coordinates, so the button's bounds are converted out of
    // the list's view, wherever the navigation controller has placed it.
    const Rect b = list->doneButton->convertRectToView(list->doneButton->bounds(), nullptr);
    touches.tap({b.minX() + 20, b.minY() + 20});
    // With the refusal on, the log ends at the "should" line: no Detail scene is made and nothing
    // is prepared.
    EXPECT_EQ(gLog, (std::vector<std::string>{"List awake", "List loaded, 0 children", "List should ShowDetail"}));
    list->refuse = false;
    gLog.clear();
    touches.tap({b.minX() + 20, b.minY() + 20});
    // Gives the push time to finish before the stack and the loaded views are examined.
    touches.advance(1);
    // Permission is asked before the destination exists; the destination is awake before
    // prepareForSegue receives it. The embed follows the same pattern inside Detail's loading, so
    // Preview has loaded by the time Detail reports its one child.
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"List should ShowDetail", "Detail awake", "List prepare ShowDetail -> Detail",
                                        "Preview awake", "Detail prepare EmbedPreview -> Preview",
                                        "Preview loaded, 0 children", "Detail loaded, 1 children"}))
        << "the embed runs as the view loads";
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto detail = std::static_pointer_cast<Scene>(navigation->viewControllers().back());
    // Checked fatally because the next lines index the first child.
    ASSERT_EQ(detail->childViewControllers().size(), 1u);
    EXPECT_EQ(detail->childViewControllers()[0]->view()->superview(), detail->container.get());
    // The embedded view fills its container and is measured in the container's coordinates: the
    // container sits at y 100 with a size of 300 by 200, while the child's frame starts at 0, 0.
    EXPECT_EQ(detail->childViewControllers()[0]->view()->frame(), Rect(0, 0, 300, 200));

    // Unwinding goes back to the list and sends it the action.
    gLog.clear();
    // Started from code and not from a control, so no "Detail should Done" line is expected,
    // unlike the tapped segue above.
    detail->performSegueWithIdentifier("Done", nullptr);
    touches.advance(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"Detail prepare Done -> List", "List unwindToList:"}));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_THROW(list->performSegueWithIdentifier("Nowhere", nullptr), ns::InvalidArgumentException);
}

namespace {

// A panel whose nib sets the owner's outlet and holds a view that checks its outlet at awakeFromNib.
class Owner : public ns::Object {
public:
    // Filled by the nib's factory, and only when the owner passed in is of this type.
    std::shared_ptr<View> header;
};

class Badge : public View {
public:
    static std::shared_ptr<Badge> create() { return make<Badge>(); }
    std::shared_ptr<View> icon;
    // Starts false and is set only in awakeFromNib, so true proves that the call came after the
    // icon was in place.
    bool iconAtAwake = false;
    void awakeFromNib() override { iconAtAwake = icon != nullptr; }
};

} // namespace

// The first half loads a nib with an owner and checks both kinds of outlet. The second half makes
// a table scene and checks that its rows come from the cell registered for it.
TEST(StoryboardTest, NibsSetOutletsBeforeAwakeAndPrototypeCellsRegisterWithTheirList)
{
    ui::testing::ApplicationScope scope;
    Nib::registerNib("Panel", [](ns::Object* owner) {
        auto header = View::create({0, 0, 320, 44});
        auto badge = Badge::create();
        badge->icon = View::create();
        // An owner of another type, or null, fails the cast. The outlet is then skipped and the
        // objects are still returned.
        if (auto* o = dynamic_cast<Owner*>(owner)) {
            o->header = header;
        }
        // The order here is the order the caller sees: objects[0] is the header and objects[1] the
        // badge, which the cast below depends on.
        return std::vector<std::shared_ptr<ns::Object>>{header, badge};
    });
    auto owner = std::make_shared<Owner>();
    auto objects = Nib::loadNibNamed("Panel", owner.get());
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(owner->header, objects[0]);
    EXPECT_TRUE(std::static_pointer_cast<Badge>(objects[1])->iconAtAwake);
    EXPECT_THROW(Nib::loadNibNamed("Nowhere", owner.get()), ns::InvalidArgumentException);

    // A list scene: its table's prototype cell is registered as the scene is made.
    class Prototypes : public TableViewController {
    public:
        static std::shared_ptr<Prototypes> create() { return make<Prototypes>(); }
        Prototypes() : TableViewController(TableViewStyle::Plain) {}
        long tableViewNumberOfRowsInSection(TableView&, long) override { return 3; }
        std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath& p) override
        {
            // Asks by identifier and index path and makes no cell of its own, so the identifier
            // has to be registered before the table first asks for rows.
            return table.dequeueReusableCellWithIdentifier("ThemeCell", p);
        }
    };
    auto board = Storyboard::registerStoryboard("Themes");
    board->addScene("ThemesID", [](Storyboard&) {
        auto scene = Prototypes::create();
        // Registration happens inside the scene's factory, ahead of any window or layout. The
        // subtitle style and the disclosure mark are what later identify a cell as made by this
        // function.
        scene->tableView()->registerClass(
            [] {
                auto cell = TableViewCell::create(TableViewCellStyle::Subtitle, "ThemeCell");
                cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
                return cell;
            },
            "ThemeCell");
        return scene;
    });
    auto themes = std::static_pointer_cast<Prototypes>(board->instantiateViewControllerWithIdentifier("ThemesID"));
    auto window = Window::create({0, 0, 320, 480});
    window->setRootViewController(themes);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Row 2 is the last of three rows, so its cell shows that the registered function serves the
    // later rows too.
    auto cell = themes->tableView()->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->style(), TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
}
