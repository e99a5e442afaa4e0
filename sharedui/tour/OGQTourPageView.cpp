#include "sharedui/tour/OGQTourPageView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/paging/OGQPageText.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<OGQTourPageView> OGQTourPageView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<OGQTourPageView>();
    view->setUpPageView(frame);
    return view;
}

void OGQTourPageView::setUpPageView(const ui::Rect& frame)
{
    setFrame(frame);
    isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    contentView_ = ui::View::create();
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);

    headingLabel_ = ui::Label::create();
    headingLabel_->setTextAlignment(cg::TextAlignment::Center);
    headingLabel_->setFont(OGQViewConstants::uiLightFontWithSize(isPad_ ? 35 : 28));
    headingLabel_->setTextColor(tourHeadingColor());
    addSubview(headingLabel_);

    descriptionLabel_ = ui::Label::create();
    descriptionLabel_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setFont(OGQViewConstants::uiNormalFontWithSize(isPad_ ? 16 : 14));
    descriptionLabel_->setTextColor(tourDescriptionColor());
    addSubview(descriptionLabel_);

    canScrollOnContentView_ = true;
    labelOffset_ = 0;
}

double OGQTourPageView::maxTextWidth()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 490 : 300;
}

ui::Color OGQTourPageView::tourHeadingColor()
{
    return OGQUIColorWithHexGray(0x33, 1);
}

ui::Color OGQTourPageView::tourDescriptionColor()
{
    return OGQUIColorWithHexGray(0x9E, 1);
}

std::string OGQTourPageView::headingText() const
{
    return headingLabel_->text();
}

void OGQTourPageView::setHeadingText(std::string text)
{
    headingLabel_->setText(std::move(text));
}

std::string OGQTourPageView::descriptionText() const
{
    return descriptionLabel_->text();
}

void OGQTourPageView::setDescriptionText(std::string text)
{
    OGQSetDescriptionText(*descriptionLabel_, std::move(text), isPad_ ? 1.3 : 1.2);
}

void OGQTourPageView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double W = bounds().width(), H = bounds().height(), L = labelOffset_;
    const double content = isPad_ ? contentHeight() : H - textContentHeightPhone();
    contentView_->setFrame({0, 0, W, content});
    const double headingTop = isPad_ ? headerTop() + L : content + headerOffset() + L;
    const double headingHeight = isPad_ ? descriptionTop() - headerTop() : headerHeight();
    headingLabel_->setFrame({0, headingTop, W, headingHeight});
    const double top = isPad_ ? descriptionTop() + L : headingTop + headingHeight;
    const double limit =
        isPad_ ? H - descriptionTop() - L : textContentHeightPhone() - headerHeight() - headerOffset() - L;

    const cg::Rect text = OGQMeasureDescription(*descriptionLabel_, maxTextWidth(), limit);
    descriptionLabel_->setFrame({std::floor((W - text.width()) / 2), top, text.width(), text.height()});
}

bool OGQTourPageView::pointInside(ui::Point point, ui::Event*) const
{
    if (canScrollOnContentView_)
        return false;
    return ui::rectContainsPoint(contentView_->frame(), point);
}
