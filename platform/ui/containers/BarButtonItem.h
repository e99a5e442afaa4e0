#pragma once

#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/Appearance.h"
#include "platform/ui/kernel/Geometry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ui {

class View;

// With the platform's values.
enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem { Done = 0, Cancel = 1, Add = 4, FlexibleSpace = 5, FixedSpace = 6 };
enum class BarMetrics { Default = 0, Compact = 1 };

// A button of a bar: a title, an image or a view of the caller's own, and what a tap sends: the action to its
// target, or, with no target, up the responder chain from the bar to the first responder that handles it.
class BarButtonItem : public ns::Object, public AppearanceTarget {
public:
    static std::shared_ptr<BarButtonItem> createWithTitle(std::string title, BarButtonItemStyle style,
                                                          ns::Selector action);
    static std::shared_ptr<BarButtonItem> createWithImage(cg::Image image, BarButtonItemStyle style,
                                                          ns::Selector action);
    static std::shared_ptr<BarButtonItem> createWithCustomView(std::shared_ptr<View> view);
    // "Done" in the done style, "Cancel" plain; the spaces show nothing: a fixed one is as wide as its width, a
    // flexible one in a toolbar shares what the other items leave (in a navigation bar it takes no room).
    static std::shared_ptr<BarButtonItem> createWithBarButtonSystemItem(BarButtonSystemItem item, ns::Selector action);
    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    bool isSpace() const
    {
        return systemItem_ == BarButtonSystemItem::FlexibleSpace || systemItem_ == BarButtonSystemItem::FixedSpace;
    }

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const cg::Image& image() const { return image_; }
    void setImage(cg::Image image);
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const ns::Selector& action() const { return action_; }
    void setAction(ns::Selector action) { action_ = std::move(action); }
    // None: the bar's tint.
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);
    const EdgeInsets& imageInsets() const { return imageInsets_; }
    void setImageInsets(const EdgeInsets& insets);
    // Replaced whole for the state; a state without its own takes the normal state's.
    void setTitleTextAttributes(std::optional<cg::TextAttributes> attributes, unsigned long state);
    std::optional<cg::TextAttributes> titleTextAttributesForState(unsigned long state) const;
    // Drawn behind the item's title or image, stretched by its cap insets; per state (a state without its own
    // takes the normal state's) and bar metrics.
    void setBackgroundImage(cg::Image image, unsigned long state, BarMetrics metrics);
    cg::Image backgroundImageForState(unsigned long state, BarMetrics metrics) const;
    // How far a back button's title moves from its place, for the metrics.
    void setBackButtonTitlePositionAdjustment(Offset adjustment, BarMetrics metrics);
    Offset backButtonTitlePositionAdjustmentForBarMetrics(BarMetrics metrics) const;
    // Given to the view the item shows in.
    const std::optional<std::string>& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::optional<std::string> label) { accessibilityLabel_ = std::move(label); }
    // A fixed width; 0 sizes the item to its content.
    double width() const { return width_; }
    void setWidth(double width);

    // Sends the action once: to its target, or up the responder chain from `from`.
    void sendAction(View* from);

    class Appearance : public AppearanceProxy<BarButtonItem> {
    public:
        using AppearanceProxy::AppearanceProxy;
        void setTintColor(std::optional<Color> color) const;
        void setTitleTextAttributes(std::optional<cg::TextAttributes> attributes, unsigned long state) const;
        void setBackgroundImage(cg::Image image, unsigned long state, BarMetrics metrics) const;
        void setBackButtonTitlePositionAdjustment(Offset adjustment, BarMetrics metrics) const;
    };
    static Appearance appearance() { return Appearance(); }
    template <class... Containers> static Appearance appearanceWhenContainedIn()
    {
        return Appearance(appearanceContainers<Containers...>());
    }

    // Told when anything shown changes, by the bar that holds the item.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
    // The view that shows the item in its bar now; null while it is in none.
    std::shared_ptr<View> view() const { return view_.lock(); }
    // What a bar shows for the item: its custom view, an empty view for a space, else a button in `tint` whose tap
    // sends the action from `sender`. The item's view from now on.
    static std::shared_ptr<View> makeView(const std::shared_ptr<BarButtonItem>& item, Color tint,
                                          std::weak_ptr<View> sender);

protected:
    friend class NavigationBar;
    BarButtonItem() = default;

private:
    void changed();

    std::optional<std::string> title_;
    cg::Image image_;
    std::shared_ptr<View> customView_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    bool enabled_ = true;
    ns::Selector action_;
    std::optional<Color> tintColor_;
    EdgeInsets imageInsets_;
    std::map<unsigned long, cg::TextAttributes> titleAttributes_;
    std::map<std::pair<unsigned long, BarMetrics>, cg::Image> backgrounds_;
    std::map<BarMetrics, Offset> backTitleAdjustments_;
    double width_ = 0;
    std::optional<BarButtonSystemItem> systemItem_;
    std::optional<std::string> accessibilityLabel_;
    std::function<void()> changed_;
    std::weak_ptr<View> view_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

} // namespace ui
