#pragma once

#include "platform/ui/View.h"

#include <memory>

// A row of page dots, centred: the current page dark, the others light.
class MYRPageControl : public ui::View {
public:
    static std::shared_ptr<MYRPageControl> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRPageControl"; }

    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long pages);
    long currentPage() const { return currentPage_; }
    void setCurrentPage(long page);
    static ui::Color activeDotColor();
    static ui::Color inactiveDotColor();

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

protected:
    friend class ui::View;
    MYRPageControl() = default;

private:
    long numberOfPages_ = 0;
    long currentPage_ = 0;
};
