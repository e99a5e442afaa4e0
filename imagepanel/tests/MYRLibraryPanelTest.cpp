/*
 * Drives the library list view and the library panel controller in a real window with synthetic
 * touches, against libraries committed to disk. The first fixture owns the window, a temporary
 * root folder and the manager double, and its helpers make libraries, lists, taps and pictures.
 * The second fixture derives from it and presents a whole panel with a recording host, so a test
 * can compare what the host was told with what the panel shows. Lists are sorted newest first, so
 * the creation time given to a library decides the row index a test must use for it. Libraries
 * must be made after the root folder is set and before the list or panel that is to show them.
 */
#include "imagepanel/libraries/MYRLibraryListView.h"
#include "imagepanel/libraries/MYRLibraryPanelViewController.h"
#include "imagepanel/MYRResources.h"
#include "kit/utils/TWKUIUtilities.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The made representations and the list's filter share this one content type, so an element counts
// exactly when it was given such a representation.
constexpr const char kBrushContent[] = "application/vnd.voruza.brush+zip";
// The host and the bare list both hand out this colour, so finding it on a button shows that the
// setting was passed through rather than defaulted.
const ui::Color kAccent{0.1, 0.5, 0.8, 1};

using LibraryPtr = std::shared_ptr<VoruzaLibraryComposite>;

// The panel's host: its texts and views, and what it was told.
class RecordingPanelHost : public MYRLibraryPanelDelegate {
public:
    std::string libraryDescription(MYRLibraryPanelViewController&) override
    {
        return std::string("Brushes of your libraries");
    }
    std::string libraryBuiltInLabel(MYRLibraryPanelViewController&) override { return std::string("Built-in"); }
    // The singular is used for a count of one and the plural otherwise: "1 brush", but "0 brushes"
    // and "12 brushes".
    std::string libraryElementName(MYRLibraryPanelViewController&) override { return std::string("brush"); }
    // Besides the counts, the plural is the title of the panel's bar.
    std::string libraryElementNamePlural(MYRLibraryPanelViewController&) override { return std::string("brushes"); }
    ui::Color libraryAccentColor(MYRLibraryPanelViewController&) override { return kAccent; }
    // Keeps the frame the panel asked for, to check the layout, and the view itself, to check
    // later whether the panel hides it.
    std::shared_ptr<ui::View> viewForBuiltInElements(MYRLibraryPanelViewController&, const ui::Rect& frame) override
    {
        builtInFrame = frame;
        builtIn = ui::View::create(frame);
        builtIn->setBackgroundColor(ui::Color{0.85, 0.9, 0.95, 1});
        return builtIn;
    }
    // The library pointer stays null until the panel asks for this view, which is how a test sees
    // that a panel without a library part does not ask.
    std::shared_ptr<ui::View> viewForLibraryElements(MYRLibraryPanelViewController&, const ui::Rect& frame) override
    {
        libraryFrame = frame;
        library = ui::View::create(frame);
        library->setBackgroundColor(ui::Color{0.95, 0.9, 0.85, 1});
        return library;
    }
    void currentLibraryChanged(MYRLibraryPanelViewController&) override { calls.push_back("currentLibraryChanged"); }
    // Notes the registration state at the moment of the call, so the text in the log also proves
    // the order: the panel must register with the manager before it tells the host that it
    // appears.
    void libraryPanelWillAppear(MYRLibraryPanelViewController& panel, bool) override
    {
        calls.push_back(panel.isRegistered() ? "willAppear, registered" : "willAppear, not registered");
    }
    void addButtonTapped(MYRLibraryPanelViewController&) override { calls.push_back("addButtonTapped"); }

    ui::Rect builtInFrame, libraryFrame;
    std::shared_ptr<ui::View> builtIn, library;
    // Notices in the order they came. Tests clear it after the panel is shown, so that
    // "willAppear" does not mix with what they check next.
    std::vector<std::string> calls;
};

// Keeps the picks in order and with repeats, so picking the same library twice leaves two entries
// and a missing second report is noticed.
class RecordingListDelegate : public MYRLibraryListDelegate {
public:
    void currentLibraryChanged(const LibraryPtr& library) override { picked.push_back(library); }
    std::vector<LibraryPtr> picked;
};

// Each test gets its own window, folder and manager double; the fonts are the one thing set up for
// the whole suite.
class MYRLibraryPanelTest : public ::testing::Test {
protected:
    // The label widths the tests measure depend on these fonts, so they are registered before any
    // test of the suite runs.
    static void SetUpTestSuite() { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    void SetUp() override
    {
        // Images and the strings table are looked up through the main bundle, so its path is set
        // before a view is made.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The process id keeps test processes running side by side apart, and the test's name does
        // the same for tests within one process.
        dir = fs::temp_directory_path() / ("myr-libraries-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        // Whatever stood under this name was removed just before, so the manager starts from an
        // empty root.
        fs::create_directories(dir);
        libraries.manager().setRootFolder(dir.string());
        window = ui::Window::create({0, 0, 320, 480});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window goes first, because its views can still hold libraries whose files lie in the
        // folder removed next.
        window.reset();
        EXPECT_FALSE(ns::testing::removeTree(dir));
    }
    // A library created at that time with that many brushes of the brush content type, beside a brush
    // without it and an image, which do not count.
    LibraryPtr library(const std::string& name, double created, int brushes, long collaboration = 0)
    {
        ns::ErrorPtr error;
        auto made = VoruzaLibraryComposite::libraryWithName(name, &error);
        // An EXPECT does not leave the function, so the null check after it is needed before the
        // library is used. The caller then gets null and the test has already been marked as
        // failed.
        EXPECT_TRUE(made) << (error ? error->description() : name);
        if (!made)
            return nullptr;
        libraries.manager().addLibrary(made);
        // The time is stored multiplied by 1000, so 100 is written as 100000. The tests use small
        // made-up times, as they need nothing but their order.
        made->dcxComposite()->current()->setValue(created * 1000.0, VoruzaLibraryCompositeCreatedKey);
        // The default of 0 gives a library whose row hides the collaboration indicator; the
        // listing test passes 1 and expects the indicator to show.
        made->dcxComposite()->setCollaborationType(collaboration);
        // With 0 brushes the loop adds nothing, yet the library still gets the two elements below.
        // It is thus empty to the filter without being empty on disk.
        for (int i = 0; i < brushes; ++i) {
            auto element = made->addElement(VoruzaLibraryMutableElement::elementWithName(
                                                "Brush " + std::to_string(i), VoruzaDesignLibraryBrushElementType),
                                            nullptr);
            // The representation carries the content type that makes the element count; without
            // this step the brush would be ignored just like "Bare".
            EXPECT_TRUE(made->addRepresentation(
                VoruzaLibraryMutableRepresentation::representationWithContentType(kBrushContent, "primary"), element,
                nullptr));
        }
        (void)made->addElement(
            VoruzaLibraryMutableElement::elementWithName("Bare", VoruzaDesignLibraryBrushElementType), nullptr);
        (void)made->addElement(
            VoruzaLibraryMutableElement::elementWithName("Photo", VoruzaDesignLibraryImageElementType), nullptr);
        // Commits the elements and the creation time together, after they have all been set; a
        // failure is reported here and the library is still returned.
        EXPECT_TRUE(made->commitWithError(&error));
        return made;
    }
    // Builds a list on its own, without a panel, and does by hand what the panel would do: texts,
    // element filter, colour and delegate first, then the data.
    std::shared_ptr<MYRLibraryListView> list()
    {
        // 392 is the window's 480 less 88, the height the panel leaves below its title bar and
        // mode buttons.
        auto view = MYRLibraryListView::initWithFrame({0, 0, 320, 392});
        view->setLibraryDescription("Brushes of your libraries");
        view->setElementName("brush");
        view->setElementNamePlural("brushes");
        view->setElementType(VoruzaDesignLibraryBrushElementType);
        view->setContentTypes({kBrushContent});
        view->setAccentColor(kAccent);
        view->setLibraryListDelegate(listDelegate);
        window->addSubview(view);
        // Reloading comes after the filter is set, so the counts use it, and the layout after that
        // makes the rows ready to be asked for.
        view->reloadData();
        window->layoutIfNeeded();
        return view;
    }
    // Libraries stand in section 1, between the heading in section 0 and the learn-more row in
    // section 2. The result is null when the cell is missing or of another kind.
    static std::shared_ptr<MYRLibraryListLibraryCell> row(MYRLibraryListView& view, long i)
    {
        return std::dynamic_pointer_cast<MYRLibraryListLibraryCell>(
            view.cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(i, 1)));
    }
    // The point is given in the view's own coordinates. Converting to a null view yields window
    // coordinates, which is what the touch driver takes.
    void tap(const ui::View& view, ui::Point at)
    {
        ui::testing::TouchDriver(window).tap(view.convertPointToView(at, nullptr));
        // Half a second of the application's clock lets animations started by the tap finish
        // before the test reads the result.
        app.advance(0.5);
    }
    // Writes a picture for a person to look at when the environment variable names a folder, and
    // does nothing otherwise. At scale 2 the 320 x 480 window becomes 640 x 960 pixels.
    void writePng(const std::string& name)
    {
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), (fs::path(out) / name).string(),
                               cg::ImageType::PNG);
    }

    // Members are built in this order and destroyed in reverse, so the application exists before
    // the manager double and the window, and outlives both.
    ui::testing::ApplicationScope app;
    // The manager double lists real libraries, made on disk under its root.
    voruza::testing::LibraryManagerScope libraries;
    fs::path dir;
    std::shared_ptr<ui::Window> window;
    // The fixture keeps its own reference, so the delegate lives on for the whole test and its
    // picks can be read at the end.
    std::shared_ptr<RecordingListDelegate> listDelegate = std::make_shared<RecordingListDelegate>();
};

TEST_F(MYRLibraryPanelTest, LibrariesAreListedNewestFirstWithTheirCountsFromTheElementFilter)
{
    // Made in the order Old, New, Middle, with times 100, 300 and 200. The expected New, Middle,
    // Old matches neither the order of making nor the alphabet, so it can come from the times
    // alone.
    auto older = library("Old", 100, 1);
    auto newest = library("New", 300, 12, 1);
    auto middle = library("Middle", 200, 0);
    auto view = list();
    ASSERT_EQ(view->libraries(), (std::vector<LibraryPtr>{newest, middle, older}));
    EXPECT_EQ(view->numberOfRowsInSection(2), 0) << "no learn-more row with a choice";
    const auto heading = std::dynamic_pointer_cast<MYRLibraryListDescriptionCell>(
        view->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->libraryDescription(), "Brushes of your libraries") << "the host's text heads the list";
    EXPECT_EQ(heading->label()->textAlignment(), cg::TextAlignment::Center);
    // What one row should show. "shared" stands for a visible collaboration indicator.
    struct Row {
        std::string name, count;
        ui::Color large, small;
        bool shared;
    };
    // Each library also holds a bare brush and an image, so "New" has 14 elements and must still
    // read 12. "Middle" has nothing that counts and takes lighter greys, 128 and 153, than the 51
    // and 128 of "Old".
    const Row rows[] = {
        {"New", "12 brushes", MYRLibraryListLibraryCell::largeTextColor(true),
         MYRLibraryListLibraryCell::smallTextColor(true), true},
        {"Middle", "0 brushes", twk::UIColorWithHexGray(128, 1), twk::UIColorWithHexGray(153, 1), false},
        {"Old", "1 brush", twk::UIColorWithHexGray(51, 1), twk::UIColorWithHexGray(128, 1), false}};
    for (long i = 0; i < 3; ++i) {
        // Names the row in a failure message, since the checks are the same for all three.
        SCOPED_TRACE(rows[i].name);
        auto cell = row(*view, i);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel()->text(), rows[i].name);
        EXPECT_EQ(cell->metadataLabel()->text(), rows[i].count);
        EXPECT_EQ(cell->nameLabel()->textColor(), rows[i].large);
        EXPECT_EQ(cell->metadataLabel()->textColor(), rows[i].small);
        EXPECT_EQ(!cell->collaborationIndicator()->isHidden(), rows[i].shared);
        // No current library has been set yet, so no row may carry the checkmark.
        EXPECT_TRUE(cell->checkmark()->isHidden());
    }
    writePng("library_list_three.png");

    // The empty one is grey and cannot be picked while there is a choice; the others can, again and again.
    tap(*row(*view, 1), {100, 22});
    // Row 1 is "Middle", with no brushes that count; the tap must not reach the delegate at all.
    EXPECT_TRUE(listDelegate->picked.empty());
    tap(*row(*view, 2), {100, 22});
    // The second tap hits a row that is already selected, and has to be reported like the first.
    tap(*row(*view, 2), {100, 22});
    EXPECT_EQ(listDelegate->picked, (std::vector<LibraryPtr>{older, older})) << "reselecting reports it again";
    EXPECT_FALSE(row(*view, 2)->checkmark()->isHidden());
    // A row as made, 44 high: its checkmark 8 down at the left.
    EXPECT_EQ(MYRLibraryListLibraryCell::initWithStyle(ui::TableViewCellStyle::Default, "row")->checkmark()->frame(),
              (ui::Rect{15, 8, 16, 14}));
}

TEST_F(MYRLibraryPanelTest, OneLibraryEvenEmptyIsPickableAndTheLearnMoreRowShows)
{
    // The same kind of empty library that was refused in the three-row list. As the sole choice it
    // must be pickable.
    auto only = library("Only", 50, 0);
    auto view = list();
    ASSERT_EQ(view->numberOfRowsInSection(1), 1);
    // The learn-more row appears with a single library and is gone once there are several to
    // choose from.
    ASSERT_EQ(view->numberOfRowsInSection(2), 1);
    auto learnMore = std::dynamic_pointer_cast<MYRLibraryListLearnMoreCell>(
        view->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 2)));
    ASSERT_TRUE(learnMore);
    EXPECT_EQ(learnMore->learnMoreButton()->titleColorForState(ui::ControlStateNormal), kAccent);
    writePng("library_list_one.png");
    // The link is a setting of the strings table, opened through the application.
    auto application = ui::Application::sharedApplication();
    // Registered first so that the application takes an address of this scheme and lists it among
    // the opened ones.
    application->registerURLScheme("https");
    learnMore->learnMoreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(application->openedURLs().size(), 1u);
    EXPECT_EQ(application->openedURLs()[0], myr::LocalizeZString("$$$/Myrix/LibraryListLearnMoreCell/LearnMoreLink="));
    // Matching the strings table is not enough, because the lookup could yield some other text;
    // this requires a web address.
    EXPECT_EQ(application->openedURLs()[0].rfind("https://", 0), 0u) << application->openedURLs()[0];

    tap(*row(*view, 0), {100, 22});
    EXPECT_EQ(listDelegate->picked, (std::vector<LibraryPtr>{only}));
}

TEST_F(MYRLibraryPanelTest, TheCurrentLibraryCarriesTheCheckmarkOnlyWhenListed)
{
    // B has the later time and so stands in row 0, with A in row 1.
    auto a = library("A", 1, 2), b = library("B", 2, 3);
    auto view = list();
    view->setCurrentLibrary(a);
    EXPECT_FALSE(row(*view, 1)->checkmark()->isHidden());
    // The current library is also the table's selected row, not merely a row with a checkmark.
    EXPECT_EQ(view->indexPathForSelectedRow(), ns::IndexPath::indexPathForRow(1, 1));
    view->setCurrentLibrary(b);
    EXPECT_TRUE(row(*view, 1)->checkmark()->isHidden());
    EXPECT_FALSE(row(*view, 0)->checkmark()->isHidden());
    // A library made apart from the manager, so the list has no row for it. It becomes the current
    // library all the same, while the checkmark stays on B.
    auto stranger = std::make_shared<voruza::testing::LibraryDouble>("elsewhere");
    view->setCurrentLibrary(stranger);
    EXPECT_EQ(view->currentLibrary(), stranger);
    EXPECT_FALSE(row(*view, 0)->checkmark()->isHidden()) << "no checkmark changes";
    EXPECT_TRUE(row(*view, 1)->checkmark()->isHidden());
}

} // namespace

namespace {

// The panel in a window of its own size, its view shown with the appearance calls a popover would make.
class MYRLibraryPanelViewTest : public MYRLibraryPanelTest {
protected:
    // Presents the panel over a plain root controller, which runs the appearance calls and with
    // them the registration. The defaults give the full panel with the add button; a test for a
    // reduced panel passes its own values.
    std::shared_ptr<MYRLibraryPanelViewController>
    show(MYRLibraryPanelViewController::Elements elements = MYRLibraryPanelViewController::Elements::All,
         MYRLibraryPanelViewController::AddButton add = MYRLibraryPanelViewController::AddButton::Shown)
    {
        auto panel = MYRLibraryPanelViewController::createForElementType(VoruzaDesignLibraryBrushElementType,
                                                                         {kBrushContent}, elements, add, host);
        // The preferred size equals the window's, so the frames the tests compare can be read as
        // positions in the window.
        EXPECT_EQ(panel->preferredContentSize(), (ui::Size{320, 480}));
        root = ui::ViewController::create();
        window->setRootViewController(root);
        root->presentViewController(panel, false);
        // Lets the presentation settle, so that frames and the host's calls are final when the
        // test gets the panel.
        app.advance(0.5);
        return panel;
    }
    // The manager double's list of "register" and "deregister", oldest first, which shows both how
    // often and in what order they happened.
    std::vector<std::string> log() { return libraries.manager().registrationLog(); }

    std::shared_ptr<RecordingPanelHost> host = std::make_shared<RecordingPanelHost>();
    // Kept so that a test can dismiss the panel and present the same one again.
    std::shared_ptr<ui::ViewController> root;
};

} // namespace

TEST_F(MYRLibraryPanelViewTest, ABuiltInOnlyPanelHasNoLibraryPart)
{
    auto panel = show(MYRLibraryPanelViewController::Elements::BuiltInOnly);
    // The view takes everything under the 44-point title bar: 480 - 44 = 436. A full panel would
    // take off another 44 for the mode buttons.
    EXPECT_EQ(host->builtInFrame, (ui::Rect{0, 44, 320, 436}));
    EXPECT_FALSE(panel->builtInButton());
    EXPECT_FALSE(panel->libraryButton());
    EXPECT_FALSE(panel->selectionIndicator());
    EXPECT_FALSE(panel->changeLibraryButton());
    EXPECT_FALSE(panel->addButton()) << "even with the add button asked for";
    EXPECT_FALSE(host->library);
    // The bar's title is the host's plural name of the elements.
    std::vector<std::string> texts;
    // Looks at direct subviews alone, so a label inside a button would not be taken for the title.
    for (const auto& child : panel->view()->subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child))
            texts.push_back(label->text());
    EXPECT_EQ(texts, std::vector<std::string>{"brushes"});
    // With no library part to switch to, the call must leave the built-in view showing instead of
    // hiding it.
    panel->showLibraryElements();
    EXPECT_TRUE(panel->showingBuiltInElements());
    EXPECT_FALSE(host->builtIn->isHidden());
    writePng("library_panel_built_in_only.png");
}

TEST_F(MYRLibraryPanelViewTest, ModeButtonsSwitchTheViewsAndTheBarFollowsTheTitle)
{
    auto a = library("A library whose name is far too long for its button", 1, 2);
    auto panel = show();
    // The title bar and the row of mode buttons are 44 points each, so the content starts at 88
    // and has 480 - 88 = 392 left.
    EXPECT_EQ(host->builtInFrame, (ui::Rect{0, 88, 320, 392}));
    // This frame starts at 0 because it is relative to a container inside the panel, not to the
    // panel; its height is 392 - 44 = 348.
    EXPECT_EQ(host->libraryFrame, (ui::Rect{0, 0, 320, 348}));
    ASSERT_TRUE(panel->builtInButton() && panel->libraryButton());
    // Measured with the panel's own font and rounded up, as the bar under the title must be.
    const double builtInWidth =
        std::ceil(twk::sizeForString("Built-in", MYRLibraryPanelViewController::smallFont()).width);
    // The button is 140 wide from x 10, so its middle is at 80. A title 45 wide gives ceil(22.5) =
    // 23 and a bar from 57 to 102. At y 86 and 2 high, the bar ends at 88, where the content
    // begins.
    EXPECT_EQ(panel->selectionIndicator()->frame(),
              (ui::Rect{10 + 70 - std::ceil(builtInWidth / 2), 86, builtInWidth, 2}));
    EXPECT_EQ(panel->builtInButton()->titleColorForState(ui::ControlStateNormal), kAccent);
    // The lines under the title and under the mode buttons span the panel.
    std::vector<ui::Rect> lines;
    for (const auto& child : panel->view()->subviews())
        if (child->frame().height() == 1)
            lines.push_back(child->frame());
    // The order is that of the subviews, so the lower line comes first.
    EXPECT_EQ(lines, (std::vector<ui::Rect>{{0, 87, 320, 1}, {0, 44, 320, 1}}));
    EXPECT_EQ(panel->changeLibraryButton()->titleLabel()->font(), MYRLibraryPanelViewController::smallFont());
    // Drops the notice of the appearance, so that from here on an empty list means the host was
    // not called.
    host->calls.clear();

    // The mode already shown: nothing moves, the host hears nothing.
    const ui::Rect bar = panel->selectionIndicator()->frame();
    tap(*panel->builtInButton(), {70, 22});
    EXPECT_EQ(panel->selectionIndicator()->frame(), bar);
    EXPECT_TRUE(host->calls.empty());

    panel->setCurrentLibrary(a);
    tap(*panel->libraryButton(), {70, 22});
    EXPECT_FALSE(panel->showingBuiltInElements());
    EXPECT_TRUE(host->builtIn->isHidden());
    EXPECT_FALSE(panel->libraryNavigationController()->view()->isHidden());
    // The title is wider than the button, so the bar stops at the button's 140 points. The second
    // button starts at 170, which is 20 after the first one's end at 150.
    EXPECT_EQ(panel->selectionIndicator()->frame(), (ui::Rect{170, 86, 140, 2})) << "a long name: the whole button";
    EXPECT_EQ(panel->libraryButton()->titleLabel()->lineBreakMode(), ui::LineBreakMode::ByTruncatingTail);
    EXPECT_EQ(panel->libraryButton()->titleColorForState(ui::ControlStateNormal), kAccent);
    writePng("library_panel_library_mode.png");
    // Neither setting the library in code nor switching the mode counts as a change the host must
    // hear about; a pick in the list does.
    EXPECT_TRUE(host->calls.empty());

    // The add button takes taps 60 x 60 around its 22-point image at (284, 11).
    ASSERT_TRUE(panel->addButton());
    // The image's centre is (284 + 11, 11 + 11) = (295, 22), and taking off 30 each way gives
    // (265, -8). The button thus reaches above the panel and 5 points past its right edge.
    EXPECT_EQ(panel->addButton()->frame(), (ui::Rect{265, -8, 60, 60}));
    const ui::Rect add = panel->addButton()->bounds();
    // The point (3, 57) in the button is (268, 49) in the panel, below the title bar and within
    // the library button's span. The add button has to win there, so it must stay above the mode
    // buttons.
    tap(*panel->addButton(), {3, add.height() - 3});
    EXPECT_EQ(host->calls, (std::vector<std::string>{"addButtonTapped"}));
}

TEST_F(MYRLibraryPanelViewTest, TheListOpensInsideThePanelAndAPickMakesTheLibraryCurrent)
{
    auto a = library("Alpha", 1, 2), b = library("Beta", 2, 1);
    auto panel = show();
    // Showing the panel registers it with the manager exactly once.
    EXPECT_EQ(log(), (std::vector<std::string>{"register"}));
    ASSERT_EQ(libraries.manager().delegateOptions().size(), 1u);
    EXPECT_EQ(libraries.manager().delegateOptions()[0].elementTypesFilter(),
              (std::optional<std::vector<std::string>>{{VoruzaDesignLibraryBrushElementType}}));
    // The text shows that the panel was already registered when the host was told.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"willAppear, registered"}));
    panel->setCurrentLibrary(a);
    panel->showLibraryElements();

    tap(*panel->changeLibraryButton(), {80, 22});
    auto list = panel->openLibraryList();
    ASSERT_TRUE(list);
    // The list opens with the panel's current library. Alpha is the older one and therefore in row
    // 1.
    EXPECT_EQ(list->currentLibrary(), a);
    EXPECT_FALSE(row(*list, 1)->checkmark()->isHidden());
    writePng("library_panel_list.png");

    // Another library's change reloads the list only.
    const auto title = panel->libraryButton()->titleForState(ui::ControlStateNormal);
    b->setName("Beta renamed");
    // Called directly, in place of the notice the manager would send to its registered delegates.
    panel->libraryWasUpdated(b);
    // Alpha is current, so Beta's new name must not get into the button's title, although the open
    // list shows it at once.
    EXPECT_EQ(panel->libraryButton()->titleForState(ui::ControlStateNormal), title);
    EXPECT_EQ(row(*list, 0)->nameLabel()->text(), "Beta renamed");

    host->calls.clear();
    tap(*row(*list, 0), {100, 22});
    EXPECT_EQ(panel->openLibraryList(), nullptr) << "the pick closes the list";
    EXPECT_EQ(panel->currentLibrary(), b);
    EXPECT_EQ(panel->libraryButton()->titleForState(ui::ControlStateNormal), "Beta renamed");
    // One pick gives one notice, and the list's own delegate call does not reach the host a second
    // time.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"currentLibraryChanged"}));

    // Gone while the list is open: deregistered, and it reopens on its container.
    tap(*panel->changeLibraryButton(), {80, 22});
    ASSERT_TRUE(panel->openLibraryList());
    root->dismissViewControllerAnimated(false);
    app.advance(0.5);
    EXPECT_EQ(log(), (std::vector<std::string>{"register", "deregister"}));
    EXPECT_EQ(panel->openLibraryList(), nullptr);
    // The navigation stack is back to its container alone, so the list was taken off and not just
    // hidden.
    EXPECT_EQ(panel->libraryNavigationController()->viewControllers().size(), 1u);
    // The same panel is shown a second time and has to register anew, as the dismissal ended its
    // first registration.
    root->presentViewController(panel, false);
    app.advance(0.5);
    EXPECT_EQ(log(), (std::vector<std::string>{"register", "deregister", "register"}));
}
