#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/system/MailComposeViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ScrollView;
class View;
class ViewController;
} // namespace ui

// What both viewers' default delegates do alike: the pad's landscape margin, the landscape table footer, the
// scroll indicator, the report mail, the sign-in and the kit's popovers.
namespace viewer_defaults {

inline constexpr double kLandscapeMargin = 40;
inline constexpr double kLandscapeFooterHeight = 60;
inline constexpr ui::Size kPopoverContentSize{320, 480};

// 40 on a pad while the view is in landscape, else 0.
[[nodiscard]] double verticalMargin(const ui::View& view);
// A clear strip 60 plus the margin high across the view in landscape; none in portrait.
[[nodiscard]] std::shared_ptr<ui::View> tableFooter(const ui::View& view, double margin);
// Hidden above the top; in landscape also while the table is pulled past its end.
void updateScrollIndicator(ui::ScrollView& scrollView, bool landscape);
// The top-most controller reached from the viewer, else the viewer itself.
[[nodiscard]] std::shared_ptr<ui::ViewController> presenter(const std::shared_ptr<ui::ViewController>& viewer);
// A composer to the report address with the subject and the item's address as its plain-text body; nothing where
// no mail can be sent.
void composeReport(const std::shared_ptr<ui::ViewController>& viewer,
                   std::weak_ptr<ui::MailComposeViewControllerDelegate> mailDelegate, const std::string& subject,
                   const std::optional<ns::URL>& url);
// Signs in over the top-most controller, fetches the network's user, then runs the completion (when given and the
// fetch answered); a closed sign-in (code 1) runs it 0.5 s later; any other failure shows "Authentication Error",
// and a 400 also drops the stored user and signs out.
void requestLogin(const std::shared_ptr<ui::ViewController>& viewer, std::function<void()> completion);
// Square corners on every ancestor of the content's view, up to the window.
void squarePopoverCorners(const std::shared_ptr<ui::ViewController>& content);
// The presenting view's bounds in the viewer's view.
[[nodiscard]] ui::Rect anchorInViewer(const ui::View& presenting, ui::View& viewerView);

// The popover a default delegate remembers and the view it points at.
struct PopoverState {
    std::shared_ptr<ui::PopoverController> popover;
    std::shared_ptr<ui::View> presentingView;
};
// On a pad, the controller in a navigation controller (the viewer its popover parent) shown 320 x 480 from the
// presenting view, arrow up; the remembered popover is reused, its content replaced unless it already shows a
// controller of the same class. Nothing on a phone.
void showPopover(PopoverState& state, const std::shared_ptr<ui::ViewController>& viewer,
                 std::weak_ptr<ui::PopoverControllerDelegate> delegate,
                 const std::shared_ptr<ui::ViewController>& controller, const std::shared_ptr<ui::View>& presenting);
// Keeps a popover on its presenting view when the window moves it.
void repositionPopover(const PopoverState& state, const std::shared_ptr<ui::ViewController>& viewer, ui::Rect& rect,
                       std::shared_ptr<ui::View>& view);

} // namespace viewer_defaults
