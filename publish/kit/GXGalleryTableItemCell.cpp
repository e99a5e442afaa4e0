/*
 * Draws a gallery row as a bordered box behind a cover and a title, and shows a press by tinting
 * the box and dimming the cover. The cover view comes from a maker shared by all cells and is made
 * in create(), so the other methods use it without a null test; the box, title and lock icon are
 * made on first use. Setters only store values and ask for layout, and layoutSubviews turns them
 * into frames. Touches set the pressed look, and lift() takes it back.
 */
#include "publish/kit/GXGalleryTableItemCell.h"

#include "platform/ca/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/kit/base/GXLocalization.h"

#include <cmath>

namespace {

constexpr ui::Color rgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

// Without a maker the default name describes what makeCoverView falls back to, so the name and the
// view agree.
struct CoverClass {
    std::string name = "GXImageView";
    GXGalleryTableItemCell::CoverViewMaker maker;
};

CoverClass& coverClass()
{
    static CoverClass registered; // main thread only, as every kit view
    return registered;
}

// One screen pixel in points: a scale of 2 gives 0.5.
double devicePixel()
{
    return 1 / ui::Screen::mainScreen()->scale();
}

} // namespace

void GXGalleryTableItemCell::registerCoverViewClass(const std::string& className, CoverViewMaker maker)
{
    // Without a maker the given name is dropped as well, which restores the default pair.
    if (!maker) {
        coverClass() = CoverClass{};
        return;
    }
    coverClass() = CoverClass{className, std::move(maker)};
}

std::string GXGalleryTableItemCell::coverViewClassName()
{
    return coverClass().name;
}

std::shared_ptr<GXImageView> GXGalleryTableItemCell::makeCoverView()
{
    const auto& registered = coverClass();
    // A maker that returns null also falls back to GXImageView, so a cell does not end up without
    // a cover.
    auto view = registered.maker ? registered.maker() : nullptr;
    return view ? view : GXImageView::create();
}

std::shared_ptr<GXGalleryTableItemCell> GXGalleryTableItemCell::create(ui::TableViewCellStyle,
                                                                       const std::string& reuseIdentifier)
{
    auto cell = make<GXGalleryTableItemCell>();
    cell->setUpKitCell(ui::TableViewCellStyle::Value2, reuseIdentifier);
    cell->coverImageView_ = makeCoverView();
    cell->coverImageView_->setLoadingColor(rgb(240, 240, 240));
    cell->coverImageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFill);
    cell->coverImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    // An aspect-filled picture can be larger than its frame; clipping keeps it from covering the
    // title.
    cell->coverImageView_->setClipsToBounds(true);
    cell->coverImageView_->setUserInteractionEnabled(false);
    cell->contentView()->addSubview(cell->coverImageView_);
    return cell;
}

const std::shared_ptr<ui::View>& GXGalleryTableItemCell::bgView()
{
    if (!bgView_) {
        bgView_ = ui::View::create();
        bgView_->layer()->setBorderWidth(devicePixel());
        bgView_->layer()->setBorderColor(rgb(218, 218, 218));
        bgView_->setUserInteractionEnabled(false);
        // The box can be made after the cover and title, so it goes in at index 0 to stay behind
        // them.
        contentView()->insertSubview(bgView_, 0);
    }
    return bgView_;
}

const std::shared_ptr<ui::Label>& GXGalleryTableItemCell::titleLabel()
{
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setBackgroundColor(ui::Color{0, 0, 0, 0});
        titleLabel_->setTextAlignment(cg::TextAlignment::Left);
        // 0 means no limit on lines, so the title wraps when layoutSubviews fits it to a width.
        titleLabel_->setNumberOfLines(0);
        contentView()->addSubview(titleLabel_);
    }
    return titleLabel_;
}

const std::shared_ptr<ui::ImageView>& GXGalleryTableItemCell::privateLockIcon()
{
    if (!privateLockIcon_) {
        privateLockIcon_ = ui::ImageView::create(ui::imageNamed("icon_lock_grey.png", GXKitBundle::bundle()));
        contentView()->addSubview(privateLockIcon_);
    }
    return privateLockIcon_;
}

void GXGalleryTableItemCell::setCellPadding(const ui::EdgeInsets& padding)
{
    cellPadding_ = padding;
    setNeedsLayout();
}

void GXGalleryTableItemCell::setCoverImageRect(const ui::Rect& rect)
{
    coverImageRect_ = rect;
    setNeedsLayout();
}

void GXGalleryTableItemCell::itemDidChange()
{
    if (!item())
        return;     // taken for reuse
    (void)bgView(); // made with the first item; the reference is kept by the cell
    setSelectedBackgroundView(ui::ImageView::create());
    setAccessoryType(ui::TableViewCellAccessoryType::None);
}

void GXGalleryTableItemCell::prepareForReuse()
{
    // Drops the old row's cover address. The title, padding and cover rectangle are not reset
    // here, so the owner has to set them for the next row.
    coverImageView_->setUrlPath(std::nullopt);
    GXTableViewCell::prepareForReuse();
}

void GXGalleryTableItemCell::layoutSubviews()
{
    // The base class goes first, because the frames below are worked out from the content view's
    // bounds.
    GXTableViewCell::layoutSubviews();
    const ui::EdgeInsets& p = cellPadding_;
    const ui::Rect& c = coverImageRect_;
    const double h = devicePixel();
    const ui::Rect content = contentView()->bounds();
    const double W = content.width() - p.left - p.right, H = content.height() - p.top - p.bottom;
    // The box is one pixel larger on each side, so its border runs just outside the padded area.
    // Content of 320 by 100 with a padding of 10 at scale 2 gives W 300, H 80 and the box {9.5,
    // 9.5, 301, 81}. The pointer is tested so that layout does not create the box.
    if (bgView_)
        bgView_->setFrame({p.left - h, p.top - h, W + 2 * h, H + 2 * h});
    coverImageView_->setFrame({p.left + c.origin.x, p.top + c.origin.y, c.size.width, c.size.height});
    if (titleLabel_) {
        ui::Rect title = titleLabel_->frame();
        title.size.width = W - c.size.width - p.left - p.right;
        titleLabel_->setFrame(title);
        // Fits the height to the width just set. The label is then placed from the cover's right
        // edge, so the cover's frame must already be set: a cover from 10 to 90 puts the title at
        // 100.
        titleLabel_->sizeToFit();
        const ui::Size fitted = titleLabel_->frame().size;
        titleLabel_->setFrame({coverImageView_->frame().maxX() + 10, p.top + 6, fitted.width, fitted.height});
    }
    if (showingDeleteConfirmation()) {
        const auto& button = deleteConfirmationButton();
        ui::Rect f = button->frame();
        f.origin.x -= 6;
        f.origin.y = std::floor(contentView()->center().y - f.size.height / 2);
        button->setFrame(f);
    }
}

void GXGalleryTableItemCell::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    GXTableViewCell::touchesBegan(touches, event);
    // Painted after the base call, so the pressed colour outlasts a setHighlighted made during it.
    bgView()->setBackgroundColor(rgb(241, 241, 241));
    coverImageView_->setAlpha(0.75);
}

// Both ways a touch can finish call this; without it in touchesCancelled, a press the system takes
// over would leave the cover dimmed.
void GXGalleryTableItemCell::lift()
{
    bgView()->setBackgroundColor(rgb(253, 253, 253));
    coverImageView_->setAlpha(1);
}

void GXGalleryTableItemCell::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    GXTableViewCell::touchesEnded(touches, event);
    lift();
}

void GXGalleryTableItemCell::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    GXTableViewCell::touchesCancelled(touches, event);
    lift();
}

void GXGalleryTableItemCell::setHighlighted(bool highlighted, bool animated)
{
    GXTableViewCell::setHighlighted(highlighted, animated);
    // The resting colour is painted whether the highlight goes on or off; the cover's dimming is
    // left to the touch methods.
    bgView()->setBackgroundColor(rgb(253, 253, 253));
}

void GXGalleryTableItemCell::setSelected(bool selected, bool animated)
{
    GXTableViewCell::setSelected(selected, animated);
    // Outside editing, a selection leaves the box colour as it is. The paint follows the base
    // call, so it prevails over a colour set there.
    if (isEditing())
        bgView()->setBackgroundColor(rgb(253, 253, 253));
}
