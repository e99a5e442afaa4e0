#pragma once

#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/GXNavigationController.h"

#include <optional>

// The bar of the publishing screens: the kit's bar, opaque, whose title, colours and items take the look the
// first publishing navigation controller installs for this class alone.
class VoruzaPublishNavigationBar : public GXNavigationBar {
public:
    static std::shared_ptr<VoruzaPublishNavigationBar> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishNavigationBar"; }

    // The appearance of this class alone (the kit's other bars keep theirs).
    class Appearance : public ui::AppearanceProxy<VoruzaPublishNavigationBar> {
    public:
        using AppearanceProxy::AppearanceProxy;
        void setTitleTextAttributes(std::optional<cg::TextAttributes> attributes) const;
        void setTintColor(std::optional<ui::Color> color) const;
        void setBackgroundColor(ui::Color color) const;
    };
    static Appearance appearance() { return Appearance(); }

protected:
    friend class ui::View;
    VoruzaPublishNavigationBar() = default;
};

// The navigation controller the publishing screens are presented in: the publishing bar, the status bar shown in
// its default style, and the bar look installed once per process by the first one made.
class VoruzaPublishNavigationController : public GXNavigationController {
public:
    // The fonts and the back arrow the bar look takes.
    static constexpr const char* kTitleFont = "VoruzaClean-Light";
    static constexpr const char* kRegularFont = "VoruzaClean-Regular";
    static constexpr double kTitleFontSize = 22;
    static constexpr double kItemFontSize = 17;

    static std::shared_ptr<VoruzaPublishNavigationController> create();
    static std::shared_ptr<VoruzaPublishNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "VoruzaPublishNavigationController"; }

    // The bar opaque each time; the look of every publishing bar once per process.
    void customizeNavigationBar();
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::Default; }
    bool prefersStatusBarHidden() const override { return false; }

protected:
    friend class ui::ViewController;
    VoruzaPublishNavigationController() = default;
    std::shared_ptr<ui::NavigationBar> makeNavigationBar(const ui::Rect& frame) override;
};
