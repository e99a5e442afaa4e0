#include "platform/ui/kernel/View.h"

#include <gtest/gtest.h>

// What a reader speaks is the label then the value: each is kept and cleared on its own.
TEST(ViewAccessibilityTest, TheLabelAndTheValueAreKeptApart)
{
    auto view = ui::View::create({0, 0, 10, 10});
    EXPECT_FALSE(view->accessibilityValue());
    view->setAccessibilityLabel("Item Number");
    view->setAccessibilityValue("12");
    EXPECT_EQ(view->accessibilityLabel(), "Item Number");
    EXPECT_EQ(view->accessibilityValue(), "12");
    EXPECT_FALSE(view->accessibilityIdentifier()) << "automation's name is a third thing";
    view->setAccessibilityValue(std::nullopt);
    EXPECT_FALSE(view->accessibilityValue());
    EXPECT_EQ(view->accessibilityLabel(), "Item Number");
}
