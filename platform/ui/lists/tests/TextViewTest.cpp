#include "platform/ui/lists/TextView.h"

#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

namespace {

struct LinkDelegate : ui::TextViewDelegate {
    bool answer = true;
    std::vector<std::string> asked;
    bool textViewShouldInteractWithURL(ui::TextView&, const std::string& url, cg::TextRange) override
    {
        asked.push_back(url);
        return answer;
    }
};

} // namespace

TEST(TextViewTest, ATapOnALinkAsksTheDelegateAndOpensOnlyOnYesWhileTapsElsewhereAskNothing)
{
    ui::testing::ApplicationScope scope;
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ui::Application::sharedApplication()->registerURLScheme("folivo");
    auto window = ui::Window::create({0, 0, 400, 300});
    window->makeKeyAndVisible();
    const cg::TextAttributes plain{.font = cg::Font::systemFont(15)};
    cg::MutableAttributedString text("Nothing here yet\n\nReload", plain);
    text.addAttributes({.link = std::string("folivo://reload")}, {18, 6});
    auto view = ui::TextView::create({0, 0, 400, 0});
    view->setAttributedText(text);
    view->setEditable(false);
    view->setScrollEnabled(false);
    const ui::Size fit = view->sizeThatFits({400, 0});
    EXPECT_EQ(fit.width, 400);
    EXPECT_GT(fit.height, 16 + 3 * 15) << "three lines and the container inset";
    view->setFrame({0, 0, 400, fit.height});
    window->addSubview(view);
    auto delegate = std::make_shared<LinkDelegate>();
    view->setDelegate(delegate);

    // The link's own line is the last rectangle (the first runs from the end of the line above).
    const ui::Rect reload = text.selectionRectsForRange({18, 6}, 400 - 2 * ui::TextView::kLinePadding).back();
    const ui::Point onLink{reload.minX() + ui::TextView::kLinePadding + reload.width() / 2,
                           reload.minY() + view->textContainerInset().top + reload.height() / 2};
    EXPECT_EQ(view->linkAtPoint(onLink), "folivo://reload");
    ui::testing::TouchDriver touches(window);
    touches.tap({onLink.x, 8 + 5});
    scope.advance(0.5);
    EXPECT_TRUE(delegate->asked.empty()) << "a tap on plain text asks nothing";

    delegate->answer = false;
    touches.tap(onLink);
    scope.advance(0.5);
    EXPECT_EQ(delegate->asked, std::vector<std::string>{"folivo://reload"});
    EXPECT_TRUE(ui::Application::sharedApplication()->openedURLs().empty()) << "no keeps it closed";

    delegate->answer = true;
    touches.tap(onLink);
    scope.advance(0.5);
    EXPECT_EQ(ui::Application::sharedApplication()->openedURLs(), std::vector<std::string>{"folivo://reload"});
    // Past the end of the link's line, or past the end of the line above it, nothing is hit.
    EXPECT_FALSE(view->linkAtPoint({390, onLink.y}));
    EXPECT_FALSE(view->linkAtPoint({390, 8 + 5}));
}
