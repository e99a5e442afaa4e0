#include "publish/base/parts/VoruzaPublishFunctions.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/net/URLError.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/DeviceRotation.h"

#include <gtest/gtest.h>

namespace {

TEST(VoruzaPublishFunctionsTest, PrivacyLevelsLicencesAndErrorTextsReadAsTheKitsTable)
{
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    using Level = VoruzaPublishPrivacyLevel;
    const struct {
        std::optional<std::string> text;
        Level level;
    } levels[] = {{"teams", Level::Teams},   {"private", Level::Private}, {"feedback_circle", Level::Private},
                  {"public", Level::Public}, {"Private", Level::Public},  {std::nullopt, Level::Public}};
    for (const auto& c : levels)
        EXPECT_EQ(VoruzaPublishPrivacyLevelFromString(c.text), c.level) << c.text.value_or("(none)");
    EXPECT_EQ(VoruzaPublishPrivacyLevelToString(Level::Private), "private");
    EXPECT_EQ(VoruzaPublishPrivacyLevelToString(Level::Teams), "teams");
    EXPECT_EQ(VoruzaPublishPrivacyLevelToString(Level::Public), "public");
    EXPECT_TRUE(VoruzaPublishPrivacyLevelIsPublic(Level::Public));
    EXPECT_FALSE(VoruzaPublishPrivacyLevelIsPublic(Level::Teams));

    const std::pair<const char*, const char*> licences[] = {
        {"by", "Attribution"},
        {"by-sa", "Attribution-Share Alike"},
        {"by-nd", "Attribution-No Derivatives"},
        {"by-nc", "Attribution-Noncommercial"},
        {"by-nc-sa", "Attribution-Noncommercial-Share Alike"},
        {"by-nc-nd", "Attribution-Noncommercial-No Derivatives"},
        {"no-use", "No use without explicit permission"},
        {"BY", "BY"},
        {"by-4.0", "by-4.0"},
        {"", ""},
    };
    for (const auto& [code, name] : licences)
        EXPECT_EQ(VoruzaPublishUserFriendlyLicense(code), name) << code;

    const struct {
        ns::ErrorPtr error;
        const char* text;
    } errors[] = {
        {ns::URLErrorWithCode(ns::kURLErrorTimedOut, "x"), "Connection Timed Out"},
        {ns::URLErrorWithCode(ns::kURLErrorNotConnectedToInternet, "x"), "No Internet Connection"},
        {ns::URLErrorWithCode(ns::kURLErrorCannotConnectToHost, "x"), "Connection Error"},
        {ns::Error::create("VoruzaPublishErrorDomain", -1001), "Sorry, there was an error."},
        {nullptr, "Sorry, there was an error."},
    };
    for (const auto& c : errors)
        EXPECT_EQ(VoruzaPublishDescriptionForError(c.error), c.text);

    EXPECT_TRUE(VoruzaPublishIsStringWithAnyText(ns::Value("a")));
    EXPECT_FALSE(VoruzaPublishIsStringWithAnyText(ns::Value("")));
    EXPECT_FALSE(VoruzaPublishIsStringWithAnyText(ns::Value(1)));
    EXPECT_FALSE(VoruzaPublishIsStringWithAnyText(ns::Value()));
}

TEST(VoruzaPublishFunctionsTest, OrientationFollowsTheControllerBeforeEightAndTheScreenFromEightOn)
{
    ui::testing::ApplicationScope scope;
    const std::string version = ns::Device::systemVersion();
    auto controller = ui::ViewController::create();
    auto view = ui::View::create();
    controller->view()->addSubview(view);
    auto loose = ui::View::create();

    ns::Device::setSystemVersion("7.1");
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    EXPECT_TRUE(isPortrait(*view));
    ui::testing::turnDevice(ns::Device::Orientation::LandscapeLeft);
    EXPECT_FALSE(isPortrait(*view));
    EXPECT_TRUE(isLandscape(*view));
    EXPECT_TRUE(isPortrait(*loose)) << "no controller owns it";

    ns::Device::setSystemVersion("8.0");
    ui::Screen::mainScreen()->setBounds({0, 0, 768, 1024});
    EXPECT_TRUE(isPortrait(*loose));
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    EXPECT_FALSE(isPortrait(*view));
    EXPECT_TRUE(isLandscape(*loose));

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    EXPECT_FALSE(isPad());
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    EXPECT_TRUE(isPad());
    ns::Device::setSystemVersion(version);
}

} // namespace
