#pragma once

#include "platform/ui/kernel/Appearance.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class Button;
class Label;
class ImageView;
class NavigationBar;

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    // Asked before the back button pops the top item; no keeps it.
    virtual bool navigationBarShouldPopItem(NavigationBar&, NavigationItem&) { return true; }
    virtual void navigationBarDidPopItem(NavigationBar&, NavigationItem&) {}
};

// A stack of navigation items, the top one shown: its title centred and cut clear of the items, its items
// 8 points from the edges and apart, and a back button to the item below unless hidden. Drawn in the bar tint
// (white 0.97 by default, translucent 15% through) or a background image, with a device-pixel line along the
// bottom (an image view in the background view) unless a shadow image takes its place.
class NavigationBar : public View, public AppearanceTarget {
public:
    static constexpr double kHeight = 44;
    static constexpr double kItemMargin = 8;
    static std::shared_ptr<NavigationBar> create(const Rect& frame = {});
    const char* className() const override { return "NavigationBar"; }

    const std::vector<NavigationItemPtr>& items() const { return items_; }
    void setItems(std::vector<NavigationItemPtr> items, bool animated);
    void pushNavigationItem(const NavigationItemPtr& item, bool animated);
    // The item popped, null with one item or none.
    NavigationItemPtr popNavigationItemAnimated(bool animated);
    NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    std::shared_ptr<NavigationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationBarDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::optional<Color>& barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> color);
    // The items' colour (hiding the view's setter, so a proxy's tint does not replace the instance's own).
    void setTintColor(std::optional<Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    const std::optional<cg::TextAttributes>& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(std::optional<cg::TextAttributes> attributes);
    cg::Image backgroundImageForBarMetrics(BarMetrics metrics) const;
    void setBackgroundImage(cg::Image image, BarMetrics metrics);
    const cg::Image& shadowImage() const { return shadowImage_; }
    void setShadowImage(cg::Image image);
    const cg::Image& backIndicatorImage() const { return backIndicator_; }
    void setBackIndicatorImage(cg::Image image);
    const cg::Image& backIndicatorTransitionMaskImage() const { return backIndicatorMask_; }
    void setBackIndicatorTransitionMaskImage(cg::Image image);

    // What is on screen for the top item: the view of one of its bar items, the back button, the title.
    std::shared_ptr<View> viewForItem(const BarButtonItem* item);
    std::shared_ptr<Button> backButton();
    std::shared_ptr<Label> titleLabel();
    // The bar's background view (its first subview) and the hairline inside it: an image view one device
    // pixel high along the bar's bottom edge, hidden while a shadow image shows.
    std::shared_ptr<View> backgroundView();
    std::shared_ptr<ImageView> hairlineView();

    class Appearance : public AppearanceProxy<NavigationBar> {
    public:
        using AppearanceProxy::AppearanceProxy;
        void setBarTintColor(std::optional<Color> color) const;
        void setTintColor(std::optional<Color> color) const;
        void setTitleTextAttributes(std::optional<cg::TextAttributes> attributes) const;
        void setBackgroundImage(cg::Image image, BarMetrics metrics) const;
        void setShadowImage(cg::Image image) const;
        void setBackIndicatorImage(cg::Image image) const;
        void setBackIndicatorTransitionMaskImage(cg::Image image) const;
    };
    static Appearance appearance() { return Appearance(); }
    template <class... Containers> static Appearance appearanceWhenContainedIn()
    {
        return Appearance(appearanceContainers<Containers...>());
    }

    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;

protected:
    friend class View;
    NavigationBar() = default;

private:
    void itemsChanged();
    void rebuild();
    // The steps of a rebuild: the item views and back button taken away, the shadow image, the top item's title or
    // title view, and a back button to the item below.
    void removeItemViews();
    void showShadowImage();
    void showTitle(NavigationItem* top);
    std::shared_ptr<Button> makeBackButton(const NavigationItem& below);
    std::shared_ptr<View> makeItemView(const BarButtonItemPtr& item);
    void backTapped();

    std::vector<NavigationItemPtr> items_;
    std::weak_ptr<NavigationBarDelegate> delegate_;
    std::optional<Color> barTint_;
    bool translucent_ = true;
    std::optional<cg::TextAttributes> titleAttributes_;
    cg::Image background_;
    cg::Image compactBackground_;
    cg::Image shadowImage_;
    cg::Image backIndicator_;
    cg::Image backIndicatorMask_;

    bool dirty_ = true;
    std::vector<std::pair<BarButtonItemPtr, std::shared_ptr<View>>> leftViews_, rightViews_;
    std::shared_ptr<Button> back_;
    std::shared_ptr<Label> title_;
    // The top item's own title view, shown centred in place of its title.
    std::shared_ptr<View> titleView_;
    std::shared_ptr<ImageView> shadow_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<ImageView> hairline_;
};

} // namespace ui
