/*
 * Drives the search bar the way a host's keyboard would, through whichever object is first
 * responder, and checks what its delegate is asked and told. A recorder writes each question and
 * each notice into one string, so a single comparison covers their order, ranges and text. The
 * second test checks that the bar's settings reach its inner field and that the field is inset.
 */
#include "platform/ui/controls/SearchBar.h"

#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/TextInputClient.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <string>

using namespace ui;

namespace {

struct SearchBarRecorder : SearchBarDelegate {
    std::string log;
    std::string refuse; // a replacement refused whole
    // The question is logged before it is answered, so a refused edit still leaves its "change"
    // entry but no "did" entry after it.
    bool searchBarShouldChangeTextInRange(SearchBar&, cg::TextRange range, const std::string& text) override
    {
        log += "change(" + std::to_string(range.location) + "," + std::to_string(range.length) + ",\"" + text + "\") ";
        return text != refuse;
    }
    void searchBarTextDidChange(SearchBar&, const std::string& text) override { log += "did(" + text + ") "; }
};

} // namespace

TEST(SearchBarTest, TypingReachesTheInnerFieldAndEveryEditAsksTheBarsDelegateWithItsUtf16Range)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto bar = SearchBar::create({0, 0, 320, 45});
    window->addSubview(bar);
    auto recorder = std::make_shared<SearchBarRecorder>();
    // The test keeps its own shared pointer to the recorder, which holds it alive for as long as
    // the bar may call it.
    bar->setDelegate(recorder);
    recorder->refuse = "<";

    ASSERT_TRUE(bar->becomeFirstResponder());
    // Making the bar first responder hands the role on, so the object found here is the field and
    // not the bar.
    auto* input = dynamic_cast<TextInputClient*>(Responder::firstResponder());
    ASSERT_EQ(input, bar->searchField().get()) << "the host's typing goes to the inner field";
    input->insertText("\xC3\xA9"); // é: one UTF-16 unit, two bytes
    input->insertText("S");
    input->insertText("<");
    EXPECT_EQ(bar->text(), "\xC3\xA9S") << "a refused edit changes nothing";
    input->pressKey(EditingKey::Backspace);
    // Ranges count UTF-16 units: after the two-byte é the next insertion is at 1, not 2. The
    // refused "<" is asked at 2 and leaves the text alone, so Backspace then replaces the one unit
    // at 1 with nothing.
    EXPECT_EQ(recorder->log, "change(0,0,\"\xC3\xA9\") did(\xC3\xA9) change(1,0,\"S\") did(\xC3\xA9S) "
                             "change(2,0,\"<\") change(1,1,\"\") did(\xC3\xA9) ");

    // Cleared so that whatever setText might report would stand alone in the log.
    recorder->log.clear();
    bar->setText("San");
    EXPECT_EQ(recorder->log, "") << "text set by code asks nothing";
    EXPECT_EQ(bar->text(), "San");
    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->searchField()->isFirstResponder());
}

TEST(SearchBarTest, TheBarsTintSurroundsTheInsetFieldAndPlaceholderAndSettingsReachTheField)
{
    ui::testing::ApplicationScope scope;
    auto bar = SearchBar::create({0, 0, 300, 45});
    const Color grey{201 / 255.0, 201 / 255.0, 206 / 255.0, 1};
    EXPECT_EQ(bar->backgroundColor(), std::optional<Color>(grey));
    bar->setBarTintColor(Color{0.96, 0.98, 0.98, 1});
    EXPECT_EQ(bar->backgroundColor(), std::optional<Color>(Color{0.96, 0.98, 0.98, 1}));
    bar->setPlaceholder("City");
    EXPECT_EQ(bar->searchField()->placeholder(), "City");
    bar->searchField()->setAutocorrectionType(TextAutocorrectionType::No);
    EXPECT_EQ(bar->searchField()->autocorrectionType(), TextAutocorrectionType::No);
    bar->layoutIfNeeded();
    // The field keeps 8 points free on each side: 300 - 16 is 284 wide and 45 - 16 is 29 high.
    EXPECT_EQ(bar->searchField()->frame(), (Rect{8, 8, 284, 29}));
}
