#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Geometry.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ui {
class View;
class ViewController;
} // namespace ui

// A menu of entries shown in a common popover on the accent colour. An entry's title is plain or attributed
// text; choosing it runs its action and dismisses the menu without animation. Every dismissal, by an entry
// or by a tap outside, calls the dismissed block once.
class MYRPopupMenu : public VoruzaCommonPopoverControllerDelegate, public std::enable_shared_from_this<MYRPopupMenu> {
public:
    struct Descriptor {
        std::variant<std::string, cg::AttributedString> title;
        std::function<void()> selector;
        double width = 200;
    };
    // 0 the default background; 1 the narrow rounded one of phones.
    enum class MenuStyle { Default = 0, Narrow = 1 };

    static std::shared_ptr<MYRPopupMenu> createWithDescriptors(std::vector<Descriptor> descriptors,
                                                               const ui::Color& accentColor, ui::Size menuPadding,
                                                               MenuStyle style = MenuStyle::Default);

    void presentMenu(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                     unsigned long permittedArrowDirections, bool animated, std::function<void()> dismissed);
    void dismissMenuAnimated(bool animated);

    const std::vector<Descriptor>& descriptors() const { return descriptors_; }
    MenuStyle menuStyle() const { return style_; }
    const std::shared_ptr<VoruzaCommonPopoverController>& popover() const { return popover_; }
    // The entries' buttons, in order, once the menu has been presented.
    const std::vector<std::shared_ptr<ui::View>>& entryViews() const { return entryViews_; }
    // Chooses an entry as a tap on it does.
    void selectEntry(std::size_t index);

    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override { finished(); }

private:
    std::shared_ptr<ui::ViewController> makeContent();
    void finished();

    std::vector<Descriptor> descriptors_;
    ui::Color accentColor_;
    ui::Size padding_;
    MenuStyle style_ = MenuStyle::Default;
    std::shared_ptr<VoruzaCommonPopoverController> popover_;
    std::vector<std::shared_ptr<ui::View>> entryViews_;
    std::function<void()> dismissed_;
};
