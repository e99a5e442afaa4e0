#include "sharedui/OGQHUDView.h"

#include "platform/foundation/RunLoop.h"

std::shared_ptr<OGQHUDView> OGQHUDView::createWithFrame(const ui::Rect& frame)
{
    auto view = make<OGQHUDView>();
    view->setFrame(frame);
    return view;
}

std::vector<std::string>& OGQHUDView::shownTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

void OGQHUDView::showWithCompletionBlock(std::function<void()> completion)
{
    shownTexts().push_back(alertText_);
    if (completion)
        ns::RunLoop::main().performBlock(std::move(completion), ns::RunLoopMode::Common);
}
