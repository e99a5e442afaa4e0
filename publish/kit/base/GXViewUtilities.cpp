#include "publish/kit/base/GXViewUtilities.h"

#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

std::shared_ptr<ui::ViewController> GXViewUtilities::viewControllerForView(const ui::View& view)
{
    for (ui::Responder* responder = view.nextResponder(); responder; responder = responder->nextResponder())
        if (auto* controller = dynamic_cast<ui::ViewController*>(responder))
            return std::static_pointer_cast<ui::ViewController>(controller->shared_from_this());
    return nullptr;
}
