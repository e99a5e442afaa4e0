#include "platform/ui/system/DocumentInteractionController.h"

#include "platform/ui/kernel/View.h"

namespace ui {

namespace {
// Set by tests on the main thread; the desktop has none.
std::shared_ptr<DocumentInteractionMenuPresenter>& presenter()
{
    static std::shared_ptr<DocumentInteractionMenuPresenter> p;
    return p;
}
} // namespace

std::shared_ptr<DocumentInteractionController>
DocumentInteractionController::interactionControllerWithURL(const ns::URL& url)
{
    return std::make_shared<DocumentInteractionController>(url);
}

void DocumentInteractionController::setMenuPresenter(std::shared_ptr<DocumentInteractionMenuPresenter> p)
{
    presenter() = std::move(p);
}

bool DocumentInteractionController::presentOpenInMenuFromRect(Rect rect, const std::shared_ptr<View>& inView,
                                                              bool animated)
{
    auto shower = presenter();
    if (!shower || !inView || shown_)
        return false;
    shown_ = shower->presentOpenInMenu(*this, rect, *inView, animated);
    return shown_;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated)
{
    if (!shown_)
        return;
    if (auto shower = presenter())
        shower->dismissMenu(*this, animated);
    menuDidDismiss();
}

void DocumentInteractionController::menuWillBeginSendingToApplication(const std::string& application)
{
    if (auto d = delegate())
        d->documentInteractionControllerWillBeginSendingToApplication(*this, application);
}

void DocumentInteractionController::menuDidEndSendingToApplication(const std::string& application)
{
    if (auto d = delegate())
        d->documentInteractionControllerDidEndSendingToApplication(*this, application);
}

void DocumentInteractionController::menuDidDismiss()
{
    if (!shown_)
        return;
    shown_ = false;
    // The delegate may drop this controller.
    auto keep = std::static_pointer_cast<DocumentInteractionController>(shared_from_this());
    if (auto d = delegate())
        d->documentInteractionControllerDidDismissOpenInMenu(*this);
}

} // namespace ui
