#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/View.h"

#include <vector>

// The designer's side of the history strip.
class VoruzaColorHistoryViewDelegate {
public:
    virtual ~VoruzaColorHistoryViewDelegate() = default;
    // A swatch holding a history colour was tapped.
    virtual void historyColorSelected(const ui::Color& color) = 0;
    // The clear button was pressed, after the strip cleared itself.
    virtual void clearColorHistory() = 0;
};

// The most recently used colours, newest first, as a grid of swatches seven to a row, at most 70. A tap on
// a swatch picks its colour again. The host keeps the history between openings.
class VoruzaColorHistoryView : public ui::View {
public:
    static constexpr std::size_t kCapacity = 70;
    static constexpr std::size_t kColumns = 7;
    // Built by awakeFromNib, as the designer's scene makes it.
    static std::shared_ptr<VoruzaColorHistoryView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaColorHistoryView"; }
    void awakeFromNib() override;

    std::shared_ptr<VoruzaColorHistoryViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorHistoryViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Appends the first 70 one after another; the last of them ends up first.
    void appendToColorHistory(const std::vector<ui::Color>& colors);
    // At the front; a colour already there moves to the front.
    void appendColorToHistory(const ui::Color& color);
    // The given order, repeats and all.
    void setColorHistory(const std::vector<ui::Color>& colors);
    std::vector<ui::Color> colorHistory() const { return history_; }
    void clearHistory();
    // The clear button's action.
    void clearHistoryAction();
    void handleHistoryViewTap(ui::GestureRecognizer& recognizer);
    void addGestureRecognizerToHistoryView(const std::shared_ptr<ui::View>& view);
    // Lays the strip out from x, reaching down to the placeholder height; the height it needs.
    double updateHistorySubviewFrameWithXAndReturnHeight(double x, double placeholderHeight);

    const std::vector<std::shared_ptr<ui::View>>& mHistory() const { return swatches_; }
    const std::shared_ptr<ui::Label>& historyLabel() const { return label_; }
    const std::shared_ptr<ui::Button>& clearHistoryButton() const { return clearButton_; }
    const std::shared_ptr<ui::View>& historyViewDivider() const { return divider_; }
    const std::shared_ptr<ui::ImageView>& historyChevronImgView() const { return chevron_; }
    double placeholderHeight() const { return placeholderHeight_; }

protected:
    friend class ui::View;
    VoruzaColorHistoryView() = default;

private:
    void build();
    double leftEdge() const;

    std::weak_ptr<VoruzaColorHistoryViewDelegate> delegate_;
    std::vector<ui::Color> history_;
    std::vector<std::shared_ptr<ui::View>> swatches_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::Button> clearButton_;
    std::shared_ptr<ui::View> divider_;
    std::shared_ptr<ui::ImageView> chevron_;
    double placeholderHeight_ = 0;
};
