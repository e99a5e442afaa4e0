/*
 * Runs the cloud picker in a live window, on a clock the tests move by hand and against a manager
 * double installed as the shared VoruzaCloudManager. The fixture installs the double before a
 * picker is made, and present() then shows the picker and lets the animation finish. A refresh
 * stays open until a test answers it, and a tap or Cancel only starts the dismissal, so tests look
 * once before and once after advancing the clock. Recording delegates note what the picker reports
 * and when.
 */
#include "sharedui/cloudpicker/OGQCloudPickerTableViewController.h"
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using Manager = kittest::VoruzaCloudManagerDouble;

// The GUID comes from the name, so two calls with the same name give separate objects with equal
// GUIDs: cloud("a", true) twice yields "guid-a" both times. The default-mark test relies on this.
std::shared_ptr<VoruzaCloud> cloud(const std::string& name, bool isPrivate)
{
    auto c = VoruzaCloud::create();
    c->setGUID("guid-" + name);
    c->setName(name);
    c->setPrivateCloud(isPrivate);
    return c;
}

// Hears the choice and notes whether the picker was still on screen then.
class RecordingPickerDelegate : public OGQCloudPickerDelegate {
public:
    void didSelectCloud(OGQCloudPickerViewController& picker, const std::shared_ptr<VoruzaCloud>& cloud) override
    {
        chosen.push_back(cloud);
        // A dismissed picker has no presenting controller, so false here means the choice arrived
        // after the dismissal had ended.
        pickerStillShown = picker.presentingViewController() != nullptr;
    }
    void didCancelCloudPicker(OGQCloudPickerViewController&) override { ++cancels; }
    std::vector<std::shared_ptr<VoruzaCloud>> chosen;
    // Starts as true so that a test expecting false also fails when the choice is not reported.
    bool pickerStillShown = true;
    int cancels = 0;
};

// Implements the choice only.
class ChoiceOnlyDelegate : public OGQCloudPickerDelegate {
public:
    void didSelectCloud(OGQCloudPickerViewController&, const std::shared_ptr<VoruzaCloud>&) override { ++choices; }
    int choices = 0;
};

// Members are destroyed in reverse order, so the controllers and the window go before the
// application scope and the clock they run on.
class OGQCloudPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // Handed over out of order on purpose, with "z" the one public cloud: a picker that kept
        // this order would show b, z, a instead of z, a, b.
        manager->list = {cloud("b", true), cloud("z", false), cloud("a", true)};
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Shared state outlives the fixture, so the double is taken out here before another test
        // can meet it.
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        // Undoes the idiom that the form sheet test sets.
        ns::Device::reset();
        ns::Bundle::setMainBundlePath("");
    }
    // The caller must keep the delegate alive for as long as it should be told anything, since the
    // picker does not own it. With indicate set, the default cloud is marked and a refresh is
    // requested; without it, neither happens.
    std::shared_ptr<OGQCloudPickerViewController> present(const std::shared_ptr<OGQCloudPickerDelegate>& delegate,
                                                          bool indicate)
    {
        auto picker = OGQCloudPickerViewController::createWithDelegate(delegate, indicate);
        picker->setAccentColor(ui::Color{0.0, 0.48, 0.85, 1});
        root->presentViewController(picker, true, nullptr);
        // One second outlasts the presentation animation, so the picker is settled before it is
        // touched or dismissed.
        app.advance(1);
        // The row helpers below use the cells they ask for directly, so the rows are laid out
        // first.
        picker->tableViewController()->tableView()->layoutIfNeeded();
        return picker;
    }
    // Asks the table afresh on each call, so calling it again after a refresh shows the new rows.
    std::vector<std::string> rows(OGQCloudPickerViewController& picker)
    {
        std::vector<std::string> names;
        auto table = picker.tableViewController()->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row)
            names.push_back(table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0))->textLabel()->text());
        return names;
    }
    ui::TableViewCellAccessoryType accessory(OGQCloudPickerViewController& picker, long row)
    {
        return picker.tableViewController()
            ->tableView()
            ->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0))
            ->accessoryType();
    }
    // The touch driver works in window coordinates, so the cell's bounds are converted before its
    // centre is tapped. The tap only begins the dismissal; the caller advances the clock to end
    // it.
    void tapRow(OGQCloudPickerViewController& picker, long row)
    {
        auto table = picker.tableViewController()->tableView();
        auto cell = table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0));
        const ui::Rect r = cell->convertRectToView(cell->bounds(), window.get());
        ui::testing::TouchDriver(window).tap(ui::Point{r.minX() + r.width() / 2, r.minY() + r.height() / 2});
    }
    // Declared before app, so the manual clock is in place when the application scope is built.
    ns::testing::ManualClockScope clock;
    ui::testing::ApplicationScope app;
    // With WhenAnswered a refresh waits for answerRefresh(), which lets a test act between the
    // request and its answer.
    std::shared_ptr<Manager> manager =
        std::make_shared<Manager>(Manager::DefaultCloudNotice::None, Manager::RefreshAnswer::WhenAnswered);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

TEST_F(OGQCloudPickerTest, ListsThePublicCloudFirstAndMarksTheDefaultByGUID)
{
    // Another object with the GUID of "a".
    manager->current = cloud("a", true);
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = present(delegate, true);
    EXPECT_EQ(picker->tableViewController()->navigationItem()->title(), "Sync Location");
    // The public "z" leads and the private clouds follow by name. These rows come from the cached
    // list, as the refresh is still unanswered.
    EXPECT_EQ(rows(*picker), (std::vector<std::string>{"z", "a", "b"}));
    EXPECT_EQ(accessory(*picker, 1), ui::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(accessory(*picker, 0), ui::TableViewCellAccessoryType::None);
    EXPECT_EQ(manager->refreshes.size(), 1u) << "the marked list is refreshed from the service";
    // The refresh brings a new cloud.
    manager->list.push_back(cloud("c", true));
    // The answer makes the picker read the list again, and "c" takes its place after "b".
    manager->answerRefresh(true);
    EXPECT_EQ(rows(*picker), (std::vector<std::string>{"z", "a", "b", "c"}));
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / "sharedui_cloud_picker.png").string(), cg::ImageType::PNG);

    // A chosen cloud is told once the picker has gone, not before.
    tapRow(*picker, 2);
    EXPECT_TRUE(delegate->chosen.empty()) << "still dismissing";
    app.advance(1);
    // Asserted, because the next line reads the first element.
    ASSERT_EQ(delegate->chosen.size(), 1u);
    EXPECT_EQ(delegate->chosen[0]->name(), "b");
    EXPECT_FALSE(delegate->pickerStillShown);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_FALSE(picker->tableViewController()->clouds()) << "forgotten once off screen";
    // The default is still "a" although "b" was chosen; acting on the choice is left to the
    // delegate.
    EXPECT_FALSE(manager->current->isEqual(*delegate->chosen[0])) << "the picker changes no default itself";
}

TEST_F(OGQCloudPickerTest, TheHeadersTextFollowsTheTablesWidth)
{
    auto picker = present(std::make_shared<RecordingPickerDelegate>(), false);
    auto table = picker->tableViewController()->tableView();
    auto header = table->headerViewForSection(0);
    ASSERT_TRUE(header);
    auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews().at(0));
    ASSERT_TRUE(label);
    // The label is 30 narrower than the table, and the same margin must hold after the table grows
    // by 100.
    EXPECT_EQ(label->frame().width(), table->bounds().width() - 30);
    // The table grown wider: the header and its text follow.
    const ui::Rect f = table->frame();
    table->setFrame({f.minX(), f.minY(), f.width() + 100, f.height()});
    // The new frame reaches the header and its label in a layout pass, so one is run before
    // measuring.
    table->layoutIfNeeded();
    EXPECT_EQ(label->frame().width(), table->bounds().width() - 30);
}

TEST_F(OGQCloudPickerTest, WithoutTheDefaultMarkedThereIsNoMarkAndNoRefresh)
{
    // A default does exist, the public "z", so the missing marks come from the flag and not from
    // the lack of a default.
    manager->current = manager->list[1];
    auto picker = present(std::make_shared<RecordingPickerDelegate>(), false);
    EXPECT_EQ(rows(*picker), (std::vector<std::string>{"z", "a", "b"}));
    for (long row = 0; row < 3; ++row)
        EXPECT_EQ(accessory(*picker, row), ui::TableViewCellAccessoryType::None);
    EXPECT_TRUE(manager->refreshes.empty());

    // No cached profile: no section, so no header and no rows.
    manager->noCachedProfile = true;
    auto empty = OGQCloudPickerTableViewController::initWithStyle(ui::TableViewStyle::Plain, {}, false);
    // Nothing presents this controller, so the test loads its view and announces its appearance by
    // hand.
    empty->view();
    empty->viewWillAppear(false);
    EXPECT_EQ(empty->numberOfSectionsInTableView(*empty->tableView()), 0);
}

TEST_F(OGQCloudPickerTest, ARefreshEndingAfterThePickerWentChangesNothing)
{
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    // The test keeps holding the picker, so the late answer meets a controller that is still alive
    // and must be ignored for having left the screen.
    auto picker = present(delegate, true);
    ASSERT_EQ(manager->refreshes.size(), 1u);
    picker->dismissViewControllerAnimated(false, nullptr);
    app.advance(1);
    // Counted after the dismissal, so that one more read of the cache can only come from the late
    // answer.
    const int reads = manager->cacheReads;
    manager->answerRefresh(true);
    EXPECT_EQ(manager->cacheReads, reads);
    EXPECT_FALSE(picker->tableViewController()->clouds());
}

TEST_F(OGQCloudPickerTest, CancelTellsOnlyADelegateThatListensAndIsStillThere)
{
    // A delegate that answers only the choice hears nothing of Cancel.
    auto choiceOnly = std::make_shared<ChoiceOnlyDelegate>();
    auto picker = present(choiceOnly, false);
    // Calls the handler directly; the second part goes through the bar button instead.
    picker->handleCancel();
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(choiceOnly->choices, 0);

    // Cancel in the bar, with a listening delegate: told after the dismissal.
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    // The first picker has gone by now, which leaves root free to present another.
    picker = present(delegate, false);
    // A bar item is not a view itself, so the navigation bar is asked for the view that shows it.
    auto cancel = picker->navigationBar()->viewForItem(
        picker->tableViewController()->navigationItem()->leftBarButtonItem().get());
    ASSERT_TRUE(cancel);
    const ui::Rect r = cancel->convertRectToView(cancel->bounds(), window.get());
    ui::testing::TouchDriver(window).tap(ui::Point{r.minX() + r.width() / 2, r.minY() + r.height() / 2});
    EXPECT_EQ(delegate->cancels, 0) << "still dismissing";
    app.advance(1);
    EXPECT_EQ(delegate->cancels, 1);

    // A delegate released before the dismissal ends hears nothing.
    auto released = std::make_shared<RecordingPickerDelegate>();
    std::weak_ptr<RecordingPickerDelegate> gone = released;
    picker = present(released, false);
    tapRow(*picker, 0);
    // The tap has already started the dismissal, with the choice of row 0 still to be told. If the
    // picker held the delegate strongly, the weak pointer would not expire.
    released.reset();
    app.advance(1);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(OGQCloudPickerTest, APadGetsAFormSheetAndANilTitleTheDefault)
{
    // The idiom is set before the picker is created, and the phone's styles are checked before the
    // idiom changes to Pad.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = OGQCloudPickerViewController::createWithDelegate(nullptr, false);
    EXPECT_EQ(phone->modalPresentationStyle(), ui::ModalPresentationStyle::FullScreen);
    EXPECT_EQ(phone->modalTransitionStyle(), ui::ModalTransitionStyle::CoverVertical);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = OGQCloudPickerViewController::createWithDelegate(nullptr, false);
    EXPECT_EQ(pad->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    EXPECT_EQ(pad->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
    // Without setAccentColor() the accent is opaque black.
    EXPECT_EQ(pad->accentColor(), (ui::Color{0, 0, 0, 1}));
    pad->setCloudPickerTitle(std::string("Where to keep it"));
    EXPECT_EQ(pad->tableViewController()->navigationItem()->title(), "Where to keep it");
    // Clearing the title brings the default back, even after a custom one was set.
    pad->setCloudPickerTitle(std::nullopt);
    EXPECT_EQ(pad->tableViewController()->navigationItem()->title(), "Sync Location");
}

} // namespace
