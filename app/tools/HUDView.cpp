#include "app/tools/HUDView.h"

#include "app/model/ViewConstants.h"
#include "kit/Localization.h"
#include "sharedui/OGQHUDView.h"

std::shared_ptr<HUDView> HUDView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<HUDView>();
    view->setFrame(frame);
    // It covers the screen but never takes a touch from the views below.
    view->setUserInteractionEnabled(false);
    return view;
}

void HUDView::showToolTipsResetHUD()
{
    ++toolTipsResetShown_;
    auto message = OGQHUDView::createWithFrame(bounds());
    message->setAccentColor(ViewConstants::accentColor());
    message->setAlertText(twk::LocalizeZString("$$$/HUDView/TooltipsReset=Tooltips Reset"));
    addSubview(message);
    std::weak_ptr<OGQHUDView> weak = message;
    message->showWithCompletionBlock([weak] {
        if (auto shown = weak.lock())
            shown->removeFromSuperview();
    });
}
