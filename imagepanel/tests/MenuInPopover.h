#pragma once

// The image-source menu as the tool bar shows it: in the common popover above an anchor of a window's root
// controller, with a recording receiver and host; the actions under test are made for it.
#include "imagepanel/sources/MYRImageSourceMenuViewController.h"
#include "imagepanel/testing/RecordingImageReceiver.h"
#include "platform/ui/system/ImagePickerController.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <memory>

namespace myr::testing {

struct MenuInPopover {
    static ui::Rect anchor() { return {490, 700, 44, 44}; }

    void make(const ui::Rect& bounds, const ui::Color& background)
    {
        window = ui::Window::create(bounds);
        window->setBackgroundColor(background);
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        receiver = std::make_shared<RecordingImageReceiver>();
        host = std::make_shared<RecordingMenuHost>();
        menu = MYRImageSourceMenuViewController::initWithViewControllerDelegate(
            host, receiver, MYRImageSourceMenuViewController::BackButton::Hidden);
        // The menu hands its strategy to the receiver; the tests read only what the actions do after.
        receiver->calls.clear();
        menu->setPreferredContentSize({320, 250});
        popover = VoruzaCommonPopoverController::initWithContentViewController(menu);
        menu->setPresentingPopover(popover);
        showMenu();
    }
    void showMenu() { popover->presentPopoverFromRect(anchor(), root->view(), PopoverArrowDirectionDown, false); }
    template <class Action> std::shared_ptr<Action> makeAction() const
    {
        auto action = Action::create();
        action->setViewControllerDelegate(host);
        action->setImageSourceDelegate(receiver);
        action->setPresentingPopover(popover);
        return action;
    }
    std::shared_ptr<ui::ImagePickerController> shownPicker() const
    {
        return std::dynamic_pointer_cast<ui::ImagePickerController>(root->presentedViewController());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<RecordingImageReceiver> receiver;
    std::shared_ptr<RecordingMenuHost> host;
    std::shared_ptr<MYRImageSourceMenuViewController> menu;
    std::shared_ptr<VoruzaCommonPopoverController> popover;
};

} // namespace myr::testing
