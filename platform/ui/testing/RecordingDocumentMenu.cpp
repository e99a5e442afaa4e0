/*
 * Records each open-in menu a document controller asks for and plays the person's answer back
 * through that controller's callbacks. The controller is held weakly, so choosing or closing does
 * nothing once it is gone.
 */
#include "platform/ui/testing/RecordingDocumentMenu.h"

namespace ui::testing {

std::shared_ptr<RecordingDocumentMenu> RecordingDocumentMenu::install()
{
    auto menu = std::make_shared<RecordingDocumentMenu>();
    DocumentInteractionController::setMenuPresenter(menu);
    return menu;
}

RecordingDocumentMenu::~RecordingDocumentMenu() = default;

bool RecordingDocumentMenu::presentOpenInMenu(DocumentInteractionController& controller, Rect rect, View& inView, bool)
{
    // A refused menu is not recorded, so a later choice or close cannot reach it.
    if (answersNoApplication)
        return false;
    shown.push_back(
        {std::static_pointer_cast<DocumentInteractionController>(controller.shared_from_this()), rect, &inView});
    return true;
}

void RecordingDocumentMenu::dismissMenu(DocumentInteractionController&, bool)
{
    ++dismissed;
}

void RecordingDocumentMenu::chooseApplication(const std::string& application)
{
    if (shown.empty())
        return;
    auto controller = shown.back().controller.lock();
    if (!controller)
        return;
    // Sending is reported before the dismissal, all within this call and on the latest menu shown.
    controller->menuWillBeginSendingToApplication(application);
    controller->menuDidEndSendingToApplication(application);
    controller->menuDidDismiss();
}

void RecordingDocumentMenu::close()
{
    if (shown.empty())
        return;
    if (auto controller = shown.back().controller.lock())
        controller->menuDidDismiss();
}

} // namespace ui::testing
