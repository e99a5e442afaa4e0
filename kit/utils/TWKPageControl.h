#pragma once

#include "platform/ui/kernel/View.h"

#include <cstdint>

// The libraries' row of page dots, centred: 8-point dots 8 points apart, the current page dark, the others
// light. One page or none draws nothing; a current page outside the row leaves every dot light. It takes no
// touches of its own.
class TWKPageControl : public ui::View {
public:
    const char* className() const override { return "TWKPageControl"; }

    std::int64_t numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(std::int64_t pages);
    std::int64_t currentPage() const { return currentPage_; }
    void setCurrentPage(std::int64_t page);
    static ui::Color activeDotColor();
    static ui::Color inactiveDotColor();

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

protected:
    TWKPageControl() = default;
    // A clear control in the frame.
    void setUpPageControl(const ui::Rect& frame);

private:
    std::int64_t numberOfPages_ = 0;
    std::int64_t currentPage_ = 0;
};
