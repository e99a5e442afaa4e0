/*
 * Lays out a centred text-and-logo line and the two rules at its sides. The rules are worked out
 * from the finished line's frame, so the line is made first and both calls need the same width.
 */
#include "sharedui/content/community/OGQCommunityCredit.h"

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

std::shared_ptr<ui::View> OGQCommunityCreditLine(const std::string& text, const cg::Image& logo, double width, double y)
{
    auto label = ui::Label::create();
    label->setText(text);
    label->setFont(OGQViewConstants::uiLightFontWithSize(12));
    label->setTextColor(OGQUIColorWithHex(0x676767, 1));
    // Gives the label the text's measured size, which all the sums below start from.
    label->sizeToFit();
    const cg::Size t = label->frame().size;
    auto logoView = ui::ImageView::create(logo);
    const cg::Size l = logoView->frame().size;
    // The sum in single precision, then up to whole points.
    const double lineWidth = std::ceil(float(l.width + t.width + 2));
    label->setFrame({0, l.height - std::ceil(t.height), t.width, t.height});
    logoView->setFrame({std::ceil(t.width) + 2, 0, l.width, l.height});
    auto credit = ui::View::create({std::round(float((width - lineWidth) / 2)), y, lineWidth, l.height});
    credit->addSubview(label);
    credit->addSubview(logoView);
    return credit;
}

OGQCommunityCreditRules OGQCommunityCreditRulesFor(const ui::View& credit, double width, double y, double height)
{
    const ui::Rect c = credit.frame();
    const double length = c.minX() - 20;
    return {{0, y, length, height},
            {std::round(float(width / 2)) + std::ceil(float(c.width() / 2)) + 20, y, length, height}};
}
