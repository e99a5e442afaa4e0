#pragma once

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>

namespace ui {
class BarButtonItem;
class Label;
class NavigationBar;
} // namespace ui

// Told which layout and which mode the user picked; a tap on the active button tells again.
class VoruzaDeviceClipboardNavigationBarDelegate {
public:
    virtual ~VoruzaDeviceClipboardNavigationBarDelegate() = default;
    virtual void waterfallLayoutSelected() = 0;
    virtual void coverflowLayoutSelected() = 0;
    virtual void clippingsModeSelected() = 0;
    virtual void favoritesModeSelected() = 0;
};

enum class ClipboardBarLayout { CoverFlow, Waterfall };
enum class ClipboardBarMode { Clippings, Favorites };
enum class ClipboardFavoritesButton { Plain, Highlighted };

// The clipboard browser's bar: the title, the layout switch on the left and the mode switch on the right,
// on a bar with rounded top corners. Of each pair of buttons the active one is dark.
class VoruzaDeviceClipboardNavigationBar : public ui::View {
public:
    static std::shared_ptr<VoruzaDeviceClipboardNavigationBar> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "VoruzaDeviceClipboardNavigationBar"; }

    std::shared_ptr<VoruzaDeviceClipboardNavigationBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDeviceClipboardNavigationBarDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<ui::NavigationBar>& customNavBar() const { return customNavBar_; }
    const std::shared_ptr<ui::BarButtonItem>& favoriteButton() const { return favoriteButton_; }
    const std::shared_ptr<ui::BarButtonItem>& clippingsButton() const { return clippingsButton_; }
    const std::shared_ptr<ui::BarButtonItem>& coverFlowLayoutButton() const { return coverFlowLayoutButton_; }
    const std::shared_ptr<ui::BarButtonItem>& waterfallLayoutButton() const { return waterfallLayoutButton_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }

    void assignButtonsToNavBar();
    std::shared_ptr<ui::BarButtonItem> createFavoritesButton(ClipboardFavoritesButton look);
    void layoutSubviews() override;
    // White where the rectangle, with those corner radii, is; transparent elsewhere. Null when it cannot be made.
    static cg::Image createRoundedMask(const ui::Rect& rect, double radiusTL, double radiusTR, double radiusBL,
                                       double radiusBR);

    void setWaterfallLayout();
    void setCoverflowLayout();
    void toggleLayoutButtons(const ui::BarButtonItem* sender);
    void setClippingsMode();
    void setFavoritesMode();
    void toggleModeButtons(const ui::BarButtonItem* sender);
    // Shows the favourites button gold for `delay` seconds.
    void flashHighlightsButton(double delay);
    void finishHighlight();

protected:
    friend class ui::View;
    VoruzaDeviceClipboardNavigationBar() = default;

private:
    void setUp(const ui::Rect& frame);
    void applyModeTints();
    ns::Selector action(const char* name, void (VoruzaDeviceClipboardNavigationBar::*method)(const ui::BarButtonItem*),
                        const std::shared_ptr<ui::BarButtonItem>* sender);

    std::weak_ptr<VoruzaDeviceClipboardNavigationBarDelegate> delegate_;
    std::shared_ptr<ui::NavigationBar> customNavBar_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::BarButtonItem> favoriteButton_, clippingsButton_, coverFlowLayoutButton_,
        waterfallLayoutButton_;
    ClipboardBarMode mode_ = ClipboardBarMode::Clippings;
};
