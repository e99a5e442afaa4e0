#include "sharedui/content/pages/OGQViewFade.h"

#include "platform/ui/kernel/View.h"

void OGQUpdateVisibilityOfView(const std::shared_ptr<ui::View>& view, bool show, bool animate)
{
    if (!view)
        return;
    if ((show && view->alpha() == 1) || (!show && view->alpha() == 0)) {
        if (show)
            view->setHidden(false);
        return;
    }
    if (!animate) {
        view->setAlpha(show ? 1 : 0);
        view->setHidden(!show);
        return;
    }
    view->setAlpha(show ? 0 : 1);
    view->setHidden(false);
    // The view's layer holds the completion until the fade ends: held weakly, a header that goes mid-fade is
    // freed with its buttons.
    std::weak_ptr<ui::View> weakView = view;
    ui::View::animateWithDuration(
        kOGQViewFadeDuration, 0, 0, [view, show] { view->setAlpha(show ? 1 : 0); },
        [weakView](bool) {
            auto view = weakView.lock();
            if (view && view->alpha() == 0)
                view->setHidden(true);
        });
}
