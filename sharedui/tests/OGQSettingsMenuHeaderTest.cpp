#include "sharedui/rows/OGQSettingsMenuHeader.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/lists/TableView.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/testing/PublishDoubles.h"
#include "sharedui/cloudpicker/OGQCloudPickerTableViewController.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/testing/RecordingSettingsData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using ogq::testing::RecordingSettingsData;

// Serves both kinds of header, so one object can be handed to either. It answers the cloud
// question from a list the test sets and keeps what it is told in the order it arrives.
class RecordingHeaderDelegate : public OGQSettingsMenuSyncLocationHeaderDelegate,
                                public OGQSettingsMenuFolivoHeaderDelegate {
public:
    std::vector<std::shared_ptr<VoruzaCloud>> clouds() override { return cloudList; }
    void didSelectCloud(const std::shared_ptr<VoruzaCloud>& cloud) override { chosen.push_back(cloud); }
    void profileEditDidCompleteWithUser(const std::shared_ptr<OGQFolivoUser>& user) override { edited.push_back(user); }

    std::vector<std::shared_ptr<VoruzaCloud>> cloudList;
    std::vector<std::shared_ptr<VoruzaCloud>> chosen;
    std::vector<std::shared_ptr<OGQFolivoUser>> edited;
};

// The profile editor registered where the facade looks for it: counts the screens made and keeps the last one
// with its delegate and dismiss block, to end it as the user would.
class TestProfileEditor : public ui::ViewController, public VoruzaPublishDismissable {
public:
    // The block is only kept here; it runs when the test ends the editor.
    void setDismissBlock(std::function<void()> block) override { dismiss = std::move(block); }
    std::function<void()> dismiss;
    // Held weakly, so the editor does not keep its delegate alive and the test has to check that
    // it is still there.
    std::weak_ptr<VoruzaPublishProfileDelegate> delegate;
};

// Registers its maker for as long as it lives. The maker holds a pointer to this object, so the
// object has to stay where it was built until the destructor has replaced the maker.
class PresentingProfileEditor {
public:
    PresentingProfileEditor()
    {
        VoruzaPublishScreens::registerMaker(
            VoruzaPublishProfileEditControllerClass, [this](const VoruzaPublishScreenArguments& arguments) {
                // Counts screens made, not screens shown: a screen that is made but then not
                // presented still raises the number.
                ++shown;
                screen = std::make_shared<TestProfileEditor>();
                // The delegate arrives as a general type. If it is not a profile delegate the cast
                // gives null, and ending the editor then tells no one.
                screen->delegate = std::dynamic_pointer_cast<VoruzaPublishProfileDelegate>(arguments.delegate);
                return screen;
            });
    }
    // An empty maker takes the place of the one that points to this object, so no later lookup can
    // reach it after it is gone.
    ~PresentingProfileEditor() { VoruzaPublishScreens::registerMaker(VoruzaPublishProfileEditControllerClass, {}); }
    // The editor goes away through its dismiss block and says how it ended.
    template <class Tell> void end(Tell tell)
    {
        // The delegate is locked before the dismiss block runs, so it stays alive until it is
        // told, even if dismissing drops other references to it. The dismissal comes first and the
        // result second. A screen must have been made before this is called.
        auto d = screen->delegate.lock();
        screen->dismiss();
        if (d)
            tell(*d);
    }
    // The navigation controller the facade presented the editor in.
    ui::ViewController* presented() const { return screen ? screen->parentViewController() : nullptr; }
    int shown = 0;
    // Replaced with each screen made, so it refers to the latest one, including one that was not
    // presented.
    std::shared_ptr<TestProfileEditor> screen;
};

// Gives the headers a window with a root controller to present from and a signed-in user. The
// clock and the application scope are declared first, so they outlive the window, the controller
// and the touch driver.
class OGQSettingsMenuHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 332, 400});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(OGQSettingsConstants::backgroundColor());
        touches = std::make_unique<ui::testing::TouchDriver>(window);
        // A signed-in double stands in for the shared manager, so the tests do not depend on a
        // real account.
        auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
    }
    void TearDown() override
    {
        // Shared instances would outlast the test, so the manager is taken out again and the cloud
        // manager that one test installs is dropped.
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::Bundle::setMainBundlePath("");
    }
    void tapOn(const ui::View& view)
    {
        // Taps are given in window coordinates, so the view's centre is converted from its own;
        // this keeps working for headers that were moved down the page.
        const ui::Rect r = view.convertRectToView(view.bounds(), window.get());
        touches->tap(ui::Point{r.minX() + r.width() / 2, r.minY() + r.height() / 2});
    }
    ns::testing::ManualClockScope clock;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::unique_ptr<ui::testing::TouchDriver> touches;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth;
};

TEST_F(OGQSettingsMenuHeaderTest, HeadersTitleTheirSectionsAndShowChangeLocationWhileThereIsAChoice)
{
    auto plain = OGQSettingsMenuHeader::initWithFrame({0, 0, 332, 33});
    EXPECT_EQ(OGQSettingsMenuHeader::identifier(), "settingsHeaderIdentifier");
    plain->setTitle("ABOUT");
    EXPECT_EQ(plain->label()->frame(), (ui::Rect{15, 0, 317, 33}));
    EXPECT_EQ(plain->label()->text(), "ABOUT");
    plain->setTopDividerHidden(true);
    EXPECT_TRUE(plain->topDivider()->isHidden());

    auto sync = OGQSettingsMenuSyncLocationHeader::initWithFrame({0, 0, 332, 33});
    EXPECT_EQ(OGQSettingsMenuSyncLocationHeader::identifier(), "settingsSyncLocationHeaderIdentifier");
    sync->setTitle("STORAGE");
    const ui::Rect change = sync->changeLabel()->frame();
    EXPECT_EQ(sync->changeLabel()->text(), "CHANGE LOCATION");
    EXPECT_EQ(change.minX() + change.width(), 332 - 15) << "the right edge stays 15 from the side";
    EXPECT_EQ(sync->accentColor(), OGQSettingsConstants::textColorLight());
    EXPECT_FALSE(sync->changeLabel()->isHidden()) << "no delegate, no count";
    auto delegate = std::make_shared<RecordingHeaderDelegate>();
    auto a = RecordingSettingsData::makeCloud("Voruza Cloud", false);
    auto b = RecordingSettingsData::makeCloud("Studio Cloud", true);
    // The picker lists the cached profile's clouds.
    auto manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    manager->list = {a, b};
    ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
    // One cloud leaves nothing to choose, so the label hides. An empty list keeps it visible, just
    // as having no delegate does.
    for (const auto& [clouds, shows] : std::vector<std::pair<std::vector<std::shared_ptr<VoruzaCloud>>, bool>>{
             {{}, true}, {{a}, false}, {{a, b}, true}}) {
        // The list is changed before the delegate is set again, so that the header meets the new
        // count at that moment.
        delegate->cloudList = clouds;
        sync->setDelegate(delegate);
        EXPECT_EQ(sync->changeLabel()->isHidden(), !shows) << clouds.size();
    }
    const ui::Color accent{0.0, 0.48, 0.85, 1};
    sync->setAccentColor(accent);
    EXPECT_EQ(sync->changeLabel()->textColor(), accent);

    auto folivo = OGQSettingsMenuFolivoHeader::initWithFrame({0, 0, 332, 33});
    folivo->setTitle("PORTFOLIO");
    folivo->setAccentColor(accent);
    EXPECT_EQ(folivo->editLabel()->text(), "EDIT");
    EXPECT_EQ(folivo->editLabel()->textColor(), accent);
    EXPECT_FALSE(folivo->accentColor()) << "the header keeps none of its own";
    const ui::Rect edit = folivo->editLabel()->frame();
    EXPECT_EQ(edit.minX() + edit.width(), 317);
    EXPECT_LT(edit.width(), change.width()) << "each action is as wide as its text";

    double y = 0;
    // Headers of 33 points at steps of 40 land at y 0, 40 and 80, so they do not overlap and each
    // label can be tapped.
    for (const auto& header : std::vector<std::shared_ptr<ui::View>>{plain, sync, folivo}) {
        header->setFrame({0, y, 332, 33});
        root->view()->addSubview(header);
        y += 40;
    }
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / "sharedui_settings_headers.png").string(), cg::ImageType::PNG);

    // A tap on "CHANGE LOCATION" presents the picker over the top-most controller, in the accent colour; the
    // chosen cloud reaches the delegate.
    tapOn(*sync->changeLabel());
    auto picker = std::dynamic_pointer_cast<OGQCloudPickerViewController>(root->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->indicatesDefaultCloud());
    EXPECT_EQ(picker->accentColor(), accent);
    // The header has several base classes, so its address as a picker delegate can differ from its
    // own. The cast makes both sides the same kind of pointer.
    EXPECT_EQ(picker->delegate().get(), static_cast<OGQCloudPickerDelegate*>(sync.get()));
    app.advance(1);
    auto table = picker->tableViewController()->tableView();
    // Layout has to run first, so that the table has made the cells it is asked for.
    table->layoutIfNeeded();
    // Row 1 of section 0 is the second cloud in the manager's list.
    auto row = table->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->textLabel()->text(), "Studio Cloud");
    tapOn(*row);
    EXPECT_TRUE(delegate->chosen.empty()) << "told once the picker has gone";
    app.advance(1);
    ASSERT_EQ(delegate->chosen.size(), 1u);
    // The delegate gets the very object from the manager's list, not a copy of it.
    EXPECT_EQ(delegate->chosen[0], b);
    EXPECT_EQ(root->presentedViewController(), nullptr);

    plain->prepareForReuse();
    EXPECT_EQ(plain->title(), "");
}

// A longer translation moves the action's left edge; its right edge stays 15 points from the side.
TEST_F(OGQSettingsMenuHeaderTest, ALongerTranslationKeepsTheActionsRightEdge)
{
    const auto dir = std::filesystem::temp_directory_path() / ("ogq-headers-" + std::to_string(::getpid()));
    const auto strings = dir / "VoruzaCreativeAppSharedLibResources.bundle" / "en.lproj";
    std::filesystem::create_directories(strings);
    std::ofstream((strings / "Localizable.strings").string())
        << "\"$$$/OGQSettings/SettingsMenuSyncLocationHeader/changeLocationText\" = \"SPEICHERORT \u00c4NDERN\";\n";
    // Measured while the usual resources are still in place; after the path changes, a new header
    // would use the other text.
    const double english =
        OGQSettingsMenuSyncLocationHeader::initWithFrame({0, 0, 332, 33})->changeLabel()->frame().minX();
    // The header takes its text while it is being built. The old path is back and the folder
    // deleted before the label is read, and the translated text is still there.
    ns::Bundle::setMainBundlePath(dir.string());
    auto header = OGQSettingsMenuSyncLocationHeader::initWithFrame({0, 0, 332, 33});
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    std::filesystem::remove_all(dir);
    const ui::Rect change = header->changeLabel()->frame();
    EXPECT_EQ(header->changeLabel()->text(), "SPEICHERORT \u00c4NDERN");
    // The longer text grows to the left: the label starts further left than the English one and
    // still ends at 332 - 15 = 317.
    EXPECT_LT(change.minX(), english);
    EXPECT_EQ(change.minX() + change.width(), 317);
}

TEST_F(OGQSettingsMenuHeaderTest, EditOpensOneProfileEditorAndTakesTapsAgainWhenItEnds)
{
    auto header = OGQSettingsMenuFolivoHeader::initWithFrame({0, 0, 332, 33});
    auto delegate = std::make_shared<RecordingHeaderDelegate>();
    header->setDelegate(delegate);
    root->view()->addSubview(header);

    // Offline: the kit shows its alert and opens no editor.
    auto editor = std::make_shared<PresentingProfileEditor>();
    publish_testing::setOnline(false);
    tapOn(*header->editLabel());
    EXPECT_EQ(editor->shown, 0);
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::visibleAlerts()[0]->title(), "Cannot Edit Profile");
    EXPECT_FALSE(header->isProfileEditorOpen()) << "the next tap asks again";
    // Dismissed before going on, because the later step that provokes an error expects exactly one
    // visible alert.
    ui::AlertView::visibleAlerts()[0]->dismissWithClickedButtonIndex(0, false);
    app.advance(1);
    publish_testing::setOnline(true);
    tapOn(*header->editLabel());
    app.advance(1);
    EXPECT_EQ(editor->shown, 1);
    EXPECT_TRUE(header->isProfileEditorOpen());
    ASSERT_TRUE(editor->presented());
    EXPECT_EQ(root->presentedViewController().get(), editor->presented());
    // A second tap while it is up opens none.
    header->didTapEdit();
    EXPECT_EQ(editor->shown, 1);

    auto user = VoruzaPublishUser::create();
    user->uniqueID = 42;
    user->displayName = "Ada";
    // The dismiss block runs first and the result follows. The number 42 reaches the header's
    // delegate as the text "42", so the user has been converted on the way.
    editor->end([&](VoruzaPublishProfileDelegate& d) { d.profileEditDidComplete(user); });
    ASSERT_EQ(delegate->edited.size(), 1u);
    EXPECT_EQ(delegate->edited[0]->userId, "42");
    EXPECT_EQ(delegate->edited[0]->displayName, "Ada");
    // The header counts the editor as closed as soon as the result is in, while the screen is
    // still sliding away.
    EXPECT_FALSE(header->isProfileEditorOpen());
    // A tap while it slides away opens none over it, and asks again next time.
    header->didTapEdit();
    // The maker did run, which raises the count to 2, but the new screen has no parent controller
    // because nothing was presented. The header must not take it for an open editor, or later taps
    // would be ignored.
    EXPECT_EQ(editor->shown, 2);
    EXPECT_FALSE(header->isProfileEditorOpen());
    EXPECT_EQ(editor->presented(), nullptr);
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Once the slide is over, the root view is all that is left in the window; no view of the
    // refused editor remains.
    EXPECT_EQ(window->subviews(), (std::vector<std::shared_ptr<ui::View>>{root->view()}));

    // A failed edit says so, and the header takes taps again.
    header->didTapEdit();
    app.advance(1);
    EXPECT_EQ(editor->shown, 3);
    ASSERT_TRUE(editor->presented());
    EXPECT_EQ(root->presentedViewController().get(), editor->presented());
    editor->end([](VoruzaPublishProfileDelegate& d) {
        // The error's localized description becomes the message of the alert, under the same title
        // as the offline one.
        d.profileEditDidFail(ns::Error::create(
            "VoruzaPublish", 3,
            ns::Dictionary::create({{ns::kLocalizedDescriptionKey, ns::Value("The profile service is down.")}})));
    });
    const auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Cannot Edit Profile");
    EXPECT_EQ(alerts[0]->message(), "The profile service is down.");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    app.advance(1);
    // The alert is gone and the clock has moved on, so this tap opens a new editor, the fourth
    // screen made.
    header->didTapEdit();
    app.advance(1);
    EXPECT_EQ(editor->shown, 4);
    ASSERT_TRUE(editor->presented());
    // Closing without a result is the third way to end, after completing and failing, and it too
    // marks the editor as closed at once.
    editor->end([](VoruzaPublishProfileDelegate& d) { d.profileEditDidClose(); });
    EXPECT_FALSE(header->isProfileEditorOpen());
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
