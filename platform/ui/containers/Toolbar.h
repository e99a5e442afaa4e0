#pragma once

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <vector>

namespace ui {

// A bar of items from left to right, each centred on the bar's height: fixed spaces keep their width, flexible
// spaces share what the other items and the margins leave, equally. Taps send the items' actions from the bar.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kMargin = 8;
    static std::shared_ptr<Toolbar> create(const Rect& frame = {});
    const char* className() const override { return "Toolbar"; }

    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    bool isTranslucent() const { return translucent_; }
    // An opaque bar draws its background colour; a translucent one lets a little of what is behind it through.
    void setTranslucent(bool translucent);

    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void layoutSubviews() override;
    void tintColorDidChange() override;

protected:
    friend class View;
    Toolbar() = default;

private:
    void rebuild();

    std::vector<BarButtonItemPtr> items_;
    std::vector<std::shared_ptr<View>> views_;
    bool translucent_ = true;
};

} // namespace ui
