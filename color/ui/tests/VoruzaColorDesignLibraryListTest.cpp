#include "color/ui/themes/VoruzaColorDesignLibraryViewController.h"

#include "PanelTestSupport.h"

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"

#include <algorithm>

namespace {

class ListHost : public VoruzaColorDesignLibraryControllerDelegate {
public:
    void handleLibraryChangeUser() override { log.push_back("user"); }
    void handleLibraryChangeApp() override { log.push_back("app"); }
    void handleLibraryNameChange() override { log.push_back("name"); }
    void handleLibrarySelected(const std::shared_ptr<VoruzaLibraryComposite>& library, bool tintara) override
    {
        log.push_back("selected:" + (library ? library->name().value_or("") : std::string("nil")) +
                      (tintara ? ":YES" : ":NO"));
    }
    std::vector<std::string> log;
};

class LibraryListTest : public colorui::testing::PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        auth.auth().setSignedIn(true);
        // The bridge counts only the element types it registered for.
        bridge()->registerLibraryManagerDelegate(VoruzaColorLibrarySync::Skip);
        useScreen(320, 568);
    }
    void TearDown() override
    {
        list.reset();
        PanelTest::TearDown();
    }
    std::shared_ptr<VoruzaLibraryComposite> addLibrary(const std::string& name)
    {
        app.advance(1);
        auto made = libraries->newLibraryWithName(name, nullptr);
        EXPECT_TRUE(made);
        return made;
    }
    void open()
    {
        list = std::dynamic_pointer_cast<VoruzaColorDesignLibraryViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier("DesignLibraryView"));
        ASSERT_TRUE(list);
        list->setDelegate(host);
        window->setRootViewController(list);
        app.advance(0.1);
        window->layoutIfNeeded();
    }
    std::shared_ptr<VoruzaColorDesignLibraryTableViewCell> row(long r)
    {
        return std::dynamic_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(
            list->tableView->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(r, 0)));
    }
    std::vector<std::string> rowNames()
    {
        std::vector<std::string> names;
        for (long r = 1; r < list->tableView->numberOfRowsInSection(0); ++r) {
            auto cell = row(r);
            names.push_back(cell ? cell->libraryRenameField->text() : "?");
        }
        return names;
    }
    ui::Point inWindow(ui::View& view) { return view.convertPointToView(centre(view.bounds()), window.get()); }
    static bool ignoringTouches() { return ui::Application::sharedApplication()->isIgnoringInteractionEvents(); }
    static VoruzaColorThemeModelPtr swatch(double r, double g, double b)
    {
        auto theme = VoruzaColorThemeModel::create();
        auto colour = VoruzaColor::create();
        colour->setRawR(r, g, b);
        theme->addColor(colour);
        return theme;
    }
    void tapDeleteOf(long r)
    {
        touches->tap(inWindow(*row(r)->deleteButton));
        app.advance(0.5);
    }

    std::shared_ptr<ListHost> host = std::make_shared<ListHost>();
    std::shared_ptr<VoruzaColorDesignLibraryViewController> list;
};

TEST_F(LibraryListTest, RowsCountThroughTheFormatAndGuardTheirDeleteButtons)
{
    auto theme = VoruzaColorThemeModel::create();
    theme->generateRandomColors();
    ASSERT_TRUE(bridge()->addAssetToCurrentLibrary(theme, VoruzaColorDesignLibrary::kThemeAssetType));
    for (double v : {0.1, 0.2, 0.3}) {
        ASSERT_TRUE(bridge()->addAssetToCurrentLibrary(swatch(v, v, v), VoruzaColorDesignLibrary::kSwatchAssetType));
    }
    open();
    EXPECT_EQ(row(1)->shapeCountLabel->text(), "1 Theme, 3 Swatches");
    EXPECT_TRUE(row(1)->collaborationImage->isHidden());

    // One library: no delete button, even in edit mode.
    list->setEditMode(true);
    app.advance(0.5);
    EXPECT_TRUE(row(1)->deleteButton->isHidden());
    EXPECT_TRUE(row(1)->libraryRenameField->isEnabled());

    // Two: the current one's button is dimmed and deaf; the other's is whole and asks.
    addLibrary("Alpha");
    list->handleDesignLibraryChanged();
    app.advance(0.5);
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Sketches"}));
    EXPECT_EQ(row(1)->shapeCountLabel->text(), "0 Themes, 0 Swatches");
    EXPECT_FALSE(row(2)->deleteButton->isHidden());
    EXPECT_DOUBLE_EQ(row(2)->deleteButton->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(row(1)->deleteButton->alpha(), 1.0);
    render(*list->view(), "colour_library_list_edit.png");
    tapDeleteOf(2);
    EXPECT_FALSE(list->deleteLibraryAlert());
    tapDeleteOf(1);
    ASSERT_TRUE(list->deleteLibraryAlert());
    EXPECT_EQ(list->deleteLibraryAlert()->title(), "Delete Alpha");
    list->deleteLibraryAlert()->dismissWithClickedButtonIndex(0, false);

    // A rename goes through the bridge, which trims it or keeps the old name.
    auto field = row(1)->libraryRenameField;
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("  Sea  ");
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->text(), "Sea");
    EXPECT_EQ(row(1)->library()->name(), std::optional<std::string>("Sea"));
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("   ");
    ASSERT_TRUE(field->resignFirstResponder());
    EXPECT_EQ(field->text(), "Sea");

    // Leaving edit mode disables the names again.
    list->setEditMode(false);
    app.advance(0.5);
    EXPECT_FALSE(row(1)->libraryRenameField->isEnabled());
}

TEST_F(LibraryListTest, NewestFirstTheCurrentOneCheckedAndATapMakesOneCurrent)
{
    addLibrary("Older");
    auto newest = addLibrary("Newest");
    open();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Newest", "Older", "Sketches"}));
    EXPECT_EQ(list->selectedRow(), 3);
    for (long r = 1; r <= 3; ++r) {
        EXPECT_EQ(row(r)->statusImage->isHidden(), r != 3) << r;
    }
    touches->tap(inWindow(*row(1)->shapeCountLabel));
    app.advance(0.5);
    EXPECT_EQ(bridge()->currentLibrary()->libraryId(), newest->libraryId());
    EXPECT_EQ(host->log, (std::vector<std::string>{"user"}));
    list->refreshData();
    EXPECT_EQ(list->selectedRow(), 1);

    // Choosing mode only reports the tapped library.
    host->log.clear();
    list->setEditVisible(false);
    list->tableView->reloadData();
    window->layoutIfNeeded();
    EXPECT_FALSE(row(2)->statusImage->isHidden()) << "the disclosure mark";
    touches->tap(inWindow(*row(2)->shapeCountLabel));
    app.advance(0.5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"selected:Older:NO"}));
    EXPECT_EQ(bridge()->currentLibrary()->libraryId(), newest->libraryId());
}

TEST_F(LibraryListTest, CreatingABlankNameMakesNothingAndANameMakesOneCurrentRow)
{
    open();
    const auto before = libraries->libraries().size();
    for (const std::string name : {"   ", "Blue"}) {
        list->handleCreateNewLibrary();
        auto alert = list->createLibraryAlert();
        ASSERT_TRUE(alert && alert->isVisible());
        EXPECT_EQ(alert->title(), "Create New Library");
        alert->textFieldAtIndex(0)->insertText(name);
        alert->dismissWithClickedButtonIndex(1, false);
        app.advance(0.5);
        list->handleDesignLibraryChanged();
    }
    EXPECT_EQ(libraries->libraries().size(), before + 1);
    EXPECT_EQ(bridge()->currentLibrary()->name(), std::optional<std::string>("Blue"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Blue", "Sketches"}));
    EXPECT_EQ(host->log, (std::vector<std::string>{"user"}));

    // The return key makes it too, and closes the prompt, so OK cannot make a second one.
    list->handleCreateNewLibrary();
    auto alert = list->createLibraryAlert();
    auto field = alert->textFieldAtIndex(0);
    field->insertText("Green");
    field->pressKey(ui::EditingKey::Return);
    app.advance(0.5);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(libraries->libraries().size(), before + 2);
}

TEST_F(LibraryListTest, ARefusedDeleteKeepsTheRow)
{
    addLibrary("Alpha");
    open();
    list->setEditMode(true);
    app.advance(0.5);
    tapDeleteOf(1);
    ASSERT_TRUE(list->deleteLibraryAlert());
    // Signed out under the prompt: the manager stops and refuses.
    libraries->shutdown();
    list->deleteLibraryAlert()->dismissWithClickedButtonIndex(1, false);
    app.advance(2);
    EXPECT_EQ(list->tableView->numberOfRowsInSection(0), 3);
    EXPECT_FALSE(ignoringTouches());
    EXPECT_TRUE(host->log.empty());
}

TEST_F(LibraryListTest, ASyncReloadDuringTheConfirmationStillDeletesOnlyTheConfirmedLibrary)
{
    auto alpha = addLibrary("Alpha");
    open();
    list->setEditMode(true);
    app.advance(0.5);
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Alpha", "Sketches"}));
    tapDeleteOf(1);
    ASSERT_TRUE(list->deleteLibraryAlert());
    // A library arrives from sync and the list rebuilds: row 1 is now another library.
    addLibrary("Arrived");
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaColorDesignLibraryChangedNotification);
    app.advance(0.1);
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"Arrived", "Alpha", "Sketches"}));
    list->deleteLibraryAlert()->dismissWithClickedButtonIndex(1, false);
    EXPECT_TRUE(ignoringTouches());
    app.advance(1.5);
    std::vector<std::string> left;
    for (const auto& l : libraries->libraries()) {
        left.push_back(l->name().value_or(""));
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Arrived", "Sketches"}));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Arrived", "Sketches"}));
    EXPECT_EQ(row(2)->statusImage->isHidden(), false) << "the check stays on the current library";
    EXPECT_EQ(host->log, (std::vector<std::string>{"app"}));
}

TEST_F(LibraryListTest, TouchesReturnAfterTheDeleteEvenWhenTheListClosesMeanwhile)
{
    addLibrary("Alpha");
    addLibrary("Beta");
    open();
    list->setEditMode(true);
    app.advance(0.5);
    // Beta sits above the current library, which moves up a row.
    ASSERT_EQ(list->selectedRow(), 3);
    tapDeleteOf(1);
    list->deleteLibraryAlert()->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(list->selectedRow(), 2);
    EXPECT_TRUE(ignoringTouches());
    app.advance(1.2);
    EXPECT_TRUE(ignoringTouches());
    app.advance(0.2);
    EXPECT_FALSE(ignoringTouches());
    EXPECT_FALSE(list->preventAnimation());

    // Closed during the 1.3 s, the list still gives the touches back.
    tapDeleteOf(1);
    list->deleteLibraryAlert()->dismissWithClickedButtonIndex(1, false);
    EXPECT_TRUE(ignoringTouches());
    app.advance(0.6);
    window->setRootViewController(nullptr);
    list.reset();
    app.advance(2);
    EXPECT_FALSE(ignoringTouches());
}

} // namespace
