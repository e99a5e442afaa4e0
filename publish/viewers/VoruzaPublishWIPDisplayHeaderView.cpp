/*
 * Shows a work in progress's title, its three counts with icons, and a close button that dismisses
 * the kit's viewer. The accessors create each subview on first use and return the same one
 * afterwards, so setting data, updating counts and layout can come in whichever order. The const
 * measuring functions cannot create anything and treat a missing title label as zero size, so the
 * title should be set before a height is asked for. Layout runs from left to right, each part
 * placed from the frame of the one before.
 */
#include "publish/viewers/VoruzaPublishWIPDisplayHeaderView.h"

#include "platform/foundation/text/Format.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Falls back to the system font at the same size when the named font cannot be found.
cg::Font wipHeaderTitleFont()
{
    return cg::Font::fontWithName("HelveticaNeue-Light", 20).value_or(cg::Font::systemFont(20));
}

// A value that is not a number, such as a count never filled in, is shown as zero.
std::string wipHeaderCount(const ns::Value& number)
{
    return GXStringUtilities::localizedStringValue(number.isNumber() ? number.doubleValue() : 0);
}

} // namespace

std::shared_ptr<VoruzaPublishWIPDisplayHeaderView> VoruzaPublishWIPDisplayHeaderView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<VoruzaPublishWIPDisplayHeaderView>();
    made->setFrame(frame);
    made->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // Subviews reaching past the header's bounds are still drawn.
    made->setClipsToBounds(false);
    made->setTintColor(project_viewer::accentColor());
    return made;
}

// The font, colour, alignment and line break set here are read back by setWIP() for the attributed
// title, so a change here carries over to it.
const std::shared_ptr<ui::Label>& VoruzaPublishWIPDisplayHeaderView::titleLabel()
{
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setFont(wipHeaderTitleFont());
        titleLabel_->setTextColor(FolivoColor::folivoContentTitleColor());
        titleLabel_->setTextAlignment(cg::TextAlignment::Left);
        titleLabel_->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
        titleLabel_->setNumberOfLines(1);
        titleLabel_->setBackgroundColor(ui::Color{0, 0, 0, 0});
        addSubview(titleLabel_);
    }
    return titleLabel_;
}

// The caller passes the member to fill by reference: an empty one is given a new image view, a
// filled one is returned as it is and the name is ignored.
const std::shared_ptr<ui::ImageView>& VoruzaPublishWIPDisplayHeaderView::icon(std::shared_ptr<ui::ImageView>& icon,
                                                                              const char* name)
{
    if (!icon) {
        icon = ui::ImageView::create(project_viewer::kitImage(name));
        addSubview(icon);
    }
    return icon;
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishWIPDisplayHeaderView::viewsIcon()
{
    return icon(viewsIcon_, "explore_icon_views");
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishWIPDisplayHeaderView::revisionsIcon()
{
    return icon(revisionsIcon_, "explore_icon_wip");
}

const std::shared_ptr<ui::ImageView>& VoruzaPublishWIPDisplayHeaderView::commentsIcon()
{
    return icon(commentsIcon_, "explore_icon_comments");
}

const std::shared_ptr<ui::Label>& VoruzaPublishWIPDisplayHeaderView::countLabel(std::shared_ptr<ui::Label>& label)
{
    if (!label) {
        label = ui::Label::create();
        label->setFont(cg::Font::systemFont(13));
        label->setTextColor(ui::Color{125 / 255.0, 128 / 255.0, 134 / 255.0, 1});
        label->setTextAlignment(cg::TextAlignment::Left);
        label->setBackgroundColor(ui::Color{0, 0, 0, 0});
        addSubview(label);
    }
    return label;
}

const std::shared_ptr<ui::Label>& VoruzaPublishWIPDisplayHeaderView::viewsLabel()
{
    return countLabel(viewsLabel_);
}

const std::shared_ptr<ui::Label>& VoruzaPublishWIPDisplayHeaderView::revisionsLabel()
{
    return countLabel(revisionsLabel_);
}

const std::shared_ptr<ui::Label>& VoruzaPublishWIPDisplayHeaderView::commentsLabel()
{
    return countLabel(commentsLabel_);
}

const std::shared_ptr<ui::Button>& VoruzaPublishWIPDisplayHeaderView::closeButton()
{
    if (!closeButton_) {
        closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        closeButton_->setImage(project_viewer::kitImage("icon_close_dark"), ui::ControlStateNormal);
        auto self = std::static_pointer_cast<VoruzaPublishWIPDisplayHeaderView>(shared_from_this());
        closeButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishWIPDisplayHeaderView::goClose);
        addSubview(closeButton_);
    }
    return closeButton_;
}

// Passing null stores it and returns, leaving the title and counts as they last were. A work
// without a title likewise leaves the label's text alone but still refreshes the counts.
void VoruzaPublishWIPDisplayHeaderView::setWIP(std::shared_ptr<VoruzaPublishWorkInProgress> wip)
{
    wip_ = std::move(wip);
    if (!wip_)
        return;
    if (wip_->title) {
        auto& label = titleLabel();
        cg::TextAttributes attributes;
        attributes.font = label->font();
        attributes.foregroundColor = label->textColor();
        cg::ParagraphStyle paragraph;
        paragraph.alignment = label->textAlignment();
        paragraph.lineBreakMode = label->lineBreakMode();
        // Long words break at their hyphenation points wherever the title wraps.
        paragraph.hyphenationFactor = 1.0;
        attributes.paragraphStyle = paragraph;
        label->setAttributedText(cg::AttributedString(*wip_->title, attributes));
    }
    (void)viewsIcon(); // the icons come with their counts
    (void)revisionsIcon();
    (void)commentsIcon();
    viewsLabel()->setText(wipHeaderCount(wip_->views));
    commentsLabel()->setText(wipHeaderCount(wip_->comments));
    revisionsLabel()->setText(wipHeaderCount(wip_->revisionCount));
    // New counts change the label widths, and the parts to their right are placed from those
    // widths.
    setNeedsLayout();
}

// Writes only to the labels and leaves the stored work as it was, so a later setWIP() replaces
// these numbers with its own. 1234 appears as "1234" here, without the grouping setWIP() applies.
void VoruzaPublishWIPDisplayHeaderView::updateViews(long views, long revisions, long comments)
{
    viewsLabel()->setText(std::to_string(views));
    revisionsLabel()->setText(std::to_string(revisions));
    commentsLabel()->setText(std::to_string(comments));
    setNeedsLayout();
}

ui::Size VoruzaPublishWIPDisplayHeaderView::titleSizeForWidth(double width) const
{
    if (!titleLabel_)
        return {};
    const auto& attributed = titleLabel_->attributedText();
    // A title set as plain text has no attributes to measure with, so it is given the label's
    // font.
    const cg::AttributedString text = attributed ? *attributed : cg::AttributedString(titleLabel_->text(), [&] {
        cg::TextAttributes a;
        a.font = titleLabel_->font();
        return a;
    }());
    if (text.length() == 0)
        return {};
    const auto size = text.size();
    return {std::min(std::ceil(size.width), width - kTitleAllowance), std::ceil(size.height)};
}

// The 36 covers the 18 above the title and leaves 18 below the counts; the 4 is the gap between
// title and counts, as in layoutHeader(). A title 24 high and a digit 16 high give 24 + 36 + 4 +
// 16 = 80.
double VoruzaPublishWIPDisplayHeaderView::viewHeightForWidth(double width) const
{
    cg::TextAttributes bold;
    bold.font = cg::Font::boldSystemFont(13);
    return titleSizeForWidth(width).height + 36 + 4 + std::ceil(cg::AttributedString("1", bold).size().height);
}

// The height is worked out from the proposed width, but the width returned is the current one.
ui::Size VoruzaPublishWIPDisplayHeaderView::sizeThatFits(ui::Size size) const
{
    return {bounds().width(), viewHeightForWidth(size.width)};
}

void VoruzaPublishWIPDisplayHeaderView::layoutSubviews()
{
    if (isPad())
        layoutSubviewsPad();
    else
        layoutHeader();
}

// Pads and phones share one layout; this is only the pad's entry to it.
void VoruzaPublishWIPDisplayHeaderView::layoutSubviewsPad()
{
    layoutHeader();
}

// In portrait the text starts at 44, the close button's right edge. In landscape the button stays
// a subview with an empty frame, and the text starts at 25.
void VoruzaPublishWIPDisplayHeaderView::layoutHeader()
{
    const double width = bounds().width();
    double x = kLandscapeTitleX;
    if (isPortrait(*this)) {
        closeButton()->setFrame({0, kTitleTop, kCloseSide, kCloseSide});
        x = closeButton()->frame().maxX();
    } else {
        closeButton()->setFrame({});
    }
    // Measured before titleLabel() is called, so on a header with no title yet this is zero and
    // the label is then created empty.
    const auto title = titleSizeForWidth(width - x);
    titleLabel()->setFrame({x, kTitleTop, title.width, title.height});
    const double y = titleLabel()->frame().maxY() + 4;
    const double iconY = y + 3;
    viewsIcon()->setFrame({x, iconY, 14, 10});
    // Each count must be fitted before its frame is read, since the next icon starts 15 past its
    // right edge. From x = 44 the views icon ends at 58 and its label starts at 63; if that is 20
    // wide, the revisions icon starts at 98.
    viewsLabel()->sizeToFit();
    viewsLabel()->setFrame(
        {viewsIcon()->frame().maxX() + 5, y, viewsLabel()->frame().width(), viewsLabel()->frame().height()});
    revisionsIcon()->setFrame({viewsLabel()->frame().maxX() + 15, iconY - 1, 9, 10});
    revisionsLabel()->sizeToFit();
    revisionsLabel()->setFrame({revisionsIcon()->frame().maxX() + 5, y, revisionsLabel()->frame().width(),
                                revisionsLabel()->frame().height()});
    commentsIcon()->setFrame({revisionsLabel()->frame().maxX() + 15, iconY, 12, 12});
    commentsLabel()->sizeToFit();
    commentsLabel()->setFrame(
        {commentsIcon()->frame().maxX() + 5, y, commentsLabel()->frame().width(), commentsLabel()->frame().height()});
}

// Goes straight to the shared kit object, so neither of the header's stored delegates is told from
// here.
void VoruzaPublishWIPDisplayHeaderView::goClose()
{
    VoruzaPublish::sharedInstance().dismissPublishComponent();
}
