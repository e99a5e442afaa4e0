/*
 * Checks the rule a text field's delegate asks before an edit: whether the change is accepted,
 * whether the clear button should hide, and how the field is aligned. The change helper loads a
 * text and puts one edit to the rule with a limit of 200 and Center as the usual alignment. The
 * composing test calls the rule directly, because loading a text first would replace the
 * composition it needs. The rule returns its answer and leaves the text alone, but it does set the
 * field's alignment.
 */
#include "sharedui/content/pages/OGQUITextFieldHelpers.h"

#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

namespace {

// times counts pieces, not UTF-16 units: 100 emoji give 200 units.
std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class TextFieldHelpersTest : public ::testing::Test {
protected:
    // Sets the text anew on each call, so a case does not depend on the text of the one before.
    // hide stays null when the caller has no use for the clear button's flag.
    bool change(const std::string& text, cg::TextRange range, const std::string& replacement, bool* hide = nullptr)
    {
        field->setText(text);
        return OGQUITextFieldHelpers::textFieldShouldChangeCharactersInRange(*field, range, replacement, 200,
                                                                             cg::TextAlignment::Center, hide);
    }
    ui::testing::ApplicationScope app;
    // The 300 point width matters to the alignment test, where 60 wide letters have to count as
    // long.
    std::shared_ptr<ui::TextField> field = ui::TextField::create({0, 0, 300, 40});
};

// The length after the edit is text - range + replacement, and up to 200 is accepted: 200 - 5 + 5
// = 200 passes, 200 - 5 + 6 = 201 does not. An empty replacement passes even when the result is
// still too long, as with 250 - 1 = 249; otherwise an overlong title could not be shortened by
// hand.
TEST_F(TextFieldHelpersTest, TheLengthRuleCountsUTF16UnitsAndAlwaysLetsDeletionThrough)
{
    const std::string full = repeated("a", 200);
    struct Case {
        const char* what;
        std::string text;
        cg::TextRange range;
        std::string replacement;
        bool accepted;
    } cases[] = {
        {"typing into a full title", full, {200, 0}, "b", false},
        {"pasting 5 over a selection of 5 (n = 200)", full, {10, 5}, "bcdef", true},
        {"pasting 6 over a selection of 5 (n = 201)", full, {10, 5}, "bcdefg", false},
        {"deleting from a full title", full, {199, 1}, "", true},
        {"deleting from a title already too long", repeated("a", 250), {0, 1}, "", true},
        {"typing into a title already too long", repeated("a", 250), {0, 1}, "b", false},
        {"an emoji counts 2: 198 + 2 fits", repeated("a", 198), {198, 0}, "😀", true},
        {"an emoji counts 2: 199 + 2 does not", repeated("a", 199), {199, 0}, "😀", false},
        {"100 emoji are 200 units: nothing more", repeated("😀", 100), {200, 0}, "a", false},
        {"accented letters count 1 each", repeated("é", 199), {199, 0}, "é", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(change(c.text, c.range, c.replacement), c.accepted) << c.what;
        EXPECT_EQ(field->text(), c.text) << c.what << ": the rule only answers, it never edits the text";
    }
}

TEST_F(TextFieldHelpersTest, OnlyDeletingTheLastCharacterHidesTheClearButton)
{
    struct Case {
        const char* what;
        std::string text;
        cg::TextRange range;
        std::string replacement;
        bool hide;
    } cases[] = {
        {"deleting the only character", "a", {0, 1}, "", true},
        {"deleting one of two", "ab", {1, 1}, "", false},
        {"typing into an empty field", "", {0, 0}, "a", false},
        {"replacing the only character", "a", {0, 1}, "b", false},
    };
    for (const Case& c : cases) {
        // The flag starts as the opposite of the expected answer, so the rule must write it in
        // both directions; a flag left untouched fails every case.
        bool hide = !c.hide;
        (void)change(c.text, c.range, c.replacement, &hide); // only the flag is asked about here
        EXPECT_EQ(hide, c.hide) << c.what;
    }
}

TEST_F(TextFieldHelpersTest, ALongTextTurnsTheFieldRightAlignedAndAShortOneGivesItsAlignmentBack)
{
    ASSERT_TRUE(change("Sketches", {8, 0}, "!"));
    EXPECT_EQ(field->textAlignment(), cg::TextAlignment::Center);
    // 60 letters W are too wide for the field but far below the 200 limit, so the edit is accepted
    // and only the alignment changes.
    const std::string wide = repeated("W", 60);
    ASSERT_TRUE(change(wide, {60, 0}, "W"));
    EXPECT_EQ(field->textAlignment(), cg::TextAlignment::Right) << "the end of a long title stays in view";
    // 60 - 55 leaves 5 letters, which fit again, so the field gets the alignment passed in,
    // Center.
    ASSERT_TRUE(change(wide, {0, 55}, ""));
    EXPECT_EQ(field->textAlignment(), cg::TextAlignment::Center);
}

// While text is being composed, a refusal must leave both the text and the marked range as they
// were.
TEST_F(TextFieldHelpersTest, ARefusalWhileComposingKeepsTheFieldsText)
{
    field->becomeFirstResponder();
    field->setText(repeated("a", 198));
    // The two marked characters follow the 198 letters, so they occupy the range {198, 2} that the
    // last edit replaces.
    field->setMarkedText("かな", {2, 0});
    // Taken after marking, so the comparison covers the composed characters as well as the 198
    // letters.
    const std::string shown = field->text();
    ASSERT_TRUE(field->markedTextRange());
    // Composing counts the text as empty: 0 - 0 + 201 is still over the limit.
    EXPECT_FALSE(OGQUITextFieldHelpers::textFieldShouldChangeCharactersInRange(*field, {200, 0}, repeated("b", 201),
                                                                               200, cg::TextAlignment::Left));
    EXPECT_EQ(field->text(), shown) << "what the user typed is not erased";
    EXPECT_TRUE(field->markedTextRange()) << "the composition goes on";
    // And while composing, a change that fits the empty count is let through.
    EXPECT_TRUE(OGQUITextFieldHelpers::textFieldShouldChangeCharactersInRange(*field, {198, 2}, "仮名", 200,
                                                                              cg::TextAlignment::Left));
}

} // namespace
