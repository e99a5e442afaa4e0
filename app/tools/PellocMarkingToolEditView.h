/*
 * Puts the controls for the current marking tool in one strip and the choice of blend mode in a
 * separate table. The strip is a delegate twice over: the chooser reports a picked mode through
 * blendModeChooserDidSelect, and the popover controller reports its closing, which clears the
 * strip's reference to it. Both classes hold their own delegates weakly, so neither keeps its
 * listener alive.
 */
#pragma once

#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/kernel/View.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <cstdint>
#include <memory>

// The strip names these types only through smart pointers, so declarations are enough here; code
// that calls into them needs their full headers.
class MYRSnapSliderView;
class PellocMarkingToolViewDelegate;

namespace ui {
class Button;
class Label;
} // namespace ui

class BlendModeChooserDelegate {
public:
    virtual ~BlendModeChooserDelegate() = default;
    virtual void blendModeChooserDidSelect(std::int32_t mode) = 0;
};

// The three blend modes in a small plain table; the current one carries a checkmark.
class BlendModeChooserViewController : public ui::TableViewController {
public:
    static std::shared_ptr<BlendModeChooserViewController> initWithStyle(ui::TableViewStyle style);
    const char* className() const override { return "BlendModeChooserViewController"; }

    // Gives null when no delegate was set or when it has since been destroyed, so test the result
    // before each use.
    std::shared_ptr<BlendModeChooserDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BlendModeChooserDelegate> delegate) { delegate_ = std::move(delegate); }
    std::int32_t blendMode() const { return blendMode_; }
    // Stores the number without a range check and without reloading the table, so a call made
    // while the rows are on screen does not move the checkmark by itself.
    void setBlendMode(std::int32_t mode) { blendMode_ = mode; }

    static std::string indexToName(long row);
    static std::int32_t indexToMode(long row);

    void viewWillAppear(bool animated) override;
    // The same count is given whatever the section, so the rows run from 0 to 2. A new blend mode
    // needs this number and both index functions changed together.
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 3; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    explicit BlendModeChooserViewController(ui::TableViewStyle style) : ui::TableViewController(style) {}

private:
    std::weak_ptr<BlendModeChooserDelegate> delegate_;
    std::int32_t blendMode_ = 0;
};

// The strip under the tool bar that edits the current tool: size, flow, blend mode and Done.
class PellocMarkingToolEditView : public ui::View,
                                  public VoruzaCommonPopoverControllerDelegate,
                                  public BlendModeChooserDelegate {
public:
    static constexpr double kInitialBlendViewWidth = 152;
    static constexpr double kSectionX = 12;
    static constexpr double kSectionWidth = 295;
    // The first divider sits at the right edge of the first section: kSectionX 12 plus
    // kSectionWidth 295 gives 307. Change the three together.
    static constexpr double kFirstDividerX = 307;
    static constexpr double kDoneWidth = 73;

    static std::shared_ptr<PellocMarkingToolEditView>
    initWithFrame(const ui::Rect& frame, std::weak_ptr<PellocMarkingToolViewDelegate> delegate);
    ~PellocMarkingToolEditView() override;
    const char* className() const override { return "PellocMarkingToolEditView"; }

    void sizeSliderValueChanged();
    void flowSliderValueChanged();
    void blendButtonTapped();
    void doneButtonTapped();
    void blendModeChooserDidSelect(std::int32_t mode) override;
    // After a dismissal blendModePopover() returns null, so a non-null value means a popover that
    // has not yet been reported as closed.
    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override { blendModePopover_ = nullptr; }
    void toolChanged();
    void toggleBlendView();

    const std::shared_ptr<MYRSnapSliderView>& sizeSliderView() const { return sizeSliderView_; }
    const std::shared_ptr<MYRSnapSliderView>& flowSliderView() const { return flowSliderView_; }
    const std::shared_ptr<ui::Label>& blendModeLabel() const { return blendModeLabel_; }
    const std::shared_ptr<ui::Button>& blendButtonView() const { return blendButtonView_; }
    const std::shared_ptr<ui::View>& blendView() const { return blendView_; }
    double blendViewWidth() const { return blendViewWidth_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& blendModePopover() const { return blendModePopover_; }
    const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }

protected:
    friend class ui::View;
    // Leaves the control pointers null, so the accessors above return null until the controls have
    // been made.
    PellocMarkingToolEditView() = default;

private:
    void build();
    // The action is a member function without arguments, which is the shape of
    // sizeSliderValueChanged and flowSliderValueChanged; the handler has to read the new value
    // from the slider itself.
    std::shared_ptr<MYRSnapSliderView> createSection(double x, const std::string& icon, const std::string& label,
                                                     void (PellocMarkingToolEditView::*action)());
    void addDivider(double x);
    void createBlendView(double x);
    void resizeCentred(double width);

    std::weak_ptr<PellocMarkingToolViewDelegate> delegate_;
    std::shared_ptr<MYRSnapSliderView> sizeSliderView_;
    std::shared_ptr<MYRSnapSliderView> flowSliderView_;
    std::shared_ptr<ui::Label> blendModeLabel_;
    std::shared_ptr<ui::Button> blendButtonView_;
    std::shared_ptr<ui::View> blendView_;
    // Starts at the initial width of 152 and is a plain member rather than a constant, so layout
    // code should read this value and not kInitialBlendViewWidth.
    double blendViewWidth_ = kInitialBlendViewWidth;
    std::shared_ptr<VoruzaCommonPopoverController> blendModePopover_;
    std::shared_ptr<ui::Button> doneButton_;
};
