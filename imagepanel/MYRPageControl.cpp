#include "imagepanel/MYRPageControl.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/graphics/BitmapContext.h"

#include <cmath>

namespace {

constexpr double kDot = 8;

} // namespace

std::shared_ptr<MYRPageControl> MYRPageControl::initWithFrame(const ui::Rect& frame)
{
    auto control = make<MYRPageControl>();
    control->setFrame(frame);
    control->setBackgroundColor(ui::Color{0, 0, 0, 0});
    control->setOpaque(false);
    return control;
}

void MYRPageControl::setNumberOfPages(long pages)
{
    numberOfPages_ = pages;
    setNeedsDisplay();
}

void MYRPageControl::setCurrentPage(long page)
{
    currentPage_ = page;
    setNeedsDisplay();
}

ui::Color MYRPageControl::activeDotColor()
{
    return twk::UIColorWithHex(0x858585, 1);
}

ui::Color MYRPageControl::inactiveDotColor()
{
    return twk::UIColorWithHex(0xD6D6D6, 1);
}

void MYRPageControl::drawRect(const ui::Rect&)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context || numberOfPages_ <= 1)
        return;
    const double rowWidth = double(numberOfPages_) * kDot + double(numberOfPages_ - 1) * kDot;
    double x = std::floor((bounds().width() - rowWidth) / 2);
    const double y = std::floor((bounds().height() - kDot) / 2);
    for (long page = 0; page < numberOfPages_; ++page) {
        context->setFillColor(page == currentPage_ ? activeDotColor() : inactiveDotColor());
        context->fillEllipse({x, y, kDot, kDot});
        x += 2 * kDot;
    }
}
