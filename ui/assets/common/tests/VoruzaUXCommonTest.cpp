/*
 * Checks the shared lookups of VoruzaUXCommon: fonts, scaled images, the version dictionary,
 * certificates, storyboard names, the topmost controller and scene factories. Resource tests write
 * a small bundle tree into a temporary directory and point the main bundle at it, so each expected
 * answer comes from a file made in the test. Some results are read twice, directly and through
 * VoruzaCommonResources, which answers after installCommonResources has connected the two. Bundle
 * paths, screen scale, idiom and installed resources are process-wide, so the tests put back what
 * later ones depend on.
 */
#include "ui/assets/common/VoruzaUXCommon.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Installing the common resources comes before loading, because the utilities reach the font files
// through the loader installed there.
TEST(VoruzaUXCommonTest, KitFontsResolveToTheBundledFacesThroughTheUtilitiesLoader)
{
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    std::vector<std::string> lines;
    // Collects log lines for as long as it lives, so the same list shows first that the good fonts
    // log nothing and then that the missing one logs once.
    ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
    VoruzaUXCommon::installCommonResources();
    twk::loadVoruzaCustomFonts();
    for (const char* name : {"VoruzaClean-Light", "VoruzaClean-Regular", "VoruzaClean-Bold", "VoruzaClean-LightIt"}) {
        auto font = cg::Font::fontWithName(name, 17);
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(cg::resolvedFontFamily(*font), "DejaVu Sans") << name;
    }
    // The message is evaluated only when the check fails, and then there is a first line to print.
    EXPECT_TRUE(lines.empty()) << lines.front();

    // A name without a face is dropped as a failed registration is: no font, no throw, one debug line.
    VoruzaUXCommon::loadCustomFont("VoruzaClean-Missing");
    EXPECT_FALSE(cg::Font::fontWithName("VoruzaClean-Missing", 17));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("VoruzaClean-Missing"), std::string::npos);
    // Removes the installed resources so that they do not carry over into other tests.
    twk::setCommonResources({});
}

// A main bundle of its own for the resource lookups, put back afterwards.
class CommonResourcesTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place, so the string names the new directory only after the
    // call.
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "uxcommon-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // The bundle paths are process-wide and must not go on pointing into a directory that is being
    // deleted.
    void TearDown() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Bundle::setBuiltResourcesPath("");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        EXPECT_FALSE(ns::testing::removeTree(dir_));
    }
    // Both paths go to the same tree; otherwise images could still be looked up among the built
    // resources of the real application.
    void useMainBundle(const std::filesystem::path& main)
    {
        ns::Bundle::setMainBundlePath(main.string());
        ns::Bundle::setBuiltResourcesPath(main.string()); // the build's mirror holds the real images
    }
    // A PNG told apart from its siblings by its side.
    static void writePng(const std::filesystem::path& path, int side)
    {
        // Creates the bundle's directories on first use and accepts those that are already there.
        std::filesystem::create_directories(path.parent_path());
        cg::writeImageFile(cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied), path.string(),
                           cg::ImageType::PNG);
    }

    // Provides the application state for the whole fixture, including the main screen whose scale
    // the image cases change.
    ui::testing::ApplicationScope app_;
    std::filesystem::path dir_;
};

// Goes through the lookups on one tree that has the kit's bundle, then repeats the main ones on a
// tree without it.
TEST_F(CommonResourcesTest, ImagesVersionCertificatesAndStoryboardsComeFromTheCommonBundle)
{
    const auto main = dir_ / "main";
    const auto kit = main / "VoruzaCirraneKitFoundationResources.bundle";
    const auto common = kit / "Common.bundle";
    // The side is 3 times the scale, so the width alone tells which file was chosen. The icon has
    // no 3x file, while the other name has all three.
    writePng(common / "icon.png", 3);
    writePng(common / "icon@2x.png", 6);
    writePng(common / "full.png", 3);
    writePng(common / "full@2x.png", 6);
    writePng(common / "full@3x.png", 9);
    // Set once the images exist, so the bundle is opened on a complete tree.
    useMainBundle(main);

    struct Case {
        double screenScale;
        const char* name;
        int width; // 0: no image
        double imageScale;
    };
    // At scale 3 the icon falls back to its 2x file, 6 pixels at scale 2, while the full set gives
    // 9 pixels at scale 3. A name works with or without its extension.
    for (const Case& c :
         {Case{2, "icon", 6, 2}, Case{2, "icon.png", 6, 2}, Case{3, "icon", 6, 2}, Case{1, "full", 3, 1},
          Case{1, "full.png", 3, 1}, Case{3, "full.png", 9, 3}, Case{2, "full", 6, 2}, Case{2, "missing", 0, 0}}) {
        ui::Screen::mainScreen()->setScale(c.screenScale);
        auto image = VoruzaUXCommon::imageNamed(c.name);
        SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(c.screenScale));
        // A width of 0 marks a name with no file: the lookup has to give null, and there is
        // nothing more to check.
        if (!c.width) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        // The image's scale is compared only for the 2x and 3x files; for the plain file the width
        // is the whole check.
        if (c.imageScale > 1) {
            EXPECT_EQ(image->scale(), c.imageScale);
        }
    }
    ui::Screen::mainScreen()->setScale(2);

    // The version file as another program writes it.
    const auto version = kit / "version.plist";
    // Python's plistlib writes the file, so the reader is tested against an independent writer,
    // with a string, an integer, booleans and an array.
    const std::string script = "import plistlib,sys\n"
                               "plistlib.dump({'Name': 'CirraneKitFoundation', 'Version': '2.4.1', 'Build': 318,"
                               " 'Flags': [True, False]}, open(sys.argv[1], 'wb'))\n";
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // on disk before Python starts.
    std::ofstream(dir_ / "write.py") << script;
    ASSERT_EQ(ns::testing::runCommand(ns::testing::python3() + " " +
                                      ns::testing::shellQuoted((dir_ / "write.py").string()) + " " +
                                      ns::testing::shellQuoted(version.string()))
                  .status,
              0);
    auto dict = VoruzaUXCommon::sdkVersionDict();
    ASSERT_TRUE(dict);
    auto expected = ns::Dictionary::create({{"Name", "CirraneKitFoundation"},
                                            {"Version", "2.4.1"},
                                            {"Build", 318},
                                            {"Flags", ns::Array::create({true, false})}});
    // Compares contents through the pointers, since the two dictionaries are separate objects.
    EXPECT_TRUE(*dict == *expected);
    VoruzaUXCommon::installCommonResources();
    ASSERT_TRUE(VoruzaCommonResources::getSDKVersionDict());
    EXPECT_TRUE(*VoruzaCommonResources::getSDKVersionDict() == *expected);
    // Both routes have to hand out the same bundle object, not merely the same path.
    EXPECT_EQ(VoruzaCommonResources::getFrameworkBundle(), VoruzaUXCommon::frameworkBundle());

    // A certificate's bytes as they are, zero bytes included ("\xff" ends before "cert": a hex escape takes
    // every hex digit after it).
    const std::string bytes("0\x82\x01\x0a\x00\xff"
                            "cert",
                            10);
    // There are six leading bytes and four letters, hence the length of 10. Without it the string
    // would end at the zero byte, after four. Binary mode keeps the 0x0a as it is.
    std::ofstream(common / "service.cer", std::ios::binary) << bytes;
    auto certificate = VoruzaUXCommon::certificateData("service");
    ASSERT_TRUE(certificate);
    // Built from pointer and length, because a comparison of C strings would stop at the zero
    // byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(certificate->bytes()), certificate->length()), bytes);
    // A missing certificate gives null, not empty data.
    EXPECT_FALSE(VoruzaUXCommon::certificateData("absent"));
    ASSERT_TRUE(VoruzaCommonResources::getCertificateData("service"));
    EXPECT_EQ(VoruzaCommonResources::getCertificateData("service")->length(), bytes.size());
    twk::setCommonResources({});

    for (auto [idiom, name] :
         {std::pair{ns::Device::Idiom::Pad, "Common_iPad"}, std::pair{ns::Device::Idiom::Phone, "Common_iPhone"},
          std::pair{ns::Device::Idiom::Unspecified, "Common_iPhone"}}) {
        // An unspecified idiom takes the phone's storyboard: only Pad leads to the tablet one. The
        // teardown sets Pad again after the last case.
        ns::Device::setUserInterfaceIdiom(idiom);
        EXPECT_EQ(VoruzaUXCommon::storyboardName(), name);
    }

    // Without the kit's bundle the main bundle stands in: Common.bundle sits among the application's resources.
    const auto bare = dir_ / "bare";
    // Side 4 occurs nowhere in the first tree, so a width of 4 below shows that the lookup
    // followed the new path and kept nothing from the old one.
    writePng(bare / "Common.bundle" / "icon.png", 4);
    useMainBundle(bare);
    ASSERT_TRUE(VoruzaUXCommon::frameworkBundle());
    EXPECT_EQ(std::filesystem::path(VoruzaUXCommon::frameworkBundle()->bundlePath()), bare / "Common.bundle");
    // The paths are compared because the two calls need not return the same object.
    EXPECT_EQ(VoruzaUXCommon::sdkResourcesBundle()->bundlePath(), ns::Bundle::mainBundle()->bundlePath());
    ASSERT_TRUE(VoruzaUXCommon::imageNamed("icon"));
    EXPECT_EQ(VoruzaUXCommon::imageNamed("icon")->width(), 4);
    // This tree has no version file, and the answer is null instead of an empty dictionary.
    EXPECT_FALSE(VoruzaUXCommon::sdkVersionDict());
}

// The walk follows presentations up to a popover and into navigation controllers' tops.
TEST(VoruzaUXCommonTopMostTest, TheWalkStopsBeforeAPopoverAndEntersNavigationTops)
{
    ui::testing::ApplicationScope app;
    auto root = ui::ViewController::create();
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    EXPECT_EQ(VoruzaUXCommon::topmostViewController(), root);

    auto top = ui::ViewController::create();
    auto navigation = ui::NavigationController::create(top);
    root->presentViewController(navigation, false, nullptr);
    // Lets the presentation settle, so that the next one starts from a finished state.
    app.advance(1);
    ASSERT_EQ(root->presentedViewController(), navigation);
    auto content = ui::ViewController::create();
    content->setModalPresentationStyle(ui::ModalPresentationStyle::Popover);
    // A popover needs an anchor, so the source view and rectangle are set before it is presented.
    content->popoverPresentationController()->setSourceView(top->view());
    content->popoverPresentationController()->setSourceRect({10, 10, 20, 20});
    top->presentViewController(content, false, nullptr); // presented by the navigation controller, as a popover
    app.advance(1);
    ASSERT_EQ(navigation->presentedViewController(), content);
    ASSERT_TRUE(content->popoverPresentationController()->isShown());
    // The walk goes from root to the navigation controller, stops there because what comes next is
    // a popover, and then enters the navigation controller to reach its top.
    EXPECT_EQ(VoruzaUXCommon::topmostViewController(), top);
    EXPECT_EQ(VoruzaUXCommon::topmostViewControllerForViewController(root), top);
    // This variant follows presentations only and does not enter the navigation controller, so it
    // ends one step earlier than the walk above.
    EXPECT_EQ(VoruzaUXCommon::getTopMostPresentedViewController(root), navigation);
    EXPECT_EQ(VoruzaUXCommon::getTopMostPresentedViewController(content), content) << "a popover is its own end";
    // Null is a valid argument and comes back as null.
    EXPECT_EQ(VoruzaUXCommon::topmostViewControllerForViewController(nullptr), nullptr);

    // A navigation controller without a top is the answer itself.
    navigation->dismissViewControllerAnimated(false);
    // The popover goes first and the navigation controller second, each with time to finish, which
    // leaves root free to present again.
    app.advance(1);
    root->dismissViewControllerAnimated(false);
    app.advance(1);
    auto empty = ui::NavigationController::create(nullptr);
    root->presentViewController(empty, false, nullptr);
    app.advance(1);
    ASSERT_EQ(root->presentedViewController(), empty);
    EXPECT_EQ(VoruzaUXCommon::topmostViewController(), empty);
}

// A scene registered under a name is returned by the common lookup and by the platform's
// storyboard of the same bundle.
TEST(VoruzaUXCommonTest, CommonScenesComeFromTheirFactories)
{
    ui::testing::ApplicationScope app;
    auto made = ui::ViewController::create();
    VoruzaUXCommon::registerCommonScene("TestScene", [&] { return made; });
    // The factory returns an object the test holds, so equality shows that its result is passed on
    // as it is.
    EXPECT_EQ(VoruzaUXCommon::instantiateViewControllerWithIdentifier("TestScene"), made);
    EXPECT_EQ(ui::Storyboard::storyboardWithName("Common_iPad", VoruzaUXCommon::frameworkBundle())
                  ->instantiateViewControllerWithIdentifier("TestScene"),
              made);
    // An unknown identifier throws and does not come back as null, so a caller cannot handle it
    // with a null check.
    EXPECT_THROW(VoruzaUXCommon::instantiateViewControllerWithIdentifier("NoSuchScene"), std::exception);
}

} // namespace
