/*
 * Checks the design library's collection cells one at a time, with no grid around them: a test
 * creates a cell, calls its setters and reads the labels, image views and colours that changed.
 * The fixture points the main bundle at the source tree's resources, so that fonts, background
 * pictures and localized strings can be found there. Bundle path, device idiom, screen scale and
 * the count formatter's locale are shared state rather than a cell's own, so a test sets them
 * before the call that depends on them. Two tests look past the cells, at how scenes are
 * registered and how storyboards, strings and images are looked up by name.
 */
#include "ui/assets/VoruzaDesignLibraryCells.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"
#include "ui/assets/VoruzaUXStoryboards.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class DesignLibraryCellsTest : public ::testing::Test {
protected:
    DesignLibraryCellsTest()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    }
    // Runs even when an ASSERT has ended the test early, so a tablet idiom set by one test does
    // not reach the next. The member app is still alive here, since members are destroyed after
    // this body.
    ~DesignLibraryCellsTest() override
    {
        ns::Bundle::setMainBundlePath("");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    // A null view counts as hidden. Only the view's own flag is read, so a visible view inside a
    // hidden parent would still count as shown.
    static bool shows(const std::shared_ptr<ui::View>& view) { return view && !view->isHidden(); }
    // Draws the view alone in a window of its size into $PELLOC_TEST_PNG_DIR.
    static void render(const std::shared_ptr<ui::View>& view, const std::string& name)
    {
        // Unless the variable is set nothing is drawn and the view keeps its frame, so an ordinary
        // run goes straight on to the expectations.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        // Twenty points more than the view each way: with the view moved to (10, 10) below, a
        // margin of 10 is left on every side. A 240 point cell gets a 260 point window.
        auto window = ui::Window::create({0, 0, view->frame().width() + 20, view->frame().height() + 20});
        window->setBackgroundColor(cg::Color{0.93, 0.94, 0.95, 1});
        window->makeKeyAndVisible();
        view->setFrame({10, 10, view->frame().width(), view->frame().height()});
        window->addSubview(view);
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), std::string(dir) + "/" + name + ".png",
                           cg::ImageType::PNG);
        // Taking the view out of this short-lived window lets a test go on using it; the library
        // cell is drawn three times in different states.
        view->removeFromSuperview();
    }

    ui::testing::ApplicationScope app;
};

TEST_F(DesignLibraryCellsTest, CountsReadSingularOrPluralWithTheLocalesGrouping)
{
    auto cell = VoruzaDesignLibraryCollectionViewCell::create();
    // The formatter is reached through the class and not through the cell, so a locale set here
    // outlives this cell. That is why it goes back to en_US after the loop.
    auto& formatter = VoruzaDesignLibraryCollectionViewCell::numberFormatter();
    // One is the singular; zero and two take the plural. The locale changes only the grouping
    // mark, 12,345 against 12.345, while the word "items" stays as it is.
    const struct {
        long count;
        const char* locale;
        const char* text;
    } rows[] = {
        {1, "en_US", "1 item"},           {0, "en_US", "0 items"},          {2, "en_US", "2 items"},
        {12345, "en_US", "12,345 items"}, {12345, "de_DE", "12.345 items"},
    };
    for (const auto& row : rows) {
        formatter.setLocale(row.locale);
        cell->setPageCount(row.count);
        EXPECT_EQ(cell->designLibraryCountLabel->text(), row.text) << row.count << " " << row.locale;
        EXPECT_EQ(cell->pageCount(), row.count);
    }
    formatter.setLocale("en_US");
    // The count in 11 points, under the title.
    EXPECT_EQ(cell->designLibraryCountLabel->font().size, 11);
    cell->setFrame({0, 0, 240, 240});
    cell->layoutIfNeeded();
    // A frame is measured in its superview, so the 19 counts from the top of the view holding the
    // label.
    EXPECT_EQ(cell->designLibraryCountLabel->frame().minY(), 19);
}

// A family of storyboards knows only the scenes registered with it.
TEST_F(DesignLibraryCellsTest, AStoryboardFamilyHasOnlyTheScenesRegisteredWithIt)
{
    VoruzaUXStoryboards family("MutationFamilyPad", "MutationFamilyPhone", [] { return ns::Bundle::mainBundle(); });
    // Asked before and after registering, and then for a second name: hasScene has to answer from
    // the registrations, not say yes to every name once one scene exists.
    EXPECT_FALSE(family.hasScene("Scene"));
    family.registerScene("Scene", [](ui::Storyboard&) { return ui::ViewController::create(); });
    EXPECT_TRUE(family.hasScene("Scene"));
    EXPECT_FALSE(family.hasScene("Other"));
}

TEST_F(DesignLibraryCellsTest, ThePictureAreaShowsOneThingAndSmallThumbnailsAreNotBlownUp)
{
    auto cell = VoruzaDesignLibraryCollectionViewCell::create();
    // The size is given by hand, before the picture, because the content mode is read right after
    // setMainThumbnail with no layout pass between. A 20 x 20 picture in 100 x 80 is smaller both
    // ways and is centred.
    cell->mainThumbnailImageView->setFrame({0, 0, 100, 80});
    cell->setMainThumbnail(cg::Image::create(20, 20, cg::PixelFormat::RGBA8Premultiplied));
    EXPECT_EQ(cell->mainThumbnailImageView->contentMode(), ui::ViewContentMode::Center);
    cell->prepareForReuse();
    cell->mainThumbnailImageView->setFrame({0, 0, 100, 80});
    // Wider than the view (200 against 100) but lower (50 against 80): one side too large is
    // enough to leave the centred mode.
    cell->setMainThumbnail(cg::Image::create(200, 50, cg::PixelFormat::RGBA8Premultiplied));
    EXPECT_EQ(cell->mainThumbnailImageView->contentMode(), ui::ViewContentMode::ScaleAspectFill)
        << "wider than the view: it fills";

    // The steps from here go from theme to picture, empty library and single colour on the same
    // cell. After each, the new view has to be visible, and the checks on the others catch a
    // setter that forgets to hide what came before.
    cell->setColors({cg::Color{1, 0, 0, 1}, cg::Color{0, 1, 0, 1}});
    EXPECT_TRUE(shows(cell->colorThemeView));
    EXPECT_FALSE(shows(cell->mainThumbnailImageView));
    cell->setMainThumbnail(cg::Image::create(60, 60, cg::PixelFormat::RGBA8Premultiplied));
    EXPECT_TRUE(shows(cell->mainThumbnailImageView));
    for (const auto& other : {cell->colorView, cell->colorThemeView, cell->emptyLibraryView})
        EXPECT_FALSE(shows(other));
    cell->showEmptyLibrary();
    EXPECT_TRUE(shows(cell->emptyLibraryView));
    EXPECT_FALSE(shows(cell->mainThumbnailImageView));
    cell->setColor(cg::Color{0, 0, 1, 1});
    EXPECT_TRUE(shows(cell->colorView));
    EXPECT_EQ(cell->colorView->backgroundColor(), (cg::Color{0, 0, 1, 1}));

    // The picture keeps one device pixel to the sides.
    ui::Screen::mainScreen()->setScale(2);
    // A new cell, made after the scale was set, because its constraint constants are checked as
    // created. At scale 2 one device pixel is 1 / 2 = 0.5 points.
    auto sharp = VoruzaDesignLibraryCollectionViewCell::create();
    EXPECT_DOUBLE_EQ(sharp->mainThumbnailLeftSpace->constant(), 0.5);
    EXPECT_DOUBLE_EQ(sharp->bottomViewRightSpace->constant(), 0.5);
    sharp->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(sharp->mainThumbnailImageView->frame().minX(), 0.5);
    // Half a point on the left and half on the right take 2 x 0.5 = 1 point off the cell's width.
    EXPECT_DOUBLE_EQ(sharp->mainThumbnailImageView->frame().width(), VoruzaDesignLibraryCollectionViewCell::kWidth - 1);
}

TEST_F(DesignLibraryCellsTest, ReusedCellsStartWhiteAndUntitledAndAPressedCellLightsUp)
{
    const cg::Color white{1, 1, 1, 1};
    auto theme = VoruzaDesignLibraryColorThemeCollectionCell::create();
    theme->setTitle("Sunset");
    theme->setColors({cg::Color{1, 0.5, 0, 1}, cg::Color{0.8, 0.2, 0.2, 1}, cg::Color{0.4, 0.1, 0.5, 1},
                      cg::Color{0.1, 0.1, 0.4, 1}, cg::Color{0, 0, 0, 1}});
    render(theme, "design_library_theme_cell");
    theme->prepareForReuse();
    EXPECT_EQ(theme->title(), "");
    for (const auto& swatch : theme->swatches())
        EXPECT_EQ(swatch->backgroundColor(), white);

    auto colour = VoruzaDesignLibraryColorCollectionCell::create();
    colour->setTitle("Red");
    colour->setColor(cg::Color{1, 0, 0, 1});
    render(colour, "design_library_colour_cell");
    colour->prepareForReuse();
    EXPECT_EQ(colour->title(), "");
    EXPECT_EQ(colour->colorView->backgroundColor(), white);

    auto library = VoruzaDesignLibraryCollectionViewCell::create();
    library->setTitle("Brushes");
    library->setPageCount(3);
    library->setColors({cg::Color{0.9, 0.3, 0.2, 1}, cg::Color{0.95, 0.7, 0.2, 1}, cg::Color{0.3, 0.7, 0.4, 1},
                        cg::Color{0.2, 0.5, 0.8, 1}, cg::Color{0.4, 0.3, 0.6, 1}});
    // Kept as a value of its own, so it still stands for the idle picture after highlighting has
    // given the view another one.
    const cg::Image idle = library->backgroundImageView->image();
    ASSERT_FALSE(idle.isNull()) << "the stretchable background is found";
    EXPECT_TRUE(idle.isResizable());
    EXPECT_EQ(idle.capInsets(), (cg::EdgeInsets{2, 2, 2, 2}));
    library->setHighlighted(true);
    const cg::Image pressed = library->backgroundImageView->image();
    ASSERT_FALSE(pressed.isNull());
    // The bytes are copied out and compared, so the two pictures must differ in their pixels;
    // being two separate image objects would not be enough.
    EXPECT_NE(std::vector<std::uint8_t>(pressed.data(), pressed.data() + pressed.byteCount()),
              std::vector<std::uint8_t>(idle.data(), idle.data() + idle.byteCount()))
        << "the highlighted background";
    render(library, "design_library_cell_pressed");
    library->setHighlighted(false);
    render(library, "design_library_cell");
    EXPECT_FALSE(library->collectionArrowImage->image().isNull()) << "the folder arrow";
    library->showEmptyLibrary();
    library->setPageCount(0);
    render(library, "design_library_cell_empty");
    // Reuse leaves the count label without text, which is not the same as a count of zero: that
    // would read "0 items".
    library->prepareForReuse();
    EXPECT_EQ(library->title(), "");
    EXPECT_EQ(library->designLibraryCountLabel->text(), "");
    EXPECT_EQ(library->colorView->backgroundColor(), white);
    EXPECT_TRUE(library->mainThumbnail().isNull());
}

TEST_F(DesignLibraryCellsTest, TheStoryboardFollowsTheIdiomAndOnlyTheExtensionLeavesAName)
{
    // The idiom is switched between two calls, so a name worked out once and remembered would fail
    // the second check.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    EXPECT_EQ(VoruzaUXDesignLibraryBrowser::storyboardName(), "DesignLibraryBrowser_iPad");
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    EXPECT_EQ(VoruzaUXDesignLibraryBrowser::storyboardName(), "DesignLibraryBrowser_iPhone");
    // The text comes back as a format with its %lu still in place; putting the number in is left
    // to the caller.
    EXPECT_EQ(VoruzaUXDesignLibraryBrowser::localizedString("DESIGN_LIBRARIES_TYPES_BRUSHES"), "Brushes (%lu)");
    EXPECT_TRUE(VoruzaUXDesignLibraryBrowser::imageNamed("offline-yield-sign.png"));
    EXPECT_TRUE(VoruzaUXDesignLibraryBrowser::imageNamed("offline-yield-sign"));

    // A bundle of our own holding "pngarrow.png" and "arrow.png", told apart by their size.
    std::string pattern = (std::filesystem::temp_directory_path() / "librarybrowser-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, so the path may be taken
    // from pattern only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path main = pattern;
    const auto folder = main / "VoruzaCirraneKitFoundationResources.bundle" / "DesignLibraryBrowser.bundle";
    std::filesystem::create_directories(folder);
    // The widths 7 and 3 tell which file was loaded. Stripping "png" from both ends of
    // "pngarrow.png" would leave "arrow" and give a width of 3.
    cg::writeImageFile(cg::Image::create(7, 7, cg::PixelFormat::RGBA8Premultiplied), (folder / "pngarrow.png").string(),
                       cg::ImageType::PNG);
    cg::writeImageFile(cg::Image::create(3, 3, cg::PixelFormat::RGBA8Premultiplied), (folder / "arrow.png").string(),
                       cg::ImageType::PNG);
    ns::Bundle::setMainBundlePath(main.string());
    ui::Screen::mainScreen()->setScale(1);
    auto found = VoruzaUXDesignLibraryBrowser::imageNamed("pngarrow.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->width(), 7) << "\"pngarrow\", not \"arrow\"";
    EXPECT_EQ(VoruzaUXDesignLibraryBrowser::imageNamed("arrow.png")->width(), 3);
    // The bundle path goes back before the folder is deleted, so the main bundle does not point at
    // a folder that is gone.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    (void)ns::testing::removeTree(main);
}

} // namespace

namespace {

TEST_F(DesignLibraryCellsTest, TheImageCellCentresASmallPictureFitsOthersAndDimsOnlyThePicture)
{
    ui::testing::ApplicationScope app;
    auto cell = VoruzaDesignLibraryImageCollectionCell::create();
    cell->setFrame({0, 0, 100, 124}); // a 100 × 100 picture area over the title
    // The picture area needs its 100 x 100 before any setImage, as that is the size a picture is
    // compared with. The two ASSERTs below stop the test if the table's numbers would not apply.
    cell->layoutIfNeeded();
    ASSERT_EQ(cell->thumbnailView->frame().width(), 100);
    ASSERT_EQ(cell->thumbnailView->frame().height(), 100);
    EXPECT_EQ(cell->titleLabel->font(), cg::Font::fontWithName("VoruzaClean-Light", 13));
    EXPECT_TRUE(cell->backgroundImageView->image().isResizable());
    struct Row {
        int width, height;
        ui::ViewContentMode mode;
    } rows[] = {
        {40, 40, ui::ViewContentMode::Center},
        {40, 200, ui::ViewContentMode::ScaleAspectFit},
        {100, 40, ui::ViewContentMode::ScaleAspectFit}, // as wide as the view: not smaller both ways
    };
    for (const auto& row : rows) {
        // Reuse puts the mode back to ScaleAspectFit, as checked further down, so the Center of
        // the first row cannot carry over into the next.
        cell->prepareForReuse();
        cell->setImage(cg::BitmapContext::create(row.width, row.height)->makeImage());
        EXPECT_EQ(cell->thumbnailView->contentMode(), row.mode) << row.width << " x " << row.height;
    }
    cell->setTitle("Λογότυπο");
    // Fading the whole cell would take the title and background along; their alphas, still 1
    // below, tell the two ways of dimming apart.
    cell->setImageAlpha(0.3);
    EXPECT_DOUBLE_EQ(cell->imageAlpha(), 0.3);
    EXPECT_DOUBLE_EQ(cell->titleLabel->alpha(), 1);
    EXPECT_DOUBLE_EQ(cell->backgroundImageView->alpha(), 1);
    EXPECT_DOUBLE_EQ(cell->alpha(), 1);
    // The dimming has to go with the title and picture, or a cell recycled from a dimmed section
    // would show a faint picture in an enabled one.
    cell->prepareForReuse();
    EXPECT_EQ(cell->title(), "");
    EXPECT_FALSE(cell->image());
    EXPECT_DOUBLE_EQ(cell->imageAlpha(), 1);
    EXPECT_EQ(cell->thumbnailView->contentMode(), ui::ViewContentMode::ScaleAspectFit);

    auto vector = VoruzaDesignLibraryVectorCollectionCell::create();
    vector->setTitle("Σχήμα");
    vector->setThumbnail(cg::BitmapContext::create(4, 4)->makeImage());
    EXPECT_EQ(vector->titleLabel->font(), cg::Font::fontWithName("VoruzaClean-Light", 13));
    vector->prepareForReuse();
    EXPECT_EQ(vector->title(), "");
    EXPECT_FALSE(vector->thumbnail());
}

} // namespace
