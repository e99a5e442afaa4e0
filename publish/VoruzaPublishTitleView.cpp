/*
 * Measures a logo and a title label and wraps both in a plain view sized to hold them, ready for
 * use as a navigation bar's title view.
 */
#include "publish/VoruzaPublishTitleView.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/View.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<ui::View> createPublishTitleView(const std::string& title)
{
    auto logo = ui::ImageView::create(ui::imageNamed("navigation-bar-logo", GXKitBundle::bundle()));
    logo->sizeToFit();
    auto label = ui::Label::create();
    label->setFont(cg::Font::fontWithName("VoruzaClean-Light", 20).value_or(cg::Font::systemFont(20)));
    label->setTextColor(FolivoColor::sdkTextColor());
    label->setText(title);
    label->sizeToFit();
    const double logoWidth = logo->frame().width();
    const double logoHeight = logo->frame().height();
    // Rounded up so that a fractional text size, say 85.3, gets a frame of 86 and the last letter
    // is not cut short.
    const double labelWidth = std::ceil(label->frame().width());
    const double labelHeight = std::ceil(label->frame().height());
    // The taller part sets the height. With a logo of 18 and a label of 24 the holder is 24 high
    // and the logo sits at y = 3; the label stays at the top.
    const double height = std::max(logoHeight, labelHeight);
    label->setFrame({logoWidth + 6, 0, labelWidth, labelHeight});
    // std::round takes halves away from zero.
    logo->setFrame({0, std::round((height - logoHeight) * 0.5), logoWidth, logoHeight});
    auto holder = ui::View::create({0, 0, logoWidth + 6 + labelWidth, height});
    holder->addSubview(logo);
    holder->addSubview(label);
    return holder;
}
