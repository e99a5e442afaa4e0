#include "publish/sharemenu/VoruzaPublishShareMenu.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

// Writes down the menu's calls in order; answers the chosen destination as the test says.
class RecordingHost : public VoruzaPublishShareMenuDelegate {
public:
    void willPresentInView(ui::View&, ui::Rect rect) override
    {
        log.push_back("willPresent " + std::to_string(int(rect.origin.x)));
    }
    void shareMenuDismissed() override { log.push_back("dismissed"); }
    std::optional<VoruzaPublishShareItems> shareItemsForDestination(const std::string& d) override
    {
        log.push_back("items " + d);
        if (!giveItems)
            return std::nullopt;
        return VoruzaPublishShareItems{{{kVoruzaPublishShareMenuItemKeyName, std::string("n")}}};
    }
    void shareStarted(const std::string& d) override { log.push_back("started " + d); }
    std::shared_ptr<ui::ViewController> shareCompleted(bool completed, const VoruzaPublishShareItems& items,
                                                       const ns::DictionaryPtr&, const std::string& d,
                                                       const ns::ErrorPtr& error) override
    {
        log.push_back("completed " + d + (completed ? " YES " : " NO ") + std::to_string(items.size()) +
                      (error ? " error" : ""));
        return nullptr;
    }
    void shareDestinationChosen(const std::string& d, std::function<void(bool)> go) override
    {
        log.push_back("chosen " + d);
        go(goOn);
    }
    bool goOn = true, giveItems = true;
    std::vector<std::string> log;
};

class ShareMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        menu->setDelegate(host);
    }
    void TearDown() override
    {
        menu->dismiss();
        VoruzaPublishShareMenu::registerRunner("D", nullptr);
        menu->setDelegate({});
    }
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<VoruzaPublishShareMenu> menu = VoruzaPublishShareMenu::sharedInstance();
};

TEST_F(ShareMenuTest, AChosenDestinationRunsThroughTheHostInOrder)
{
    VoruzaPublishShareMenu::Completion finish;
    VoruzaPublishShareMenu::registerRunner(
        "D", [&](const VoruzaPublishShareItems& items, VoruzaPublishShareMenu::Completion done) {
            host->log.push_back("run " + std::to_string(items.size()));
            finish = std::move(done);
        });
    menu->showIn(window, {774, 14, 44, 44}, 1);
    EXPECT_TRUE(menu->isShown());
    EXPECT_EQ(menu->rows().size(), 5u);
    menu->chooseDestination("D");
    EXPECT_FALSE(menu->isShown());
    EXPECT_TRUE(menu->isSharing());
    ASSERT_TRUE(finish);
    finish(true, nullptr, nullptr);
    finish(true, nullptr, nullptr); // a second answer is dropped
    EXPECT_FALSE(menu->isSharing());
    EXPECT_EQ(host->log, (std::vector<std::string>{"willPresent 774", "dismissed", "chosen D", "items D", "started D",
                                                   "run 1", "completed D YES 1"}));

    // The host cancels, or has nothing to share: no start. No runner: not completed, on the next turn.
    struct Case {
        bool goOn, items;
        std::vector<std::string> tail;
    } cases[] = {{false, true, {"chosen E"}},
                 {true, false, {"chosen E", "items E"}},
                 {true, true, {"chosen E", "items E", "started E", "completed E NO 1"}}};
    for (const Case& c : cases) {
        host->log.clear();
        host->goOn = c.goOn;
        host->giveItems = c.items;
        menu->showIn(window, {774, 14, 44, 44}, 1);
        menu->chooseDestination("E");
        app.advance(0.01);
        std::vector<std::string> expected = {"willPresent 774", "dismissed"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(host->log, expected);
    }
}

} // namespace

// A host that may ask for the revision's wording.
class RevisionHost : public RecordingHost {
public:
    bool useRevisionTextInMenu() override { return revision; }
    bool revision = false;
};

TEST_F(ShareMenuTest, MoreReportsTheSheetsChosenActivityAsTheDestination)
{
    std::vector<VoruzaPublishShareMenu::Completion> finishes;
    VoruzaPublishShareMenu::registerRunner(
        kVoruzaPublishShareMenuDestinationMore,
        [&](const VoruzaPublishShareItems&, VoruzaPublishShareMenu::Completion done) { finishes.push_back(done); });
    for (int i = 0; i < 2; ++i)
        menu->chooseDestination(kVoruzaPublishShareMenuDestinationMore);
    ASSERT_EQ(finishes.size(), 1u) << "one share at a time";
    finishes[0](
        true, ns::Dictionary::create({{kVoruzaPublishShareMenuReturnedActivityType, std::string("ui.activity.Mail")}}),
        nullptr);
    menu->chooseDestination(kVoruzaPublishShareMenuDestinationMore);
    ASSERT_EQ(finishes.size(), 2u);
    finishes[1](false, nullptr, nullptr);
    VoruzaPublishShareMenu::registerRunner(kVoruzaPublishShareMenuDestinationMore, nullptr);
    const std::string more = kVoruzaPublishShareMenuDestinationMore;
    EXPECT_EQ(host->log,
              (std::vector<std::string>{"dismissed", "chosen " + more, "items " + more, "started " + more, "dismissed",
                                        "chosen " + more, "completed ui.activity.Mail YES 1", "dismissed",
                                        "chosen " + more, "items " + more, "started " + more, "completed  NO 1"}));
}

TEST_F(ShareMenuTest, TheRowsNameTheirDestinationsInOrderOnWhiteInTheAccentColour)
{
    auto wording = std::make_shared<RevisionHost>();
    menu->setDelegate(wording);
    for (bool revision : {false, true}) {
        SCOPED_TRACE(revision ? "a revision" : "a new work in progress");
        wording->revision = revision;
        menu->showIn(window, {774, 14, 44, 44}, 1);
        const auto rows = menu->rows();
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            titles.push_back(rows[i]->titleForState(ui::ControlStateNormal).value_or("<none>"));
            EXPECT_EQ(rows[i]->frame(), (ui::Rect{0, 44.0 * double(i), rows[0]->frame().width(), 44})) << i;
            EXPECT_EQ(rows[i]->titleColorForState(ui::ControlStateNormal), (ui::Color{0, 0, 0, 1})) << i;
        }
        EXPECT_EQ(titles,
                  (std::vector<std::string>{revision ? "Add Revision to Work in Progress" : "Publish Work in Progress",
                                            "Send to Tamsor", "Send to Linovar", "Copy to Cirrane", "More..."}));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0]->superview()->backgroundColor(), (ui::Color{1, 1, 1, 1}));
        EXPECT_EQ(rows[0]->superview()->frame().height(), 5 * 44);
        menu->dismiss();
        EXPECT_FALSE(menu->isShown());
        EXPECT_TRUE(menu->rows().empty());
    }
    // The base host's wording is the new work in progress's.
    EXPECT_FALSE(RecordingHost().useRevisionTextInMenu());
}
