#include "imagepanel/MYRActivityCancelView.h"

#include "platform/foundation/Dispatch.h"

#include <chrono>

std::shared_ptr<MYRActivityCancelView>
MYRActivityCancelView::createWithParentView(const std::shared_ptr<ui::View>& parent)
{
    auto view = make<MYRActivityCancelView>();
    if (parent) {
        view->setFrame(parent->bounds());
        parent->addSubview(view);
    }
    view->setAlpha(0);
    return view;
}

void MYRActivityCancelView::setDelay(double seconds)
{
    delay_ = seconds;
    unsigned generation = ++generation_;
    std::weak_ptr<MYRActivityCancelView> weak = std::static_pointer_cast<MYRActivityCancelView>(shared_from_this());
    auto delay = std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds));
    ns::dispatch::after(delay, ns::dispatch::mainQueue(), [weak, generation] {
        auto self = weak.lock();
        if (!self || self->dismissed_ || self->generation_ != generation)
            return;
        self->showing_ = true;
        self->setAlpha(1);
    });
}

void MYRActivityCancelView::dismiss()
{
    dismissed_ = true;
    showing_ = false;
    removeFromSuperview();
}
