/*
 * Declares the wizard's controller, which stands between the setup view, the step pages and the
 * pen manager by acting as delegate to all three. The factory fills the list of steps before the
 * view loads, and their order gives the page numbers used everywhere else. What the user picks
 * gathers in the selected fields, and a few flags keep repeated layout passes and close requests
 * from doing their work twice.
 */
#pragma once

#include "device/pen/VoruzaDevicePenManagerDelegate.h"
#include "device/setup/VoruzaDevicePenSetupStepViewController.h"
#include "device/setup/VoruzaDevicePenSetupView.h"
#include "platform/graphics/BitmapContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Needed only for a reference parameter below, so the full page declarations stay out of this
// header.
class VoruzaDevicePenSetupSummaryViewController;

class VoruzaDevicePenSetupViewControllerDelegate {
public:
    virtual ~VoruzaDevicePenSetupViewControllerDelegate() = default;
    // The wizard has been dismissed.
    virtual void dismissed() = 0;
};

// The pen setup wizard: colour, name, writing style, the account link for a pen without one, and the summary, as
// pages of the setup view. It collects each page as it is left, writes the pen's identity, resets the pen on
// request and closes when asked or when the pen goes.
class VoruzaDevicePenSetupViewController : public ui::ViewController,
                                           public VoruzaDevicePenSetupViewDelegate,
                                           public VoruzaDevicePenSetupStepViewControllerDelegate,
                                           public VoruzaDevicePenManagerDelegate {
public:
    // Width and height of the square view; it is applied on loading and again at every layout
    // pass.
    static constexpr double kSide = 512;

    // The way to create a wizard: it must be owned by a shared pointer before its steps are made,
    // because each of them receives a pointer back to it.
    static std::shared_ptr<VoruzaDevicePenSetupViewController>
    initWithTopMostViewController(const std::shared_ptr<ui::ViewController>& topmost);
    const char* className() const override { return "VoruzaDevicePenSetupViewController"; }

    std::shared_ptr<VoruzaDevicePenSetupViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupViewControllerDelegate> d) { delegate_ = std::move(d); }
    const std::vector<std::shared_ptr<VoruzaDevicePenSetupStepViewController>>& stepControllers() const
    {
        return steps_;
    }
    std::shared_ptr<VoruzaDevicePenSetupView> setupView();
    bool editFlag() const { return editFlag_; }
    // Empty until the colour page has been left once, which lets a save tell "not chosen" from a
    // real colour. The name works the same way.
    const std::optional<cg::Color>& selectedColor() const { return selectedColor_; }
    const std::optional<std::string>& selectedName() const { return selectedName_; }
    std::uint64_t selectedWritingStyle() const { return selectedWritingStyle_; }
    const std::string& emailLink() const { return emailLink_; }

    void loadView() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void didFinishCurrentPage(std::int64_t page) override;
    void willPresentPreviousPage(std::int64_t page) override;
    void willPresentNextPage(std::int64_t page) override;
    void cancel() override;
    void close() override;
    void reset() override;
    std::optional<std::string> textForNextButton(std::int64_t page) override;
    void editPenButtonHandler();

    void stepCompleted() override;
    void penTouchBegan() override;
    void penTouchEnded() override;
    // Losing the pen ends the wizard by the same path as Cancel. The pen may drop while a close is
    // already under way, and closing_ then makes the second request do nothing.
    void penManagerDidDisconnectPen() override { cancel(); }

    [[nodiscard]] bool savePenInformationWithCompletion(std::function<void()> completion);
    void savePenInformationWithCompletionInBackground(std::function<void()> completion,
                                                      const std::optional<cg::Color>& withColor,
                                                      const std::optional<std::string>& withName,
                                                      unsigned long withStyle);
    void updateSummaryWithPenInfo(VoruzaDevicePenSetupSummaryViewController& summary);

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupViewController() = default;

private:
    template <class Step> std::shared_ptr<Step> createStepController();
    std::shared_ptr<VoruzaDevicePenSetupStepViewController> stepAt(std::int64_t page) const;
    void showResetAlert(const std::string& message);

    std::weak_ptr<VoruzaDevicePenSetupViewControllerDelegate> delegate_;
    std::weak_ptr<ui::ViewController> topmost_;
    // Position is page number. The list is filled in the factory and must stay as it is
    // afterwards, since the view was built for its size.
    std::vector<std::shared_ptr<VoruzaDevicePenSetupStepViewController>> steps_;
    std::int64_t currentPage_ = 0;
    std::optional<cg::Color> selectedColor_;
    std::optional<std::string> selectedName_;
    // Unlike the colour and the name this has no empty state: it reads 0 until the style page is
    // left, and a save always sends it.
    std::uint64_t selectedWritingStyle_ = 0;
    std::string emailLink_;
    // Decides what entering the summary does: up, the choices are written to the pen first; down,
    // the pen is only read.
    bool editFlag_ = false;
    bool editTargetAdded_ = false;
    bool modeChosen_ = false;
    // Never cleared, so one wizard can be closed once and a new one has to be created for the next
    // setup.
    bool closing_ = false;
};
