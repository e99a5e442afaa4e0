#pragma once

// The profile editor as the facade opens it over the loopback network, headless, with the touch driver on the
// manual clock, the scripted camera and library, and the location tables fresh for each test.
#include "publish/tests/FacadeTest.h"

#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/PhotoDoubles.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/base/content/GXLocationUtilities.h"
#include "publish/profile/VoruzaPublishProfileEditController.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace profile_testing {

using Answer = publish_testing::PortfolioServer::Answer;
inline constexpr const char kMePath[] = "/v2/users/U1@VoruzaID";

// The signed-in person as the user path answers: names and a place given, an avatar of 276 pixels.
inline std::string meReply(const std::string& first, const std::string& avatarBase)
{
    return R"({"user":{"id":7,"display_name":"Ada Lovelace","first_name":")" + first +
           R"(","last_name":"Lovelace","occupation":"Maths","company":"Engines","country":"United States",)"
           R"("state":"California","city":"San Jose","website":"https://ada.example/Work","images":{"50":")" +
           avatarBase + R"(/avatars/7_50.png","276":")" + avatarBase + R"(/avatars/7_276.png"}}})";
}

class ProfileTest : public facade_testing::FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        ns::testing::SharedInstance<GXLocationTables>::drop();
        VoruzaPublishRegisterProfileEditScreen();
        locale_ = ns::Locale::currentLocaleIdentifier();
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        VoruzaPublishProfileSpecs::sharedSpecs()->resetSpecs();
    }
    void TearDown() override
    {
        settle();
        VoruzaPublishScreens::registerMaker(VoruzaPublishProfileEditControllerClass, nullptr);
        ns::Locale::setCurrentLocaleIdentifier(locale_);
        VoruzaPublishProfileSpecs::sharedSpecs()->resetSpecs();
        FacadeTest::TearDown();
        ns::testing::SharedInstance<GXLocationTables>::drop();
    }
    // Every answer under way posted and run, until nothing more is asked (nothing may be held).
    void settle()
    {
        for (int i = 0; i < 50; ++i) {
            const std::size_t before = server.requests().size();
            ns::testing::settleURLConnections();
            scope.advance(0.01);
            ns::testing::settleURLConnections();
            if (server.requests().size() == before)
                return;
        }
    }
    // The country table in before the editor opens: its location title reads the country's code once the table
    // is in and the full name until then, and the table loads off the main thread.
    void loadCountryTable()
    {
        GXLocationUtilities::loadCountryCodesWithCompletion(nullptr);
        ASSERT_TRUE(until([] { return GXLocationTables::shared()->countryCodes() != nullptr; }));
    }
    // The editor as the settings' header opens it: through the facade with the host's specs (none: the shared
    // specs' own), after the person's record arrived.
    std::shared_ptr<VoruzaPublishProfileEditController>
    open(const std::shared_ptr<VoruzaPublishProfileSpecs>& specs = nullptr, bool waitForProfile = true)
    {
        VoruzaPublish::sharedInstance().showProfileEditorWithSpecs(specs, presenter, host);
        scope.advance(1);
        if (waitForProfile) {
            settle();
            scope.advance(0.5);
        }
        return editor();
    }
    std::shared_ptr<ui::NavigationController> navigation() const
    {
        return std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    }
    std::shared_ptr<VoruzaPublishProfileEditController> editor() const
    {
        auto stack = navigation();
        if (!stack || stack->viewControllers().empty())
            return nullptr;
        return std::dynamic_pointer_cast<VoruzaPublishProfileEditController>(stack->viewControllers().front());
    }
    ui::Point middleOf(const ui::View& view) const
    {
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
    }
    void tap(const ui::View& view)
    {
        touches.tap(middleOf(view));
        scope.advance(0.6);
    }
    // The window as the screen shows it, into $PELLOC_TEST_PNG_DIR.
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1),
                               (std::filesystem::path(out) / ("profile_" + name + ".png")).string(),
                               cg::ImageType::PNG);
    }
    // A phone's window (320 points wide) or the pad's.
    void usePhone()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        window->setFrame({0, 0, 320, 568});
    }
    void usePad()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        window->setFrame({0, 0, 1024, 768});
    }

    ui::testing::TouchDriver touches{window};
    ui::testing::PhotoScope photos;

private:
    std::string locale_;
};

} // namespace profile_testing
