/*
 * Declares the overlay controller and the delegate interface that hears of its close button. The
 * owner gets a controller from create, sets a delegate and presents it; the delegate is held
 * weakly, so its owner must keep it alive elsewhere.
 */
#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
// Forward declarations are enough here because the members are only shared pointers to these
// classes.
class Button;
class ImageView;
class Label;
} // namespace ui

class VoruzaMarketUnsupportedOverlayViewControllerDelegate {
public:
    virtual ~VoruzaMarketUnsupportedOverlayViewControllerDelegate() = default;
    virtual void unsupportedOverlayViewDidTapCloseButton() = 0;
};

// What shows in place of the catalogue on a private cloud: the market is not open for it, and Close.
class VoruzaMarketUnsupportedOverlayViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketUnsupportedOverlayViewController";
    static std::shared_ptr<VoruzaMarketUnsupportedOverlayViewController> create();
    const char* className() const override { return "VoruzaMarketUnsupportedOverlayViewController"; }

    // Null when no delegate was set or it has been destroyed, so callers must check.
    std::shared_ptr<VoruzaMarketUnsupportedOverlayViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaMarketUnsupportedOverlayViewControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void closeButtonTouchUpInside();

    // The four subviews are null until viewDidLoad has run.
    std::shared_ptr<ui::ImageView> yieldSignImageView;
    std::shared_ptr<ui::Label> mainDescriptionLabel;
    std::shared_ptr<ui::Label> secondaryDescriptionLabel;
    std::shared_ptr<ui::Button> closeButton;

protected:
    // Lets the base class reach the protected constructor, which keeps outside code to create and
    // so to shared ownership.
    friend class ui::ViewController;
    VoruzaMarketUnsupportedOverlayViewController() = default;

private:
    std::weak_ptr<VoruzaMarketUnsupportedOverlayViewControllerDelegate> delegate_;
};
