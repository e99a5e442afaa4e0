#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <memory>

namespace ui {
class BarButtonItem;
class Button;
class Label;
} // namespace ui

// The network error screen, in two scenes: no connection, and any other failure. Retry goes back to the
// palette screen, which opens the search screen again.
class VoruzaTintaraNetworkErrorViewController : public ui::ViewController {
public:
    enum class Failure { NoConnection, Other };
    static std::shared_ptr<VoruzaTintaraNetworkErrorViewController> create(Failure failure);
    const char* className() const override { return "VoruzaTintaraNetworkErrorViewController"; }

    bool isRetryPressed() const { return isRetryPressed_; }
    // Outlets: a scene connects the label of its own case only.
    const std::shared_ptr<ui::BarButtonItem>& barButtonItemRightButton() const { return rightButton_; }
    std::shared_ptr<ui::Label> labelYouAreNotConnectedToTheInternet() const { return noConnection_.lock(); }
    std::shared_ptr<ui::Label> labelItLooksLikeSomethingWentWrong() const { return somethingWrong_.lock(); }
    std::shared_ptr<ui::Button> buttonTapHereToRetry() const { return retry_.lock(); }

    // The retry button.
    void buttonPressed();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    friend class ui::ViewController;
    explicit VoruzaTintaraNetworkErrorViewController(Failure failure) : failure_(failure) {}

private:
    Failure failure_;
    bool isRetryPressed_ = false;
    std::shared_ptr<ui::BarButtonItem> rightButton_;
    std::weak_ptr<ui::Label> noConnection_;
    std::weak_ptr<ui::Label> somethingWrong_;
    std::weak_ptr<ui::Button> retry_;
};
