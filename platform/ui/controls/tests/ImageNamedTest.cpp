/*
 * Checks pictures looked up by name, from their SVG sources to the views that show them. A scan of
 * the source folder yields names and point sizes, which drive both the check of the rendered files
 * and the contact sheet. The lookup tests share state that outlives a test: the main bundle path,
 * the main screen's scale and the kept images. They therefore open with a Scope, set the screen
 * scale before asking for a name, and send a memory warning where a fresh read matters. Sizes in
 * points times the scale give the expected pixels throughout.
 */
#include "platform/ui/controls/ImageNamed.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/ImageDrawing.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/foundation/testing/Regex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace ui;
namespace fs = std::filesystem;

namespace {

// Joined at compile time from two adjacent literals, so the macro has to expand to a string
// literal, not to a variable.
const fs::path kSources = PELLOC_SOURCE_DIR "/resources/images";

// One SVG source. The name is its path below kSources without ".svg", which is also the form the
// name sets below and imageNamed take. Width and height are points, which equal pixels at zoom 1.
struct Drawing {
    std::string relative; // "myrix.bundle/libraryPanel_x_close"
    double width = 0, height = 0;
};

// Walks the source folder afresh on each call, in whatever order the file system gives, so callers
// must not rely on the order. A missing folder throws from the iterator. An SVG without a readable
// size fails the running test and is left out of the list, while the scan goes on.
std::vector<Drawing> drawings()
{
    std::vector<Drawing> out;
    // Group 1 is the width and group 2 the height. The two attributes must stand next to each
    // other in this order, one space apart, with bare numbers: width="28" height="28" gives 28 by
    // 28, while width="28px" does not match.
    const char* const size("width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    for (const auto& entry : fs::recursive_directory_iterator(kSources)) {
        if (entry.path().extension() != ".svg")
            continue;
        std::ifstream in(entry.path());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto m = ns::testing::regexSearch(text, size);
        EXPECT_TRUE(m) << entry.path();
        // The expectation above records the failure without stopping, so this test is what keeps
        // the empty match from being dereferenced below.
        if (!m)
            continue;
        // Only the last extension goes: "photo.svg" becomes "photo", but "photo.jpg.svg" becomes
        // "photo.jpg". The rendering test tells JPEG pictures from PNG drawings by that remaining
        // ".jpg".
        std::string rel = fs::relative(entry.path(), kSources).replace_extension().string();
        out.push_back({rel, std::stod((*m)[1]), std::stod((*m)[2])});
    }
    return out;
}

// The tour's pictures, in their own colours and shown untinted.
const std::set<std::string> kTourPictures = {
    "VoruzaCreativeAppSharedLibResources.bundle/tour_cloud_logo",
    "VoruzaCreativeAppSharedLibResources.bundle/tour_cloud_shadow",
    "VoruzaCreativeAppSharedLibResources.bundle/tour_feedback_bg",
    // The coaching cards' network badges, which the feedback page shows too (copied into the library's bundle).
    "tour_feedback_folivo",
    "tour_feedback_twitter",
    "tour_feedback_facebook",
    "VoruzaCreativeAppSharedLibResources.bundle/tour_feedback_folivo_iPhone",
    "VoruzaCreativeAppSharedLibResources.bundle/tour_feedback_twitter_iPhone",
    "VoruzaCreativeAppSharedLibResources.bundle/tour_feedback_facebook_iPhone",
    // The cloud page's row of colour themes and files.
    "tour_cloud_pallete_1",
    "tour_cloud_pallete_4",
    "tour_cloud_pallete_6",
    "tour_cloud_pallete_7",
    "tour_cloud_pallete_8",
    "tour_cloud_file_blue",
    "tour_cloud_file_lightred",
    "tour_cloud_file_pink",
    "tour_cloud_file_red",
};

// Drawn in their own colours; every other drawing is one colour (black templates, white glyphs).
const std::set<std::string> kOwnColours = {
    "brush_app_icon",
    "VoruzaCirraneKitFolivoResources.bundle/viewer_icon_geo_sm",
    "VoruzaCirraneKitFolivoResources.bundle/comments_empty_state",
    "VoruzaCirraneKitFolivoResources.bundle/icon_new_banner",
    "VoruzaCirraneKitFolivoResources.bundle/stats_revisions",
    "VoruzaCirraneKitFolivoResources.bundle/stats_views",
    "VoruzaCirraneKitFoundationResources.bundle/AppPackageBrowser.bundle/pelloc-background",
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/1-up-no-preview",
    "VoruzaCirraneKitFoundationResources.bundle/FileBrowser.bundle/psd-extraction-filter-layer-text-field-clear-button",
    "VoruzaCreativeAppSharedLibResources.bundle/cirrane_icon",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_avatar",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_follow_folivo",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_follow_twitter",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_follow_facebook",
    "VoruzaCirraneKitDeviceResources.bundle/navbar_background",
    "VoruzaCirraneKitDeviceResources.bundle/setupColorwheel",
    // The clipboard's card pictures and the sample favourite.
    "VoruzaCirraneKitDeviceResources.bundle/clipboardSaveAsFavorite",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardCopyWithPen",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardRegisterPenThumbnail",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardCopyWithPenThumbnail",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardSaveAsFavoriteThumbnail",
    "organizer_background",
    "pelloc_rejection_on",
    "pelloc.bundle/pelloc_move",
    "coaching_wip_comments",
    "myrix.bundle/AppStoreBadge_En",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/account-no-avatar",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/navbar-background",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/navbar-shadow",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/collection-cell-background-stretchable",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/collection-cell-background-stretchable-highlighted",
    "VoruzaCirraneKitColorComponentResources.bundle/library_delete",
    "VoruzaCirraneKitColorComponentResources.bundle/swatch_delete_background",
    "myrix.bundle/snapSlider_sliderThumb",
    "myrix.bundle/eyedropper_loupe",
    "myrix.bundle/layersPanel_layer_thumb_BG",
    "myrix.bundle/shape_app_icon",
    "VoruzaCirraneKitColorResources.bundle/VoruzaTintaraButtonCheckLight",
    "VoruzaCirraneKitColorResources.bundle/VoruzaTintaraButtonXLight",
    // The publishing gates' pictures and the bar's logo.
    "VoruzaCirraneKitFolivoResources.bundle/icon_warning",
    "VoruzaCirraneKitFolivoResources.bundle/icon_verify",
    "VoruzaCirraneKitFolivoResources.bundle/navigation-bar-logo",
    "VoruzaCirraneKitFolivoResources.bundle/icon_addembed",
    "VoruzaCirraneKitFolivoResources.bundle/icon_addphoto",
    "VoruzaCirraneKitFolivoResources.bundle/publish_cirrane",
    "VoruzaCirraneKitFolivoResources.bundle/publish_icon_rotate",
    // The appreciation badges: a white glyph on a coloured disc.
    "VoruzaCirraneKitFolivoResources.bundle/general_badge_appreciate_lg",
    "VoruzaCirraneKitFolivoResources.bundle/general_badge_appreciate_lg_disabled",
    // The chosen sharing badges: white glyphs on the kit's blue.
    "VoruzaCirraneKitFolivoResources.bundle/icon_share_twitter_on",
    "VoruzaCirraneKitFolivoResources.bundle/icon_share_facebook_on",
    // The multi-selection bar's buttons, the selected source's and the search field's backgrounds: whole stretchable
    // backgrounds.
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/button-multi-select-open-background-stretchable",
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/button-multi-select-cancel-background-stretchable",
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/button-source-selection-background-stretchable",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/navbar-search-background-stretchable",
    // The one-up viewer's Open background (a whole stretchable button) and its checkmarks with their white outline.
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/1-up-open-button-background-stretchable",
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/blue-checkmark-white-outline-grid-view",
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/grey-checkmark-white-outline-grid-view",
    // The file grid's and list's checked marks: a white tick on the accent disc.
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/"
    "collection-cell-selection-checkmark-button-image-highlighted",
    "VoruzaCirraneKitFoundationResources.bundle/AssetBrowser.bundle/"
    "list-view-cell-selection-checkmark-image-highlighted",
    // The market cell's open button: a white check on the accent disc.
    "VoruzaCirraneKitFoundationResources.bundle/Market.bundle/collection-view-cell-open-button-image",
    // The app catalogue's button backgrounds and its failed state's picture.
    "VoruzaCirraneKitFoundationResources.bundle/AppLibrary.bundle/learn-more",
    "VoruzaCirraneKitFoundationResources.bundle/AppLibrary.bundle/open",
    "VoruzaCirraneKitFoundationResources.bundle/AppLibrary.bundle/empty-collection-no-assets",
};

// Shown untinted: own colours, and white glyphs (on an accent disc here, as the screens show them).
const std::set<std::string> kUntinted = {
    "brush_app_icon",
    "VoruzaCirraneKitColorComponentResources.bundle/library_delete",
    "VoruzaCirraneKitColorComponentResources.bundle/swatch_delete_background",
    "VoruzaCirraneKitColorComponentResources.bundle/swatch_delete_mark",
    "VoruzaCirraneKitColorComponentResources.bundle/offline_banner",
    "VoruzaCirraneKitColorComponentResources.bundle/LibDisclosure",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/account-no-avatar",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/navbar-background",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/navbar-shadow",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/collection-cell-background-stretchable",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/collection-cell-background-stretchable-highlighted",
    "VoruzaCirraneKitFoundationResources.bundle/Common.bundle/navbar-close",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_follow_folivo",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_follow_twitter",
    "VoruzaCreativeAppSharedLibResources.bundle/settings_follow_facebook",
    "organizer_background",
    "pelloc_rejection_on",
    "pelloc.bundle/pelloc_move",
    "tools_showtools",
    "tools_color_outline",
    "pelloc_down_arrow",
    "myrix.bundle/libraryPanel_x_close",
    "myrix.bundle/snapSlider_sliderThumb",
    "myrix.bundle/eyedropper_loupe",
    "myrix.bundle/eyedropper",
    "myrix.bundle/libraryList_collaborationIndicator",
    "myrix.bundle/imageSource_device_normal_disabled",
    "myrix.bundle/imageSource_camera_normal_disabled",
    "myrix.bundle/imageSource_cirrane_normal_disabled",
    "myrix.bundle/imageSource_qj_market_normal_disabled",
    "myrix.bundle/imageSource_paste_normal_disabled",
    "pelloc_undo",
    "pelloc_redo",
    "pelloc_pan",
    "organizer_settings",
    "organizer_selectedItemThumb_bg",
    "organizer_reorderThumb_bg",
    "myrix.bundle/AppStoreBadge_En",
    "myrix.bundle/layersPanel_layer_thumb_BG",
    "myrix.bundle/shape_app_icon",
    "myrix.bundle/layersPanel_flip_horizontal_normal",
    "myrix.bundle/layersPanel_flip_vertical_normal",
    "myrix.bundle/layersPanel_merge_down_normal",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardSaveAsFavorite",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardCopyWithPen",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardRegisterPenThumbnail",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardCopyWithPenThumbnail",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardSaveAsFavoriteThumbnail",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardDeleteIcon",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardDeleteIcon_small",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIcon",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIcon_small",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIconSelected",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIconSelected_small",
};
// Decides how strict the rendering test is: a drawing listed here may hold several colours and
// cover its whole canvas. Names are matched exactly, with bundle folders and without extension, so
// a renamed source must be renamed in the sets too.
bool ownColours(const std::string& drawing)
{
    return kOwnColours.count(drawing) || kTourPictures.count(drawing);
}
// Decides only whether the contact sheet tints a drawing. It is kept apart from ownColours because
// the two differ: "pelloc_undo" must pass the one-colour check, yet is shown without a tint.
bool untinted(const std::string& drawing)
{
    return kUntinted.count(drawing) || kTourPictures.count(drawing);
}
// Names that get an accent-coloured backing on the contact sheet. Each must be in kUntinted as
// well; otherwise the glyph would be tinted with the same accent and vanish into its backing.
const std::set<std::string> kWhiteGlyphs = {
    "pelloc_undo",
    "pelloc_redo",
    "pelloc_pan",
    "organizer_settings",
    "organizer_selectedItemThumb_bg",
    "organizer_reorderThumb_bg",
    "myrix.bundle/layersPanel_flip_horizontal_normal",
    "myrix.bundle/layersPanel_flip_vertical_normal",
    "myrix.bundle/layersPanel_merge_down_normal",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardDeleteIcon",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardDeleteIcon_small",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIcon",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIcon_small",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIconSelected",
    "VoruzaCirraneKitDeviceResources.bundle/clipboardFavoritesIconSelected_small"};

// Sets up what a lookup by name needs and puts it back at the end of the test. The destructor also
// runs when a failed ASSERT returns early, so one failing test does not leave its bundle path or
// scale to the next.
struct Scope {
    // As a member it is built before the constructor's body runs and destroyed after the
    // destructor's body, so the application is still up while the path and the screen scale are
    // reset.
    ui::testing::ApplicationScope app;
    Scope() { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    ~Scope()
    {
        ns::Bundle::setMainBundlePath({});
        // Tests here leave the screen at 1 or 2 depending on their last step; this brings it back
        // to 2 whichever it was.
        Screen::mainScreen()->setScale(2);
    }
};

} // namespace

// Opens the rendered files directly, without imageNamed, so neither the screen scale nor the kept
// images play a part. Each drawing is checked at both zooms for size, coverage and colours, and
// then the repository listing is searched for rendered copies.
TEST(ImagePipelineTest, EveryDrawingIsRenderedAtBothScalesAndNoneIsCommitted)
{
    const auto all = drawings();
    // Without a lower bound, a scan that found nothing would pass, since both loops below would
    // run zero times. Adding drawings needs no change here; removing some may.
    ASSERT_GE(all.size(), 53u);
    const fs::path built = ns::Bundle::builtResourcesPath();
    for (const auto& d : all) {
        SCOPED_TRACE(d.relative);
        if (fs::path(d.relative).extension() == ".jpg") {
            // A picture: written as JPEG, opaque, in its own colours.
            const std::string stem = fs::path(d.relative).replace_extension().string();
            for (int zoom : {1, 2}) {
                const fs::path file = built / (stem + (zoom == 2 ? "@2x.jpg" : ".jpg"));
                const cg::Image picture = cg::decodeImageFile(file.string());
                // The product is cut down to a whole number after scaling, not before: a width of
                // 12.5 expects 12 pixels at zoom 1 and 25 at zoom 2.
                EXPECT_EQ(picture.width(), int(d.width * zoom)) << file;
                EXPECT_EQ(picture.height(), int(d.height * zoom)) << file;
            }
            continue;
        }
        for (int zoom : {1, 2}) {
            const fs::path file = built / (d.relative + (zoom == 2 ? "@2x.png" : ".png"));
            const auto png = cg::testing::PngPixels::read(file.string());
            // A wrong size ends the whole test here, including the remaining drawings and the
            // repository check, unlike the colour checks below, which record a failure and go on.
            ASSERT_EQ(png.width, int(d.width * zoom)) << file;
            ASSERT_EQ(png.height, int(d.height * zoom));
            // Declared inside the zoom loop, so each rendered file is judged by itself and colours
            // from the 1x file do not count against the 2x one.
            std::set<std::array<int, 3>> colours;
            int covered = 0;
            for (int y = 0; y < png.height; ++y) {
                for (int x = 0; x < png.width; ++x) {
                    const auto p = png.at(x, y);
                    // Adds one for any alpha above zero, so faint edge pixels count as covered
                    // even though their colour is ignored below.
                    covered += p[3] > 0;
                    // Edge pixels carry a rounded colour; fully covered ones tell the drawing's colours.
                    if (p[3] == 255)
                        colours.insert({p[0], p[1], p[2]});
                }
            }
            // "empty" is the kit bar's transparent item background: nothing at all is its drawing.
            if (d.relative == "empty") {
                // Has to come before the general checks, because the next one demands at least one
                // covered pixel.
                EXPECT_EQ(covered, 0) << "fully transparent";
                continue;
            }
            EXPECT_GT(covered, 0) << "not empty";
            // A one-colour drawing must leave at least one pixel clear; one in its own colours may
            // fill the canvas, so its limit is raised by one. At 32 by 32, which is 1024 pixels,
            // the first may cover at most 1023 and the second all 1024.
            EXPECT_LT(covered, png.width * png.height + (ownColours(d.relative) ? 1 : 0)) << "has transparency";
            if (!ownColours(d.relative)) {
                // Zero colours is allowed too: a thin line may have no fully opaque pixel, and
                // then nothing was collected.
                EXPECT_LE(colours.size(), 1u) << "a template holds one colour";
            }
        }
    }
    // The sources are the SVGs; nothing rendered sits in the repository.
    auto listed = ns::testing::runCommand("git -C '" PELLOC_SOURCE_DIR "' ls-files resources");
    // The listing holds the paths git tracks, so an untracked rendered file does not fail this.
    // The slash in front ties the match to the start of a file name: "/share.png" is not found in
    // "resources/images/tools_share.png".
    for (const auto& d : all) {
        const std::string name = fs::path(d.relative).filename().string();
        EXPECT_EQ(listed.output.find("/" + name + ".png"), std::string::npos) << name;
        EXPECT_EQ(listed.output.find("/" + name + "@2x.png"), std::string::npos) << name;
    }
}

// Runs a table of names and scales first, then a lookup inside a nested bundle, the keeping and
// dropping of pixels, scales read from file paths, and last the rendering mode reaching a view.
TEST(ImageNamedTest, FindsNamesAsThePlatformDoes)
{
    Scope scope;
    // A width of 0 marks a name that must not be found; its imageScale is then not looked at.
    struct Case {
        std::string name;
        double screenScale;
        double width; // in points; 0 when missing
        double imageScale;
    };
    // The size in points stays the same across scales while the file changes: "tools_share" is 28
    // points wide with 56 pixels at scale 2 and 28 pixels at scale 1. The extension may be given
    // or left off. The last row spells a path back to an SVG source, which must come back null
    // like an unknown name.
    const Case cases[] = {
        {"tools_share.png", 2, 28, 2},
        {"tools_share", 2, 28, 2},
        {"tools_share", 1, 28, 1},
        {"tools_pencil", 1, 40, 1},
        {"myrix.bundle/libraryPanel_x_close", 2, 16, 2},
        {"pelloc.bundle/pelloc_move.png", 1, 32, 1},
        {"tools_share@2x.png", 2, 28, 2},
        {"no_such_image.png", 2, 0, 0},
        {"../resources/images/tools_share.svg", 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " at " + std::to_string(c.screenScale));
        // Must come before the lookup, which picks the file by the main screen's scale at the time
        // of the call.
        Screen::mainScreen()->setScale(c.screenScale);
        cg::Image image = imageNamed(c.name);
        if (c.width == 0) {
            EXPECT_TRUE(image.isNull());
            continue;
        }
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size().width, c.width);
        EXPECT_EQ(image.scale(), c.imageScale);
        // Here width() counts pixels, where size() above counts points. A 1x file handed back at
        // scale 2 would have 28 pixels instead of 56 and fail.
        EXPECT_EQ(image.width(), int(c.width * c.imageScale)) << "the file of that scale";
    }
    // The same name in a nested bundle's own lookup.
    Screen::mainScreen()->setScale(2);
    auto myrix = ns::Bundle::bundleWithName("myrix");
    ASSERT_TRUE(myrix);
    // The name goes without the "myrix.bundle/" prefix because the bundle itself is passed. The
    // picture is 16 points wide, so 32 pixels at scale 2.
    EXPECT_EQ(imageNamed("libraryPanel_x_close", myrix).width(), 32);

    // A second lookup hands back the kept pixels; a memory warning lets them go.
    const cg::Image first = imageNamed("tools_image");
    // Compares addresses, not contents: a second read of the same file would have equal pixels at
    // another address.
    EXPECT_EQ(imageNamed("tools_image").data(), first.data());
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    const cg::Image again = imageNamed("tools_image");
    // The first image is still held here, so its memory cannot have been reused; a different
    // address therefore proves a new read. The next check shows that the new read has the same
    // pixels.
    EXPECT_NE(again.data(), first.data());
    EXPECT_EQ(ui::testing::maxDifference(again, first), 0);

    // A file path reads its scale from the name.
    const std::string built = ns::Bundle::builtResourcesPath();
    EXPECT_EQ(imageWithContentsOfFile(built + "/tools_image@2x.png").scale(), 2);
    // The screen is at scale 2 at this point, yet the unmarked file still reports 1, so the scale
    // comes from the file name and not from the screen.
    EXPECT_EQ(imageWithContentsOfFile(built + "/tools_image.png").scale(), 1);
    EXPECT_TRUE(imageWithContentsOfFile(built + "/missing.png").isNull());

    // The image carries its rendering mode to the view that shows it.
    auto view = ImageView::create(first.imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate));
    // No rendering mode is set on the view, so the red can only show if the mode carried by the
    // image takes effect.
    view->setTintColor(Color{1, 0, 0, 1});
    const cg::Image shown = view->layer()->contents();
    // Counts fully opaque pixels with full red. Edge pixels are blended and left out, and one
    // solid pixel is enough, so the check does not depend on the drawing's shape.
    int reds = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            reds += ui::testing::pixel(shown, x, y)[0] == 255 && ui::testing::pixel(shown, x, y)[3] == 255;
    EXPECT_GT(reds, 0);
}

// Fills the views at scale 1, then changes the screen's scale and calls followScreenScale on the
// root, in that order, before each round of checks. The views are never given new pictures by the
// test itself, so any change comes from that call.
TEST(ImageNamedTest, ViewsShowingNamedPicturesTakeTheSetForANewScreenScale)
{
    Scope scope;
    Screen::mainScreen()->setScale(1);
    auto root = View::create({0, 0, 200, 100});
    auto icon = ImageView::create(imageNamed("tools_share"));
    // This and the button's background are made from a looked-up image by a further call, so they
    // test that such an image is still followed and that its mode or cap insets survive the
    // exchange.
    icon->setHighlightedImage(imageNamed("tools_image").imageWithRenderingMode(ImageRenderingMode::AlwaysTemplate));
    root->addSubview(icon);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setImage(imageNamed("tools_image"), ControlStateNormal, ImageRenderingMode::AlwaysTemplate);
    button->setBackgroundImage(imageNamed("myrix.bundle/libraryPanel_x_close")
                                   .resizableImageWithCapInsets({4, 4, 4, 4}, cg::ImageResizingMode::Stretch),
                               ControlStateNormal);
    root->addSubview(button);
    // Pictures not got by name, or made over at another scale, are the caller's own and stay.
    const cg::Image drawn = cg::Image::create(8, 8, cg::PixelFormat::RGBA8Premultiplied);
    auto own = ImageView::create(drawn);
    root->addSubview(own);
    // Made from the 1x picture but declared scale 2. In the rounds where the screen's set is also
    // 2 the scale alone could not show an exchange, so the checks below compare the pixel address
    // too.
    const cg::Image rescaled = imageNamed("tools_share").withScale(2, cg::ImageOrientation::Up);
    auto keep = ImageView::create(rescaled);
    root->addSubview(keep);

    // Starting from 1, this order changes the set in every round: 1 to 2, back to 1, then to 2
    // again. In ascending order, 1.0 would change nothing and 2.0 would follow 1.5 within the same
    // set.
    for (double scale : {1.5, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Screen::mainScreen()->setScale(scale);
        followScreenScale(*root);
        // Any scale above 1 takes the 2x files, so 1.5 expects a scale of 2 and 56 pixels for the
        // 28-point icon.
        const double set = scale > 1 ? 2 : 1;
        EXPECT_EQ(icon->image().scale(), set);
        EXPECT_EQ(icon->image().width(), int(28 * set));
        // The same address as a fresh lookup means the view holds the kept image and not a copy of
        // its own.
        EXPECT_EQ(icon->image().data(), imageNamed("tools_share").data());
        EXPECT_EQ(icon->highlightedImage().scale(), set);
        EXPECT_EQ(icon->highlightedImage().renderingMode(), ImageRenderingMode::AlwaysTemplate)
            << "the mode it was given goes with it";
        const cg::Image normal = button->imageForState(ControlStateNormal);
        EXPECT_EQ(normal.scale(), set);
        EXPECT_EQ(normal.data(), imageNamed("tools_image").data());
        EXPECT_EQ(button->imageView()->image().data(), normal.data()) << "and the button shows it";
        const cg::Image back = button->backgroundImageForState(ControlStateNormal);
        EXPECT_EQ(back.width(), int(16 * set));
        EXPECT_TRUE(back.isResizable());
        // The insets are in points, so they stay 4 while the picture goes between 16 and 32
        // pixels.
        EXPECT_EQ(back.capInsets(), (EdgeInsets{4, 4, 4, 4}));
        EXPECT_EQ(own->image().data(), drawn.data());
        EXPECT_EQ(keep->image().data(), rescaled.data());
        EXPECT_EQ(keep->image().scale(), 2);
    }
}

// Compares a prefetched image with one read straight from its file, at both scales, and also
// covers a missing name and a memory warning that follows the prefetch at once.
TEST(ImageNamedTest, APrefetchedNameIsTheImageALookupWouldRead)
{
    Scope scope;
    // Images kept from earlier tests in the same process would satisfy the lookups without any
    // prefetch, so they are dropped first.
    ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    const std::string built = ns::Bundle::builtResourcesPath();
    for (double scale : {2.0, 1.0}) {
        SCOPED_TRACE(scale);
        Screen::mainScreen()->setScale(scale);
        // Mixes names with and without extension, and one that does not exist. The second is
        // looked up later without its ".png", so both spellings must lead to the same picture.
        prefetchImagesNamed({"tools_image", "myrix.bundle/libraryPanel_x_close.png", "no_such_image.png"},
                            ns::Bundle::mainBundle());
        // Asked at once, the lookups meet the reads under way.
        const cg::Image image = imageNamed("tools_image");
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.scale(), scale);
        const cg::Image file =
            imageWithContentsOfFile(built + (scale == 2 ? "/tools_image@2x.png" : "/tools_image.png"));
        // The file is read by its path, separately from the lookup, which makes it an independent
        // reference for the prefetched pixels.
        EXPECT_EQ(ui::testing::maxDifference(image, file), 0);
        EXPECT_EQ(imageNamed("tools_image").data(), image.data()) << "the prefetched read is the one kept";
        EXPECT_EQ(imageNamed("myrix.bundle/libraryPanel_x_close").width(), int(16 * scale));
        EXPECT_TRUE(imageNamed("no_such_image.png").isNull());
        // A memory warning lets a prefetched image go before anyone took it.
        prefetchImagesNamed({"tools_share"}, ns::Bundle::mainBundle());
        ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
        // The lookup must still succeed after the warning by reading again: 56 pixels at scale 2,
        // 28 at scale 1.
        EXPECT_EQ(imageNamed("tools_share").width(), int(28 * scale));
        // Clears what this round kept, so the next scale starts from nothing as the first one did.
        ui::testing::send(ui::testing::LifecycleEvent::MemoryWarning);
    }
}

// Lays the drawings out in rows and writes one picture per scale to be looked at. The automatic
// checks are that each name on the sheet resolves and, at scale 2, that a picture on whole points
// is drawn pixel for pixel.
TEST(ImageNamedTest, ContactSheetOfEveryDrawing)
{
    Scope scope;
    const Color accent{0x22 / 255.0, 0x87 / 255.0, 0xB9 / 255.0, 1};
    for (double scale : {1.0, 2.0}) {
        Screen::mainScreen()->setScale(scale);
        auto sheet = View::create({0, 0, 1100, 700});
        sheet->setBackgroundColor(Color{0.85, 0.85, 0.85, 1});
        double x = 10, y = 10, row = 0;
        for (const auto& d : drawings()) {
            // These two are left off the sheet, so this test does not check that their names
            // resolve.
            if (d.relative == "organizer_background" ||
                d.relative == "VoruzaCreativeAppSharedLibResources.bundle/tour_feedback_bg")
                continue;
            cg::Image image = imageNamed(d.relative);
            ASSERT_FALSE(image.isNull()) << d.relative;
            auto view = ImageView::create(image);
            if (!untinted(d.relative)) {
                view->setRenderingMode(ImageRenderingMode::AlwaysTemplate);
                view->setTintColor(accent);
            }
            // Wraps before placing, keeping a margin of 10 on the 1100-point sheet. At x = 1000 a
            // 100-point drawing would end at 1100, past 1090, so it starts a new row at x = 10,
            // below the tallest drawing of the last row plus a gap of 10.
            if (x + d.width > 1090) {
                x = 10;
                y += row + 10;
                row = 0;
            }
            if (kWhiteGlyphs.count(d.relative)) {
                // Added to the sheet before the picture so that the picture is drawn on top of it.
                auto disc = View::create({x, y, d.width, d.height});
                disc->setBackgroundColor(accent);
                sheet->addSubview(disc);
            }
            view->setFrame({x, y, d.width, d.height});
            sheet->addSubview(view);
            x += d.width + 10;
            // Keeps the tallest height of the current row, since drawings differ in size and the
            // next row must clear them all.
            row = std::max(row, d.height);
        }
        const cg::Image picture = ui::testing::render(*sheet, scale);
        ui::testing::writeTestPng(picture, scale == 2 ? "images_contact_sheet@2x" : "images_contact_sheet");
        if (scale == 2) {
            // A 2x image on whole points at scale 2 shows its own pixels, unresampled.
            cg::Image image = imageNamed("tools_share");
            auto canvas = View::create({0, 0, 40, 40});
            auto view = ImageView::create(image);
            view->setFrame({4, 6, 28, 28});
            canvas->addSubview(view);
            const cg::Image shown = ui::testing::render(*canvas, 2);
            // The frame at 4, 6 with 28 by 28 points becomes 8, 12 with 56 by 56 pixels at scale
            // 2, exactly the image's own size. A shift or a resample would show up as a difference
            // above 0.
            EXPECT_EQ(ui::testing::maxDifference(cg::croppedImage(shown, 8, 12, 56, 56), image), 0);
        }
    }
}
