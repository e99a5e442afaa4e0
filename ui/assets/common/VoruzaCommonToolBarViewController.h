#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
}

inline constexpr const char VoruzaCommonToolBarViewControllerIdentifier[] = "VoruzaCommonToolBarViewControllerId";

// The bar over the kit's tablet screens: the cloud's word mark at the top level or a back arrow below it, a title
// button (with a folder glyph when asked), and a close button parted from the title by a thin line on tablets.
// Hosts set the level and the folder flag before the bar appears; it follows them at every appearance.
class VoruzaCommonToolBarViewController : public ui::ViewController {
public:
    using ButtonHandler = std::function<void(ui::Button& button)>;

    static std::shared_ptr<VoruzaCommonToolBarViewController> create();
    const char* className() const override { return "VoruzaCommonToolBarViewController"; }
    // "VoruzaClean-Bold", "-Light", "-LightIt" and "-Regular", in that order, once per process.
    static void loadVoruzaFonts();

    std::shared_ptr<ui::View> mainView() const { return mainView_.lock(); }
    std::shared_ptr<ui::Button> leftButton() const { return leftButton_.lock(); }
    std::shared_ptr<ui::Button> rightButton() const { return rightButton_.lock(); }
    std::shared_ptr<ui::View> centerView() const { return centerView_.lock(); }
    std::shared_ptr<ui::Button> titleButton() const { return titleButton_.lock(); }
    // Made on tablets only, at the first appearance.
    const std::shared_ptr<ui::View>& verticalSeparator() const { return verticalSeparator_; }

    // 0 is the top level, 1 a level below it.
    std::int32_t navBarLevel() const { return navBarLevel_; }
    void setNavBarLevel(std::int32_t level) { navBarLevel_ = level; }
    bool shouldShowFolderImage() const { return shouldShowFolderImage_; }
    void setShouldShowFolderImage(bool show) { shouldShowFolderImage_ = show; }
    const ButtonHandler& leftButtonPressHandler() const { return leftHandler_; }
    void setLeftButtonPressHandler(ButtonHandler handler) { leftHandler_ = std::move(handler); }
    const ButtonHandler& rightButtonPressHandler() const { return rightHandler_; }
    void setRightButtonPressHandler(ButtonHandler handler) { rightHandler_ = std::move(handler); }

    bool hideRightButton() const { return hideRightButton_; }
    // Hides or shows the close button and the separator together.
    void hideRightButton(bool hide);
    // The title button's title and accessibility label; the controller's own title stays.
    void setTitle(const std::string& title);

    void leftButtonPressed(ui::Button& sender);
    void rightButtonPressed(ui::Button& sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

protected:
    friend class ui::ViewController;
    VoruzaCommonToolBarViewController() = default;

private:
    std::weak_ptr<ui::View> mainView_;
    std::weak_ptr<ui::Button> leftButton_;
    std::weak_ptr<ui::Button> rightButton_;
    std::weak_ptr<ui::View> centerView_;
    std::weak_ptr<ui::Button> titleButton_;
    std::shared_ptr<ui::View> verticalSeparator_;
    std::int32_t navBarLevel_ = 0;
    bool shouldShowFolderImage_ = false;
    bool hideRightButton_ = false;
    ButtonHandler leftHandler_;
    ButtonHandler rightHandler_;
};
