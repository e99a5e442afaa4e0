/*
 * Declares the sign-in page and the controller behind it. The controller owns the view and is its
 * delegate: the view reports the OK tap through signIn, and the controller starts and stops the
 * animation with resetView and stopView. The view starts out stopped, so no phase runs through
 * setupViewForCurrentPhase before the first reset.
 */
#pragma once

#include "device/setup/VoruzaDevicePenSetupStepViewController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/View.h"

#include <array>
#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
class Window;
} // namespace ui
class VoruzaDevicePenSetupButton;

// Keeps the view unaware of accounts and pens; it just reports that the user wants to go on.
class VoruzaDevicePenSetupAuthViewDelegate {
public:
    virtual ~VoruzaDevicePenSetupAuthViewDelegate() = default;
    virtual void signIn() = 0;
};

// The sign-in page: the pen joining the cloud, then the features it brings, and OK.
class VoruzaDevicePenSetupAuthView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenSetupAuthView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenSetupAuthView"; }

    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupAuthViewDelegate> d) { delegate_ = std::move(d); }
    long phase() const { return phase_; }
    bool isStopped() const { return stopped_; }
    void setupViewForCurrentPhase();
    void setupPhaseOne(bool animated);
    // Lays out the whole page again after changing the label.
    void setText(const std::string& text, ui::Label& forLabel);
    void letsGo();
    void resetView();
    void stopView();
    void sizeAndPositionSubviews();

    const std::shared_ptr<ui::Label>& connectMessage() const { return connectMessage_; }
    const std::shared_ptr<ui::View>& connectView() const { return connectView_; }
    const std::shared_ptr<ui::View>& featuresView() const { return featuresView_; }
    const std::shared_ptr<VoruzaDevicePenSetupButton>& okLetsGoButton() const { return okButton_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupAuthView() = default;

private:
    void setUp();
    void phaseTwo();
    void phaseThree();
    // Moves on when the run that `generation` started is still the current one and finished.
    bool stillRunning(unsigned generation, bool finished) const { return finished && generation == generation_; }

    // Weak, because the delegate is the controller that owns this view.
    std::weak_ptr<VoruzaDevicePenSetupAuthViewDelegate> delegate_;
    // Two pages in the same place; their alphas decide which one is seen.
    std::shared_ptr<ui::View> connectView_, featuresView_;
    std::shared_ptr<ui::Label> connectMessage_, featuresMessage_;
    std::shared_ptr<ui::ImageView> connectCloud_, connectPen_;
    // Four dots followed by the arrow head.
    std::array<std::shared_ptr<ui::ImageView>, 5> arrow_;
    // Pairs at equal positions: highlighting icon i hides solid_[i] and shows clear_[i].
    std::array<std::shared_ptr<ui::ImageView>, 5> solid_, clear_;
    std::shared_ptr<VoruzaDevicePenSetupButton> okButton_;
    long phase_ = 1;
    bool stopped_ = true;
    // Raised by every reset and stop; a callback holding an older value does nothing.
    unsigned generation_ = 0;
};

class VoruzaDevicePenSetupAuthViewController : public VoruzaDevicePenSetupStepViewController,
                                               public VoruzaDevicePenSetupAuthViewDelegate,
                                               public ui::AlertViewDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSetupAuthViewController> create();
    const char* className() const override { return "VoruzaDevicePenSetupAuthViewController"; }

    void loadView() override;
    void resetView();
    void stopView();
    void signIn() override;
    void configureOwnerLink();
    void setOwnerLink();
    std::shared_ptr<ui::Window> getTopWindow();
    bool isOwnerLinked() const { return ownerLinked_; }
    // Handles all three alerts, told apart by tag.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;
    std::shared_ptr<VoruzaDevicePenSetupAuthView> authView();

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupAuthViewController() = default;

private:
    void showResult(bool linked);

    // Set from the answered result alert: true after success, false after failure.
    bool ownerLinked_ = false;
    // Empty until a login is first needed, then reused.
    std::shared_ptr<ui::Window> topWindow_;
};
