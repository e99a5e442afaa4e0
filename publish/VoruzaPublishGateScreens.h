#pragma once

#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"

#include <functional>
#include <memory>

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace ui
class GXButton;

// What the two publishing gates share: the bar with Close and the logo title, and the two blocks the facade
// gives them (Close runs the dismiss block; the success block runs once the screen is gone).
class VoruzaPublishGateViewController : public GXViewController, public VoruzaPublishDismissable {
public:
    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }
    const std::function<void()>& successBlock() const { return successBlock_; }
    void setSuccessBlock(std::function<void()> block) { successBlock_ = std::move(block); }
    const std::shared_ptr<ui::View>& wrapperView() const { return wrapperView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }

    void goClose() override;

protected:
    // "Publish" in the network's own application or on a phone, "Publish on Folivo" otherwise.
    void applyPublishTitle();
    void setupNavigationBar();
    void createWrapperView();
    // Takes the presented navigation controller down without the facade, then runs the success block.
    void dismissThenSucceed();

    std::shared_ptr<ui::View> wrapperView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;

private:
    std::function<void()> dismissBlock_;
    std::function<void()> successBlock_;
};

// Warns an enterprise account before its first publication; CONTINUE marks the account so it is not warned again.
class VoruzaPublishProfileEnterpriseWarningViewController : public VoruzaPublishGateViewController {
public:
    static std::shared_ptr<VoruzaPublishProfileEnterpriseWarningViewController> create();
    const char* className() const override { return "VoruzaPublishProfileEnterpriseWarningViewController"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void goContinue();
    // Appends the signed-in account to the ignored-warnings list in the standard defaults, synced at once.
    static void addVoruzaIDToIgnoredDefaults();

    const std::shared_ptr<ui::ImageView>& warningImageView() const { return warningImageView_; }
    const std::shared_ptr<GXButton>& continueButton() const { return continueButton_; }
    const std::shared_ptr<GXButton>& cancelButton() const { return cancelButton_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishProfileEnterpriseWarningViewController() = default;

private:
    std::shared_ptr<ui::ImageView> warningImageView_;
    std::shared_ptr<GXButton> continueButton_;
    std::shared_ptr<GXButton> cancelButton_;
};

// Asks the account to confirm its e-mail address. Nothing is sent: both buttons wait three seconds, after which
// RESEND EMAIL is ready again and OK, I VERIFIED closes the screen and lets the opener go on.
class VoruzaPublishProfileNotValidatedViewController : public VoruzaPublishGateViewController {
public:
    static std::shared_ptr<VoruzaPublishProfileNotValidatedViewController> create();
    const char* className() const override { return "VoruzaPublishProfileNotValidatedViewController"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void goResendEmail();
    void didResendEmail();
    void goReverify();
    void didReverify();

    const std::shared_ptr<ui::ImageView>& verifyImageView() const { return verifyImageView_; }
    const std::shared_ptr<GXButton>& resendEmailButton() const { return resendEmailButton_; }
    const std::shared_ptr<GXButton>& reverifyButton() const { return reverifyButton_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishProfileNotValidatedViewController() = default;

private:
    // After three seconds on the main queue, while the screen lives.
    void afterWait(void (VoruzaPublishProfileNotValidatedViewController::*step)());

    std::shared_ptr<ui::ImageView> verifyImageView_;
    std::shared_ptr<GXButton> resendEmailButton_;
    std::shared_ptr<GXButton> reverifyButton_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};
