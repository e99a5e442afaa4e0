/*
 * Covers what happens when a link is opened through the application's URL opener. The opener here
 * only records the address and returns the flag `opens`: true ends the matter, false brings up an
 * alert with two actions, the first copying the address and the second only closing. Both tests
 * choose an action, let the alert go by advancing time, and then look at the pasteboard or at what
 * the close callback was told.
 */
#include "platform/ui/system/LinkAlert.h"

#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

// A window whose root presents, and an application whose opener answers as the test says.
class LinkAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        app = ui::Application::sharedApplication();
        for (const char* scheme : {"http", "https", "mailto"})
            app->registerURLScheme(scheme);
        app->setURLOpener([this](const std::string& address) {
            asked.push_back(address);
            return opens;
        });
        ui::Pasteboard::generalPasteboard().setString(std::nullopt);
        scope.advance(0);
    }
    void TearDown() override
    {
        // The opener captures this fixture, while the application is a shared object, so it is
        // removed before the fixture goes.
        app->setURLOpener(nullptr);
        // Takes down an alert that a stopped test left up.
        if (root->presentedViewController())
            root->dismissViewControllerAnimated(false);
        scope.advance(1);
    }
    std::shared_ptr<ui::AlertController> alert() const
    {
        // Null both when nothing is presented and when what is presented is not an alert.
        return std::dynamic_pointer_cast<ui::AlertController>(root->presentedViewController());
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::Application> app;
    std::vector<std::string> asked;
    bool opens = false;
};

TEST_F(LinkAlertTest, AnAddressTheDesktopCannotOpenIsShownInAnAlertThatCopiesIt)
{
    struct Case {
        const char* address;
        const char* title;
        const char* shown; // in the message and on the pasteboard
    };
    for (const auto& c :
         {Case{"https://example.com/terms?x=1&y=2", "No Browser Could Be Started", "https://example.com/terms?x=1&y=2"},
          Case{"mailto:feed%20back@example.com?subject=Feedback%20on%20Pelloc", "No Mail Program Could Be Started",
               "feed back@example.com"}}) {
        SCOPED_TRACE(c.address);
        for (const bool copy : {true, false}) {
            // Cleared on every round, so that the closing round cannot find the address copied by
            // the round before.
            ui::Pasteboard::generalPasteboard().setString(std::nullopt);
            EXPECT_FALSE(ui::openURLOrOfferToCopy(c.address));
            ASSERT_EQ(asked.back(), c.address) << "the desktop was asked first";
            auto shown = alert();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->title(), c.title);
            EXPECT_NE(shown->message().find(c.shown), std::string::npos) << shown->message();
            ASSERT_EQ(shown->actions().size(), 2u);
            shown->chooseAction(*shown->actions()[copy ? 0 : 1]);
            scope.advance(1);
            EXPECT_FALSE(root->presentedViewController());
            EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(),
                      copy ? std::optional<std::string>(c.shown) : std::nullopt);
        }
    }
}

TEST_F(LinkAlertTest, AnOpenedAddressShowsNothingAndTheCloseIsToldWhetherItWasCopied)
{
    opens = true;
    EXPECT_TRUE(ui::openURLOrOfferToCopy("https://example.com/"));
    EXPECT_FALSE(root->presentedViewController());

    std::vector<bool> told;
    auto shown =
        ui::presentLinkNotOpened("https://example.com/a", nullptr, [&](bool copied) { told.push_back(copied); });
    ASSERT_EQ(shown, alert()) << "over the topmost presenter";
    shown->chooseAction(*shown->actions()[0]);
    scope.advance(1);
    shown = ui::presentLinkNotOpened("https://example.com/b", root, [&](bool copied) { told.push_back(copied); });
    ASSERT_TRUE(shown);
    shown->chooseAction(*shown->actions()[1]);
    scope.advance(1);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

} // namespace
