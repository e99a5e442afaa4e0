#pragma once

#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class Button;
class CollectionViewFlowLayout;
class Label;
} // namespace ui

inline constexpr const char VoruzaCommonErrorViewControllerIdentifier[] = "VoruzaCommonErrorViewController";
inline constexpr const char VoruzaCommonErrorViewControllerCellIdentifier[] = "Error Cell";

// The error screen's one cell: a message over close and retry buttons, each shown only while it has a handler,
// and a spinner for the retry under way.
class VoruzaCommonErrorViewControllerCell : public ui::CollectionViewCell {
public:
    // The cell as the common storyboard lays it out, woken: the offline message, both buttons hidden.
    static std::shared_ptr<VoruzaCommonErrorViewControllerCell> create();
    const char* className() const override { return "VoruzaCommonErrorViewControllerCell"; }

    const std::function<void()>& retryButtonHandler() const { return retryHandler_; }
    // Shows the retry button while a handler is set.
    void setRetryButtonHandler(std::function<void()> handler);
    const std::function<void()>& closeButtonHandler() const { return closeHandler_; }
    // Shows the close button while a handler is set.
    void setCloseButtonHandler(std::function<void()> handler);
    // The message label's text.
    std::string message() const;
    void setMessage(const std::string& message);
    void startSpinner();
    void stopSpinner();
    // Both buttons shown: close ends 8 points left of the centre line, retry starts 16 points right of it; one
    // button alone is centred.
    void refreshButtons();

    void retryButtonTouchUpInside();
    void closeButtonTouchUpInside();

    std::shared_ptr<ui::Label> messageLabel() const { return messageLabel_.lock(); }
    std::shared_ptr<ui::Button> closeButton() const { return closeButton_.lock(); }
    std::shared_ptr<ui::Button> retryButton() const { return retryButton_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_.lock(); }

protected:
    friend class ui::View;
    VoruzaCommonErrorViewControllerCell() = default;

private:
    void awakeFromNib() override;

    std::function<void()> retryHandler_;
    std::function<void()> closeHandler_;
    std::weak_ptr<ui::Label> messageLabel_;
    std::weak_ptr<ui::Button> closeButton_;
    std::weak_ptr<ui::Button> retryButton_;
    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    std::vector<ui::LayoutConstraintPtr> buttonConstraints_;
};

// The full-screen error view of the common storyboard: a collection view of one "Error Cell". Hosts set the
// handlers, then the message; the handlers reach the cell when it is filled.
class VoruzaCommonErrorViewController : public ui::ViewController, public ui::CollectionViewDataSource {
public:
    static std::shared_ptr<VoruzaCommonErrorViewController> create();
    // Adds the scene to the common storyboards (they carry it from the start; hosts may call this again).
    static void registerScene();
    const char* className() const override { return "VoruzaCommonErrorViewController"; }

    const std::string& message() const { return message_; }
    // Reloads the screen when the text differs from the current one.
    void setMessage(const std::string& message);
    const std::function<void()>& closeButtonHandler() const { return closeHandler_; }
    void setCloseButtonHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }
    const std::function<void()>& retryButtonHandler() const { return retryHandler_; }
    void setRetryButtonHandler(std::function<void()> handler) { retryHandler_ = std::move(handler); }
    // The spinner of the cell on screen; nothing without one.
    void startSpinner();
    void stopSpinner();

    std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_; }
    // The cell of item 0, the screen laid out first when it has not been yet; nullptr before the view loads.
    std::shared_ptr<VoruzaCommonErrorViewControllerCell> errorCell();
    std::shared_ptr<ui::Label> messageLabel();
    std::shared_ptr<ui::Button> closeButton();
    std::shared_ptr<ui::Button> retryButton();
    std::shared_ptr<ui::ActivityIndicatorView> spinner();

    void loadView() override;
    void viewDidLayoutSubviews() override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaCommonErrorViewController() = default;

private:
    std::shared_ptr<VoruzaCommonErrorViewControllerCell> shownCell() const;

    std::string message_;
    std::function<void()> closeHandler_;
    std::function<void()> retryHandler_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout_;
};
