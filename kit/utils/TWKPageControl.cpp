#include "kit/utils/TWKPageControl.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/graphics/BitmapContext.h"

#include <cmath>

void TWKPageControl::setUpPageControl(const ui::Rect& frame)
{
    setFrame(frame);
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    setOpaque(false);
}

void TWKPageControl::setNumberOfPages(std::int64_t pages)
{
    numberOfPages_ = pages;
    setNeedsDisplay();
}

void TWKPageControl::setCurrentPage(std::int64_t page)
{
    currentPage_ = page;
    setNeedsDisplay();
}

ui::Color TWKPageControl::activeDotColor()
{
    return twk::UIColorWithHex(0x858585, 1);
}

ui::Color TWKPageControl::inactiveDotColor()
{
    return twk::UIColorWithHex(0xD6D6D6, 1);
}

void TWKPageControl::drawRect(const ui::Rect&)
{
    constexpr double dot = 8;
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context || numberOfPages_ <= 1)
        return;
    // In single precision, as the row is laid out.
    const float row = float(numberOfPages_) * float(dot) + float(numberOfPages_ - 1) * float(dot);
    const double left = std::floor((float(bounds().width()) - row) / 2.0f);
    const double top = std::floor((float(bounds().height()) - float(dot)) / 2.0f);
    for (std::int64_t page = 0; page < numberOfPages_; ++page) {
        context->setFillColor(page == currentPage_ ? activeDotColor() : inactiveDotColor());
        context->fillEllipse({left + 2 * dot * double(page), top, dot, dot});
    }
}
