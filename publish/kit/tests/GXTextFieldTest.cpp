// The inset text field's text and editing rectangles.
#include "KitScreenTest.h"

#include "publish/kit/GXTextField.h"

#include <gtest/gtest.h>

namespace {

using GXTextFieldTest = kit_testing::KitScreenTest;

TEST_F(GXTextFieldTest, TheInsetFieldKeepsItsTextFromBothSidesWhileEditingAndNot)
{
    auto field = GXTextField::create({0, 0, 200, 30});
    window->addSubview(field);
    field->setLeftInset(10);
    field->setTopInset(0);
    // The left inset is taken off both sides: 200 - 2 * 10 leaves a width of 180.
    const ui::Rect expected{10, 0, 180, 30};
    EXPECT_EQ(field->textRectForBounds(field->bounds()), expected);
    EXPECT_EQ(field->editingRectForBounds(field->bounds()), expected);
    EXPECT_EQ(field->textRect(), expected);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // The same rectangle as before the focus, so the text does not jump when editing starts.
    EXPECT_EQ(field->textRect(), expected);
    field->setTopInset(4);
    // The top inset also counts twice: 30 - 2 * 4 = 22.
    EXPECT_EQ(field->textRect(), (ui::Rect{10, 4, 180, 22}));

    auto plain = GXTextField::create({0, 0, 200, 30});
    // A field whose insets were never set gives its bounds back unchanged.
    EXPECT_EQ(plain->textRectForBounds(plain->bounds()), plain->bounds()) << "no inset until one is set";
}

} // namespace
