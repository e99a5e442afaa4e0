/*
 * Provides the two kinds of cell in the brush menu: one shows a brush dictionary as a name over a
 * picture, the other is a fixed promotion with a store button. Their create functions set the
 * frame before the subviews are built, because the builders take their widths from the bounds. A
 * brush cell is filled by handing it a dictionary, which also loads the picture, and is coloured
 * by a separate call. The promotion cell reports a tap to analytics and to a weakly held delegate
 * before it opens the store page.
 */
#include "app/tools/BrushMenuCell.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/coaching/CoachingBrushesView.h"
#include "imagepanel/MYRUIImageHelpers.h"
#include "kit/Localization.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageNamed.h"

#include <cmath>

namespace {
// Places the divider only: it starts at 136 - 1 = 135, exactly where the thumbnail ends (35 +
// 100). The cell's real height comes from its frame, so the two have to be changed together.
constexpr double kCellHeight = 136;

cg::ParagraphStyle centred()
{
    cg::ParagraphStyle style;
    style.alignment = cg::TextAlignment::Center;
    return style;
}
} // namespace

std::shared_ptr<BrushMenuCell> BrushMenuCell::create(const ui::Rect& frame)
{
    auto cell = make<BrushMenuCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build();
    return cell;
}

void BrushMenuCell::build()
{
    // The subviews keep a 15 point margin on the left and run to the right edge: 305 points wide
    // in a cell of 320.
    const double w = bounds().width();
    brushName_ = ui::Label::create({15, 10, w - 15, 20});
    brushName_->setFont(ViewConstants::uiLightFontWithSize(16));
    brushName_->setTextColor(ui::Color{0, 0, 0, 1});
    contentView()->addSubview(brushName_);
    thumbView_ = ui::ImageView::create();
    thumbView_->setFrame({15, 35, w - 15, 100});
    thumbView_->setClipsToBounds(true);
    // Stretches the picture to the fixed 100 point height without keeping its proportions.
    thumbView_->setContentMode(ui::ViewContentMode::ScaleToFill);
    contentView()->addSubview(thumbView_);
    divider_ = ui::View::create({15, kCellHeight - 1, w - 15, ViewConstants::dividerSize()});
    divider_->setBackgroundColor(ViewConstants::dividerColor());
    contentView()->addSubview(divider_);
}

void BrushMenuCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    // The list may give the cell another width than the one it was built with, so the frames are
    // worked out again. They repeat the numbers in build, and a changed margin has to be changed
    // in both places.
    const double w = bounds().width();
    brushName_->setFrame({15, 10, w - 15, 20});
    thumbView_->setFrame({15, 35, w - 15, 100});
    divider_->setFrame({15, kCellHeight - 1, w - 15, ViewConstants::dividerSize()});
}

void BrushMenuCell::setBrushDictionary(ns::DictionaryPtr entry)
{
    brushDictionary_ = std::move(entry);
    // A null entry empties the name and returns before the thumbnail is touched; clearing the
    // picture is the work of prepareForReuse.
    if (!brushDictionary_) {
        isRGB_ = false;
        brushName_->setText(std::string());
        return;
    }
    const ns::Value& color = brushDictionary_->objectForKey("color");
    const std::string text = color.stringOr();
    // The value may be a number or text. The number 1 and the text "1" both give true; text that
    // does not start with a number is read by atoi as 0 and gives false.
    isRGB_ = color.isNumber() ? color.integerValue() == 1 : std::atoi(text.c_str()) == 1;
    brushName_->setText(brushDictionary_->objectForKey("title").stringOr());
    updateThumbnail();
}

void BrushMenuCell::updateThumbnail()
{
    if (!brushDictionary_)
        return;
    const std::string text = brushDictionary_->objectForKey("thumbnailURL").stringOr();
    if (text.empty())
        return;
    auto url = ns::URL::URLWithString(text);
    if (!url || !url->isFileURL())
        return;
    try {
        // The file is decoded on the calling thread, so a large picture holds up the list while
        // its cell is being filled.
        thumbView_->setImage(cg::decodeImageFile(url->path()));
    } catch (const std::exception& e) {
        // An unreadable thumbnail leaves the cell without one; the brush can still be chosen.
        ns::logError(std::string("brush thumbnail unreadable: ") + e.what());
    }
}

void BrushMenuCell::updateBrushColor(const std::optional<ui::Color>& color)
{
    brushName_->setTextColor(color ? ViewConstants::accentColor() : ui::Color{0, 0, 0, 1});
}

void BrushMenuCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // updateThumbnail leaves the view alone when the next brush has no usable file URL, so without
    // this the picture of the previous brush would stay. The name needs no clearing, as
    // setBrushDictionary sets it in either case.
    thumbView_->setImage(cg::Image());
    isRGB_ = false;
}

std::shared_ptr<BrushMenuUpsellCell> BrushMenuUpsellCell::create(const ui::Rect& frame)
{
    auto cell = make<BrushMenuUpsellCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    cell->createContentView(cell->bounds());
    return cell;
}

void BrushMenuUpsellCell::createContentView(const ui::Rect& bounds)
{
    const float W = float(bounds.width());
    const cg::Image icon = ui::imageNamed("brush_app_icon.png");
    if (!icon)
        ns::logError("missing image brush_app_icon.png");
    brushesAppIconView_ = ui::ImageView::create(icon);
    // An icon 75 wide in a cell of 320 gets x = floor(122.5) = 122. The texts and the badge are
    // stacked from this frame downwards.
    brushesAppIconView_->setFrame(
        {std::floor((W - float(icon.size().width)) / 2), 20, icon.size().width, icon.size().height});
    contentView()->addSubview(brushesAppIconView_);

    // Measures a text, centres its label at height y and returns the label, so that the next item
    // can be placed from its lower edge.
    auto place = [&](const std::string& text, const cg::Font& font, const cg::Color& colour, float width,
                     unsigned long options, double y) {
        cg::TextAttributes attributes;
        attributes.font = font;
        attributes.foregroundColor = colour;
        attributes.paragraphStyle = centred();
        const cg::AttributedString string(text, attributes);
        const cg::Rect measured = string.boundingRectWithSize({width, 1e6}, options);
        const cg::Size own = string.size();
        // With options set, the text is wrapped to the given width and that measure alone counts,
        // since the string's own size knows nothing of this width. With options zero, the smaller
        // of the two measures is used.
        const float w = std::ceil(float(options ? measured.width() : std::min(measured.width(), own.width)));
        const float h = std::ceil(float(options ? measured.height() : std::min(measured.height(), own.height)));
        auto label = ui::Label::create({std::floor((W - w) / 2), y, w, h});
        label->setNumberOfLines(0);
        label->setAttributedText(string);
        contentView()->addSubview(label);
        return label;
    };
    headingLabel_ = place(twk::LocalizeZString("$$$/BrushMenuController/BrushUpsell/Heading=Create Custom Brushes"),
                          ViewConstants::uiLightFontWithSize(24), ViewConstants::tourHeadingColor(), W, 0,
                          brushesAppIconView_->frame().maxY() + 25);
    // The width of 250 makes a long translation wrap instead of running to the cell's edges, and
    // the badge moves down with the label's height.
    descriptionLabel_ = place(twk::LocalizeZString("$$$/BrushMenuController/BrushUpsell/Body=Download the Setavo App "
                                                   "and\nCreate Your Own Brushes."),
                              ViewConstants::uiLightFontWithSize(16), ViewConstants::tourDescriptionColor(), 250,
                              cg::StringDrawingUsesLineFragmentOrigin, headingLabel_->frame().maxY() + 15);

    const cg::Image badge = MYRUIImageHelpers::appStoreBadgeImage();
    appStoreButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The same badge is set for the pressed and selected states, so the picture stays the same
    // under a touch.
    for (auto state : {ui::ControlStateNormal, ui::ControlStateHighlighted, ui::ControlStateSelected})
        appStoreButton_->setBackgroundImage(badge, state);
    appStoreButton_->setFrame({std::floor((W - float(badge.size().width)) / 2), descriptionLabel_->frame().maxY() + 40,
                               badge.size().width, badge.size().height});
    appStoreButton_->setAccessibilityLabel(std::string("brushUpsellStoreButton"));
    auto self = std::static_pointer_cast<BrushMenuUpsellCell>(shared_from_this());
    appStoreButton_->addTarget(ns::Selector::weak(self, "onAppStoreButton:", &BrushMenuUpsellCell::onAppStoreButton),
                               ui::ControlEventTouchUpInside);
    contentView()->addSubview(appStoreButton_);
}

void BrushMenuUpsellCell::onAppStoreButton()
{
    AnalyticService::trackWorkflow(kAnalyticCrossAppWorkflow, kAnalyticCrossAppActionDownloadAppValue,
                                   std::string(kAnalyticCrossAppNameBrushValue),
                                   std::string(kAnalyticCrossAppAreaBrushesDropdownValue));
    // The delegate may close the menu and with it release the list and this cell; the extra
    // reference keeps the cell alive to the end of the handler.
    auto keep = shared_from_this();
    // The delegate is told first, so the menu is closed before the application is left. If the
    // delegate is gone, the store page opens all the same.
    if (auto d = delegate())
        d->appStoreButtonTapped();
    CoachingBrushesView::openBrushCaptureStorePage();
}
