#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class View;
class ViewController;
} // namespace ui

enum class VoruzaPopupAnimation { Animated, Immediate };
// A modal popup ignores taps on the dimmed background.
enum class VoruzaPopupModal { Dismissable, Modal };
// The popup's view is added directly, so the platform does not tell the popup it will appear; it can be told.
enum class VoruzaPopupWillAppear { NotCalled, Called };

// The popup view of depth D (counting itself) has tag 65000 + D, its overlay 75000 + D.
inline constexpr long VoruzaCommonPopupViewTagBase = 65000;
inline constexpr long VoruzaCommonPopupOverlayTagBase = 75000;

// Popups on any controller. On tablets the popup's view sits centred over a dimmed background on the top-most
// controller's view, and popups stack; each in a clear overlay of its own, the background under the top one. On
// phones the calls present and dismiss modally. The presenter's stack, modal flag and background, and each popup's
// dismiss block, are kept beside the controllers and go with them. Main thread only.
struct VoruzaCommonPopupViewController {
    using DismissBlock = std::function<void()>;
    using Popup = std::shared_ptr<ui::ViewController>;

    // Animated, dismissable, not told it will appear, no dismiss block.
    static void presentPopupViewController(ui::ViewController& presenter, const Popup& popup);
    static void presentPopupViewControllerCallViewWillAppear(ui::ViewController& presenter, const Popup& popup,
                                                             VoruzaPopupWillAppear callViewWillAppear);
    static void presentPopupViewControllerModalDismissBlock(ui::ViewController& presenter, const Popup& popup,
                                                            VoruzaPopupModal modal, DismissBlock dismissBlock);
    static void presentPopupViewControllerAnimatedModalDismissBlock(ui::ViewController& presenter, const Popup& popup,
                                                                    VoruzaPopupAnimation animated,
                                                                    VoruzaPopupModal modal, DismissBlock dismissBlock);
    static void presentPopupViewControllerModalCallViewWillAppearDismissBlock(ui::ViewController& presenter,
                                                                              const Popup& popup,
                                                                              VoruzaPopupModal modal,
                                                                              VoruzaPopupWillAppear callViewWillAppear,
                                                                              DismissBlock dismissBlock);
    // The full form: the dismiss block runs once the popup has gone (tablets only).
    static void presentPopupViewControllerAnimatedModalCallViewWillAppearDismissBlock(
        ui::ViewController& presenter, const Popup& popup, VoruzaPopupAnimation animated, VoruzaPopupModal modal,
        VoruzaPopupWillAppear callViewWillAppear, DismissBlock dismissBlock);

    // Places a view as the top popup; a view already on the host stays as it is.
    static void presentPopupView(ui::ViewController& presenter, const std::shared_ptr<ui::View>& popupView);
    static void presentPopupViewAnimated(ui::ViewController& presenter, const std::shared_ptr<ui::View>& popupView,
                                         VoruzaPopupAnimation animated);

    // Takes the top popup away; the completion runs once it has gone, also when there was none.
    static void dismissPopupViewController(ui::ViewController& presenter);
    static void dismissPopupViewControllerAnimated(ui::ViewController& presenter, VoruzaPopupAnimation animated);
    static void dismissPopupViewControllerAnimatedCompletionBlock(ui::ViewController& presenter,
                                                                  VoruzaPopupAnimation animated,
                                                                  std::function<void()> completion);

    // The presenter's slots.
    [[nodiscard]] static std::vector<Popup> popupViewControllers(const ui::ViewController& presenter);
    static void setPopupViewControllers(ui::ViewController& presenter, std::vector<Popup> popups);
    // The top of the stack; nullptr when it is empty.
    [[nodiscard]] static Popup popupViewController(const ui::ViewController& presenter);
    [[nodiscard]] static bool isModal(const ui::ViewController& presenter);
    static void setModal(ui::ViewController& presenter, VoruzaPopupModal modal);
    [[nodiscard]] static std::shared_ptr<ui::View> popupBackgroundView(const ui::ViewController& presenter);
    static void setPopupBackgroundView(ui::ViewController& presenter, std::shared_ptr<ui::View> background);
    // The popup's own slot.
    [[nodiscard]] static DismissBlock dismissBlock(const ui::ViewController& popup);
    static void setDismissBlock(ui::ViewController& popup, DismissBlock dismissBlock);

    // A tap on the background: dismisses the top popup, animated, unless the presenter is modal.
    static void handleTap(ui::ViewController& presenter);

private:
    static void fadeViewIn(ui::ViewController& presenter, const std::shared_ptr<ui::View>& popupView,
                           const std::shared_ptr<ui::View>& sourceView, VoruzaPopupAnimation animated);
    static void fadeViewOut(ui::ViewController& presenter, const std::shared_ptr<ui::View>& popupView,
                            const std::shared_ptr<ui::View>& sourceView, const std::shared_ptr<ui::View>& overlayView,
                            VoruzaPopupAnimation animated, std::function<void()> completion);
    static void removeLastViewController(ui::ViewController& presenter);
};
