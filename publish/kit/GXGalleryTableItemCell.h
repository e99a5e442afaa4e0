#pragma once

#include "publish/kit/GXTableViewCell.h"

#include <functional>
#include <memory>
#include <string>

class GXImageView;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A gallery row: a cover and a title in a box with a one-pixel border. The owner sets the title, the lock
// icon's place, the cover's address, the padding and the cover's rectangle.
class GXGalleryTableItemCell : public GXTableViewCell {
public:
    // Whatever style is asked for, the cell is of the two-label style.
    static std::shared_ptr<GXGalleryTableItemCell> create(ui::TableViewCellStyle style,
                                                          const std::string& reuseIdentifier);
    const char* className() const override { return "GXGalleryTableItemCell"; }

    // The cover views of every gallery cell, by class name: an image view of the kit or a subclass. The zoomable
    // image view registers itself here at start-up; none registered (or an empty maker) gives GXImageView.
    using CoverViewMaker = std::function<std::shared_ptr<GXImageView>()>;
    static void registerCoverViewClass(const std::string& className, CoverViewMaker maker);
    [[nodiscard]] static std::string coverViewClassName();
    [[nodiscard]] static std::shared_ptr<GXImageView> makeCoverView();

    const std::shared_ptr<ui::View>& bgView();
    const std::shared_ptr<GXImageView>& coverImageView() const { return coverImageView_; }
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::ImageView>& privateLockIcon();

    const ui::EdgeInsets& cellPadding() const { return cellPadding_; }
    void setCellPadding(const ui::EdgeInsets& padding);
    const ui::Rect& coverImageRect() const { return coverImageRect_; }
    void setCoverImageRect(const ui::Rect& rect);

    void prepareForReuse() override;
    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;

protected:
    friend class ui::View;
    GXGalleryTableItemCell() = default;

    // A new item resets the selection background and the accessory; the same item again changes nothing.
    void itemDidChange() override;

private:
    void lift();

    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<GXImageView> coverImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> privateLockIcon_;
    ui::EdgeInsets cellPadding_;
    ui::Rect coverImageRect_;
};
