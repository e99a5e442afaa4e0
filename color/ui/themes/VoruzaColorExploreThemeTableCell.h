#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class VoruzaColorExploreThemeTableCell;

// What an explore row tells the explore list.
class VoruzaColorExploreThemeTableCellDelegate {
public:
    virtual ~VoruzaColorExploreThemeTableCellDelegate() = default;
    // Yes for a swipe to the left, no for one to the right.
    virtual void cellSelected(bool selected, VoruzaColorExploreThemeTableCell& withCell) = 0;
    virtual void swatchTappedForCell(VoruzaColorExploreThemeTableCell& cell, long andSelectedIndex) = 0;
    virtual void editButtonClickedForCell(VoruzaColorExploreThemeTableCell& cell) = 0;
    virtual void copyButtonClickedForCell(VoruzaColorExploreThemeTableCell& cell) = 0;
    virtual void deleteButtonClickedForCell(VoruzaColorExploreThemeTableCell& cell) = 0;
    virtual void bcViewTapped() = 0;
};

// One community theme: the colour strip over a background with its title, author and the edit and copy
// buttons, and after a copy a confirmation that fades in over the strip, stays a second and fades out.
class VoruzaColorExploreThemeTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "exploreThemeCell";
    static constexpr double kFadeTime = 0.4;
    static constexpr double kShownTime = 1.0;
    // The storyboard's prototype: laid out, then awakeFromNib.
    static std::shared_ptr<VoruzaColorExploreThemeTableCell> prototype();
    // initWithStyle:reuseIdentifier:: no outlets, no recognisers, no confirmation label.
    static std::shared_ptr<VoruzaColorExploreThemeTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                           const std::string& reuseIdentifier);
    ~VoruzaColorExploreThemeTableCell() override;
    const char* className() const override { return "VoruzaColorExploreThemeTableCell"; }
    void awakeFromNib() override;
    bool canBecomeFirstResponder() const override { return true; }

    std::shared_ptr<VoruzaColorExploreThemeTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorExploreThemeTableCellDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    // Outlets.
    std::shared_ptr<ui::View> expandedTheme;
    std::vector<std::shared_ptr<ui::View>> swatches;
    ui::LayoutConstraintPtr themeConstraint() const { return themeConstraint_.lock(); }
    std::shared_ptr<ui::Label> themeTitleLabel, themeAuthorLabel;
    std::shared_ptr<ui::Button> editButton, themeCopyButton;
    std::shared_ptr<ui::View> backGroundEmptyView;
    std::shared_ptr<ui::Label> themeCopiedLabel;

    void themeSwipeHandleLeft(ui::GestureRecognizer& recognizer);
    void themeSwipeHandleRight(ui::GestureRecognizer& recognizer);
    void themeTapHandle(ui::GestureRecognizer& recognizer);
    void bcViewTapHandle(ui::GestureRecognizer& recognizer);
    void editButtonClicked();
    void copyButtonClicked();
    void deleteButtonClicked();
    void addGestureRecognizerToBackGroundView(const std::shared_ptr<ui::View>& view);
    void addGestureRecognizerToTheme(const std::shared_ptr<ui::View>& view);
    void addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& view);
    void showCopiedThemeLabel(const std::string& destinationName);
    void hideThemeCopiedLabel();

protected:
    friend class ui::View;
    VoruzaColorExploreThemeTableCell() = default;

private:
    std::weak_ptr<VoruzaColorExploreThemeTableCellDelegate> delegate_;
    std::weak_ptr<ui::LayoutConstraint> themeConstraint_;
};
