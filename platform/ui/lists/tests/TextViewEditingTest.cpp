// The editable text view: typed text, composition and keys, the selection and its rectangles, scrolling to the
// caret, the focus, the edit menu and the notices.
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/MenuController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct Stage {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 400, 400});
    std::shared_ptr<ui::TextView> view = ui::TextView::create({20, 20, 300, 100});
    ui::testing::TouchDriver touches{window};
    std::map<std::string, int> notices;
    std::vector<ns::Connection> watching;

    Stage()
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        window->makeKeyAndVisible();
        view->setFont(cg::Font::systemFont(15));
        window->addSubview(view);
        for (const char* name : {ui::TextViewTextDidBeginEditingNotification, ui::TextViewTextDidChangeNotification,
                                 ui::TextViewTextDidEndEditingNotification}) {
            watching.push_back(ns::NotificationCenter::defaultCenter().addObserver(
                name, view.get(), [this](const ns::Notification& n) { ++notices[n.name]; }));
        }
    }
};

std::vector<std::string> menuTitles()
{
    std::vector<std::string> out;
    for (const auto& item : ui::MenuController::sharedMenuController().menuItems())
        out.push_back(item.title);
    return out;
}

} // namespace

TEST(TextViewEditingTest, ATapFocusesThenTypingCompositionAndKeysEditWithTheirNotices)
{
    Stage s;
    s.view->setEditable(false);
    s.view->insertText("ignored");
    EXPECT_EQ(s.view->text(), "") << "typing changes only an editable view";
    s.view->setEditable(true);
    s.touches.tap({100, 50});
    s.scope.advance(0.5);
    ASSERT_TRUE(s.view->isFirstResponder());
    EXPECT_EQ(s.notices[ui::TextViewTextDidBeginEditingNotification], 1);

    s.view->insertText("Bonjour");
    s.view->pressKey(ui::EditingKey::Return);
    // Composing marks its text; the committed text takes its place.
    s.view->setMarkedText("ni", {2, 0});
    EXPECT_EQ(s.view->markedTextRange(), (cg::TextRange{8, 2}));
    s.view->setMarkedText("你", {1, 0});
    s.view->insertText("你好");
    EXPECT_FALSE(s.view->markedTextRange());
    EXPECT_EQ(s.view->text(), "Bonjour\n你好");
    s.view->insertText("😀");
    s.view->pressKey(ui::EditingKey::Backspace);
    EXPECT_EQ(s.view->text(), "Bonjour\n你好") << "the emoji goes whole";

    s.view->pressKey(ui::EditingKey::Left, true);
    s.view->pressKey(ui::EditingKey::Left, true);
    EXPECT_EQ(s.view->selectedRange(), (cg::TextRange{8, 2}));
    s.view->cut();
    s.view->pressKey(ui::EditingKey::Up);
    s.view->pressKey(ui::EditingKey::Home);
    s.view->paste();
    EXPECT_EQ(s.view->text(), "你好Bonjour\n");
    s.view->selectAll();
    EXPECT_EQ(s.view->selectedRange(), (cg::TextRange{0, 10}));
    // Each change a person made was posted, the programmatic set below is not.
    const int changes = s.notices[ui::TextViewTextDidChangeNotification];
    EXPECT_EQ(changes, 9);
    s.view->setText("set");
    EXPECT_EQ(s.notices[ui::TextViewTextDidChangeNotification], changes);

    EXPECT_TRUE(s.view->resignFirstResponder());
    EXPECT_EQ(s.notices[ui::TextViewTextDidEndEditingNotification], 1);
    s.view->setEditable(false);
    s.touches.tap({100, 50});
    s.scope.advance(0.5);
    EXPECT_FALSE(s.view->isFirstResponder()) << "a tap does not focus a view that does not edit";
}

TEST(TextViewEditingTest, RectanglesFollowTheInsetsAndTheCaretIsScrolledIntoSight)
{
    Stage s;
    s.view->setTextContainerInset({7, 3, 8, 0});
    EXPECT_EQ(s.view->caretRectForPosition(0).origin, (ui::Point{3 + ui::TextView::kLinePadding, 7}));
    s.view->setText("one two three four five six seven eight nine ten eleven twelve");
    const auto rects = s.view->selectionRectsForRange({0, s.view->attributedText().length()});
    ASSERT_GE(rects.size(), 2u) << "the text wraps in 300 points";
    EXPECT_EQ(rects.front().minX(), 3 + ui::TextView::kLinePadding);
    EXPECT_EQ(rects.front().minY(), 7);
    EXPECT_EQ(s.view->closestPositionToPoint({rects.front().minX(), rects.back().minY() + 2}),
              s.view->closestPositionToPoint({0, rects.back().minY() + 2}));

    // More lines than the view holds: the caret stays in sight as the text grows, and a taller frame shows all.
    s.touches.tap({100, 50});
    s.scope.advance(0.5);
    s.view->pressKey(ui::EditingKey::End);
    for (int i = 0; i < 8; ++i)
        s.view->insertText("\nline");
    const ui::Rect caret = s.view->caretRect();
    EXPECT_GT(s.view->contentOffset().y, 0);
    EXPECT_GE(caret.minY(), s.view->bounds().minY());
    EXPECT_LE(caret.maxY(), s.view->bounds().maxY());
    s.view->setFrame({20, 20, 300, s.view->contentSize().height + 50});
    EXPECT_EQ(s.view->contentOffset().y, 0);
}

TEST(TextViewEditingTest, TheEditMenuOffersWhatCanPerformActionAllowsAndAPressShowsIt)
{
    Stage s;
    s.view->setText("hello world");
    s.touches.tap({100, 50});
    s.scope.advance(0.5);
    ui::TextPasteboard::general().setString(std::nullopt);
    s.view->setSelectedRange({3, 0});
    s.view->showEditMenu();
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Select", "Select All"})) << "nothing to paste";
    s.view->performAction(ui::EditAction::Select);
    EXPECT_EQ(s.view->selectedRange(), (cg::TextRange{0, 5}));
    s.view->showEditMenu();
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Select All", "Cut", "Copy"})) << "nothing to paste yet";
    s.view->performAction(ui::EditAction::Copy);
    s.view->showEditMenu();
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Select All", "Cut", "Copy", "Paste"}));
    // The menu's buttons run the command: Select All over the whole text.
    auto& menu = ui::MenuController::sharedMenuController();
    ASSERT_TRUE(menu.isMenuVisible());
    menu.itemButtons().front()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    s.scope.advance(0.5);
    EXPECT_EQ(s.view->selectedRange(), (cg::TextRange{0, 11}));

    // A long press puts the caret where it falls and, on release, shows the menu.
    menu.setMenuVisible(false, false);
    const int f = s.touches.down({22, 35});
    s.touches.advance(0.6);
    EXPECT_EQ(s.view->selectedRange(), (cg::TextRange{0, 0}));
    s.touches.up(f);
    s.scope.advance(0.5);
    EXPECT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Select", "Select All", "Paste"}));
    menu.setMenuVisible(false, false);
}
