// The settings opened by the organizer's settings button in the program's real window on a private X server and
// used with the mouse through xdotool: the main and account menus stand beside the tool strip over the dimmed
// organizer, the About row brings the about menu, the legal links go to the desktop's opener (a recording
// xdg-open first on the search path), and a click beside the columns closes the settings; the server's
// screenshots show it.
#include "CoreTestSupport.h"

#include "app/core/RootViewController.h"
#include "app/core/testing/RootViewControllerScope.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "kit/account/TWKAccountModel.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/host/URLOpener.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/settings/OGQSettingsViewController.h"
#include "sharedui/base/OGQNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A stand-in xdg-open first on the search path that writes its arguments, one a line, to a file.
class RecordingDesktopOpener {
public:
    RecordingDesktopOpener()
    {
        std::string pattern = (fs::temp_directory_path() / "pelloc-settings-open-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir_ = pattern;
        const auto script = dir_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                              << (dir_ / "args.tmp").string() << "\"\nmv \"" << (dir_ / "args.tmp").string() << "\" \""
                              << (dir_ / "args").string() << "\"\n";
        fs::permissions(script, fs::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
    }
    ~RecordingDesktopOpener()
    {
        setenv("PATH", oldPath_.c_str(), 1);
        if (!dir_.empty() && ns::testing::removeTree(dir_.string()))
            ADD_FAILURE() << "could not remove " << dir_;
    }
    // Whether the opener has run, waiting a while for the process it is.
    bool opened() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir_ / "args") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return fs::exists(dir_ / "args");
    }
    // What the opener was given last; the next run writes afresh.
    std::string takeArguments() const
    {
        std::stringstream text;
        {
            std::ifstream in(dir_ / "args");
            text << in.rdbuf();
        }
        fs::remove(dir_ / "args");
        return text.str();
    }

private:
    fs::path dir_;
    std::string oldPath_;
};

class SettingsInTheWindowTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        idiom = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        account = TWKAccountModel::create();
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        account->setProfileEmail(std::string("ada@example.com"));
        TWKAccountModel::setInstance(account);
        OGQNetwork::instance()->setNetworkState(OGQNetwork::WiFi);
    }
    void TearDown() override
    {
        OGQNetwork::instance()->setNetworkState(OGQNetwork::None);
        TWKAccountModel::setInstance(nullptr);
        ns::Device::setUserInterfaceIdiom(idiom);
        CoreTest::TearDown();
    }
    // The middle of a row of a menu view, in the window.
    static ui::Point rowPoint(OGQSettingsMenuView& view, long section, long item)
    {
        auto rows = view.collectionView();
        rows->layoutIfNeeded();
        auto cell = rows->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, section));
        if (!cell)
            return {-1, -1};
        const ui::Rect frame = cell->convertRectToView(cell->bounds(), nullptr);
        return {std::floor(frame.minX() + frame.width() / 2), std::floor(frame.minY() + frame.height() / 2)};
    }
    static std::string click(ui::Point point)
    {
        return "mousemove " + std::to_string(int(point.x)) + " " + std::to_string(int(point.y)) + " click 1";
    }

    voruza::testing::AuthScope auth;
    ns::Device::Idiom idiom{};
    std::shared_ptr<TWKAccountModel> account;
};

TEST_F(SettingsInTheWindowTest, APersonOpensTheAboutMenuFollowsALegalLinkAndClosesBesideThePanel)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    RecordingDesktopOpener opener;
    desktop::installURLOpener(*ui::Application::sharedApplication());
    RootViewControllerScope rootScope;
    auto root = RootViewController::instance();
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    model->setAppMode(AppMode::Organizer);
    desk.pump(1);

    // The tool strip's settings button at the top left.
    desk.xdotool("mousemove 31 27 click 1");
    ASSERT_TRUE(desk.pumpUntil([&] {
        return root->isSettingsOpen() && !ui::Application::sharedApplication()->isIgnoringInteractionEvents();
    }));
    desk.pump(0.3);
    auto& panel = *root->settingsViewController()->settingsPanel();
    const auto open = desk.screenshot();
    open.save("settings_desktop_open.png");
    ASSERT_EQ(open.width, 1024);
    const double x = OrganizerConstants::toolbarWidth();
    const auto column = open.at(int(x) + 200, 700), beside = open.at(1000, 400);
    EXPECT_GT(column[0] + column[1] + column[2], 3 * 240) << "the main menu's white column";
    EXPECT_LT(beside[0] + beside[1] + beside[2], 3 * 140) << "the organizer dimmed beside the columns";
    EXPECT_EQ(panel.secondaryView()->menuCollection()->menuType(), OGQSettingsMenuTypeAccount);

    // The About row brings the about menu into the second column.
    desk.xdotool(click(rowPoint(*panel.primaryView(), 0, 1)));
    ASSERT_TRUE(desk.pumpUntil(
        [&] { return panel.secondaryView()->menuCollection()->menuType() == OGQSettingsMenuTypeAbout; }));
    desk.pump(0.3);
    desk.screenshot().save("settings_desktop_about.png");

    // The legal links go to the browser through the desktop's opener, each with its address.
    auto& about = *panel.secondaryView();
    about.collectionView()->scrollToItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 3),
                                                    ui::CollectionViewScrollPositionTop, false);
    desk.pump(0.2);
    using ns::AppConfiguration;
    const char* const links[] = {AppConfiguration::kSettingsTermsOfUseURL, AppConfiguration::kSettingsPrivacyPolicyURL,
                                 AppConfiguration::kSettingsThirdPartyNoticesURL};
    for (long item = 0; item < 3; ++item) {
        desk.xdotool(click(rowPoint(about, 3, item)));
        const std::size_t before = ui::Application::sharedApplication()->openedURLs().size();
        ASSERT_TRUE(desk.pumpUntil([&] { return ui::Application::sharedApplication()->openedURLs().size() > before; }))
            << item;
        ASSERT_TRUE(opener.opened()) << item;
        EXPECT_EQ(opener.takeArguments(), AppConfiguration::stringForKey(links[item]) + "\n");
    }

    // A click beside the columns closes the settings.
    desk.xdotool(click({1000, 400}));
    EXPECT_TRUE(desk.pumpUntil([&] { return !root->isSettingsOpen(); }));
    desk.pump(0.3);
    const auto closed = desk.screenshot();
    closed.save("settings_desktop_closed.png");
    const auto undimmed = closed.at(1000, 400);
    EXPECT_GT(undimmed[0] + undimmed[1] + undimmed[2], beside[0] + beside[1] + beside[2] + 60);
    window.reset();
}

} // namespace
