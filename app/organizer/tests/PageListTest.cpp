/*
 * Drives the page list of a project through simulated touches and direct calls, and checks what
 * the list, its header, the model and the store hold afterwards. The fixture puts a
 * PageCollectionView with a five-page project into a window and installs the shared model and host
 * that the views work with. Most behaviour turns on the model's app mode and on which project has
 * the focus, so the tests set those first and then tap. Animations move on only when a test
 * advances the clock, which lets it check the state both before and after they settle. Calls to
 * the organizer are recorded in a log instead of opening screens.
 */
#include "app/organizer/pages/PageCollectionView.h"

#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/organizer/coaching/CoachingProjectView.h"
#include "app/organizer/pages/PageCollectionViewCell.h"
#include "app/organizer/pages/PageCollectionViewHeader.h"
#include "app/organizer/pages/PageCollectionViewLayout.h"
#include "app/organizer/projects/ProjectCollectionViewCell.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"
#include "app/page/ProjectCommands.h"
#include "app/pagecommands/PageCommands.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"
#include "app/page/testing/PageStoreTest.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/testing/ViewTree.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/comments/VoruzaPublishCommentPanelButton.h"
#include "publish/testing/PublishDoubles.h"

#include <cstdlib>
#include <set>

namespace {

// A fixture object serves one test, but the model, the host, the error presenter and the header's
// timer are reached through static calls. SetUp therefore installs the first three before any view
// exists, and TearDown has to undo them for the next test.
class PageListTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        // The base class goes first because dir and context, used below, come from it.
        PageStoreTest::SetUp();
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        ns::ErrorPtr error;
        appModel = Model::createWithStoragePath((dir / "models").string(), 1, "c", std::nullopt, nullptr, &error);
        // A fatal failure here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown, so TearDown can meet fields that were never filled.
        ASSERT_TRUE(appModel);
        appModel->setAssetContext(TWKAssetContextHandle(context));
        Model::setInstance(appModel);
        model = appModel;
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        host->view = window;
        host->organizer = organizer;
        RootViewHost::setCurrent(host);
        project = newProject("Trip");
        // A new project already has one page, so four more make the five that the header shows as
        // "5 Pellocs" and that the index checks rely on.
        for (int i = 0; i < 4; ++i)
            project->addDocument();
        ASSERT_FALSE(project->saveAndSyncNow(false));
        // The project gets the focus before its list is made, since a list acts differently on a
        // tap when its project is not the focused one.
        focus(project);
        list = makeList(project);
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void TearDown() override
    {
        // Open alerts are closed first, while the views and the model they may act on still exist.
        // Cancel is taken to be either the first or the last button: index 0 when the alert says
        // so, otherwise the last one, as 1 for an alert with two buttons.
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0 == alert->cancelButtonIndex() ? 0 : alert->numberOfButtons() - 1,
                                                 false);
        for (const auto& sheet : ui::ActionSheet::visibleActionSheets())
            sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        // The unread timer is shared by the headers and reached through a static call, so dropping
        // the lists does not by itself stop it.
        PageCollectionViewHeader::stopWipsUnreadTimer();
        touches.reset();
        // Takes down the lists that makeList added, which includes any second list a test made for
        // another project.
        for (auto& l : lists)
            l->removeFromSuperview();
        lists.clear();
        list.reset();
        RootViewHost::setCurrent({});
        host->view.reset();
        window.reset();
        project.reset();
        TWKErrorPresenter::setInstance(nullptr);
        appModel.reset();
        PageStoreTest::TearDown();
    }
    void focus(const std::shared_ptr<TWKProjectAsset>& p) { model->setProject(TWKProjectAssetHandle(p)); }
    // Builds a list for p, adds it to the window and remembers it for TearDown. With the default
    // x, two lists cover the same area, so a test that makes a second one hides the first.
    std::shared_ptr<PageCollectionView> makeList(const std::shared_ptr<TWKProjectAsset>& p, double x = 179)
    {
        // It scrolls under a dragged page as a project card of the home screen sets its page list up.
        auto layout = PageCollectionViewLayout::create();
        // A project card is made only to read the speed and edge insets from its layout; the card
        // itself is dropped after this statement. The drag tests thus scroll with the values of a
        // card and not with numbers of their own.
        const auto card = std::dynamic_pointer_cast<ui::QVReorderableCollectionViewFlowLayout>(
            ProjectCollectionViewCell::initWithFrame({0, 0, 666, 768})->pageCollectionView()->collectionViewLayout());
        layout->setScrollingSpeed(card->scrollingSpeed());
        layout->setScrollingTriggerEdgeInsets(card->scrollingTriggerEdgeInsets());
        auto made = PageCollectionView::initWithFrame({x, 0, 666, 768}, layout);
        made->setProject(p);
        window->addSubview(made);
        // The layout pass is forced so that the cells and the header exist as soon as makeList
        // returns; header() and cell() look for views that are already there.
        window->layoutIfNeeded();
        lists.push_back(made);
        return made;
    }
    // Found by its type among the list's subviews, so the result is null when no header is laid
    // out. Tests ask again after scrolling instead of trusting an earlier pointer.
    std::shared_ptr<PageCollectionViewHeader> header() const
    {
        for (const auto& view : list->subviews())
            if (auto h = std::dynamic_pointer_cast<PageCollectionViewHeader>(view))
                return h;
        return nullptr;
    }
    // Null when the item has no cell at the moment, which the drag test uses to see that the
    // lifted page's own cell is gone.
    std::shared_ptr<PageCollectionViewCell> cell(long item) const
    {
        return std::dynamic_pointer_cast<PageCollectionViewCell>(
            list->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0)));
    }
    // Converting to a null view gives window coordinates, the ones the touch driver works in.
    ui::Point centreOf(const std::shared_ptr<ui::View>& view) const
    {
        const ui::Rect f = view->convertRectToView(view->bounds(), nullptr);
        return {f.minX() + f.width() / 2, f.minY() + f.height() / 2};
    }
    // Lays out first so that the centre is taken from the current frames, then lets half a second
    // pass for whatever the tap started. A missing view fails the test, but ASSERT_TRUE leaves
    // only this helper and the calling test runs on.
    void tap(const std::shared_ptr<ui::View>& view)
    {
        window->layoutIfNeeded();
        ASSERT_TRUE(view);
        touches->tap(centreOf(view));
        app.advance(0.5);
    }
    void tapItem(long item)
    {
        auto c = cell(item);
        ASSERT_TRUE(c) << item;
        tap(c);
    }
    // Reads the order from the project and not from the cells, so a test can tell a change that is
    // only shown from one that has been made.
    std::vector<std::string> guids() const
    {
        std::vector<std::string> out;
        for (std::int64_t i = 0; i < project->documentCount(); ++i)
            out.push_back(project->documentAtIndex(i)->guid());
        return out;
    }
    // The screen as the host shows it: the window and any alert or popover over it.
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        // Pictures are written only when the environment variable names a folder. Nothing compares
        // them, so without it the call does no more than lay out the window.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::testing::screenPicture(1), (pagetest::fs::path(out) / (name + ".png")).string(),
                               cg::ImageType::PNG);
    }
    void tapItem0Of(const std::shared_ptr<PageCollectionView>& other)
    {
        window->layoutIfNeeded();
        auto c = other->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
        ASSERT_TRUE(c);
        tap(c);
    }
    // The last visible alert is the one on top; null means that no question is open.
    std::shared_ptr<ui::AlertView> topAlert() const
    {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }

    std::shared_ptr<Model> appModel;
    std::shared_ptr<RecordingRootViewHost> host = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<RecordingOrganizerViewDelegate> organizer = std::make_shared<RecordingOrganizerViewDelegate>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<PageCollectionView> list;
    // Keeps each list made by makeList, whereas list is just the one for the project from SetUp.
    std::vector<std::shared_ptr<PageCollectionView>> lists;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

TEST_F(PageListTest, APublishedProjectsHeaderPollsTheProjectsUnreadCount)
{
    publish_testing::PortfolioServer server;
    auto auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    auth->signIn();
    VoruzaUXAuthManager::setSharedManager(auth);
    ns::testing::ConfigurationFile::use(server.writeSettings());
    auto client = VoruzaPublishAPIClient::installShared();
    publish_testing::setOnline(true);
    // The count is put on the server before the id is stored below, so that the one request
    // checked later finds 7 waiting.
    server.setUnreadComments("projects/5", 7);

    ASSERT_TRUE(model->setPublishedAssetId(ns::Value(std::int64_t(5)), model->project()));
    auto h = header();
    ASSERT_TRUE(h);
    auto badge = h->commentButton();
    EXPECT_TRUE(badge->animateLeft());
    EXPECT_EQ(badge->contentId().integerValue(), 5);
    // The answer arrives through the main loop, so the loop is run until the tracker has it; the
    // clock is advanced only afterwards, for the label to show the number.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return badge->tracker()->unreadCommentCount().integerValue() == 7; }));
    EXPECT_EQ(server.requestsTo("/v2/notifications/projects/5/comments/count").size(), 1u);
    EXPECT_TRUE(server.requestsTo("/v2/notifications/wips/5/comments/count").empty()) << "a project's count";
    app.advance(0.3);
    EXPECT_EQ(badge->commentCountLabel()->text(), "7");
    // The right edge stays at the badge's origin plus its normal size, so a wider badge can only
    // reach further left.
    EXPECT_EQ(badge->frame().maxX(), h->commentButton()->origin().x + VoruzaPublishCommentPanelButton::kSize)
        << "it grows to the left";

    // Tracking ends first, then running requests finish and their callbacks drain from the main
    // loop. This has to happen here because the server is a local object and goes away when the
    // test returns.
    badge->endTrackingUnreadComments();
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    ns::testing::ConfigurationFile::use("");
    VoruzaUXAuthManager::setSharedManager(nullptr);
}

// The numbers follow from one another: the header starts at 40 and is 80 high, so item 0 starts at
// 120; that item is 500 high, so the next row starts at 620. Items 1 and 2 share that row, each
// with half of the 666 width, hence x 0 and 333.
TEST_F(PageListTest, TheHeaderRestsAt40StaysPinnedAndItsButtonsStandInPlace)
{
    auto h = header();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->frame(), (ui::Rect{0, 40, 666, 80}));
    EXPECT_EQ(cell(0)->frame(), (ui::Rect{0, 120, 666, 500}));
    EXPECT_EQ(cell(1)->frame().origin, (ui::Point{0, 620}));
    EXPECT_EQ(cell(2)->frame().origin, (ui::Point{333, 620}));
    // Share and duplicate have the same x, 472, because they take turns in one place depending on
    // the mode.
    const struct {
        std::shared_ptr<ui::View> view;
        double x;
    } buttons[] = {{h->editProjectButton(), 615},  {h->removeButton(), 567},        {h->addPageButton(), 519},
                   {h->shareProjectButton(), 472}, {h->duplicatePageButton(), 472}, {h->commentButton(), 419}};
    for (const auto& b : buttons) {
        const ui::Rect f = b.view->frame();
        // The image buttons grow around their 40-point image to the hit size; the badge is its own size.
        const double x = b.view == h->commentButton() ? f.minX() : f.minX() + f.width() / 2 - 20;
        EXPECT_EQ(x, b.x) << b.view->accessibilityLabel().value_or("comment");
    }
    EXPECT_EQ(h->pageCountLabel()->text(), "5 Pellocs");
    EXPECT_EQ(h->projectNameLabel()->text(), "Trip");
    png("page_list_mode0");

    // Pinned to the top of the visible area while scrolling; the header stays over the pages.
    list->setContentOffset({0, 300});
    window->layoutIfNeeded();
    EXPECT_EQ(header()->frame().minY(), 300);
    EXPECT_EQ(list->subviews().back(), header());
    // Far down the rectangle holds no header of the flow layout's own: it is still laid out.
    list->setContentOffset({0, list->contentSize().height - 768});
    window->layoutIfNeeded();
    ASSERT_TRUE(header());
    EXPECT_EQ(header()->frame().minY(), list->contentOffset().y);
}

// Checks which buttons show and which are enabled as one condition after another changes: first
// the mode, then a local-only project, then a project format that is too new.
TEST_F(PageListTest, TheHeaderFollowsTheModeTheFormatAndALocalProject)
{
    auto h = header();
    // A button can be out of sight by its hidden flag or by its alpha, so both have to be right
    // for it to count as shown.
    const auto shown = [](const std::shared_ptr<ui::View>& v) { return !v->isHidden() && v->alpha() == 1; };
    EXPECT_TRUE(shown(h->shareProjectButton()));
    EXPECT_FALSE(shown(h->duplicatePageButton()));
    model->setAppMode(AppMode::Project);
    // In this mode remove and duplicate act on selected pages, and none is selected yet.
    EXPECT_FALSE(h->removeButton()->isEnabled());
    EXPECT_TRUE(shown(h->duplicatePageButton()));
    EXPECT_FALSE(h->duplicatePageButton()->isEnabled());
    EXPECT_FALSE(shown(h->shareProjectButton()));
    EXPECT_FALSE(h->editProjectNameButton()->isHidden());
    png("page_list_mode1");
    // The mode is set directly without selecting a page, which shows that the buttons go by the
    // mode and not by a count of cells.
    model->setAppMode(AppMode::PagesSelected);
    EXPECT_TRUE(shown(h->duplicatePageButton()));
    EXPECT_TRUE(h->duplicatePageButton()->isEnabled());
    EXPECT_FALSE(shown(h->shareProjectButton()));
    EXPECT_TRUE(h->removeButton()->isEnabled());

    project->setLocalOnly(true);
    // The header is told to refresh by hand because only the project's own data was changed, not
    // the mode.
    h->updateViewVisibilityAndInteractionWithAnimation(false);
    EXPECT_FALSE(h->addPageButton()->isEnabled());
    EXPECT_FALSE(h->duplicatePageButton()->isEnabled());
    EXPECT_FALSE(h->editProjectButton()->isEnabled());
    EXPECT_TRUE(h->editProjectNameButton()->isHidden());
    // Undone before the next part, so that the buttons found disabled there are disabled by the
    // format alone.
    project->setLocalOnly(false);

    // A newer format: comment, share, add, duplicate and edit are off; remove keeps its own rule.
    model->setAppMode(AppMode::Organizer);
    project->metadata()->setObject(ns::Value(std::int64_t(999)), Model::currentProjectVersionKey());
    ASSERT_FALSE(model->projectHasCompatibleFormat());
    h->updateViewVisibilityAndInteractionWithAnimation(false);
    for (const auto& b : std::initializer_list<std::shared_ptr<ui::Button>>{
             h->commentButton(), h->shareProjectButton(), h->addPageButton(), h->duplicatePageButton(),
             h->editProjectButton()})
        EXPECT_FALSE(b->isEnabled());
    // Remove works on the whole project in this mode, and that stays possible even when its format
    // cannot be edited.
    EXPECT_TRUE(h->removeButton()->isEnabled());

    // The version alert stands in for the page; Update opens the store page.
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
        ns::Dictionary::create({{"AppStoreLinkPrefix", "https://store.pelloc.invalid/app/id"}, {"AppStoreID", "42"}}),
        (dir / "Configuration.plist").string(), ns::PropertyListFormat::XML));
    ns::testing::ConfigurationFile::use((dir / "Configuration.plist").string());
    auto application = ui::Application::sharedApplication();
    application->registerURLScheme("https");
    tapItem(0);
    EXPECT_TRUE(organizer->log().empty()) << "the page is not opened";
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Update Voruza Tamsor Pelloc");
    png("page_list_version_alert");
    alert->dismissWithClickedButtonIndex(1, false);
    // The address is the prefix from the settings file with the id 42 put straight after it.
    EXPECT_EQ(application->openedURLs(), std::vector<std::string>{"https://store.pelloc.invalid/app/id42"});
    ns::testing::ConfigurationFile::use("");
}

// Walks one list through the modes, then repeats the taps on a list whose project is not focused.
TEST_F(PageListTest, ATapDependsOnTheModeAndTheFocus)
{
    // Mode 0: the focused list opens the page; while the projects scroll nothing happens.
    tapItem(0);
    EXPECT_EQ(organizer->log(), std::vector<std::string>{"Organizer.openPageAtCell"});
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());
    // While this flag is set a tap is swallowed whole: the log keeps its single entry and nothing
    // is selected.
    model->setProjectsScrolling(true);
    tapItem(1);
    EXPECT_EQ(organizer->log().size(), 1u);
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());
    model->setProjectsScrolling(false);

    // Modes 1 and 2 on the focused list select; the last deselection goes back to 1; mode 0 clears.
    model->setAppMode(AppMode::Project);
    // The first selected page is what moves the mode from Project to PagesSelected; the test does
    // not set it.
    tapItem(1);
    EXPECT_EQ(model->appMode(), AppMode::PagesSelected);
    tapItem(2);
    EXPECT_EQ(list->numberOfSelectedPages(), 2);
    EXPECT_FALSE(cell(2)->selectionOverlayView()->isHidden());
    png("page_list_mode2");
    // Item 1 is still selected after this tap, so the mode stays. Only the next tap, which empties
    // the selection, takes it back to Project.
    tapItem(2);
    EXPECT_EQ(model->appMode(), AppMode::PagesSelected);
    tapItem(1);
    EXPECT_EQ(model->appMode(), AppMode::Project);
    // Selects a page again so that the change to Organizer has something to clear.
    tapItem(2);
    model->setAppMode(AppMode::Organizer);
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());

    // Another project's list: a tap in mode 0 focuses that project and opens nothing; in mode 1 it selects none.
    auto other = newProject("Other");
    // Both lists lie at the same place in the window, so the first is hidden to leave only the
    // other one under the finger.
    list->setHidden(true);
    auto otherList = makeList(other);
    organizer->log();
    // The log still holds the entry from the first tap, so the check counts what is added to it.
    const std::size_t before = organizer->log().size();
    tapItem0Of(otherList);
    EXPECT_EQ(organizer->log().size(), before + 1);
    EXPECT_EQ(organizer->log().back(), "Organizer.selectProject");
    model->setAppMode(AppMode::Project);
    tapItem0Of(otherList);
    EXPECT_TRUE(otherList->indexPathsForSelectedItems().empty());
    EXPECT_EQ(model->appMode(), AppMode::Project);
}

TEST_F(PageListTest, DuplicatingDeletingAndAddingPages)
{
    const auto original = guids();
    model->setAppMode(AppMode::Project);
    // Item 1 starts at 620 in the content. At offset 400 it shows at 220, which leaves room below
    // it for the row with items 3 and 4.
    list->setContentOffset({0, 400});
    for (long item : {1, 3, 4})
        tapItem(item);
    // The pages come out from the last item to the first, which here is also the reverse of the
    // order they were tapped in.
    EXPECT_EQ(list->selectedPageGuidsInCollection(), (std::vector<std::string>{original[4], original[3], original[1]}));
    header()->duplicatePageButtonUp();
    app.advance(0.5);
    // Five pages and three copies make eight; the list has to agree with the project, and the
    // selection is dropped.
    EXPECT_EQ(project->documentCount(), 8);
    EXPECT_EQ(list->numberOfItemsInSection(0), 8);
    EXPECT_TRUE(list->indexPathsForSelectedItems().empty());

    // Deleting three through the header's question.
    list->setContentOffset({0, 0});
    for (long item : {0, 1, 2})
        tapItem(item);
    header()->removeButtonUp();
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Permanently delete the 3 selected pellocs?");
    png("page_list_delete_pages");
    // Button 0 deletes and button 1 cancels in this question. Eight less three gives the five
    // pages checked next.
    alert->dismissWithClickedButtonIndex(0, false);
    app.advance(0.5);
    EXPECT_EQ(project->documentCount(), 5);
    EXPECT_EQ(list->numberOfItemsInSection(0), 5);
    tapItem(0);
    header()->removeButtonUp();
    ASSERT_TRUE(topAlert());
    // One page takes the singular word, so the count alone does not decide the text.
    EXPECT_EQ(topAlert()->title(), "Permanently delete the 1 selected pelloc?");
    topAlert()->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(project->documentCount(), 5) << "Cancel deletes nothing";

    // Adding at the top inserts at once; scrolled down it scrolls up first.
    model->setAppMode(AppMode::Organizer);
    header()->addPageButtonUp();
    EXPECT_EQ(project->documentCount(), 6);
    EXPECT_EQ(list->numberOfItemsInSection(0), 6);
    // Away from the top, the page is added only once the list has scrolled back up. The count
    // therefore stays 6 right after the call and becomes 7 when the clock has run.
    list->setContentOffset({0, 600});
    header()->addPageButtonUp();
    EXPECT_EQ(project->documentCount(), 6) << "not before the scroll ends";
    app.advance(1);
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_EQ(project->documentCount(), 7);
}

// While the name is edited a faint line runs under the field, from just left of it to the clear button.
TEST_F(PageListTest, TheNameBeingEditedIsUnderlined)
{
    auto h = header();
    model->setAppMode(AppMode::Project);
    h->editProjectNameButtonUp();
    ASSERT_EQ(model->appMode(), AppMode::NameEditing);
    window->layoutIfNeeded();
    const ui::Rect field = h->projectNameTextField()->convertRectToView(h->projectNameTextField()->bounds(), nullptr);
    const ui::Rect clear = h->clearTextButton()->convertRectToView(h->clearTextButton()->bounds(), nullptr);
    // At scale 1 a point is a pixel, so the window coordinates taken above can index the picture
    // directly.
    const cg::Image shot = ui::testing::screenPicture(1);
    // Reads just the first byte of a pixel, which is enough because the colours looked at here are
    // greys.
    const auto grey = [&](int x, int y) { return int(shot.row(y)[x * cg::bytesPerPixel(shot.format())]); };
    // The line is #333 at a tenth over the white header: about 235, where the header around it is white.
    const int lineY = int(field.minY() + field.height() / 2 + 20);
    // Worked out, the line is 0.1 * 51 + 0.9 * 255 = 234.6. It is sampled just left of the field,
    // in its middle and just before the clear button, so a line that stops short fails at one of
    // them.
    for (int x : {int(field.minX()) - 4, int(field.minX() + field.width() / 2), int(clear.minX()) - 2}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(grey(x, lineY), 235, 6) << "the underline";
        // Three rows down it must be white again, which tells a thin line from a grey band.
        EXPECT_GT(grey(x, lineY + 3), 250) << "white below it";
    }
    h->textFieldShouldReturn(*h->projectNameTextField());
    window->layoutIfNeeded();
    const cg::Image after = ui::testing::screenPicture(1);
    EXPECT_GT(int(after.row(lineY)[int(field.minX() + field.width() / 2) * cg::bytesPerPixel(after.format())]), 250)
        << "gone once the name is kept";
}

TEST_F(PageListTest, RenamingThroughTheTextField)
{
    auto h = header();
    model->setAppMode(AppMode::Project);
    h->editProjectNameButtonUp();
    EXPECT_EQ(model->appMode(), AppMode::NameEditing);
    auto field = h->projectNameTextField();
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(field->isHidden());
    png("page_list_rename");

    // At 200 characters typing and a longer paste are refused, deletion is allowed.
    field->setText(std::string(200, 'a'));
    EXPECT_FALSE(h->textFieldShouldChangeCharactersInRange(*field, {200, 0}, "b"));
    EXPECT_FALSE(h->textFieldShouldChangeCharactersInRange(*field, {0, 1}, "bc"));
    EXPECT_TRUE(h->textFieldShouldChangeCharactersInRange(*field, {199, 1}, ""));
    // A longer name from elsewhere still loses one character at a time.
    field->setText(std::string(203, 'a'));
    // The result, 202, is still over the limit but shorter than before. Refusing it would leave a
    // name that is too long impossible to shorten by single deletions.
    EXPECT_TRUE(h->textFieldShouldChangeCharactersInRange(*field, {202, 1}, ""));
    field->setText(std::string(200, 'a'));
    EXPECT_EQ(field->textAlignment(), cg::TextAlignment::Right) << "a long name aligns right";
    EXPECT_TRUE(h->textFieldShouldChangeCharactersInRange(*field, {0, 200}, "ab"));
    EXPECT_EQ(field->textAlignment(), cg::TextAlignment::Left);
    // Marked text counts as empty.
    field->setText(std::string(198, 'a'));
    field->setMarkedText("xy", {2, 0});
    ASSERT_TRUE(field->markedTextRange());
    // Counted plainly this would be 200 - 2 + 3 = 201 and refused; it is allowed because the two
    // characters replaced are marked text.
    EXPECT_TRUE(h->textFieldShouldChangeCharactersInRange(*field, {198, 2}, "xyz"));
    field->unmarkText();

    // The project is given another name first. It is already called "Trip", so without this the
    // check below would pass even if the field changed nothing.
    ASSERT_TRUE(ProjectCommands::renameProject(project, "Draft"));
    // Losing the focus is what commits the text, with the blanks and the tab around it removed.
    field->setText("  Trip\t");
    (void)field->resignFirstResponder();
    EXPECT_EQ(project->name(), "Trip");
    EXPECT_EQ(model->appMode(), AppMode::Project);
    EXPECT_EQ(h->projectNameLabel()->text(), "Trip");
    // A blank name brings the stored one back.
    h->commitProjectRenameWithNewName(" 	 ");
    EXPECT_EQ(project->name(), "Trip");
    EXPECT_EQ(field->text(), "Trip");

    // Read back from the store after reopening it.
    const std::string guid = project->guid();
    ns::ErrorPtr error;
    // A second context reads the same folder, so the name found comes from what was saved and not
    // from the project object in memory.
    auto reopened = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                         "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                         "voruzapelloc", "pelloc", {}, &error);
    ASSERT_TRUE(reopened);
    bool found = false;
    for (std::int64_t i = 0; i < reopened->rootCollection()->assetCount(); ++i)
        if (auto p = std::dynamic_pointer_cast<TWKProjectAsset>(reopened->rootCollection()->assetAtIndex(i));
            p && p->guid() == guid) {
            EXPECT_EQ(p->name(), "Trip");
            found = true;
        }
    // Without this flag the test would also pass when the reopened store lacks the project, since
    // the name is compared only on a match.
    EXPECT_TRUE(found);
}

TEST_F(PageListTest, AMistranslatedQuestionFallsBackToItsOwnWords)
{
    // Two objects where the question gives one number: the translation cannot be used.
    ns::Bundle::setLocalizedStringOverride(
        [](const std::string& key, const std::string&) -> std::optional<std::string> {
            if (key == "$$$/PageCollectionViewHeader/RemovePagesConfirmation/Title")
                return std::string("Delete %@ of %@?");
            return std::nullopt;
        });
    // The override applies to the whole bundle, so it is removed in a destructor, which also runs
    // when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { ns::Bundle::setLocalizedStringOverride(nullptr); }
    } restore;
    model->setAppMode(AppMode::Project);
    for (long item : {0, 1})
        tapItem(item);
    header()->removeButtonUp();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "Permanently delete the 2 selected pellocs?");
    topAlert()->dismissWithClickedButtonIndex(1, false);
}

// In Organizer mode remove is about the whole project: it opens a sheet, and only the sheet's
// destructive button leads to the alert that really deletes.
TEST_F(PageListTest, DeletingTheProjectAsksTwiceAndScrollingDismissesAsCancelled)
{
    auto h = header();
    h->removeButtonUp();
    ASSERT_TRUE(h->deleteSheet());
    // Scrolling the projects dismisses the sheet as cancelled.
    model->setProjectsScrolling(true);
    EXPECT_FALSE(h->deleteSheet());
    EXPECT_TRUE(ui::ActionSheet::visibleActionSheets().empty());
    // Scrolling ends before remove is pressed again, so that the new sheet does not meet the state
    // that closed the first.
    model->setProjectsScrolling(false);

    h->removeButtonUp();
    auto sheet = h->deleteSheet();
    ASSERT_TRUE(sheet);
    sheet->dismissWithClickedButtonIndex(sheet->destructiveButtonIndex(), false);
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              "Are you sure you want to permanently delete the project \"Trip\", which includes 5 pellocs?");
    png("page_list_delete_project");
    const std::string guid = project->guid();
    alert->dismissWithClickedButtonIndex(0, false);
    app.advance(0.5);
    // Stays false both when the project has left the collection and when it is still listed but
    // marked as deleted; either counts as gone.
    bool still = false;
    for (std::int64_t i = 0; i < model->rootCollection()->assetCount(); ++i)
        if (auto p = TWKProjectAssetBehind(model->rootCollection()->assetAtIndex(i)); p && p->guid() == guid)
            still = !p->isDeleted();
    EXPECT_FALSE(still) << "the project is gone from the store";
}

// The same button is pressed three times, with one obstacle cleared each time: first the network,
// then the coaching card, then the question about overwriting a published project.
TEST_F(PageListTest, PublishingAsksForTheNetworkTheCardOrTheOverwrite)
{
    auto h = header();
    auto account = TWKAccountModel::create();
    TWKAccountModel::setInstance(account);
    account->setNetworkState(0);
    h->shareProjectButtonUp();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "Publishing a Project Requires an Active Network Connection");
    topAlert()->dismissWithClickedButtonIndex(0, false);

    account->setNetworkState(1);
    h->shareProjectButtonUp();
    EXPECT_TRUE(std::dynamic_pointer_cast<CoachingProjectView>(host->modalView)) << "the first time, the card";
    host->hideModalViewAnimated(false, nullptr);
    EXPECT_FALSE(model->appData()->appState()->hasSeenProjectCoachingView()) << "a blackout tap sets no flag";

    // The flag is set by hand, since closing the card did not set it and the next press would show
    // the card again.
    model->appData()->appState()->setHasSeenProjectCoachingView(true);
    // Writes the published id straight into the project's metadata; the line below makes sure that
    // the model reads it as published before the overwrite question is expected.
    project->metadata()->setObject(ns::Value(std::int64_t(77)), "folivoPublishedProjectKey");
    ASSERT_FALSE(model->publishedAssetId().isNull());
    h->shareProjectButtonUp();
    ASSERT_TRUE(h->overwriteProjectAlertView());
    EXPECT_EQ(h->overwriteProjectAlertView()->title(), "Update this Project?");
    h->overwriteProjectAlertView()->dismissWithClickedButtonIndex(1, false);
    EXPECT_FALSE(h->overwriteProjectAlertView());

    // The shared timer stops outside mode 0 and fires again at once when the list comes back to it.
    EXPECT_TRUE(PageCollectionViewHeader::wipsUnreadTimerRuns());
    model->setAppMode(AppMode::Project);
    EXPECT_FALSE(PageCollectionViewHeader::wipsUnreadTimerRuns());
    model->setAppMode(AppMode::Organizer);
    EXPECT_TRUE(PageCollectionViewHeader::wipsUnreadTimerRuns());
    TWKAccountModel::setInstance(nullptr);
}

} // namespace

namespace {

// The right edge of the lifted picture, in the root view.
double liftedRightEdge(const ui::View& picture)
{
    const ui::AffineTransform t = picture.transform();
    return picture.center().x + t.tx + t.a * picture.bounds().width() / 2;
}

// Follows one drag from start to end: the list scrolls when the thumb is missed, the page lifts
// when it is hit, the others make room, and the project changes only after the picture has landed.
TEST_F(PageListTest, APageIsDraggedByItsThumbToANewPlace)
{
    const auto original = guids();
    auto layout = std::dynamic_pointer_cast<PageCollectionViewLayout>(list->collectionViewLayout());
    ASSERT_TRUE(layout);
    model->setAppMode(AppMode::Project);
    // At this offset the row with items 1 and 2 starts at 620 - 250 = 370, so the place to drop on
    // is in view together with the thumb of item 0.
    list->setContentOffset({0, 250});
    window->layoutIfNeeded();
    auto thumb = cell(0)->dragHandleView();
    ASSERT_FALSE(thumb->isHidden());
    const ui::Rect thumbFrame = thumb->convertRectToView(thumb->bounds(), nullptr);
    const ui::Point grip{thumbFrame.minX() + thumbFrame.width() / 2, thumbFrame.minY() + thumbFrame.height() / 2};
    {
        // The lifted picture is the page without its thumb, which stays on the cell.
        auto c = cell(0);
        const cg::Image shown = ui::QVReorderableCell::rasterizedImageOfView(*c);
        const cg::Image lifted = c->QV_rasterizedImage();
        ASSERT_EQ(shown.width(), lifted.width());
        const std::size_t bpp = cg::bytesPerPixel(shown.format());
        const ui::Rect t = thumb->convertRectToView(thumb->bounds(), c.get());
        // Pixels of the picture for each point of the cell, needed because the thumb's frame is in
        // points.
        const int scale = int(shown.width() / c->bounds().width());
        const auto differ = [&](int x, int y) {
            for (std::size_t k = 0; k < bpp; ++k)
                if (shown.row(y * scale)[x * scale * bpp + k] != lifted.row(y * scale)[x * scale * bpp + k])
                    return true;
            return false;
        };
        // One differing pixel inside the thumb's frame is enough to show that the thumb was left
        // out of one picture.
        bool thumbLeft = false;
        for (int y = int(t.minY()); y < int(t.maxY()) && !thumbLeft; ++y)
            for (int x = int(t.minX()); x < int(t.maxX()) && !thumbLeft; ++x)
                thumbLeft = differ(x, y);
        EXPECT_TRUE(thumbLeft) << "the thumb is not in the lifted picture";
        EXPECT_FALSE(thumb->isHidden()) << "the cell keeps its thumb";
    }

    // 13 points off the thumb the list scrolls instead.
    int finger = touches->down({thumbFrame.minX() - 13, grip.y});
    for (int i = 1; i <= 5; ++i)
        touches->move(finger, {thumbFrame.minX() - 13, grip.y - 20 * i});
    touches->up(finger);
    EXPECT_FALSE(layout->currentView());
    EXPECT_GT(list->contentOffset().y, 250);
    app.advance(2);
    // The grip was measured at offset 250. The list has had two seconds to come to rest, and
    // putting the offset back makes that point lie on the thumb again.
    list->setContentOffset({0, 250});
    window->layoutIfNeeded();

    finger = touches->down(grip);
    touches->move(finger, {grip.x - 4, grip.y + 4});
    touches->move(finger, {grip.x - 8, grip.y + 8});
    ASSERT_TRUE(layout->currentView()) << "the drag began";
    auto picture = layout->currentView();
    // The picture hangs in the window and not in the list, so it does not move along when the list
    // scrolls.
    EXPECT_EQ(picture->superview(), window.get());
    app.advance(0.35);
    EXPECT_DOUBLE_EQ(picture->transform().a, 1.1);
    // The picture grows as it lifts but is shifted so that its right edge stays 15 points beyond
    // the handle, and the page remains under the finger.
    EXPECT_NEAR(liftedRightEdge(*picture), layout->dragHandle()->frame().maxX() + 15, 1e-6);
    EXPECT_FALSE(cell(0)) << "the dragged page's cell hides";
    png("page_list_drag_began");

    // Over item 2: the others move up and the dragged page takes item 2.
    auto target = list->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(2, 0));
    const ui::Point over = list->convertPointToView(target->center(), nullptr);
    // The way is split into four moves from the grip, so the last one ends exactly on the centre
    // of item 2.
    const ui::Point step{(over.x - grip.x) / 4, (over.y - grip.y) / 4};
    for (int i = 1; i <= 4; ++i)
        touches->move(finger, {grip.x + step.x * i, grip.y + step.y * i});
    app.advance(0.35);
    ASSERT_TRUE(cell(0));
    ASSERT_TRUE(cell(1));
    EXPECT_EQ(cell(0)->documentGuid(), original[1]);
    EXPECT_EQ(cell(1)->documentGuid(), original[2]);
    EXPECT_FALSE(cell(2)) << "the dragged page's place stays empty under its picture";
    // Each item shows the page that now falls there: the two passed over move up, the dragged one lands on 2.
    std::vector<long> shown;
    for (long item = 0; item < 5; ++item)
        shown.push_back(list->pageIndexForItem(item));
    // Read by item: item 0 shows page 1, item 1 shows page 2 and item 2 stands for the dragged
    // page 0. The numbers are places in the project, which has not changed yet.
    EXPECT_EQ(shown, (std::vector<long>{1, 2, 0, 3, 4}));
    // The picture keeps its full 666 width in its bounds, so the scale does the resizing: half for
    // a place 333 wide, times the 1.1 of the lift, is 0.55.
    EXPECT_NEAR(picture->transform().a, 1.1 * 333 / 666, 1e-9) << "resized for the small place";
    png("page_list_drag_moved");

    touches->up(finger);
    EXPECT_EQ(guids(), original) << "nothing moves before the picture settles";
    app.advance(0.35);
    EXPECT_FALSE(picture->superview());
    // Only now does the project have the new order, the same one the list showed during the drag.
    EXPECT_EQ(guids(), (std::vector<std::string>{original[1], original[2], original[0], original[3], original[4]}));
    window->layoutIfNeeded();
    EXPECT_EQ(cell(2)->documentGuid(), original[0]);
    {
        // The landed page shows its thumb again, and its top border is drawn as before the lift.
        auto landed = cell(2);
        EXPECT_FALSE(landed->dragHandleView()->isHidden());
        const ui::Rect f = landed->convertRectToView(landed->bounds(), nullptr);
        const cg::Image shot = ui::testing::screenPicture(1);
        const std::size_t bpp = cg::bytesPerPixel(shot.format());
        const int x = int(f.minX() + f.width() / 2), y = int(f.minY());
        // The row three pixels down serves as the page's own colour, so the check does not depend
        // on what the page shows there.
        const int line = shot.row(y)[x * bpp], below = shot.row(y + 3)[x * bpp];
        EXPECT_LT(line + 8, below) << "the border's line";
        // #CCCCCC at 0.4 over the page it lies on, as the row below shows that page.
        EXPECT_NEAR(line, 0.4 * 0xCC + 0.6 * below, 1.5) << "the border's grey";
    }

    // Read back from the store.
    ns::ErrorPtr error;
    auto reopened = TWKAssetContext::createContextAtPath((dir / "store").string(), "user", 1, nullptr, "client",
                                                         "application/vnd.voruza.pelloc.project+dcx", "metadata",
                                                         "voruzapelloc", "pelloc", {}, &error);
    ASSERT_TRUE(reopened);
    for (std::int64_t i = 0; i < reopened->rootCollection()->assetCount(); ++i)
        if (auto p = std::dynamic_pointer_cast<TWKProjectAsset>(reopened->rootCollection()->assetAtIndex(i));
            p && p->guid() == project->guid()) {
            ASSERT_EQ(p->documentCount(), 5);
            EXPECT_EQ(p->documentAtIndex(2)->guid(), original[0]);
            EXPECT_EQ(p->documentAtIndex(0)->guid(), original[1]);
        }
}

// The finger holds still after the lift, so any further movement of the list comes from the
// layout's own scrolling.
TEST_F(PageListTest, NearTheLowerEdgeTheListScrollsTenPointsAFrameAndResigningEndsTheDrag)
{
    auto layout = std::dynamic_pointer_cast<PageCollectionViewLayout>(list->collectionViewLayout());
    model->setAppMode(AppMode::Project);
    window->layoutIfNeeded();
    auto thumb = cell(1)->dragHandleView();
    const ui::Rect thumbFrame = thumb->convertRectToView(thumb->bounds(), nullptr);
    const ui::Point grip{thumbFrame.minX() + thumbFrame.width() / 2, thumbFrame.minY() + thumbFrame.height() / 2};
    const int finger = touches->down(grip);
    touches->move(finger, {grip.x, grip.y + 5});
    touches->move(finger, {grip.x, grip.y + 10});
    ASSERT_TRUE(layout->currentView());
    app.advance(0.35);
    EXPECT_TRUE(layout->isScrolling()) << "the picture's centre lies within 100 of the lower edge";
    const double before = list->contentOffset().y;
    app.advance(1.0 / 60);
    // One step of the clock is a sixtieth of a second, so ten points a step come to 600 a second.
    // The five seconds below allow for 3000 points, and the list must stop at its end before that.
    EXPECT_EQ(list->contentOffset().y - before, 10);
    app.advance(5);
    EXPECT_EQ(list->contentOffset().y, list->contentSize().height - 768) << "stopped at the end";

    // Resigning active ends the drag as a lift does.
    ns::NotificationCenter::defaultCenter().postNotificationName(ui::ApplicationWillResignActiveNotification);
    EXPECT_FALSE(layout->isScrolling());
    // The selected item is given up at once, but the picture stays until its closing animation is
    // over, so currentView is checked only after the clock has moved.
    EXPECT_FALSE(layout->selectedItemIndexPath());
    app.advance(0.35);
    EXPECT_FALSE(layout->currentView());
    // The drag was ended by the notification and not by lifting the finger, so the driver still
    // holds a touch that has to be dropped.
    touches->cancelAll();
}

TEST_F(PageListTest, TwoPagesPutTheSecondAtTheLeftEdgeAndOnePageCannotBeDragged)
{
    // The three guids are collected before the call, so the indices all refer to the order of five
    // pages.
    PageCommands::removePagesWithGuids({guids()[4], guids()[3], guids()[2]});
    app.advance(0.5);
    ASSERT_EQ(project->documentCount(), 2);
    window->layoutIfNeeded();
    EXPECT_EQ(cell(1)->frame().minX(), 0);
    PageCommands::removePagesWithGuids({guids()[1]});
    app.advance(0.5);
    // This is the mode in which the drag test finds the thumb showing, so a hidden thumb here
    // comes from there being one page and nowhere to move it.
    model->setAppMode(AppMode::Project);
    window->layoutIfNeeded();
    EXPECT_TRUE(cell(0)->dragHandleView()->isHidden());
}

} // namespace
