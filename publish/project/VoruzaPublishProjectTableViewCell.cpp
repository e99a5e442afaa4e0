/*
 * Draws one module of the project table, either as a picture or as an embed's panel with icon and
 * caption. The table asks for a row's height first, then setObject stores the module, fills the
 * image view or the caption and asks for layout, and layoutSubviews picks the edit or the preview
 * arrangement from the module's own flag. The row height and the preview layout share the same
 * margins, so a change to one has to be made in the other. Button taps go to a weakly held
 * delegate; the cell never changes the module itself.
 */
#include "publish/project/VoruzaPublishProjectTableViewCell.h"

#include "platform/foundation/text/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/ImageHeader.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TextView.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishProjectTableItem.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageView.h"

#include <cmath>

namespace {

constexpr double kEditRowHeight = 75;
// Preview height of an image module that has no path or whose file header yields no size.
constexpr double kUnreadableImageRowHeight = 162;
constexpr double kEmbedRowHeight = 182;
const cg::Color kEmbedPanelColor{0xED / 255.0, 0xF0 / 255.0, 0xF1 / 255.0, 1};
const cg::Color kCaptionColor{0xA2 / 255.0, 0xA1 / 255.0, 0xA1 / 255.0, 1};

// Falls back to the system font of the same size when the named font is not available, so callers
// get a usable font either way.
cg::Font font(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

// One device pixel in points: a scale of 2 gives 0.5. The lower bound of 1 keeps a scale of 0 from
// dividing by zero.
double hairline()
{
    return 1 / std::max(1.0, ui::Screen::mainScreen()->scale());
}

// An embed with a picture of its own is laid out like an image. The row height goes by the type
// alone, so such an embed keeps the 182-point preview row and its picture is fitted into it.
bool isImage(const VoruzaPublishProjectTableItem& item)
{
    return item.type == VoruzaPublishProjectModuleType::Image ||
           (item.type == VoruzaPublishProjectModuleType::Embed && item.imagePath);
}

} // namespace

std::shared_ptr<VoruzaPublishProjectTableViewCell>
VoruzaPublishProjectTableViewCell::create(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<VoruzaPublishProjectTableViewCell>();
    cell->setUpKitCell(style, reuseIdentifier);
    // The image view is made here and not lazily, because setObject and both layouts use it
    // without a null test.
    cell->imageView_ = GXImageView::create();
    cell->imageView_->setShowsLoadingIndicator(true);
    cell->imageView_->setAnimateInOnLoad(true);
    cell->imageView_->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->imageView_);
    // A picture turned by its transform can reach past the row while it animates; clipping keeps
    // it off the neighbouring rows.
    cell->setClipsToBounds(true);
    return cell;
}

// Edit mode is tested first, so those rows never touch the file. A null object or an embed gets
// the embed height.
double VoruzaPublishProjectTableViewCell::tableViewRowHeightForObject(ui::TableView& table, const GXRowObject& object)
{
    auto* item = dynamic_cast<VoruzaPublishProjectTableItem*>(object.get());
    if (item && item->isEditMode())
        return kEditRowHeight;
    if (!item || item->type != VoruzaPublishProjectModuleType::Image)
        return kEmbedRowHeight;
    const auto size = item->imagePath ? cg::imagePixelSizeOfFile(*item->imagePath) : std::nullopt;
    if (!size)
        return kUnreadableImageRowHeight;
    // For a table 362 wide, the side margins take 31 each and leave 300. A 600 by 400 image then
    // needs 300 * 400 / 600 = 200, plus the top margin of 20, so 220.
    const double width = table.bounds().width();
    const double content = width - 2 * width * double(kVoruzaPublishProjectImageHMarginFactor);
    // An odd number of quarter turns gets a square area, 300 by 300 in that example, in which the
    // fitted picture stays inside whichever way it lies. The count can be negative and -1 % 2 is
    // -1, hence the test against 0 and not 1.
    if (item->quarterTurns() % 2 != 0)
        return content + kVoruzaPublishProjectImageVMargin;
    return content * double(size->height) / double(size->width) + kVoruzaPublishProjectImageVMargin;
}

// Runs on every setObject and skips lines that exist, so a reused cell does not collect more of
// them. Both layouts rely on the two lines being there.
void VoruzaPublishProjectTableViewCell::makeSeparators()
{
    for (auto* line : {&horizontalSeparator_, &verticalSeparator_}) {
        if (*line)
            continue;
        *line = ui::View::create();
        (*line)->setUserInteractionEnabled(false);
        (*line)->setBackgroundColor(FolivoColor::sdkHairlineColor());
        addSubview(*line);
    }
}

const std::shared_ptr<ui::View>& VoruzaPublishProjectTableViewCell::embedBg()
{
    if (!embedBg_) {
        embedBg_ = ui::View::create();
        embedBg_->setBackgroundColor(kEmbedPanelColor);
        // Index 0 puts the panel behind the image view, which was added earlier and shows the icon
        // on top of it.
        contentView()->insertSubview(embedBg_, 0);
    }
    return embedBg_;
}

const std::shared_ptr<ui::TextView>& VoruzaPublishProjectTableViewCell::embedDetails()
{
    if (!embedDetails_) {
        embedDetails_ = ui::TextView::create();
        embedDetails_->setBackgroundColor(cg::Color{0, 0, 0, 0});
        embedDetails_->setScrollEnabled(false);
        embedDetails_->setEditable(false);
        embedDetails_->setSelectable(false);
        // Without insets the size measured in the layouts is not enlarged by padding.
        embedDetails_->setTextContainerInset({0, 0, 0, 0});
        contentView()->addSubview(embedDetails_);
    }
    return embedDetails_;
}

// The kind of button is fixed when it is first made, so setUseImageSDKForEditing has to be called
// before the first edit-mode layout. The layout reads the same flag to place the button.
const std::shared_ptr<ui::Button>& VoruzaPublishProjectTableViewCell::rotateButton()
{
    if (rotateButton_)
        return rotateButton_;
    rotateButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    auto self = std::static_pointer_cast<VoruzaPublishProjectTableViewCell>(shared_from_this());
    if (useImageSDKForEditing_) {
        rotateButton_->setTitle(
            GXLocalizedStringFromBundle("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_PRAXEL_IMAGE_EDIT_BUTTON_TITLE", "Edit",
                                        VoruzaPublish::bundle()),
            ui::ControlStateNormal);
        rotateButton_->setTitleColor(FolivoColor::sdkTintColor(), ui::ControlStateNormal);
        rotateButton_->titleLabel()->setFont(font("VoruzaClean-Light", 15));
        rotateButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishProjectTableViewCell::didTapEdit);
    } else {
        rotateButton_->setImage(ui::imageNamed("publish_icon_rotate", VoruzaPublish::bundle()), ui::ControlStateNormal);
        rotateButton_->setAccessibilityLabel(std::string("Rotate"));
        rotateButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishProjectTableViewCell::didTapRotate);
    }
    contentView()->addSubview(rotateButton_);
    return rotateButton_;
}

void VoruzaPublishProjectTableViewCell::setObject(const std::shared_ptr<VoruzaPublishProjectTableItem>& item)
{
    GXTableViewCell::setObject(item);
    module_ = item;
    makeSeparators();
    imageView_->setTransform(cg::AffineTransform());
    if (!item) {
        imageView_->setUrlPath(std::nullopt);
        return;
    }
    if (isImage(*item)) {
        // Going through an empty path makes the same path load again, which matters once a file
        // has been rewritten in place.
        imageView_->setUrlPath(std::nullopt);
        imageView_->setUrlPath(item->imagePath);
        imageView_->setTransform(cg::AffineTransform::rotation(item->rotationRadiansAdjustment));
    } else {
        (void)embedBg();
        const bool pad = isPad();
        // The caption is 10 points in the small edit square; in preview it is 15 on a pad and 12
        // elsewhere.
        const double captionSize = item->isEditMode() ? 10 : (pad ? 15 : 12);
        cg::ParagraphStyle paragraph;
        paragraph.alignment = cg::TextAlignment::Center;
        paragraph.lineHeightMultiple = 1.35;
        cg::TextAttributes base;
        base.font = font("VoruzaClean-Regular", captionSize);
        base.foregroundColor = kCaptionColor;
        base.paragraphStyle = paragraph;
        const std::string caption =
            ns::formatLocalized(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_PUBLISH_PROJECT_TABLECELL_EMBED", "Embed %d",
                                                            VoruzaPublish::bundle()),
                                "Embed %d", {long(item->embedSequence)});
        cg::MutableAttributedString text(caption, base);
        if (item->embedHost) {
            cg::TextAttributes host = base;
            host.font = font("VoruzaClean-Light", pad ? 13 : 11);
            text.appendAttributedString(cg::AttributedString("\n", base));
            text.appendAttributedString(cg::AttributedString(*item->embedHost, host));
        }
        embedDetails()->setAttributedText(text);
        // Drops the picture a reused cell may still show or be loading. The icon is set later by
        // the layout, since its size depends on the mode.
        imageView_->setUrlPath(std::nullopt);
    }
    setNeedsLayout();
}

void VoruzaPublishProjectTableViewCell::didTapEdit()
{
    if (auto d = delegate())
        d->editImageInCell(*this);
}

void VoruzaPublishProjectTableViewCell::didTapRotate()
{
    if (auto d = delegate())
        d->rotateImageInCell(*this);
}

void VoruzaPublishProjectTableViewCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    if (!module_)
        return;
    // The turned image view is placed by its untransformed frame.
    const cg::AffineTransform turn = imageView_->transform();
    // A frame set while a rotation is applied does not describe the view's own bounds, so the turn
    // is taken off for the layout and put back after it.
    imageView_->setTransform(cg::AffineTransform());
    if (module_->isEditMode())
        layoutEditMode();
    else
        layoutPreviewMode();
    imageView_->setTransform(turn);
}

void VoruzaPublishProjectTableViewCell::layoutEditMode()
{
    contentView()->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    const ui::Rect content = contentView()->bounds();
    // Leaves 8 points above and below: a content height of 75 gives a 59-point square.
    const double s = content.height() - 16;
    if (isImage(*module_)) {
        imageView_->setFrame({8, 8, s, s});
        auto button = rotateButton();
        button->setHidden(false);
        if (useImageSDKForEditing_) {
            // The title's width varies with the language, so the button is measured first and then
            // placed with its right edge 20 points from the content's edge.
            button->sizeToFit();
            const ui::Size size = button->frame().size;
            button->setFrame({content.width() - 20 - size.width, std::floor((content.height() - size.height) / 2),
                              size.width, size.height});
        } else {
            button->setFrame({content.width() - 80, 3, 60, 60});
        }
        // Views of the other kind are collapsed to an empty frame, and tested first so that layout
        // does not create them just to hide them.
        if (embedBg_)
            embedBg_->setFrame({});
        if (embedDetails_)
            embedDetails_->setFrame({});
    } else {
        embedBg()->setFrame({8, 8, s, s});
        imageView_->setImage(ui::imageNamed("icon_embed", VoruzaPublish::bundle()));
        // A missing icon counts as size zero, and the caption then moves up into its place.
        const ui::Size icon = imageView_->image().isNull() ? ui::Size{} : imageView_->image().size();
        const ui::Rect panel = embedBg_->frame();
        imageView_->setFrame(
            {std::floor(panel.minX() + (panel.width() - icon.width) / 2), panel.minY() + 6, icon.width, icon.height});
        // The caption starts one point above the icon's bottom edge and runs to the panel's. With
        // the panel at 8 to 67 and an icon 24 high, the icon ends at 38, the text starts at 37 and
        // is 59 - 29 = 30 high.
        const double top = imageView_->frame().maxY() - 1;
        const ui::Size fit = embedDetails()->sizeThatFits({panel.width(), panel.maxY() - top});
        embedDetails_->setFrame({std::floor(panel.minX() + (panel.width() - fit.width) / 2), top, fit.width,
                                 panel.height() - (top - panel.minY())});
        if (rotateButton_)
            rotateButton_->setFrame({});
    }
    const double line = hairline();
    // The lines are subviews of the cell, so they are placed by the content view's frame and not
    // its bounds.
    horizontalSeparator_->setFrame({0, contentView()->frame().maxY() - line, bounds().width(), line});
    verticalSeparator_->setFrame(
        {contentView()->frame().minX() + content.width() - 12, contentView()->frame().minY(), line, content.height()});
}

void VoruzaPublishProjectTableViewCell::layoutPreviewMode()
{
    contentView()->setBackgroundColor(cg::Color{0, 0, 0, 0});
    const ui::Rect content = contentView()->bounds();
    const double m = content.width() * 31 / 362;
    // The inverse of the row height's sums: a row of 220 leaves 200 for the picture, and an
    // embed's row of 182 leaves 162 for its panel.
    const double w = bounds().width() - 2 * m, h = bounds().height() - kVoruzaPublishProjectImageVMargin;
    if (rotateButton_)
        rotateButton_->setFrame({});
    horizontalSeparator_->setFrame({});
    verticalSeparator_->setFrame({});
    if (isImage(*module_)) {
        imageView_->setFrame({m, kVoruzaPublishProjectImageVMargin, w, h});
        if (embedBg_)
            embedBg_->setFrame({});
        if (embedDetails_)
            embedDetails_->setFrame({});
        return;
    }
    embedBg()->setFrame({m, kVoruzaPublishProjectImageVMargin, w, h});
    imageView_->setImage(ui::imageNamed("icon_embed_large", VoruzaPublish::bundle()));
    const ui::Size icon = imageView_->image().isNull() ? ui::Size{} : imageView_->image().size();
    imageView_->setFrame({std::floor((content.width() - icon.width) / 2),
                          std::floor((content.height() - icon.height) / 2), icon.width, icon.height});
    // The height of 1000 is only a generous limit; the height used is the one the text itself
    // needs.
    const ui::Size fit = embedDetails()->sizeThatFits({w, 1000});
    embedDetails_->setFrame(
        {std::floor((content.width() - fit.width) / 2), imageView_->frame().maxY() + 16, w, fit.height});
}
