#include "platform/ui/system/StoreProductViewController.h"

#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The desktop's card opens the store page through the application's opener, or says the store is not there.
TEST(StoreProductViewController, TheDesktopOpensTheStoreLinkOrIsNotAvailable)
{
    char pattern[] = "/tmp/pelloc-store-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const struct Case {
        const char* name;
        std::string prefix;
        std::vector<std::string> opened;
        bool loaded;
    } cases[] = {
        {"a store link prefix",
         "https://store.pelloc.invalid/app/id",
         {"https://store.pelloc.invalid/app/id1234"},
         true},
        {"no prefix", "", {}, false},
    };
    for (const auto& c : cases) {
        ui::testing::ApplicationScope app;
        auto application = ui::Application::sharedApplication();
        application->registerURLScheme("https");
        std::vector<std::string> opener;
        application->setURLOpener([&](const std::string& url) {
            opener.push_back(url);
            return true;
        });
        const std::string path = dir + "/Configuration.plist";
        ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(
            ns::Value(ns::Dictionary::create({{"AppStoreLinkPrefix", ns::Value(c.prefix)}})), path,
            ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(path);
        auto card = ui::StoreProductViewController::create();
        (void)card->view();
        int ends = 0;
        bool loaded = !c.loaded;
        ns::ErrorPtr error;
        card->loadProductWithItemIdentifier(1234, [&](bool result, const ns::ErrorPtr& reported) {
            ++ends;
            loaded = result;
            error = reported;
        });
        app.advance(1);
        EXPECT_EQ(ends, 1) << c.name;
        EXPECT_EQ(loaded, c.loaded) << c.name;
        EXPECT_EQ(opener, c.opened) << c.name;
        EXPECT_EQ(bool(error), !c.loaded) << c.name;
        if (error) {
            EXPECT_EQ(error->domain(), ui::StoreProductViewController::kErrorDomain) << c.name;
            EXPECT_EQ(error->code(), ui::StoreProductViewController::kNotAvailable) << c.name;
        }
        EXPECT_FALSE(card->messageLabel()->text().empty()) << c.name << ": the card says where the product went";
        ns::testing::ConfigurationFile::use("");
    }
    std::filesystem::remove_all(dir);
}

// Closing tells the delegate, which dismisses the card.
TEST(StoreProductViewController, TheCloseButtonTellsTheDelegate)
{
    struct Delegate : ui::StoreProductViewControllerDelegate {
        void productViewControllerDidFinish(ui::StoreProductViewController&) override { ++finishes; }
        int finishes = 0;
    };
    ui::testing::ApplicationScope app;
    auto delegate = std::make_shared<Delegate>();
    auto card = ui::StoreProductViewController::create();
    card->setDelegate(delegate);
    EXPECT_EQ(card->modalPresentationStyle(), ui::ModalPresentationStyle::FormSheet);
    (void)card->view();
    card->closeButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->finishes, 1);
}

} // namespace
