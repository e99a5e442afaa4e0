#pragma once

#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VoruzaColorSwatchTableCell;

// What a swatch row tells its list.
class VoruzaColorSwatchTableCellDelegate {
public:
    virtual ~VoruzaColorSwatchTableCellDelegate() = default;
    virtual void colorSwatchTappedForCell(VoruzaColorSwatchTableCell& cell, long andSelectedIndex) = 0;
    virtual void deleteButtonClickedForCell(VoruzaColorSwatchTableCell& cell, long andSelectedIndex) = 0;
    // Declared for the lists; this row never sends them.
    virtual void cellSelected(bool, VoruzaColorSwatchTableCell&) {}
    virtual void editButtonClickedForCell(VoruzaColorSwatchTableCell&) {}
};

// A row of five swatch slots. The list fills the slots; a long press on a filled one shows that slot's
// delete badge (its first two image views) and tells the list, which hides it again with hideDeleteIcon.
class VoruzaColorSwatchTableCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "swatchCell";
    static constexpr long kNoSlot = -1;
    // The storyboard's prototype: laid out, then awakeFromNib.
    static std::shared_ptr<VoruzaColorSwatchTableCell> prototype(const std::string& reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<VoruzaColorSwatchTableCell> initWithStyle(ui::TableViewCellStyle style,
                                                                     const std::string& reuseIdentifier);
    const char* className() const override { return "VoruzaColorSwatchTableCell"; }

    void awakeFromNib() override;
    bool canBecomeFirstResponder() const override { return true; }

    std::shared_ptr<VoruzaColorSwatchTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorSwatchTableCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Outlets: the slots in order, held by their container.
    std::shared_ptr<ui::View> cell(long slot) const;
    std::shared_ptr<ui::View> cell0() const { return cell(0); }
    std::shared_ptr<ui::View> cell4() const { return cell(4); }
    std::vector<ui::LayoutConstraintPtr> swatchheightWidthConstraints;
    std::vector<ui::LayoutConstraintPtr> swatchCellHorizontalConstraints;
    std::vector<ui::LayoutConstraintPtr> swatchCellVerticalConstraints;

    unsigned long enabledSwatches() const { return enabledSwatches_; }
    void setEnabledSwatches(unsigned long count) { enabledSwatches_ = count; }
    bool deleteMenuShown() const { return deleteMenuShown_; }
    std::int64_t indexOfdeletButton() const { return indexOfdeletButton_; }

    void addGestureRecognizerToSwatch(const std::shared_ptr<ui::View>& view);
    void themeTapHandle(ui::GestureRecognizer& recognizer);
    void longPressHandle(ui::GestureRecognizer& recognizer);
    void hideDeleteIcon();

protected:
    friend class ui::View;
    VoruzaColorSwatchTableCell() = default;

private:
    void setBadgeHidden(long slot, bool hidden);

    std::weak_ptr<VoruzaColorSwatchTableCellDelegate> delegate_;
    std::vector<std::weak_ptr<ui::View>> slots_;
    unsigned long enabledSwatches_ = 0;
    bool deleteMenuShown_ = false;
    std::int64_t indexOfdeletButton_ = kNoSlot;
};
