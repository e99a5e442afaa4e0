#include "platform/ui/controls/TextField.h"

#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace text_field_test {

using namespace ui;

namespace {

// Logs every question and answers change questions with a length cap counted as the screens count it: the
// text counts as empty while it holds composing text, and a pure deletion always passes.
struct RecordingDelegate : TextFieldDelegate {
    std::string log;
    std::size_t limit = 0; // 0: none
    bool begin = true;
    void add(const std::string& entry) { log += (log.empty() ? "" : " ") + entry; }
    bool textFieldShouldBeginEditing(TextField&) override
    {
        add("begin?");
        return begin;
    }
    void textFieldDidBeginEditing(TextField&) override { add("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override
    {
        add("end?");
        return true;
    }
    void textFieldDidEndEditing(TextField&) override { add("didEnd"); }
    bool textFieldShouldChangeCharactersInRange(TextField& field, cg::TextRange range, const std::string& s) override
    {
        add("change(" + std::to_string(range.location) + "," + std::to_string(range.length) + ",\"" + s + "\")");
        if (!limit || (s.empty() && range.length > 0)) {
            return true;
        }
        const std::size_t current = field.markedTextRange() ? 0 : cg::AttributedString(field.text()).length();
        return current - std::min(current, range.length) + cg::AttributedString(s).length() <= limit;
    }
    bool textFieldShouldClear(TextField&) override
    {
        add("clear?");
        return true;
    }
    bool textFieldShouldReturn(TextField&) override
    {
        add("return?");
        return true;
    }
};

struct Harness {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 320, 120});
    std::shared_ptr<TextField> field = TextField::create({10, 10, 300, 32});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    ui::testing::TouchDriver touches{window};
    std::string events;

    Harness()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        window->makeKeyAndVisible();
        window->addSubview(field);
        field->setDelegate(delegate);
        const std::map<unsigned long, std::string> names = {{ControlEventEditingDidBegin, "Begin"},
                                                            {ControlEventEditingChanged, "Changed"},
                                                            {ControlEventEditingDidEnd, "End"},
                                                            {ControlEventEditingDidEndOnExit, "Exit"}};
        for (const auto& [event, name] : names) {
            field->addTarget(
                ns::Selector(this, name, [this, name = name] { events += (events.empty() ? "" : " ") + name; }), event);
        }
    }
    // A tap far right of any text: editing begins with the caret at the end.
    void tapToEdit() { touches.tap({300, 26}); }
};

std::string repeated(char c, std::size_t n)
{
    return std::string(n, c);
}

} // namespace

TEST(TextFieldTest, EveryChangeGoesThroughTheDelegateWithItsUtf16Range)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::function<void(Harness&)> act;
        std::string log; // after editing began
        std::string events;
        std::string result;
        cg::TextRange selection;
    };
    const std::string ten = "0123456789";
    const std::vector<Case> cases = {
        {"typing after a pair",
         "\xF0\x9F\x8E\xA8",
         0,
         [](Harness& h) { h.field->insertText("x"); },
         "change(2,0,\"x\")",
         "Changed",
         "\xF0\x9F\x8E\xA8x",
         {3, 0}},
        {"backspace over a pair",
         "ab\xF0\x9F\x8E\xA8",
         0,
         [](Harness& h) { h.field->pressKey(EditingKey::Backspace); },
         "change(2,2,\"\")",
         "Changed",
         "ab",
         {2, 0}},
        {"delete forward from the start",
         "ab",
         0,
         [](Harness& h) {
             h.field->pressKey(EditingKey::Home);
             h.field->pressKey(EditingKey::Delete);
         },
         "change(0,1,\"\")",
         "Changed",
         "b",
         {0, 0}},
        {"one past the cap is refused",
         ten,
         10,
         [](Harness& h) { h.field->insertText("x"); },
         "change(10,0,\"x\")",
         "",
         ten,
         {10, 0}},
        {"a delete at the cap passes",
         ten,
         10,
         [](Harness& h) { h.field->pressKey(EditingKey::Backspace); },
         "change(9,1,\"\")",
         "Changed",
         "012345678",
         {9, 0}},
        {"a paste over a selection that keeps the cap passes",
         ten,
         10,
         [](Harness& h) {
             Pasteboard::generalPasteboard().setString("abc");
             h.field->setSelectedRange({2, 3});
             h.field->paste();
         },
         "change(2,3,\"abc\")",
         "Changed",
         "01abc56789",
         {5, 0}},
        {"a paste past the cap is refused whole",
         repeated('a', 195),
         200,
         [](Harness& h) {
             Pasteboard::generalPasteboard().setString(std::string("0123456789"));
             h.field->pressKey(EditingKey::End);
             h.field->paste();
         },
         "change(195,0,\"0123456789\")",
         "",
         repeated('a', 195),
         {195, 0}},
        {"composing at the cap counts the text as empty",
         repeated('a', 200),
         200,
         [](Harness& h) {
             h.field->setSelectedRange({0, 200});
             h.field->setMarkedText("ka", {2, 0});
             EXPECT_EQ(h.field->markedTextRange(), (cg::TextRange{0, 2}));
             h.field->setMarkedText("\xE3\x81\x8B", {1, 0});
             h.field->unmarkText();
             EXPECT_FALSE(h.field->markedTextRange());
         },
         "change(0,200,\"ka\") change(0,2,\"\xE3\x81\x8B\")",
         "Changed Changed",
         "\xE3\x81\x8B",
         {1, 0}},
        {"shift extends, cut takes the selection",
         "hello",
         0,
         [](Harness& h) {
             h.field->pressKey(EditingKey::Left, true);
             h.field->pressKey(EditingKey::Left, true);
             EXPECT_EQ(h.field->selectedRange(), (cg::TextRange{3, 2}));
             h.field->cut();
             EXPECT_EQ(Pasteboard::generalPasteboard().string(), "lo");
         },
         "change(3,2,\"\")",
         "Changed",
         "hel",
         {3, 0}},
        {"return asks should-return",
         "go",
         0,
         [](Harness& h) { h.field->pressKey(EditingKey::Return); },
         "return?",
         "Exit",
         "go",
         {2, 0}},
        {"a field that enables its return key with text ignores the key while empty",
         "",
         0,
         [](Harness& h) {
             h.field->setEnablesReturnKeyAutomatically(true);
             EXPECT_FALSE(h.field->isReturnKeyEnabled());
             h.field->pressKey(EditingKey::Return);
         },
         "",
         "",
         "",
         {0, 0}},
        {"and takes it once text is in",
         "",
         0,
         [](Harness& h) {
             h.field->setEnablesReturnKeyAutomatically(true);
             h.field->insertText(" ");
             EXPECT_TRUE(h.field->isReturnKeyEnabled()) << "white space is text";
             h.field->pressKey(EditingKey::Return);
         },
         "change(0,0,\" \") return?",
         "Changed Exit",
         " ",
         {1, 0}},
        {"resigning asks should-end",
         "go",
         0,
         [](Harness& h) { h.window->endEditing(false); },
         "end? didEnd",
         "End",
         "go",
         {2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.field->setText(c.text);
        h.delegate->limit = c.limit;
        h.tapToEdit();
        ASSERT_TRUE(h.field->isEditing());
        EXPECT_EQ(h.delegate->log, "begin? didBegin");
        EXPECT_EQ(h.events, "Begin");
        h.delegate->log.clear();
        h.events.clear();
        c.act(h);
        EXPECT_EQ(h.delegate->log, c.log);
        EXPECT_EQ(h.events, c.events);
        EXPECT_EQ(h.field->text(), c.result);
        EXPECT_EQ(h.field->selectedRange(), c.selection);
    }
}

TEST(TextFieldTest, ShouldBeginNoKeepsTheFieldIdleAndTheClearButtonAsks)
{
    Harness h;
    h.field->setText("abc");
    h.delegate->begin = false;
    h.tapToEdit();
    EXPECT_FALSE(h.field->isEditing());
    EXPECT_FALSE(h.field->isFirstResponder());
    EXPECT_EQ(h.delegate->log, "begin?");
    EXPECT_EQ(h.events, "");

    h.delegate->begin = true;
    h.delegate->log.clear();
    h.field->setClearButtonMode(TextFieldViewMode::Always);
    h.field->layoutIfNeeded();
    const Rect clear = h.field->clearButtonRect();
    h.touches.tap({10 + clear.minX() + clear.width() / 2, 10 + clear.minY() + clear.height() / 2});
    EXPECT_EQ(h.delegate->log, "clear? begin? didBegin");
    EXPECT_EQ(h.events, "Begin Changed");
    EXPECT_EQ(h.field->text(), "");
}

TEST(TextFieldTest, TheCaretBlinksWhereTheTapFellAndSelectionsAndBulletsAreDrawn)
{
    Harness h;
    h.delegate.reset();
    h.field->setBorderStyle(TextBorderStyle::RoundedRect);
    h.field->setText("Hello world");
    // A tap just right of the middle of "o" (index 4 to 5) puts the caret after it.
    const cg::AttributedString laid("Hello world", {.font = h.field->font()});
    const Rect text = h.field->textRect();
    const double after4 = laid.caretRectForIndex(5, 0).minX() - 1;
    h.touches.tap({10 + text.minX() + after4, 26});
    ASSERT_EQ(h.field->selectedRange(), (cg::TextRange{5, 0}));
    EXPECT_NEAR(h.field->caretRect().minX(), text.minX() + laid.caretRectForIndex(5, 0).minX(), 0.01);

    const auto caretInk = [&] {
        const cg::Image picture = ui::testing::render(*h.field, 2);
        const Rect c = h.field->caretRect();
        const auto p = ui::testing::pixel(picture, int(2 * (c.minX() + 1)), int(2 * (c.minY() + c.height() / 2)));
        return p[2] > 200 && p[0] < 120; // the caret's blue
    };
    // The tap and its 0.1 s are on the clock already; the blink restarted at the caret's move.
    EXPECT_TRUE(caretInk());
    ui::testing::writeTestPng(ui::testing::render(*h.field, 2), "text_field_caret@2x");
    h.touches.advance(0.5);
    EXPECT_FALSE(h.field->isCaretVisible());
    EXPECT_FALSE(caretInk());
    h.touches.advance(0.5);
    EXPECT_TRUE(caretInk());

    h.field->selectAll();
    EXPECT_FALSE(h.field->isCaretVisible());
    const cg::Image selected = ui::testing::render(*h.field, 2);
    ui::testing::writeTestPng(selected, "text_field_selection@2x");
    // Above the capitals, inside the line: the tint alone.
    const auto under = ui::testing::pixel(selected, int(2 * (text.minX() + 1)), int(2 * 8));
    EXPECT_GT(under[2], under[0] + 20) << "the selection's tint";

    // Secure entry: bullets, and nothing copied.
    h.field->setSecureTextEntry(true);
    const long count = Pasteboard::generalPasteboard().changeCount();
    h.field->copy();
    h.field->cut();
    EXPECT_EQ(Pasteboard::generalPasteboard().changeCount(), count);
    EXPECT_EQ(h.field->text(), "Hello world");
    h.field->setSelectedRange({11, 0});
    const cg::Image bullets = ui::testing::render(*h.field, 2);
    ui::testing::writeTestPng(bullets, "text_field_secure@2x");
    const Rect c = h.field->caretRect();
    const double eleven = cg::AttributedString("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022",
                                               {.font = h.field->font()})
                              .size()
                              .width;
    EXPECT_NEAR(c.minX(), text.minX() + eleven, 1) << "the caret follows the bullets";

    // Placeholder in 70% grey when empty.
    h.field->setSecureTextEntry(false);
    h.field->setText("");
    h.field->setPlaceholder("Name");
    h.window->endEditing(true);
    ui::testing::writeTestPng(ui::testing::render(*h.field, 2), "text_field_placeholder@2x");
}

TEST(TextFieldTest, ALongTextScrollsToKeepTheCaretInView)
{
    Harness h;
    h.field->setText(repeated('w', 60));
    h.tapToEdit();
    EXPECT_EQ(h.field->scrollOffset(), 0) << "the tap fell in the text as shown";
    h.field->pressKey(EditingKey::End);
    const Rect text = h.field->textRect();
    EXPECT_GT(h.field->scrollOffset(), 0);
    EXPECT_LE(h.field->caretRect().maxX(), text.maxX() + 0.01);
    h.field->pressKey(EditingKey::Home);
    EXPECT_EQ(h.field->scrollOffset(), 0);
    h.window->endEditing(false);
    EXPECT_EQ(h.field->scrollOffset(), 0) << "not editing, the start shows";
}

TEST(TextFieldTest, EditingPostsKeyboardNoticesWithTheirFrames)
{
    for (double height : {0.0, 352.0}) {
        SCOPED_TRACE(height);
        Harness h;
        ui::testing::SoftwareKeyboard keyboard(height);
        std::vector<std::pair<std::string, Rect>> seen;
        std::vector<double> durations;
        auto& center = ns::NotificationCenter::defaultCenter();
        for (const char* name : {KeyboardWillShowNotification, KeyboardDidShowNotification,
                                 KeyboardWillHideNotification, KeyboardDidHideNotification}) {
            center.addObserver(&seen, name, nullptr, [&](const ns::Notification& n) {
                seen.emplace_back(n.name, keyboardFrame(*n.userInfo, KeyboardFrameEndUserInfoKey));
                durations.push_back(n.userInfo->objectForKey(KeyboardAnimationDurationUserInfoKey).doubleValue());
            });
        }
        auto other = TextField::create({10, 60, 300, 32});
        h.window->addSubview(other);

        h.tapToEdit();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, KeyboardWillShowNotification);
        EXPECT_EQ(seen[0].second, Rect(0, 768 - height, 1024, height)) << "along the screen's bottom";
        h.touches.advance(0.25);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].first, KeyboardDidShowNotification);

        // From one field to the next the keyboard stays.
        h.touches.tap({100, 76});
        EXPECT_TRUE(other->isEditing());
        EXPECT_FALSE(h.field->isEditing());
        EXPECT_EQ(h.delegate->log, "begin? didBegin end? didEnd");
        h.touches.advance(0.3);
        EXPECT_EQ(seen.size(), 2u);

        h.window->endEditing(false);
        EXPECT_FALSE(other->isFirstResponder());
        h.touches.advance(0.25);
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[2].first, KeyboardWillHideNotification);
        EXPECT_EQ(seen[2].second, Rect(0, 768, 1024, height)) << "gone below the bottom";
        EXPECT_EQ(seen[3].first, KeyboardDidHideNotification);
        for (double d : durations) {
            EXPECT_DOUBLE_EQ(d, 0.25);
        }
        center.removeObserver(&seen);
    }
}

// The accessory view sits on the window's bottom edge with the hardware keyboard and above a software one, before
// the did-show notice; it stays while the field hands focus on, and goes when editing ends.
TEST(TextFieldTest, TheInputAccessoryViewSitsAboveTheKeyboardWhileItsFieldOrTheNextOneEdits)
{
    for (double height : {0.0, 352.0}) {
        SCOPED_TRACE(height);
        Harness h;
        ui::testing::SoftwareKeyboard keyboard(height);
        auto accessory = View::create({0, 0, 100, 44});
        h.field->setInputAccessoryView(accessory);
        auto other = TextField::create({10, 44, 300, 30});
        h.window->addSubview(other);
        std::vector<bool> placedAtDidShow;
        ns::NotificationCenter::defaultCenter().addObserver(
            &placedAtDidShow, KeyboardDidShowNotification, nullptr,
            [&](const ns::Notification&) { placedAtDidShow.push_back(accessory->superview() == h.window.get()); });
        h.tapToEdit();
        EXPECT_EQ(accessory->superview(), h.window.get());
        EXPECT_EQ(accessory->frame(), Rect(0, 120 - height - 44, 320, 44)) << "the window's width, on the keyboard";
        EXPECT_EQ(TextField::shownInputAccessoryView(), accessory);
        h.touches.advance(0.25);
        EXPECT_EQ(placedAtDidShow, std::vector<bool>{true});

        h.touches.tap({100, 58}); // above the accessory on the window's bottom edge
        ASSERT_TRUE(other->isEditing());
        EXPECT_EQ(accessory->superview(), h.window.get()) << "kept for the field it handed focus to";
        h.window->endEditing(false);
        EXPECT_FALSE(accessory->superview());
        EXPECT_FALSE(TextField::shownInputAccessoryView());
        ns::NotificationCenter::defaultCenter().removeObserver(&placedAtDidShow);
        h.touches.advance(0.3);
    }
}

// The appearance proxy's tint reaches fields as they enter a window and colours their caret; a field's own tint
// wins over it.
TEST(TextFieldTest, TheAppearanceTintColoursTheCaret)
{
    Harness h;
    const Color orange{1, 0.5, 0, 1};
    TextField::appearance().setTintColor(orange);
    auto tinted = TextField::create({10, 60, 300, 32});
    auto own = TextField::create({10, 60, 300, 32});
    own->setTintColor(Color{0, 0.8, 0, 1});
    h.window->addSubview(tinted);
    h.window->addSubview(own);
    const auto caret = [](TextField& field) {
        field.becomeFirstResponder();
        const cg::Image picture = ui::testing::render(field, 2);
        const Rect c = field.caretRect();
        return ui::testing::pixel(picture, int(2 * (c.minX() + 1)), int(2 * (c.minY() + c.height() / 2)));
    };
    const auto t = caret(*tinted);
    EXPECT_GT(t[0], 200);
    EXPECT_NEAR(t[1], 128, 30);
    EXPECT_LT(t[2], 60) << "the proxy's orange";
    const auto o = caret(*own);
    EXPECT_LT(o[0], 60);
    EXPECT_GT(o[1], 160) << "the field's own green";
    const auto plain = caret(*h.field);
    EXPECT_GT(plain[2], 200);
    EXPECT_LT(plain[0], 120) << "no proxy reached a field already in its window: the platform's blue";
    AppearanceRecorder::shared().reset();
}

TEST(TextFieldTest, TheLineSitsByTheVerticalAlignmentAndIsDrawnWhereTheCaretIs)
{
    Harness h;
    h.field->setFrame({10, 10, 300, 80});
    h.field->setText("HHHH");
    const Rect r = h.field->textRect();
    const double line = cg::lineHeight(h.field->font());
    struct Case {
        ControlContentVerticalAlignment alignment;
        double top;
    };
    for (const Case& c : {Case{ControlContentVerticalAlignment::Center, r.minY() + (r.height() - line) / 2},
                          Case{ControlContentVerticalAlignment::Fill, r.minY() + (r.height() - line) / 2},
                          Case{ControlContentVerticalAlignment::Top, r.minY()},
                          Case{ControlContentVerticalAlignment::Bottom, r.maxY() - line}}) {
        SCOPED_TRACE(int(c.alignment));
        h.field->setContentVerticalAlignment(c.alignment);
        EXPECT_NEAR(h.field->caretRect().minY(), c.top, 0.01);
        // The ink of the capitals lies within the caret's line, wherever that is.
        const cg::Image picture = ui::testing::render(*h.field, 1);
        int first = -1;
        int last = -1;
        for (int y = 0; y < int(picture.height()); ++y) {
            for (int x = int(r.minX()); x < int(r.minX()) + 30; ++x) {
                if (ui::testing::pixel(picture, x, y)[3] > 128) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
            }
        }
        ASSERT_GE(first, 0);
        EXPECT_GE(first, int(c.top));
        EXPECT_LE(last, int(c.top + line));
    }
}

} // namespace text_field_test
