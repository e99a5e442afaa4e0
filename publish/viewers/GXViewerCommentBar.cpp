/*
 * Works out where a viewer's comment bar sits around the keyboard, tab bar and table, and carries
 * a typed comment from the field to the sender and back. The placing functions keep nothing
 * between calls and depend on the state the caller passes in. Posting clears the field before
 * sending, and its completion either reports success or gives the text back and reports failure.
 */
#include "publish/viewers/GXViewerCommentBar.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

#include <algorithm>

namespace GXViewerCommentBar {

// Compares the bottom of the visible part of the table, in content coordinates, with the end of
// the content. A table 600 high scrolled by 400 over a tab bar of 50 shows down to 950, so an
// unlocked bar locks for content of 900 but not for 950.
bool shouldLock(const GXViewerCommentBarState& state, double contentHeight)
{
    if (state.keyboardUp)
        return true;
    double visibleBottom = state.tableHeight + state.contentOffsetY - state.tabHeight;
    if (state.locked)
        visibleBottom -= kGXViewerCommentBarHeight;
    return visibleBottom > contentHeight;
}

// In a view 800 high with a keyboard of 300, the bar's bottom edge lands at 500 when there is no
// margin. With a margin and a tab bar of 50 it lands at 450, as both heights are taken off.
double lockedY(const GXViewerCommentBarState& state)
{
    double y = state.viewHeight - kGXViewerCommentBarHeight;
    if (state.keyboardUp && state.margin == 0)
        return y - state.keyboardHeight;
    y -= state.tabHeight;
    if (state.keyboardUp)
        y -= state.keyboardHeight;
    // The footer's place is turned from content to view coordinates, and the smaller y wins, so
    // the bar does not sit below the footer: a footer at 900 scrolled by 600 holds it at 300 or
    // higher.
    if (state.landscape && state.tableFooterY && state.margin > 0)
        y = std::min(y, *state.tableFooterY - state.contentOffsetY);
    return y;
}

// Moves the content along with the keyboard but not past its end. With content 1000, table 600,
// keyboard 300, margin 20 and tab bar 50, the end is 680: an offset of 100 becomes 350, while 500
// would become 750 and stops at 680.
double keyboardScrollOffset(const GXViewerCommentBarState& state)
{
    double end = state.contentHeight - state.tableHeight + state.keyboardHeight - state.margin;
    if (state.margin == 0)
        end += kGXViewerCommentBarHeight;
    const double along = state.contentOffsetY + state.keyboardHeight - state.tabHeight;
    return std::min(end, along);
}

double keyboardHeight(ui::Rect endFrame, bool landscape)
{
    // Before iOS 8 keyboard frames did not turn with the device, so in landscape the height is
    // found in the width: a frame 162 wide and 480 high gives 162.
    if (landscape && ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0)
        return endFrame.width();
    return endFrame.height();
}

// The point is in the field's coordinates, and the button is taken to follow the field directly at
// the same height. Edges count: with a field 200 wide and a button of 60, x = 260 is inside.
bool tapIsOnFieldOrButton(ui::Point p, ui::Size field, double buttonWidth)
{
    return p.x >= 0 && p.x <= field.width + buttonWidth && p.y >= 0 && p.y <= field.height;
}

// Without user info only willShow is set and the other members keep their initial values.
KeyboardNotice readKeyboardNotice(const ns::Notification& notice)
{
    KeyboardNotice read;
    read.willShow = notice.name == ui::KeyboardWillShowNotification;
    if (!notice.userInfo)
        return read;
    read.endFrame = ui::keyboardFrame(*notice.userInfo, ui::KeyboardFrameEndUserInfoKey);
    read.duration = notice.userInfo->objectForKey(ui::KeyboardAnimationDurationUserInfoKey).doubleValue();
    read.curve = long(notice.userInfo->objectForKey(ui::KeyboardAnimationCurveUserInfoKey).integerValue());
    return read;
}

const PostKeys& projectPostKeys()
{
    // The strings are matched to the members by position, so their order must follow PostKeys.
    static const PostKeys keys{"IDS_FOLIVOSDK_PROJECT_VALIDATE_POST_COMMENT_FAILED_PROMPT_TITLE",
                               "IDS_FOLIVOSDK_PROJECT_VALIDATE_POST_COMMENT_FAILED_PROMPT_MESSAGE",
                               "IDS_FOLIVOSDK_PROJECT_VALIDATE_POST_COMMENT_FAILED_PROMPT_CANCEL",
                               "IDS_FOLIVOSDK_PROJECT_POST_COMMENT_FAILED_NOT_VERIFIED_PROMPT_TITLE",
                               "IDS_FOLIVOSDK_PROJECT_POST_COMMENT_FAILED_NOT_VERIFIED_PROMPT_MESSAGE",
                               "IDS_FOLIVOSDK_PROJECT_POST_COMMENT_FAILED_NOT_VERIFIED_PROMPT_CANCEL"};
    return keys;
}

const PostKeys& wipPostKeys()
{
    static const PostKeys keys{"IDS_FOLIVOSDK_WIP_VALIDATE_POST_COMMENT_FAILED_PROMPT_TITLE",
                               "IDS_FOLIVOSDK_WIP_VALIDATE_POST_COMMENT_FAILED_PROMPT_MESSAGE",
                               "IDS_FOLIVOSDK_WIP_VALIDATE_POST_COMMENT_FAILED_PROMPT_CANCEL",
                               "IDS_FOLIVOSDK_WIP_POST_COMMENT_FAILED_NOT_VERIFIED_PROMPT_TITLE",
                               "IDS_FOLIVOSDK_WIP_POST_COMMENT_FAILED_NOT_VERIFIED_PROMPT_MESSAGE",
                               "IDS_FOLIVOSDK_WIP_POST_COMMENT_FAILED_NOT_VERIFIED_PROMPT_CANCEL"};
    return keys;
}

namespace {

void presentAlert(const std::shared_ptr<ui::ViewController>& presenter, const std::string& title,
                  const std::string& message, const std::string& cancel)
{
    if (!presenter)
        return;
    auto alert = ui::AlertController::create(title, message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(cancel, ui::AlertActionStyle::Cancel));
    // A controller that is already presenting cannot present another, so the alert goes on the
    // topmost one.
    auto top = GXViewUtilities::topMostViewControllerFromViewController(presenter);
    (top ? top : presenter)->presentViewController(alert, true);
}

// Gives 0 when there is no response, operation or answer, which matches no HTTP status.
long statusOf(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    if (response && response->operation)
        if (auto answer = response->operation->response())
            return answer->statusCode();
    return 0;
}

} // namespace

void post(Post post)
{
    using project_viewer::text;
    const PostKeys& keys = post.keys ? *post.keys : projectPostKeys();
    const std::string typed = post.field ? post.field->text() : std::string();
    // A blank comment stops here: the button stays enabled and neither callback runs.
    if (GXStringUtilities::isWhitespaceAndNewlinesString(typed)) {
        presentAlert(post.presenter.lock(), text(keys.emptyTitle, "Field Required"),
                     text(keys.emptyMessage, "Your comment was empty."), text(keys.emptyCancel, "Close"));
        return;
    }
    // Stays disabled until the completion runs, so a second tap cannot send the same comment
    // twice.
    if (post.button)
        post.button->setEnabled(false);
    if (post.field)
        (void)post.field->resignFirstResponder(); // a field that refuses still ends below, by force
    if (post.view)
        (void)post.view->endEditing(true); // nothing to learn from its answer: editing is over either way
    // Held only for the project viewer, whose 417 alert shows even after it closed.
    std::shared_ptr<ui::ViewController> held = post.holdPresenter ? post.presenter.lock() : nullptr;
    std::weak_ptr<ui::TextField> field = post.field;
    std::weak_ptr<ui::Button> button = post.button;
    // Taken out before post is moved into the completion, which would otherwise carry the sender
    // away with it.
    auto send = std::move(post.send);
    auto completion = [post = std::move(post), typed, held, field,
                       button](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        if (auto b = button.lock())
            b->setEnabled(true);
        auto presenter = held ? held : post.presenter.lock();
        // The reply's "valid" decides: a kept comment alone is a posted one.
        if (response && response->successful) {
            // A reply that is no dictionary names no comment and leaves the one to scroll to as it was.
            std::optional<ns::Value> commentId;
            // A dictionary without the id gives an empty value, which the callback can tell from
            // no value at all.
            if (response->responseObject.dictionary())
                commentId =
                    VoruzaPublishNumberKeyPathNilIfNull(response->responseObject, "comment_id").value_or(ns::Value());
            if (post.succeeded)
                post.succeeded(typed, commentId);
            return;
        }
        // What the person typed is not lost, unless they started another comment meanwhile.
        if (auto f = field.lock(); f && f->text().empty())
            f->setText(typed);
        if (statusOf(response) == 417) {
            const PostKeys& k = post.keys ? *post.keys : projectPostKeys();
            presentAlert(presenter, text(k.unverifiedTitle, "Authentication Error"),
                         text(k.unverifiedMessage, "Please confirm your email address before posting comments."),
                         text(k.unverifiedCancel, "Close"));
        }
        // Runs after the 417 alert too, with a null error when there was no response.
        if (post.failed)
            post.failed(response ? response->error : nullptr);
    };
    // Must come before the send: a sender that completes at once with a failure puts the text
    // back, and clearing afterwards would wipe it.
    if (auto f = field.lock())
        f->setText("");
    if (send)
        send(typed, std::move(completion));
}

} // namespace GXViewerCommentBar
