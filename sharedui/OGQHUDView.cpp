#include "sharedui/OGQHUDView.h"

#include "platform/foundation/RunLoop.h"

std::shared_ptr<OGQHUDView> OGQHUDView::createWithFrame(const ui::Rect& frame)
{
    auto view = make<OGQHUDView>();
    view->setFrame(frame);
    return view;
}

void OGQHUDView::showWithCompletionBlock(std::function<void()> completion)
{
    if (completion)
        ns::RunLoop::main().performBlock(std::move(completion), ns::RunLoopMode::Common);
}
