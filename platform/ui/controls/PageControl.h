#pragma once

#include "platform/ui/controls/Control.h"

#include <optional>
#include <vector>

namespace ui {

// A row of dots, one per page, the current one in its own colour, centred in the bounds. Hidden for a single page
// only when asked to.
class PageControl : public Control {
public:
    static std::shared_ptr<PageControl> create(const Rect& frame = {});
    const char* className() const override { return "PageControl"; }

    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9;

    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long pages);
    // Clamped to the pages there are.
    long currentPage() const { return currentPage_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    // White at a third and white unless set.
    Color pageIndicatorTintColor() const;
    void setPageIndicatorTintColor(std::optional<Color> color);
    Color currentPageIndicatorTintColor() const;
    void setCurrentPageIndicatorTintColor(std::optional<Color> color);

    // The row's size for that many pages.
    static Size sizeForNumberOfPages(long pages);
    // The dots' layers, in page order.
    const std::vector<ca::LayerPtr>& dotLayers() const { return dots_; }

    void layoutSubviews() override;

protected:
    friend class View;
    PageControl() = default;

private:
    void rebuild();
    void recolour();

    long numberOfPages_ = 0;
    long currentPage_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<Color> dotColor_, currentColor_;
    std::vector<ca::LayerPtr> dots_;
};

} // namespace ui
