#pragma once

#include "device/setup/VoruzaDevicePopupBaseView.h"
#include "device/setup/VoruzaDevicePopupBaseViewController.h"

#include <memory>

class VoruzaDevicePopupSimpleViewControllerDelegate : public VoruzaDevicePopupBaseViewControllerDelegate {
public:
    // A button of the card was pressed; the fade-out has begun.
    virtual void popupClosed() = 0;
};

// Shows a card over a controller's view: dimmed, sliding in, closed by a tap outside or by any of its buttons.
class VoruzaDevicePopupSimpleViewController : public VoruzaDevicePopupBaseViewController {
public:
    // Made, added as a child of the top controller and faded in over the whole of its view.
    static std::shared_ptr<VoruzaDevicePopupSimpleViewController>
    simplePopoverWithView(const std::shared_ptr<VoruzaDevicePopupBaseView>& card,
                          const std::shared_ptr<ui::ViewController>& topController,
                          const std::shared_ptr<VoruzaDevicePopupSimpleViewControllerDelegate>& delegate);
    static std::shared_ptr<VoruzaDevicePopupSimpleViewController>
    initWithView(const std::shared_ptr<VoruzaDevicePopupBaseView>& card);
    const char* className() const override { return "VoruzaDevicePopupSimpleViewController"; }

    const std::shared_ptr<VoruzaDevicePopupBaseView>& card() const { return card_; }
    void setupAnimationBehaviors() override;
    void setupContentViewWithCenter(ui::Point center, ui::Rect bounds) override;
    void buttonPressed();

protected:
    friend class ui::ViewController;
    VoruzaDevicePopupSimpleViewController() = default;
    bool contentShowsTitle() const override { return card_ && card_->showsTitle(); }

private:
    std::shared_ptr<VoruzaDevicePopupBaseView> card_;
    std::weak_ptr<VoruzaDevicePopupSimpleViewControllerDelegate> simpleDelegate_;
};
