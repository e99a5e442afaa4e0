#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
struct Notification;
}
namespace ui {
class Button;
class TextField;
class View;
class ViewController;
} // namespace ui

// The comment bar's height in both viewers, reserved by their insets, the locked bar and the jump to a comment.
inline constexpr double kGXViewerCommentBarHeight = 60.0;

// What the bar's rules read of a viewer, taken at the moment of asking.
struct GXViewerCommentBarState {
    bool keyboardUp = false;
    double keyboardHeight = 0;
    bool locked = false;
    // The table's bounds height, its vertical content offset and its content height.
    double tableHeight = 0;
    double contentOffsetY = 0;
    double contentHeight = 0;
    double tabHeight = 0;
    // The viewer's own view's bounds height.
    double viewHeight = 0;
    // The customization delegate's vertical margin, 0 without one.
    double margin = 0;
    bool landscape = false;
    // The top of the table's footer view, when it has one.
    std::optional<double> tableFooterY;
};

// The rules both viewers' bars follow; each viewer moves its own bar.
namespace GXViewerCommentBar {

// Locks whenever the keyboard is up, else exactly when the visible bottom, above the tab area (less the bar
// while locked, so the switch sits at one scroll position both ways), is past the content's height.
[[nodiscard]] bool shouldLock(const GXViewerCommentBarState& state, double contentHeight);
// The locked bar's top: on the keyboard without a margin, else above the tab area (and the keyboard), and in
// landscape with a margin never below the table footer's top on screen.
[[nodiscard]] double lockedY(const GXViewerCommentBarState& state);
// The table's vertical offset as the keyboard comes up: up with the keyboard, less the tab area, never past the
// content's end.
[[nodiscard]] double keyboardScrollOffset(const GXViewerCommentBarState& state);
// The keyboard's height from its end frame: systems before 8.0 give landscape frames unrotated.
[[nodiscard]] double keyboardHeight(ui::Rect endFrame, bool landscape);
// Whether an end-editing tap, in the field's coordinates, fell on the field or the button to its right.
[[nodiscard]] bool tapIsOnFieldOrButton(ui::Point inField, ui::Size field, double buttonWidth);

// The keyboard notice, read.
struct KeyboardNotice {
    bool willShow = false;
    ui::Rect endFrame;
    double duration = 0;
    long curve = 0;
};
[[nodiscard]] KeyboardNotice readKeyboardNotice(const ns::Notification& notice);

// The texts of one viewer's alerts, as keys with their English.
struct PostKeys {
    const char* emptyTitle;
    const char* emptyMessage;
    const char* emptyCancel;
    const char* unverifiedTitle;
    const char* unverifiedMessage;
    const char* unverifiedCancel;
};
[[nodiscard]] const PostKeys& projectPostKeys();
[[nodiscard]] const PostKeys& wipPostKeys();

// One post from a viewer's bar. A blank text shows "Field Required" and sends nothing. Otherwise the button is
// disabled until the reply, the field resigns and empties, and the text goes out as typed. Only a reply whose
// "valid" is 1 counts as posted; on any failure (417 with its alert first) the typed text comes back to a field
// that is still empty.
struct Post {
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::Button> button;
    // The view that ends editing, and the controller the alerts go above.
    std::shared_ptr<ui::View> view;
    std::weak_ptr<ui::ViewController> presenter;
    // The project viewer stays alive until its reply, so its 417 alert still shows once it closed.
    bool holdPresenter = false;
    const PostKeys* keys = nullptr;
    std::function<void(const std::string& text, VoruzaPublishCompletion completion)> send;
    // The text as sent and the new comment's id: null when the reply names none, nothing when the reply is no
    // dictionary.
    std::function<void(const std::string& text, const std::optional<ns::Value>& commentId)> succeeded;
    std::function<void(const ns::ErrorPtr& error)> failed;
};
void post(Post post);

} // namespace GXViewerCommentBar
