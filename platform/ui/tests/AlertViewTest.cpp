/*
 * Checks an alert's button numbering, its showing and its dismissal, using a delegate that writes
 * each callback into a list so that their order can be compared.
 */
#include "platform/ui/AlertView.h"

#include <gtest/gtest.h>

namespace {

struct Delegate : ui::AlertViewDelegate {
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(ui::AlertView&, long i) override
    {
        calls.push_back("clicked " + std::to_string(i));
    }
    void alertViewWillDismissWithButtonIndex(ui::AlertView&, long i) override
    {
        calls.push_back("will " + std::to_string(i));
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, long i) override
    {
        calls.push_back("did " + std::to_string(i));
    }
};

} // namespace

TEST(AlertView, ButtonsShowAndDismissTellTheDelegate)
{
    auto delegate = std::make_shared<Delegate>();
    // The cancel button comes first, so Cancel is 0, Yes is 1 and No is 2; index 3 is past the end
    // and gives an empty title.
    auto alert = ui::AlertView::create("Title", "Message", delegate, "Cancel", {"Yes", "No"});
    EXPECT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->buttonTitleAtIndex(2), "No");
    EXPECT_EQ(alert->buttonTitleAtIndex(3), "");

    alert->show();
    // Showing an alert twice must list it once.
    alert->show();
    ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    EXPECT_TRUE(alert->isVisible());

    alert->dismissWithClickedButtonIndex(1, true);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"clicked 1", "will 1", "did 1"}));

    alert->dismissWithClickedButtonIndex(1, true); // not shown: nothing more
    EXPECT_EQ(delegate->calls.size(), 3u);

    // An empty cancel title makes no button: the cancel index is -1 and A is the only button.
    auto noCancel = ui::AlertView::create("T", "M", {}, "", {"A"});
    EXPECT_EQ(noCancel->cancelButtonIndex(), -1);
    EXPECT_EQ(noCancel->numberOfButtons(), 1);
}
