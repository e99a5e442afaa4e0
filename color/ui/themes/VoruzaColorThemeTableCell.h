#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

class VoruzaColorThemeTableCell;

// What a theme row tells its list.
class VoruzaColorThemeTableCellDelegate {
public:
    virtual ~VoruzaColorThemeTableCellDelegate() = default;
    // Yes for a swipe to the left, no for one to the right.
    virtual void cellSelected(bool selected, VoruzaColorThemeTableCell& withCell) = 0;
    virtual void editButtonClickedForCell(VoruzaColorThemeTableCell& cell) = 0;
    virtual void deleteButtonClickedForCell(VoruzaColorThemeTableCell& cell) = 0;
    virtual void swatchTappedForCell(VoruzaColorThemeTableCell& cell, long andSelectedIndex) = 0;
    virtual void bcViewTapped() = 0;
};

// One theme of a list: a strip of its colours over a background with its title, author and the edit and
// delete buttons, which the list uncovers by moving the strip. It reports touches and holds no theme.
class VoruzaColorThemeTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "themeCell";
    // The storyboard's prototype: laid out, then awakeFromNib.
    static std::shared_ptr<VoruzaColorThemeTableCell> prototype(const std::string& reuseIdentifier = kReuseIdentifier);
    // initWithStyle:reuseIdentifier:, the platform's cell alone: no outlets, no recognisers.
    static std::shared_ptr<VoruzaColorThemeTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                    const std::string& reuseIdentifier);
    const char* className() const override { return "VoruzaColorThemeTableCell"; }

    void awakeFromNib() override;
    bool canBecomeFirstResponder() const override { return true; }

    std::shared_ptr<VoruzaColorThemeTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorThemeTableCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Outlets.
    std::shared_ptr<ui::View> expandedTheme;
    std::shared_ptr<ui::Label> themeTitleLabel, themeAuthorLabel;
    std::shared_ptr<ui::Button> deleteButton, editButton;
    std::vector<std::shared_ptr<ui::View>> swatches;
    std::shared_ptr<ui::View> backGroundEmptyView;
    ui::LayoutConstraintPtr themeConstraint() const { return themeConstraint_.lock(); }

    void addGestureRecognizerToBackGroundView(const std::shared_ptr<ui::View>& view);
    void addGestureRecognizerToTheme(const std::shared_ptr<ui::View>& view);
    void addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& view);
    void themeSwipeHandleLeft(ui::GestureRecognizer& recognizer);
    void themeSwipeHandleRight(ui::GestureRecognizer& recognizer);
    void themeTapHandle(ui::GestureRecognizer& recognizer);
    void bcViewTapHandle(ui::GestureRecognizer& recognizer);
    void editButtonClicked();
    void deleteButtonClicked();

protected:
    friend class ui::View;
    VoruzaColorThemeTableCell() = default;

private:
    std::weak_ptr<VoruzaColorThemeTableCellDelegate> delegate_;
    // Kept alive by the view it is installed on.
    std::weak_ptr<ui::LayoutConstraint> themeConstraint_;
};
