// The module list headless: how it opens, its toolbar by the sources and the device, deleting and reordering
// with the touch driver, the title by locale, turns baked into the files at Next, and Next's hand-over.
#include "publish/project/tests/ProjectEditorFixture.h"

#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/system/ImagePickerController.h"
#include "platform/ui/testing/PhotoDoubles.h"
#include "publish/kit/GXViewController.h"
#include "publish/testing/PublishDoubles.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

using project_testing::markedPage;
using project_testing::ProjectEditorTest;

namespace {

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

} // namespace

// Three pages open as three large modules in preview mode; no modules open in edit mode with the empty hint.
TEST_F(ProjectEditorTest, PagesOpenInPreviewModeAndNoneOpenInEditModeWithTheHint)
{
    auto screen = open({markedPage(400, 300), markedPage(300, 600), markedPage(50, 50)});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->currentPublisherMode(), VoruzaPublishProjectPublisherMode::Preview);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(rightItems(*screen), (std::vector<std::string>{"Next", "space", "Edit"}));
    EXPECT_TRUE(screen->nextItem()->isEnabled());
    EXPECT_TRUE(screen->toolbarView()->isHidden());
    EXPECT_FALSE(screen->tableView()->isEditing());
    const double w = screen->tableView()->bounds().width();
    const double c = w - 2 * w * double(0.085635357f);
    EXPECT_NEAR(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(), c * 300 / 400 + 20, 1e-6);
    EXPECT_NEAR(screen->tableView()->rectForRowAtIndexPath({0, 1}).height(), c * 2 + 20, 1e-6);
    ASSERT_TRUE(screen->tableView()->tableFooterView());
    EXPECT_EQ(screen->tableView()->tableFooterView()->frame().height(), 20) << "the pictures' margin under the last";
    png("project_modules_preview_pad");
    tap(*screen->editItem()->view());
    EXPECT_EQ(screen->currentPublisherMode(), VoruzaPublishProjectPublisherMode::Edit);
    EXPECT_EQ(rightItems(*screen), (std::vector<std::string>{"Done"}));
    EXPECT_FALSE(screen->toolbarView()->isHidden());
    EXPECT_TRUE(screen->tableView()->isEditing());
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 1}).height(), 75);
    ASSERT_TRUE(screen->tableView()->tableFooterView());
    EXPECT_EQ(screen->tableView()->tableFooterView()->frame().height(),
              VoruzaPublishProjectViewController::kToolbarHeight - 1 / ui::Screen::mainScreen()->scale())
        << "room for the toolbar over the last row";
    png("project_modules_edit_pad");

    clearFacade();
    auto empty = open({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->currentPublisherMode(), VoruzaPublishProjectPublisherMode::Edit);
    EXPECT_EQ(rightItems(*empty), (std::vector<std::string>{"Done"}));
    EXPECT_FALSE(empty->editItem()->isEnabled()) << "Done cannot leave edit mode without modules";
    ASSERT_TRUE(empty->emptyView());
    EXPECT_FALSE(empty->emptyView()->isHidden());
    ASSERT_TRUE(empty->emptyView()->hintConfiguration());
    EXPECT_EQ(empty->emptyView()->hintConfiguration()->title.value_or(""), "Create a project");
    EXPECT_EQ(empty->emptyView()->hintConfiguration()->body.value_or(""), "Get started using the options below.");
    EXPECT_FALSE(empty->toolbarView()->isHidden());
    png("project_modules_empty");
}

// A second task right after the first: its spinner shows, and nothing of the first stop hides it later.
TEST_F(ProjectEditorTest, ASpinnerStartedRightAfterAStopStaysShown)
{
    auto screen = open({markedPage(400, 300)});
    ASSERT_TRUE(screen && screen->spinnerView());
    screen->startSpinner();
    scope.advance(0.5);
    screen->stopSpinner();
    scope.advance(0.2);
    screen->startSpinner();
    scope.advance(1.5);
    EXPECT_FALSE(screen->spinnerView()->isHidden());
    EXPECT_EQ(screen->spinnerView()->alpha(), 1);
    screen->stopSpinner();
    scope.advance(0.2);
    EXPECT_TRUE(screen->spinnerView()->isHidden()) << "a stop hides it at once";
}

// The toolbar lists the sources whose conditions hold: the desktop has no camera, a scripted one shows it.
TEST_F(ProjectEditorTest, TheToolbarListsOnlyTheSourcesThatCanWork)
{
    auto screen = open({}, 14, 15);
    ASSERT_TRUE(screen);
    EXPECT_EQ(toolbarButtons(*screen), (std::vector<std::string>{"Cirrane", "Albums", "Embed"}));
    clearFacade();
    auto camera = std::make_shared<ui::testing::ScriptedCamera>();
    ui::ImagePickerController::setCameraDevice(camera);
    auto withCamera = open({}, 14, 15);
    ASSERT_TRUE(withCamera);
    EXPECT_EQ(toolbarButtons(*withCamera), (std::vector<std::string>{"Cirrane", "Camera", "Albums", "Embed"}));
    const auto buttons = withCamera->toolbarView()->subviews().back()->subviews();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[1]->frame(), (ui::Rect{74, 1, 44, 50})) << "44 wide, 30 apart, under the hairline";
    clearFacade();
    camera->status = ui::AuthorizationStatus::Restricted;
    auto restricted = open({}, 14, 2 | 8);
    ASSERT_TRUE(restricted);
    EXPECT_EQ(toolbarButtons(*restricted), (std::vector<std::string>{"Embed"}));
    ui::ImagePickerController::setCameraDevice(nullptr);
    // Source options 0 in the shared specs (the host's 0 leaves the default): no buttons.
    clearFacade();
    VoruzaPublishProjectSpecs::sharedSpecs()->setResourceOptions(0);
    auto none = VoruzaPublishProjectViewController::create();
    (void)none->view();
    EXPECT_TRUE(toolbarButtons(*none).empty());
}

// In edit mode the delete control removes the row and its file; a drag on the grabber reorders the modules,
// which Next hands to the shared specs in that order.
TEST_F(ProjectEditorTest, DeletingRemovesTheRowAndTheFileAndTheGrabberReorders)
{
    VoruzaPublishScreens::registerMaker(VoruzaPublishProjectInfoViewControllerClass,
                                        [](const VoruzaPublishScreenArguments&) { return GXViewController::create(); });
    auto screen = open({markedPage(40, 30), markedPage(41, 30), markedPage(42, 30)}, 2 | 8);
    ASSERT_TRUE(screen);
    const auto modules = screen->modules();
    ASSERT_EQ(modules.size(), 3u);
    tap(*screen->editItem()->view());
    auto cell = cellAt(*screen, 1);
    ASSERT_TRUE(cell);
    ASSERT_FALSE(cell->editingControl()->isHidden());
    ASSERT_FALSE(cell->reorderControl()->isHidden()) << "delete and reorder controls together";
    tap(*cell->editingControl());
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    tap(*cell->deleteConfirmationButton());
    EXPECT_EQ(screen->modules(), (std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>>{modules[0], modules[2]}));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(std::filesystem::exists(*modules[1]->imagePath));
    EXPECT_TRUE(std::filesystem::exists(*modules[0]->imagePath));

    // The first row's grabber dragged below the second row's middle.
    auto first = cellAt(*screen, 0);
    const ui::Point from = middleOf(*first->reorderControl());
    touches.drag(from, {from.x, from.y + 75 + 10}, 8, 0.4);
    scope.advance(0.5);
    EXPECT_EQ(screen->modules(), (std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>>{modules[2], modules[0]}));

    tap(*screen->editItem()->view()); // Done
    tap(*screen->nextItem()->view());
    ASSERT_TRUE(until([&] { return screen->navigationController()->viewControllers().size() == 2; }))
        << "the info form is pushed";
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    ASSERT_TRUE(specs->projectModules());
    EXPECT_EQ(*specs->projectModules(),
              (std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>>{modules[2], modules[0]}));
    EXPECT_EQ(specs->projectImagePaths(), (std::vector<std::string>{*modules[2]->imagePath, *modules[0]->imagePath}));

    // Deleting the last modules keeps edit mode, shows the hint and disables Done.
    screen->navigationController()->popViewControllerAnimated(false);
    scope.advance(0.5);
    tap(*screen->editItem()->view());
    for (int i = 0; i < 2; ++i) {
        auto row = cellAt(*screen, 0);
        tap(*row->editingControl());
        tap(*row->deleteConfirmationButton());
    }
    EXPECT_EQ(screen->currentPublisherMode(), VoruzaPublishProjectPublisherMode::Edit);
    EXPECT_FALSE(screen->editItem()->isEnabled());
    EXPECT_FALSE(screen->emptyView()->isHidden());
}

// A phone in a locale not beginning with "en_" shows no title in preview mode; in edit mode, or in English, the
// logo and title show.
TEST_F(ProjectEditorTest, APhoneOutsideEnglishShowsNoTitleInPreviewMode)
{
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ns::Locale::setCurrentLocaleIdentifier("de_DE");
    auto screen = open({markedPage(40, 30)});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Publish");
    EXPECT_EQ(screen->navigationItem()->titleView(), screen->emptyTitleView());
    png("project_modules_preview_phone");
    tap(*screen->editItem()->view());
    EXPECT_EQ(screen->navigationItem()->titleView(), screen->publishTitleView());
    png("project_modules_edit_phone");
    clearFacade();
    ns::Locale::setCurrentLocaleIdentifier("en_GB");
    auto english = open({markedPage(40, 30)});
    EXPECT_EQ(english->navigationItem()->titleView(), english->publishTitleView());
}

// Eleven turns bake as three quarter turns counter-clockwise, four turns upright; the cache entry goes and the
// angle returns to 0. A file that cannot be replaced stays whole and Next stops with an alert.
TEST_F(ProjectEditorTest, TurnsAreBakedIntoTheFilesAtNext)
{
    VoruzaPublishScreens::registerMaker(VoruzaPublishProjectCoverViewControllerClass,
                                        [](const VoruzaPublishScreenArguments&) { return GXViewController::create(); });
    auto screen = open({markedPage(120, 80), markedPage(60, 40)}, 2 | 4);
    ASSERT_TRUE(screen);
    const auto modules = screen->modules();
    tap(*screen->editItem()->view());
    auto turned = cellAt(*screen, 0);
    ASSERT_TRUE(turned);
    for (int i = 0; i < 11; ++i)
        tap(*turned->rotateButton());
    EXPECT_NEAR(modules[0]->rotationRadiansAdjustment, -11 * 3.14159265358979 / 2, 1e-9);
    EXPECT_EQ(fileBytes(*modules[0]->imagePath).empty(), false);
    auto upright = cellAt(*screen, 1);
    for (int i = 0; i < 4; ++i)
        tap(*upright->rotateButton());
    png("project_modules_turned");
    const std::string key = ns::URL::fileURLWithPath(*modules[0]->imagePath).absoluteString();
    ns::ImageDownloadCache::storeImageInMemory(key, markedPage(4, 4));
    tap(*screen->editItem()->view()); // Done
    tap(*screen->nextItem()->view());
    ASSERT_TRUE(until([&] { return screen->navigationController()->viewControllers().size() == 2; }));
    EXPECT_EQ(corners(*modules[0]->imagePath), "80 120 . r . .\n")
        << "a quarter turn clockwise: the top-left corner goes to the top right";
    EXPECT_EQ(corners(*modules[1]->imagePath), "60 40 r . . .\n");
    EXPECT_EQ(modules[0]->rotationRadiansAdjustment, 0);
    EXPECT_EQ(modules[1]->rotationRadiansAdjustment, 0);
    EXPECT_FALSE(ns::ImageDownloadCache::imageFromMemoryCache(key)) << "the cell reloads the file";
    // ExifTool reads the rewritten file as a JPEG of the turned size.
    EXPECT_EQ(ns::testing::run("exiftool -s3 -FileType -ImageWidth -ImageHeight " + *modules[0]->imagePath),
              "JPEG\n80\n120\n");

    // A file that cannot be replaced (writes past a few bytes fail) keeps its old bytes, and Next stops.
    screen->navigationController()->popViewControllerAnimated(false);
    scope.advance(0.5);
    tap(*screen->editItem()->view());
    tap(*cellAt(*screen, 1)->rotateButton());
    tap(*screen->editItem()->view());
    const std::string before = fileBytes(*modules[1]->imagePath);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    tap(*screen->nextItem()->view());
    auto alert = [&]() -> std::shared_ptr<ui::AlertController> {
        auto* navigation = screen->navigationController();
        auto shown = navigation ? navigation->presentedViewController() : nullptr;
        return std::dynamic_pointer_cast<ui::AlertController>(shown ? shown : screen->presentedViewController());
    };
    const bool alerted = until([&] { return alert() != nullptr; });
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(alerted);
    EXPECT_EQ(alert()->title(), "The module could not be turned");
    EXPECT_FALSE(alert()->message().empty()) << "the failure is named";
    EXPECT_EQ(fileBytes(*modules[1]->imagePath), before) << "the old file stays whole";
    EXPECT_NE(modules[1]->rotationRadiansAdjustment, 0) << "a failed turn keeps the module's angle";
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u) << "Next stopped";
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(*modules[1]->imagePath).parent_path()))
        EXPECT_EQ(entry.path().extension(), ".jpg") << "no temporary file is left: " << entry.path();
}

// With an outside photo editor a cell's Edit hands the module's image to it, presented over the list: Next and
// Edit wait, the storage spinner turns once it shows. A render is written over the module's file (PIL reads the
// new picture), the file's cached picture goes and the cell shows the render; a failed render, and a cancel,
// leave the file as it was and end the editing.
TEST_F(ProjectEditorTest, AnOutsidePhotoEditorsRenderReplacesTheModulesFile)
{
    publish_testing::FakePhotoEditorScope photoEditor;
    publish_testing::FakePhotoEditor::holdsRender = true;
    publish_testing::FakePhotoEditor::renderFails = false;
    auto rendered = cg::Image::create(90, 60, cg::PixelFormat::RGB8);
    std::fill(rendered.mutableData(), rendered.mutableData() + rendered.byteCount(), std::uint8_t(20));
    publish_testing::FakePhotoEditor::renderResult = rendered;
    auto screen = open({markedPage(120, 80)}, 2 | 4);
    ASSERT_TRUE(screen);
    const auto module = screen->modules().at(0);
    const std::string path = *module->imagePath;
    const std::string key = ns::URL::fileURLWithPath(path).absoluteString();
    tap(*screen->editItem()->view());
    auto cell = cellAt(*screen, 0);
    ASSERT_TRUE(cell && cell->useImageSDKForEditing());
    EXPECT_EQ(cell->rotateButton()->currentTitle(), "Edit");

    struct Row {
        const char* name;
        bool fails;
        bool cancels;
        std::string corners; // of the module's file afterwards
    };
    const std::string original = "120 80 r . . .\n";
    // A cancelled edit's render answers with its failure, as a render stopped with its editor does.
    for (const Row& row : {Row{"a failed render", true, false, original}, Row{"a cancel", true, true, original},
                           Row{"a render", false, false, "90 60 . . . .\n"}}) {
        SCOPED_TRACE(row.name);
        publish_testing::FakePhotoEditor::renderFails = row.fails;
        ns::ImageDownloadCache::storeImageInMemory(key, markedPage(4, 4));
        tap(*cell->rotateButton());
        auto fake = publish_testing::FakePhotoEditor::last();
        ASSERT_TRUE(fake);
        EXPECT_EQ(screen->navigationController()->presentedViewController(), fake);
        EXPECT_TRUE(screen->isEditingImage());
        EXPECT_FALSE(screen->nextItem()->isEnabled());
        EXPECT_FALSE(screen->editItem()->isEnabled());
        EXPECT_TRUE(screen->spinnerView()->animationTimer()) << "the storage spinner once the editor shows";
        if (row.cancels) {
            screen->photoEditorCanceled(*fake);
            scope.advance(1);
            EXPECT_FALSE(screen->isEditingImage());
        } else {
            screen->photoEditor(*fake, markedPage(8, 8));
            scope.advance(1);
            EXPECT_TRUE(screen->isEditingImage()) << "the editing ends with the render";
        }
        fake->finishRender();
        scope.advance(1);
        EXPECT_FALSE(screen->navigationController()->presentedViewController());
        EXPECT_FALSE(screen->isEditingImage());
        EXPECT_TRUE(screen->editItem()->isEnabled()) << "Next waits for preview mode, Edit is back";
        EXPECT_FALSE(screen->spinnerView()->animationTimer());
        EXPECT_EQ(corners(path), row.corners);
        const bool replaced = !row.fails && !row.cancels;
        EXPECT_EQ(!ns::ImageDownloadCache::imageFromMemoryCache(key), replaced) << "the old picture goes";
        if (replaced)
            EXPECT_EQ(cell->moduleImageView()->image().width(), 90);
    }
}

// Without the cover and info steps Next dismisses the editor and starts the publish: will-close while it is
// still shown, did-close after the publish began.
TEST_F(ProjectEditorTest, NextWithoutLaterStepsClosesAndStartsThePublish)
{
    auto screen = open({markedPage(40, 30)}, 2);
    ASSERT_TRUE(screen);
    touches.tap(middleOf(*screen->nextItem()->view()));
    // The bake runs on a worker; the hand-over comes back to the main loop.
    ASSERT_TRUE(until([&] { return !host->calls.empty(); }));
    EXPECT_EQ(host->calls, std::vector<std::string>{"projectPublishWillClose"});
    EXPECT_TRUE(presenter->presentedViewController()) << "will-close comes before the dismissal";
    ASSERT_TRUE(untilOnTheClock([&] { return host->calls.size() >= 2; }));
    EXPECT_EQ(host->calls[1], "projectPublishDidClose");
    EXPECT_TRUE(VoruzaPublish::sharedInstance().publishDidReachUploadBeforeDismissal());
    ASSERT_TRUE(untilOnTheClock([&] {
        return !host->calls.empty() && host->calls.back() == "projectPublishDidComplete";
    })) << ::testing::PrintToString(host->calls);
    EXPECT_EQ(server.requestsTo("/v2/project/editor").size(), 1u) << "the draft";
}
