/*
 * Checks two small controllers meant for popovers: a table with a file's size, dates and picture
 * sides, and a menu of two ways to open a file. Size and side texts are read straight from the
 * controller, while rows, widths and taps need the window that show() or showInside() puts up.
 * Locale, time zone, fonts and bundle path must be set before a controller is built or shown,
 * because the expected texts and widths depend on them. They are process-wide, so the fixture sets
 * them for each test and clears the locale, zone and path again.
 */
#include "ui/assets/oneup/VoruzaCommonAssetInfoTableViewController.h"
#include "ui/assets/oneup/VoruzaCommonAssetOpenFileMenuViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A file record with what the info rows read.
class InfoFile : public VoruzaAssetFile {
public:
    using VoruzaAssetFile::VoruzaAssetFile;
};

class OneUpPopoversTest : public ::testing::Test {
protected:
    // UTC and en_US pin the date and number texts, which would otherwise follow the machine
    // running the test. The fonts are registered here because the menu test looks one up by name
    // to measure text with it.
    OneUpPopoversTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::TimeZone::setSystemTimeZoneName("UTC");
        ns::Locale::setCurrentLocaleIdentifier("en_US");
    }
    ~OneUpPopoversTest() override
    {
        // The window and the controllers it holds go before the locale, time zone and bundle path
        // they were shown with are cleared.
        window.reset();
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::TimeZone::setSystemTimeZoneName("");
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Fills in just the size and the metadata; a test sets the name and dates through the
    // controller's file(). An empty preview size leaves the sides to the metadata.
    std::shared_ptr<VoruzaCommonAssetInfoTableViewController> table(std::int64_t bytes, ui::Size preview,
                                                                    ns::DictionaryPtr metadata)
    {
        auto file = std::make_shared<VoruzaAssetFile>();
        file->setFileSize(bytes);
        file->setOptionalMetadata(std::move(metadata));
        auto info = VoruzaCommonAssetInfoTableViewController::create();
        info->setFile(file);
        info->setRenditionSize(preview);
        return info;
    }
    // Each call replaces the previous window, so a touch driver or a rect obtained earlier does
    // not carry over.
    void show(const std::shared_ptr<ui::ViewController>& controller, ui::Size size)
    {
        window = ui::Window::create({0, 0, size.width, size.height});
        window->setBackgroundColor(ui::Color{1, 1, 1, 1});
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        app.advance(0.5);
    }
    // The controller's view at its own size inside a plain screen, as a popover holds it.
    void showInside(const std::shared_ptr<ui::ViewController>& controller, ui::Size size)
    {
        // The plain screen becomes the root and is shown first; the controller then joins it as a
        // child. It is not the root itself, so its frame can be compared with the width it chose
        // and not with the window's.
        auto screen = ui::ViewController::create();
        show(screen, size);
        screen->addChildViewController(controller);
        screen->view()->addSubview(controller->view());
        controller->didMoveToParentViewController(screen.get());
        window->layoutIfNeeded();
        app.advance(0.5);
    }
    void render(const std::string& name)
    {
        // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), std::string(dir) + "/" + name + ".png",
                           cg::ImageType::PNG);
    }

    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
};

TEST_F(OneUpPopoversTest, SizesPickTheirUnitAndSidesComeFromThePreviewElseTheMetadata)
{
    // Units step at powers of 1024: 1023 stays in bytes, 1024 becomes 1.0 KB and 1536 / 1024 gives
    // 1.5 KB. 1048575 is one byte short of a megabyte, so it stays in KB and rounds up to 1,024.0,
    // which shows that the unit is picked before the number is rounded. 5368709120 is 5 *
    // 1073741824, hence 5.0 GB.
    const struct {
        std::int64_t bytes;
        const char* size;
    } sizes[] = {{0, "0.0 bytes"},        {1023, "1,023.0 bytes"}, {1024, "1.0 KB"},       {1536, "1.5 KB"},
                 {1048575, "1,024.0 KB"}, {1048576, "1.0 MB"},     {1073741824, "1.0 GB"}, {5368709120, "5.0 GB"}};
    for (const auto& row : sizes) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(table(row.bytes, {}, nullptr)->sizeText(), row.size);
    }
    EXPECT_EQ(VoruzaCommonAssetInfoTableViewController::create()->sizeText(), "0.0 bytes") << "no file";
    // A preview size wins over the metadata and loses its fraction, so 812.7 reads 812 and not
    // 4000. With an empty preview the metadata counts: the string "1200" is read as a number,
    // while "wide" and a missing dictionary both end at 1.
    const struct {
        ui::Size preview;
        ns::DictionaryPtr metadata;
        const char *width, *height;
    } sides[] = {
        {{812.7, 640.9}, ns::Dictionary::create({{"width", 4000}, {"height", 3000}}), "812 px", "640 px"},
        {{}, ns::Dictionary::create({{"width", 4096}, {"height", 3072}}), "4,096 px", "3,072 px"},
        {{},
         ns::Dictionary::create({{"width", std::string("1200")}, {"height", std::string("wide")}}),
         "1,200 px",
         "1 px"},
        {{}, nullptr, "1 px", "1 px"},
        {{0.4, 0.4}, nullptr, "1 px", "0 px"}, // the width is held to 1, the height only from the metadata
    };
    for (const auto& row : sides) {
        SCOPED_TRACE(row.width);
        auto info = table(0, row.preview, row.metadata);
        EXPECT_EQ(info->widthText(), row.width);
        EXPECT_EQ(info->heightText(), row.height);
    }
}

TEST_F(OneUpPopoversTest, TheTableIsAPopoverOfFiveRowsDatedInTheLocalesPatternWithTheLastSeparatorHidden)
{
    // In en_US the time and PM are joined by a narrow no-break space, U+202F, so an ordinary space
    // in the expected text would not match. The German pattern puts the day first and uses the
    // 24-hour clock.
    for (const auto& [locale, uploaded] :
         {std::pair{"en_US", "03/04/2015, 1:05\u202fPM"}, std::pair{"de_DE", "04.03.2015, 13:05"}}) {
        SCOPED_TRACE(locale);
        // Set before the table is built, so that the row texts are formatted in this locale.
        ns::Locale::setCurrentLocaleIdentifier(locale);
        // 2411724 / 1048576 is just under 2.3, so the size row reads "2.3 MB", or "2,3 MB" with
        // the German decimal comma.
        auto info = table(2411724, {}, ns::Dictionary::create({{"width", 2048}, {"height", 1536}}));
        // This is the object the controller already holds, so the name and dates set on it reach
        // the rows when show() puts up the table.
        auto file = info->file();
        file->setName("Entwürfe für das Café – ein sehr langer Name mit Akzenten.psd");
        file->setCreationDate(VoruzaAsset::Date(std::chrono::seconds(1425474300))); // 4 March 2015 13:05 UTC
        // One day after the creation date, so that the "Uploaded" row, expected to read 4 March,
        // would fail if it took this date.
        file->setModificationDate(VoruzaAsset::Date(std::chrono::seconds(1425474300 + 86400)));
        show(info, {320, 400});
        EXPECT_EQ(info->calculatedPopoverSize().width, 320);
        EXPECT_GT(info->calculatedPopoverSize().height, 0);
        // Index path {0, 4} is the fifth row; its lower edge is the whole height, with nothing
        // added below it.
        EXPECT_EQ(info->calculatedPopoverSize().height, info->tableView()->rectForRowAtIndexPath({0, 4}).maxY())
            << "as high as its five rows";
        EXPECT_EQ(info->preferredContentSize(), info->calculatedPopoverSize());
        auto cellAt = [&](long row) { return info->tableView()->cellForRowAtIndexPath({0, row}); };
        // The checks below dereference the cells, so the last row has to exist in the 400 point
        // high window before they run.
        ASSERT_TRUE(cellAt(4));
        EXPECT_EQ(cellAt(0)->textLabel()->text(), "Uploaded");
        EXPECT_EQ(cellAt(0)->detailTextLabel()->text(), uploaded);
        EXPECT_EQ(cellAt(2)->detailTextLabel()->text(), locale == std::string("en_US") ? "2.3 MB" : "2,3 MB");
        EXPECT_EQ(cellAt(3)->detailTextLabel()->text(), locale == std::string("en_US") ? "2,048 px" : "2.048 px");
        // A right inset as wide as the cell leaves no length for the line to be drawn in.
        EXPECT_EQ(cellAt(4)->separatorInset().right, cellAt(4)->bounds().width()) << "the last separator is hidden";
        for (long row = 0; row < 4; ++row)
            EXPECT_EQ(cellAt(row)->separatorInset().right, 0) << "row " << row << " keeps its separator";
        if (locale == std::string("de_DE"))
            render("one_up_info_table");
    }
}

TEST_F(OneUpPopoversTest, TheOpenMenuWidensOnlyForLongTextsAndItsRowsPostTheirNotices)
{
    auto menu = VoruzaCommonAssetOpenFileMenuViewController::create();
    showInside(menu, {400, 200});
    // The labels' left edge, from which the expected width is built: x, then the longer text, then
    // 20 points of margin. It is used again below for the widened menu.
    const double x = menu->openAsRenditionLabel()->frame().minX();
    // Must be the font and size the labels use, because the expected widths are measured here and
    // not read from the menu.
    const cg::TextStyle style{cg::Font::fontWithName("VoruzaClean-Regular", 20).value()};
    const double widest = std::max(cg::measureText(menu->openAsRenditionLabel()->text(), style).width,
                                   cg::measureText(menu->inspectAndExtractLayersLabel()->text(), style).width);
    // A precondition for the next check: if the texts in the bundle outgrew the scene width, the
    // menu would widen and the comparison with kSceneWidth would no longer hold.
    ASSERT_LT(x + widest + 20, VoruzaCommonAssetOpenFileMenuViewController::kSceneWidth) << "the bundle's texts fit";
    EXPECT_EQ(menu->view()->frame().width(), VoruzaCommonAssetOpenFileMenuViewController::kSceneWidth);
    // Open as rendition first, inspect below it; the two rows do not scroll.
    auto& table = *menu->tableView();
    EXPECT_FALSE(table.isScrollEnabled());
    auto first = table.cellForRowAtIndexPath({0, 0});
    auto second = table.cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(menu->openAsRenditionLabel()->isDescendantOfView(first.get()));
    EXPECT_TRUE(menu->inspectAndExtractLayersLabel()->isDescendantOfView(second.get()));
    // Channels run from 0 to 1, so they are scaled by 255 and compared with a small tolerance for
    // the division.
    const cg::Color ink = menu->openAsRenditionLabel()->textColor();
    EXPECT_NEAR(ink.red * 255, 63, 0.01);
    EXPECT_NEAR(ink.green * 255, 76, 0.01);
    EXPECT_NEAR(ink.blue * 255, 86, 0.01);
    render("one_up_open_menu");

    std::vector<std::string> heard;
    // Both observers append to one list, so it shows which notices arrived and also in which
    // order.
    auto a = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaCommonAssetOpenRenditionNotification, nullptr,
        [&](const ns::Notification& n) { heard.push_back(n.name); });
    auto b = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaCommonAssetInspectAndExtractNotification, nullptr,
        [&](const ns::Notification& n) { heard.push_back(n.name); });
    ui::testing::TouchDriver touches(window);
    // The lower row is tapped first. Inspect must then be heard before rendition, so two rows with
    // exchanged notices would give the reverse list.
    for (long row : {1, 0}) {
        // The rect is in the table's coordinates and is used as a window point without conversion,
        // which relies on the table lying at the window's origin.
        const ui::Rect at = menu->tableView()->rectForRowAtIndexPath({0, row});
        touches.tap({at.minX() + at.width() / 2, at.minY() + at.height() / 2});
        app.advance(0.5);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{VoruzaCommonAssetInspectAndExtractNotification,
                                               VoruzaCommonAssetOpenRenditionNotification}));

    // Longer texts in another copy of the bundle widen the menu to the longer one, rounded to a point.
    namespace fs = std::filesystem;
    // The changed bundle lives in the temporary directory, so the resources in the source tree
    // stay as they are.
    const fs::path copy = fs::path(roots.path()) / "resources";
    fs::create_directories(copy / "VoruzaCirraneKitFoundationResources.bundle");
    fs::copy(PELLOC_SOURCE_DIR "/resources/VoruzaCirraneKitFoundationResources.bundle",
             copy / "VoruzaCirraneKitFoundationResources.bundle", fs::copy_options::recursive);
    {
        // The entry is appended, so the key now stands twice in the file and the test relies on
        // the later one being used. The enclosing block closes the stream, which writes the text
        // out before the bundle is read again.
        std::ofstream strings(copy / "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/en.lproj/"
                                     "Localizable.strings",
                              std::ios::app);
        strings << "\n\"IDS_CAPTION_INSPECT_EXTRACT_LAYERS\" = \"Inspect the layers and extract a few of them\";\n";
    }
    // Switched before the second menu is created, so that its labels take their texts from the
    // copy.
    ns::Bundle::setMainBundlePath(copy.string());
    auto wide = VoruzaCommonAssetOpenFileMenuViewController::create();
    showInside(wide, {600, 200});
    const std::string text = wide->inspectAndExtractLayersLabel()->text();
    // Proves that the appended entry was picked up; otherwise the width below would be measured
    // from the shorter text.
    ASSERT_EQ(text, "Inspect the layers and extract a few of them");
    // The menu's left edge and margin stay the same, so only the text width differs from the first
    // menu. The sum is rounded as a whole, not part by part.
    EXPECT_EQ(wide->view()->frame().width(), std::round(x + cg::measureText(text, style).width + 20));
    EXPECT_EQ(wide->preferredContentSize().width, wide->view()->frame().width());
}

} // namespace
