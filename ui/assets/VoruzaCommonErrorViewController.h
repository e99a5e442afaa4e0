#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
} // namespace ui

inline constexpr const char VoruzaCommonErrorViewControllerIdentifier[] = "VoruzaCommonErrorViewController";

// The full-screen error view of the common storyboard: a message over close and retry buttons, each shown
// only while it has a handler. Retry turns the spinner; close stops it.
class VoruzaCommonErrorViewController : public ui::ViewController {
public:
    static std::shared_ptr<VoruzaCommonErrorViewController> create();
    // Adds the scene to the common storyboards.
    static void registerScene();
    const char* className() const override { return "VoruzaCommonErrorViewController"; }

    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    void setCloseButtonHandler(std::function<void()> handler);
    void setRetryButtonHandler(std::function<void()> handler);
    void stopSpinner();

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void closeTapped();
    void retryTapped();

    std::shared_ptr<ui::Label> messageLabel() const { return label_; }
    std::shared_ptr<ui::Button> closeButton() const { return close_; }
    std::shared_ptr<ui::Button> retryButton() const { return retry_; }
    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_; }

protected:
    friend class ui::ViewController;
    VoruzaCommonErrorViewController() = default;

private:
    void reload();

    std::string message_;
    std::function<void()> closeHandler_;
    std::function<void()> retryHandler_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Button> close_;
    std::shared_ptr<ui::Button> retry_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
};
