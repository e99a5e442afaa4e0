/*
 * Lays out a picture with a caption below it and keeps the name and text that were last set beside
 * the views that show them. The setters need the views that initWithFrame creates, and reuse
 * empties both again.
 */
#include "sharedui/rows/OGQSettingsMenuSocialCell.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQViewConstants.h"

std::shared_ptr<OGQSettingsMenuSocialCell> OGQSettingsMenuSocialCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQSettingsMenuSocialCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->imageView_ = ui::ImageView::create();
    cell->imageView_->setFrame({0, 15, frame.width(), frame.height() - 15});
    // Draws the picture unscaled at the top edge, so it is not stretched to the view's size.
    cell->imageView_->setContentMode(ui::ViewContentMode::Top);
    cell->imageView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                          ui::ViewAutoresizingFlexibleRightMargin |
                                          ui::ViewAutoresizingFlexibleTopMargin);
    cell->contentView()->addSubview(cell->imageView_);
    cell->label_ = ui::Label::create({0, 55, frame.width(), 20});
    cell->label_->setTextAlignment(cg::TextAlignment::Center);
    cell->label_->setTextColor(OGQSettingsConstants::textColor());
    cell->label_->setFont(OGQViewConstants::uiNormalFontWithSize(12));
    cell->label_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleLeftMargin |
                                      ui::ViewAutoresizingFlexibleTopMargin);
    cell->contentView()->addSubview(cell->label_);
    return cell;
}

void OGQSettingsMenuSocialCell::setText(std::string text)
{
    text_ = std::move(text);
    // Reads the member, since the parameter has just been moved from.
    label_->setText(text_);
}

void OGQSettingsMenuSocialCell::setImageName(std::string name)
{
    imageName_ = std::move(name);
    // An empty name clears the picture without looking up a resource.
    imageView_->setImage(imageName_.empty() ? cg::Image() : OGQResources::imageNamed(imageName_));
}

void OGQSettingsMenuSocialCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Cleared together with the picture, so that imageName() does not report the previous row's
    // picture.
    imageName_.clear();
    imageView_->setImage(cg::Image());
    setText("");
}
