#pragma once

#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableViewCell.h"

#include <array>
#include <memory>

namespace ui {
class Button;
class Label;
} // namespace ui
class VoruzaTintaraPaletteTableViewCell;

// What the palette's rows and the search screen's pull cells tell; every operation is optional.
class VoruzaTintaraPaletteTableViewCellDelegate {
public:
    virtual ~VoruzaTintaraPaletteTableViewCellDelegate() = default;
    virtual void scrollingCellViewDidBeginScrolling(ui::View& /*cell*/) {}
    virtual void scrollingCellViewDidChangePullOffset(ui::View& /*cell*/, double /*offset*/) {}
    virtual void scrollingCellViewDidEndScrolling(ui::View& /*cell*/) {}
    virtual void scrollingCellDidOpen(ui::View& /*cell*/) {}
    virtual void scrollingCellDidClose(ui::View& /*cell*/) {}
    virtual bool implementsButtonThemeDelete() const { return false; }
    virtual void buttonThemeDelete(VoruzaTintaraPaletteTableViewCell& /*cell*/, ui::Button& /*sender*/) {}
};

// A palette row: the theme's name and author over a strip of its five colours, which slides aside to uncover
// the delete button. The strip follows two constraints: the first bar's width and the strip's distance from
// the row's trailing edge (66 and 0 closed, 13 and 264 open).
class VoruzaTintaraPaletteTableViewCell : public ui::TableViewCell {
public:
    static constexpr double kClosedFirstWidth = 66;
    static constexpr double kClosedTrailing = 0;
    static constexpr double kOpenFirstWidth = 13;
    static constexpr double kOpenTrailing = 264;

    static std::shared_ptr<VoruzaTintaraPaletteTableViewCell> create(const std::string& reuseIdentifier);
    const char* className() const override { return "VoruzaTintaraPaletteTableViewCell"; }

    std::shared_ptr<ui::Label> labelThemeName() const { return name_.lock(); }
    std::shared_ptr<ui::Label> labelThemeCreatedBy() const { return author_.lock(); }
    std::shared_ptr<ui::View> viewContainingSqueezableViews() const { return strip_.lock(); }
    // 1 to 5, left to right.
    std::shared_ptr<ui::View> viewSwatch(int number) const;
    std::shared_ptr<ui::View> viewContainingChoiceUnderColors() const { return choice_.lock(); }
    std::shared_ptr<ui::Button> buttonDeleteTheme() const { return delete_.lock(); }
    const ui::LayoutConstraintPtr& constraintView1Width() const { return firstWidth_; }
    const ui::LayoutConstraintPtr& constraintViewContainingColorsTrailingSpace() const { return trailing_; }
    std::shared_ptr<VoruzaTintaraPaletteTableViewCellDelegate> delegateTintaraPaletteTableViewCell() const
    {
        return delegate_.lock();
    }
    void setDelegateTintaraPaletteTableViewCell(std::weak_ptr<VoruzaTintaraPaletteTableViewCellDelegate> d)
    {
        delegate_ = std::move(d);
    }

    // The delete button.
    void buttonDeleteCell();
    void prepareForReuse() override;
    void awakeFromNib() override;

protected:
    friend class ui::View;
    VoruzaTintaraPaletteTableViewCell() = default;

private:
    void build();
    std::weak_ptr<ui::Label> name_, author_;
    std::weak_ptr<ui::View> strip_, choice_;
    std::array<std::weak_ptr<ui::View>, 5> swatches_;
    std::weak_ptr<ui::Button> delete_;
    ui::LayoutConstraintPtr firstWidth_, trailing_;
    std::weak_ptr<VoruzaTintaraPaletteTableViewCellDelegate> delegate_;
};
