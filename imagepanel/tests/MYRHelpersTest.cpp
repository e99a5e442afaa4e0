/*
 * Checks the panel's shared helpers: keyed texts, bundle images, the app frame, buttons with a
 * larger touch area, and the text field's length check. SetUp() builds a main bundle in a
 * temporary directory for the running test and points the process-wide bundle paths at it. A test
 * then chooses by calling makeMyrixBundle(), or not, whether the library's own bundle exists,
 * which decides where texts and images are looked up. TearDown() restores the paths and the idiom
 * and deletes the directory.
 */
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "imagepanel/MYRUIImageHelpers.h"
#include "imagepanel/MYRUITextFieldHelpers.h"
#include "imagepanel/MYRViewConstants.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A main bundle of our own: with a "myrix.bundle" holding a strings table and a 20-point dot, or without.
class MYRHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's directories.
        dir = fs::temp_directory_path() / ("myr-helpers-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "main" / "en.lproj");
        fs::create_directories(dir / "built");
        std::ofstream(dir / "main" / "en.lproj" / "Localizable.strings") << "\"$$$/Main/OnlyHere\" = \"main text\";\n";
        // This directory stays empty, so nothing the tests look up can come from the built
        // resources.
        ns::Bundle::setBuiltResourcesPath((dir / "built").string());
        ns::Bundle::setMainBundlePath((dir / "main").string());
        previousIdiom = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override
    {
        ns::Device::setUserInterfaceIdiom(previousIdiom);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Bundle::setBuiltResourcesPath("");
        EXPECT_FALSE(ns::testing::removeTree(dir));
    }
    // Must run before the test's first lookup of a text or image that it expects from the library.
    // The strings table here overrides one default text and has one key whose text carries no
    // default.
    void makeMyrixBundle()
    {
        const fs::path myrix = dir / "main" / "myrix.bundle";
        fs::create_directories(myrix / "en.lproj");
        std::ofstream(myrix / "en.lproj" / "Localizable.strings")
            << "\"$$$/MyrixLibrary/Activity/MYRActivityCancelView/Cancel\" = \"Stop\";\n"
               "\"$$$/Test/NoEquals\" = \"translated whole\";\n";
        // All bytes 0xff make an opaque white square. Its side of 20 is what the button test
        // reckons its insets from.
        cg::Image dot = cg::Image::create(20, 20, cg::PixelFormat::RGBA8Premultiplied);
        std::fill(dot.mutableData(), dot.mutableData() + dot.byteCount(), 0xff);
        cg::writeImageFile(dot, (myrix / (dotName() + ".png")).string(), cg::ImageType::PNG);
    }
    // The image cache keeps names, so each test draws its own.
    std::string dotName() const
    {
        return std::string("dot_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    ui::testing::ApplicationScope app;
    fs::path dir;
    ns::Device::Idiom previousIdiom{};
};

TEST_F(MYRHelpersTest, KeyedTextsResolveAgainstTheLibraryBundle)
{
    makeMyrixBundle();
    EXPECT_EQ(MYRResources::getResourcesBundle()->bundlePath(), (dir / "main" / "myrix.bundle").string());
    // No text in gives no text out, which differs from an empty string.
    EXPECT_EQ(myr::LocalizeZString(std::optional<std::string>()), std::nullopt);
    struct Case {
        const char* text;
        // The key ends at the first equals sign, so "a=b" survives as a default, and an empty
        // default gives an empty text. A table entry wins over the default, as "Stop" over
        // "Cancel". With neither entry nor default, or with nothing between "$$$/" and the equals
        // sign, the text comes back whole.
        const char* expected;
    } cases[] = {
        {"plain text", "plain text"},
        {"$$$/=x", "$$$/=x"},
        {"$$$/", "$$$/"},
        {"$$$/Test/Missing", "$$$/Test/Missing"},
        {"$$$/Test/NoEquals", "translated whole"},
        {"$$$/Test/Default=a=b", "a=b"},
        {"$$$/Test/Empty=", ""},
        {"$$$/MyrixLibrary/Activity/MYRActivityCancelView/Cancel=Cancel", "Stop"},
        // The main bundle's table is not the library's.
        {"$$$/Main/OnlyHere=fallback", "fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(myr::LocalizeZString(c.text), c.expected);
        EXPECT_EQ(myr::LocalizeZString(std::optional<std::string>(c.text)), c.expected);
    }
    EXPECT_TRUE(MYRResources::imageNamed(dotName() + ".png"));
    EXPECT_EQ(MYRResources::templateImageNamed(dotName()).renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
}

TEST_F(MYRHelpersTest, WithoutTheBundleTextsComeFromTheMainBundleAndImagesAreMissing)
{
    EXPECT_EQ(MYRResources::getResourcesBundle()->bundlePath(), ns::Bundle::mainBundle()->bundlePath());
    // The same text gives "fallback" when the library's bundle exists; without it the main
    // bundle's table is asked.
    EXPECT_EQ(myr::LocalizeZString("$$$/Main/OnlyHere=fallback"), "main text");
    EXPECT_EQ(myr::LocalizeZString("$$$/MyrixLibrary/Activity/MYRActivityCancelView/Cancel=Cancel"), "Cancel");
    EXPECT_FALSE(MYRResources::imageNamed(dotName() + ".png"));
    EXPECT_FALSE(MYRUIImageHelpers::appStoreBadgeImage());
    auto button =
        MYRUIButtonHelpers::createButtonWithFrame({10, 10, 20, 20}, cg::Size{44, 44}, dotName(), dotName(), {}, nullptr,
                                                  MYRButtonImages::Tinted, MYRUIImageHelpers::myrixBundleName());
    EXPECT_FALSE(button->imageForState(ui::ControlStateNormal));
    // With no image to centre, the wished touch size of 44 x 44 is not applied: the frame stays as
    // given and the insets stay zero.
    EXPECT_EQ(button->frame(), (cg::Rect{10, 10, 20, 20}));
    EXPECT_EQ(button->imageEdgeInsets(), cg::EdgeInsets{});
}

TEST_F(MYRHelpersTest, AppFrameFollowsTheIdiom)
{
    struct Case {
        ns::Device::Idiom idiom;
        cg::Rect screen;
        cg::Rect expected;
    } cases[] = {
        {ns::Device::Idiom::Pad, {0, 0, 768, 1024}, {0, 0, 1024, 768}},
        {ns::Device::Idiom::Pad, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {ns::Device::Idiom::Phone, {0, 0, 568, 320}, {0, 0, 320, 568}},
        {ns::Device::Idiom::Phone, {0, 0, 320, 568}, {0, 0, 320, 568}},
        {ns::Device::Idiom::Unspecified, {0, 0, 568, 320}, {0, 0, 568, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.idiom));
        ns::Device::setUserInterfaceIdiom(c.idiom);
        ui::Screen::mainScreen()->setBounds(c.screen);
        EXPECT_EQ(MYRViewConstants::appFrame(), c.expected);
    }
    ui::Screen::mainScreen()->setScale(2);
    // One pixel in points is 1 / scale, so 0.5 at scale 2.
    EXPECT_EQ(MYRViewConstants::onePixel(), 0.5);
}

TEST_F(MYRHelpersTest, HitSizeButtonGrowsItsTouchAreaAroundTheImage)
{
    makeMyrixBundle();
    auto window = ui::Window::create({0, 0, 200, 200});
    window->makeKeyAndVisible();
    int taps = 0;
    ns::Selector tapped(nullptr, "tapped", [&] { ++taps; });
    auto button = MYRUIButtonHelpers::createButtonWithFrame({90, 90, 20, 20}, cg::Size{44, 44}, dotName(), {}, tapped,
                                                            window, MYRButtonImages::Original, "myrix.bundle");
    EXPECT_EQ(button->superview(), window.get());
    // The inset is (44 - 20) / 2 = 12 on each side. The frame grows by the same amount, from 90 to
    // 90 - 12 = 78, so the centre stays at (100, 100).
    EXPECT_EQ(button->imageEdgeInsets(), (cg::EdgeInsets{12, 12, 12, 12}));
    EXPECT_EQ(button->frame(), (cg::Rect{78, 78, 44, 44}));
    // The selector was made with a null target, so the parent's pointer is listed in its place.
    EXPECT_EQ(button->allTargets(), (std::vector<const void*>{window.get()})) << "the parent stands as target";
    window->layoutIfNeeded();
    EXPECT_EQ(button->imageView()->frame(), (cg::Rect{12, 12, 20, 20})) << "the image stays where it was";

    ui::testing::TouchDriver touches(window);
    // The touch area spans x from 78 to 122, so 121 hits and 123 misses; both points lie outside
    // the 20-point image.
    touches.tap({100 + 21, 100});
    EXPECT_EQ(taps, 1);
    // Keeps the two taps apart in time.
    touches.advance(1);
    touches.tap({100 + 23, 100});
    EXPECT_EQ(taps, 1);

    auto small = MYRUIButtonHelpers::createButtonWithFrame({0, 0, 20, 20}, cg::Size{10, 10}, dotName(), {}, {}, nullptr,
                                                           MYRButtonImages::Original, "myrix.bundle");
    // A touch size below the image's would give an inset of (10 - 20) / 2 = -5; the button is not
    // shrunk and the insets stay zero.
    EXPECT_EQ(small->imageEdgeInsets(), cg::EdgeInsets{});
    EXPECT_EQ(small->frame(), (cg::Rect{0, 0, 20, 20}));
}

TEST_F(MYRHelpersTest, TextFieldCheckLimitsTheLengthAndFlagsAnEmptiedField)
{
    auto field = ui::TextField::create({0, 0, 400, 30});
    struct Case {
        const char* text;
        cg::TextRange range;
        const char* replacement;
        bool allowed;
        bool hideClear;
    } cases[] = {
        {"0123456789", {10, 0}, "a", false, false},   // the eleventh character
        {"0123456789", {9, 1}, "", true, false},      // a deletion
        {"0123456789", {2, 3}, "abc", true, false},   // a paste that keeps the length
        {"0123456789", {2, 3}, "abcd", false, false}, // one that does not
        {"x", {0, 1}, "", true, true},                // emptying the field
        {"xy", {0, 2}, "", true, false},              // emptying more than one character
        {"0123456789ab", {0, 1}, "", true, false},    // over the limit already: deleting is still allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.replacement);
        field->setText(c.text);
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails.
        bool hide = !c.hideClear;
        EXPECT_EQ(
            MYRUITextFieldHelpers::textField(*field, c.range, c.replacement, 10, cg::TextAlignment::Center, &hide),
            c.allowed);
        EXPECT_EQ(hide, c.hideClear);
        // The helper only answers whether the edit may happen; the field's text is left as it was.
        EXPECT_EQ(field->text(), c.text);
    }
    field->setText("abc");
    // The flag may be null when the caller has no clear button to hide.
    EXPECT_TRUE(MYRUITextFieldHelpers::textField(*field, {3, 0}, "d", 10, cg::TextAlignment::Left, nullptr));
    EXPECT_EQ(field->textAlignment(), cg::TextAlignment::Left);

    auto narrow = ui::TextField::create({0, 0, 20, 30});
    narrow->setText("wide");
    // The joined text has 10 characters, far below the limit of 100, but does not fit a width of
    // 20, so the alignment asked for gives way to Right.
    EXPECT_TRUE(MYRUITextFieldHelpers::textField(*narrow, {4, 0}, "r text", 100, cg::TextAlignment::Left, nullptr));
    EXPECT_EQ(narrow->textAlignment(), cg::TextAlignment::Right) << "the end of the text stays in view";
}

} // namespace
