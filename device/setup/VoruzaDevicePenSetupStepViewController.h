/*
 * The base of the wizard's page controllers and the interface they report to. A page calls
 * markStepCompleted or a pen-touch method, and the event goes to a weakly held delegate.
 */
#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>

class VoruzaDevicePenSetupStepViewControllerDelegate {
public:
    virtual ~VoruzaDevicePenSetupStepViewControllerDelegate() = default;
    // The step is finished: on to the next page.
    virtual void stepCompleted() = 0;
    // Pen touches are optional for a delegate, while stepCompleted must be implemented.
    virtual void penTouchBegan() {}
    virtual void penTouchEnded() {}
};

// A page of the pen setup wizard.
class VoruzaDevicePenSetupStepViewController : public ui::ViewController {
public:
    const char* className() const override { return "VoruzaDevicePenSetupStepViewController"; }

    // Null when no delegate was set or it has been destroyed, so test the result before use.
    std::shared_ptr<VoruzaDevicePenSetupStepViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupStepViewControllerDelegate> d) { delegate_ = std::move(d); }
    bool isCompleted() const { return completed_; }
    std::shared_ptr<ui::ViewController> topmostViewController() const { return topmost_.lock(); }
    void setTopmostViewController(std::weak_ptr<ui::ViewController> c) { topmost_ = std::move(c); }

    void markStepCompleted();
    void penTouchesBegan();
    void penTouchesEnded();

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupStepViewController() = default;

private:
    std::weak_ptr<VoruzaDevicePenSetupStepViewControllerDelegate> delegate_;
    // Nothing in this class sets it back to false: a page shown again still counts as completed.
    bool completed_ = false;
    std::weak_ptr<ui::ViewController> topmost_;
};
