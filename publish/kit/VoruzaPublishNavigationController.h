#pragma once

#include "publish/kit/GXNavigationBar.h"
#include "publish/kit/GXNavigationController.h"

// The bar of the publishing facade's navigation controller: the kit's bar, opaque.
class VoruzaPublishNavigationBar : public GXNavigationBar {
public:
    static std::shared_ptr<VoruzaPublishNavigationBar> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishNavigationBar"; }

protected:
    friend class ui::View;
    VoruzaPublishNavigationBar() = default;
};

// The navigation controller the publishing facade and the viewers present their screens in; kit screens in
// it take the kit's own colours.
class VoruzaPublishNavigationController : public GXNavigationController {
public:
    static std::shared_ptr<VoruzaPublishNavigationController>
    createWithRootViewController(const std::shared_ptr<ui::ViewController>& root);
    const char* className() const override { return "VoruzaPublishNavigationController"; }

protected:
    friend class ui::ViewController;
    VoruzaPublishNavigationController() = default;
    std::shared_ptr<ui::NavigationBar> makeNavigationBar(const ui::Rect& frame) override;
};
