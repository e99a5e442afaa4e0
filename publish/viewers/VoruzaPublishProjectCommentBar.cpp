// The project viewer's comment bar: built once, laid out at the comment column, locked to the bottom once the
// content's end shows (for good when it ends on the first screen) and unlocked again above it, riding on the
// keyboard, closing the keyboard on a tap elsewhere, asking a signed-out person to sign in, and posting.
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXTextField.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"

namespace {

using project_viewer::text;

// Used above and below the field, so the field is 22 points lower than the bar.
constexpr double kFieldTop = 11;
// The room kept free right of the field, besides the margins. It is less than the button's width,
// so the button reaches into the right margin.
constexpr double kFieldButtonAllowance = 51;
constexpr double kPostButtonWidth = 64;
constexpr double kFieldLeftInset = 7;
constexpr double kFieldCornerRadius = 4;
constexpr double kEntranceDelay = 0.3;
constexpr double kEntranceDuration = 0.2;

// The end-editing tap runs beside every other recogniser: the tapped view and its list still get the tap.
class AlongsideEverything : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }
};

// One device pixel in points: 0.5 at scale 2, a third at scale 3. A scale of zero gives 1 instead
// of a division by zero.
double hairline()
{
    const double scale = ui::Screen::mainScreen()->scale();
    return scale > 0 ? 1 / scale : 1;
}

} // namespace

// Without a host commenting is allowed. Hidden comments rule out commenting before the host's
// second answer is even asked for.
bool VoruzaPublishProjectDisplayViewController::shouldAllowCommenting() const
{
    auto custom = customizationDelegate();
    if (!custom)
        return true;
    if (!custom->projectShouldShowComments())
        return false;
    return custom->projectShouldAllowCommenting();
}

// Gathers the figures the shared rules need, afresh on each call, so it must be called after the
// fields it reads have changed. Without a table or a loaded view their figures stay zero.
GXViewerCommentBarState VoruzaPublishProjectDisplayViewController::commentBarState()
{
    GXViewerCommentBarState state;
    state.keyboardUp = keyboardUp_;
    state.keyboardHeight = keyboardHeight_;
    state.locked = commentBarLockedToBottom_;
    state.tabHeight = tabViewHeight();
    state.margin = margin();
    if (auto table = tableView()) {
        state.tableHeight = table->bounds().height();
        state.contentOffsetY = table->contentOffset().y;
        state.contentHeight = table->contentSize().height;
        // Left empty without a footer, which the rules can tell apart from a footer at zero.
        if (auto footer = table->tableFooterView())
            state.tableFooterY = footer->frame().minY();
    }
    // Checked so that taking a reading does not touch a view that is not loaded yet.
    if (isViewLoaded()) {
        state.viewHeight = view()->bounds().height();
        state.landscape = isLandscape(*view());
    }
    return state;
}

// Builds the bar on the first call only. Later calls keep the same views, so typed text survives,
// and just lay the bar out and hang it in the current project view.
void VoruzaPublishProjectDisplayViewController::createAddCommentForm()
{
    if (!addCommentFormView_) {
        auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayViewController>(shared_from_this());
        auto tap = ui::TapGestureRecognizer::create();
        // The view owns the recogniser and the screen owns the view, so a strong reference here
        // would keep the screen alive for good.
        std::weak_ptr<VoruzaPublishProjectDisplayViewController> weak = self;
        tap->addTarget(this, "dismissKeyboard", [weak](ui::GestureRecognizer& recognizer) {
            if (auto screen = weak.lock())
                screen->dismissKeyboard(recognizer);
        });
        // The tapped view still gets its tap, and at once.
        tap->setCancelsTouchesInView(false);
        tap->setDelaysTouchesEnded(false);
        // Static, so the delegate outlives every recogniser that refers to it.
        static const auto alongside = std::make_shared<AlongsideEverything>();
        tap->setDelegate(alongside);
        view()->addGestureRecognizer(tap);

        addCommentFormView_ = ui::View::create();
        addCommentFormView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        addCommentFormView_->setBackgroundColor(ui::Color{1, 1, 1, 1});

        addCommentFormViewHairline_ = ui::View::create();
        addCommentFormViewHairline_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        addCommentFormViewHairline_->setBackgroundColor(FolivoColor::folivoLightHairlineColor());
        addCommentFormView_->addSubview(addCommentFormViewHairline_);

        commentTextField_ = GXTextField::create();
        if (isPad())
            commentTextField_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                   ui::ViewAutoresizingFlexibleTopMargin);
        commentTextField_->setPlaceholder(text("IDS_FOLIVOSDK_PROJECT_POST_COMMENT_PLACEHOLDER", "Write a comment..."));
        commentTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
        commentTextField_->setLeftInset(kFieldLeftInset);
        commentTextField_->setFont(cg::Font::systemFont(16));
        commentTextField_->setBackgroundColor(ui::Color{250 / 255.0, 250 / 255.0, 250 / 255.0, 1});
        commentTextField_->layer()->setCornerRadius(kFieldCornerRadius);
        commentTextField_->layer()->setBorderColor(FolivoColor::folivoLightHairlineColor());
        commentTextField_->layer()->setBorderWidth(hairline());
        commentTextField_->layer()->setMasksToBounds(true);
        addCommentFormView_->addSubview(commentTextField_);

        commentPostButton_ = GXButton::create();
        commentPostButton_->setAdjustsEnabledForTintColorChanges(false);
        commentPostButton_->setTitle(text("IDS_FOLIVOSDK_PROJECT_POST_COMMENT_BUTTON_TITLE", "Post"),
                                     ui::ControlStateNormal);
        commentPostButton_->setTitleColor(project_viewer::accentColor(), ui::ControlStateNormal);
        commentPostButton_->setTitleColor(ui::Color{158 / 255.0, 158 / 255.0, 158 / 255.0, 1},
                                          ui::ControlStateDisabled);
        commentPostButton_->titleLabel()->setFont(cg::Font::boldSystemFont(16));
        commentPostButton_->addAction(ui::ControlEventTouchUpInside, self,
                                      &VoruzaPublishProjectDisplayViewController::postComment);
        // The field starts empty. The button is enabled from
        // textFieldShouldChangeCharactersInRange once there is text.
        commentPostButton_->setEnabled(false);
        addCommentFormView_->addSubview(commentPostButton_);

        commentSeparatorView_ = ui::View::create();
        if (isPad())
            commentSeparatorView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        commentSeparatorView_->setBackgroundColor(GXProjectCommentsTableItemCell::separatorColor());
        addCommentFormView_->addSubview(commentSeparatorView_);
    }
    layoutAddCommentFormView();
    // Adding the bar moves it here from any earlier parent. Without a project view it keeps the
    // parent it has.
    if (tempProjectView_)
        tempProjectView_->addSubview(addCommentFormView_);
}

// Does its work once for each time commentFormNeedsLayout_ is raised. It puts the bar back at the
// top left of its parent, so its vertical place has to be set afterwards.
void VoruzaPublishProjectDisplayViewController::layoutAddCommentFormView()
{
    if (!commentFormNeedsLayout_ || !addCommentFormView_)
        return;
    commentFormNeedsLayout_ = false;
    // The project view's width comes first, then the table's, then the screen's, depending on what
    // exists yet.
    const double width = tempProjectView_ ? tempProjectView_->bounds().width()
                                          : (tableView() ? tableView()->bounds().width() : view()->bounds().width());
    const double m = commentHMargin_;
    addCommentFormView_->setFrame({0, 0, width, kVoruzaPublishProjectViewAddCommentFormHeight});
    const auto bar = addCommentFormView_->bounds();
    addCommentFormViewHairline_->setFrame({0, 0, bar.width(), hairline()});
    // With a width of 320 and a margin of 15 the field is 320 - 30 - 51 = 239 wide and ends at
    // 254; the button then runs from 254 to 318.
    commentTextField_->setFrame(
        {m, kFieldTop, bar.width() - 2 * m - kFieldButtonAllowance, bar.height() - 2 * kFieldTop});
    commentPostButton_->setFrame({commentTextField_->frame().maxX(), 0, kPostButtonWidth, bar.height()});
    const bool pad = isPad();
    // Sits directly under the bar, outside its bounds, so it shows only while the bar does not
    // clip. On a pad it keeps to the comment column's margins.
    commentSeparatorView_->setFrame({pad ? m : 0, bar.height(), pad ? bar.width() - 2 * m : bar.width(), hairline()});
}

// The caller's height is what gets compared, not the table's content height in the state.
bool VoruzaPublishProjectDisplayViewController::shouldCommentBarLockWithProjectHeight(double height)
{
    return GXViewerCommentBar::shouldLock(commentBarState(), height);
}

// Run as the scroll position changes. It switches between locked and unlocked only when the answer
// differs from the present state, so the table header is not resized on every step.
void VoruzaPublishProjectDisplayViewController::updateCommentBarForScrollPosition()
{
    if (!shouldAllowCommenting() || !addCommentFormView_ || !projectView_)
        return;
    // A bar that is locked for good skips the test and is only repositioned.
    if (!commentBarAlwaysLockedToBottom_) {
        const bool lock = shouldCommentBarLockWithProjectHeight(projectView_->bounds().height());
        if (lock && !commentBarLockedToBottom_)
            lockCommentInputToBottom();
        else if (!lock && commentBarLockedToBottom_)
            unlockCommentInputFromBottom();
    }
    // A locked bar is placed again even without a switch, because its top depends on the keyboard
    // and the scroll position.
    if (commentBarLockedToBottom_)
        updateLockedCommentBarPosition();
}

// Changes only the bar's top; its left edge and size stay as the layout set them. Both the
// scrolling and the keyboard animation go through here.
void VoruzaPublishProjectDisplayViewController::updateLockedCommentBarPosition()
{
    if (!addCommentFormView_)
        return;
    auto frame = addCommentFormView_->frame();
    frame.origin.y = GXViewerCommentBar::lockedY(commentBarState());
    addCommentFormView_->setFrame(frame);
    // Above the rows it pins over, whatever the screen added to its view since.
    if (addCommentFormView_->superview() == view().get())
        view()->bringSubviewToFront(addCommentFormView_.get());
}

// Moves the bar from the project view to the screen's own view and takes its height off the
// project view, so no empty strip is left in the content. unlockCommentInputFromBottom is the
// exact reverse, and the two must alternate or the height drifts.
void VoruzaPublishProjectDisplayViewController::lockCommentInputToBottom()
{
    // Set first, because the position computed below reads it through commentBarState.
    commentBarLockedToBottom_ = true;
    // Before the screen has appeared the bar stays invisible; showCommentBarAfterAppearance looks
    // for this zero alpha and slides it in.
    if (!viewDidAppearHasBeenCalled_)
        addCommentFormView_->setAlpha(0);
    addCommentFormView_->removeFromSuperview();
    view()->addSubview(addCommentFormView_);
    auto table = tableView();
    if (tempProjectView_ && table) {
        const auto frame = tempProjectView_->frame();
        // A project view of 1060 with a bar of 60 shrinks to 1000.
        tempProjectView_->setFrame({frame.minX(), frame.minY(), table->bounds().width(),
                                    tempProjectView_->bounds().height() - addCommentFormView_->bounds().height()});
        // A table takes its header's height when the header is set, so it is set again after the
        // resize. A project view that is not the header needs no such step.
        if (tempProjectView_ == table->tableHeaderView())
            table->setTableHeaderView(tempProjectView_);
    }
    updateLockedCommentBarPosition();
    updateInsets();
}

// Puts the bar back at the foot of the project view and returns the height that locking took.
// Without a project view or a table it is only detached.
void VoruzaPublishProjectDisplayViewController::unlockCommentInputFromBottom()
{
    commentBarLockedToBottom_ = false;
    addCommentFormView_->removeFromSuperview();
    auto table = tableView();
    if (!tempProjectView_ || !table)
        return;
    tempProjectView_->addSubview(addCommentFormView_);
    const auto frame = tempProjectView_->frame();
    tempProjectView_->setFrame({frame.minX(), frame.minY(), table->bounds().width(),
                                tempProjectView_->bounds().height() + addCommentFormView_->bounds().height()});
    // Computed after the project view has grown: from 1000 to 1060, a bar of 60 starts at 1000.
    auto bar = addCommentFormView_->frame();
    bar.origin.y = tempProjectView_->bounds().height() - bar.height();
    addCommentFormView_->setFrame(bar);
    if (tempProjectView_ == table->tableHeaderView())
        table->setTableHeaderView(tempProjectView_);
    updateInsets();
}

// Slides in a bar that was locked before the screen appeared. Any other alpha means it is already
// showing, so a second call does nothing.
void VoruzaPublishProjectDisplayViewController::showCommentBarAfterAppearance()
{
    if (!addCommentFormView_ || addCommentFormView_->alpha() != 0)
        return;
    auto frame = addCommentFormView_->frame();
    const double y0 = frame.minY();
    // Starts one bar height too low: with a final top of 500 and a height of 60 it rises from 560
    // to 500.
    frame.origin.y = y0 + frame.height();
    addCommentFormView_->setFrame(frame);
    addCommentFormView_->setAlpha(1);
    auto weak = weakSelf();
    ui::View::animateWithDuration(
        kEntranceDuration, kEntranceDelay, ui::ViewAnimationOptionCurveEaseOut,
        [weak, y0] {
            auto self = weak.lock();
            if (!self || !self->addCommentFormView_)
                return;
            auto bar = self->addCommentFormView_->frame();
            bar.origin.y = y0;
            self->addCommentFormView_->setFrame(bar);
        },
        nullptr);
}

// Records the keyboard's height and whether it is coming or going, then moves everything that
// depends on them within an animation of the keyboard's own duration and curve, so the bar travels
// with it.
void VoruzaPublishProjectDisplayViewController::keyboardWillShowOrHide(const ns::Notification& notice)
{
    if (!isViewLoaded())
        return;
    const auto read = GXViewerCommentBar::readKeyboardNotice(notice);
    // Both fields must be set before the animation block runs, since the scroll offset and the
    // locked bar's top are computed from them.
    keyboardHeight_ = GXViewerCommentBar::keyboardHeight(read.endFrame, isLandscape(*view()));
    keyboardUp_ = read.willShow;
    auto weak = weakSelf();
    // Animation options carry the curve from bit 16 upwards, so the notice's curve number is
    // shifted there. Starting from the current state lets a hide take over smoothly from a show
    // still in progress.
    ui::View::animateWithDuration(
        read.duration, 0, ui::ViewAnimationOptionBeginFromCurrentState | (static_cast<unsigned long>(read.curve) << 16),
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->updateInsets();
            auto table = self->tableView();
            // Only a keyboard coming up scrolls the table; on hiding the person's position is
            // kept. The horizontal offset is never changed.
            if (self->keyboardUp_ && table)
                table->setContentOffset(
                    {table->contentOffset().x, GXViewerCommentBar::keyboardScrollOffset(self->commentBarState())});
            if (self->commentBarLockedToBottom_)
                self->updateLockedCommentBarPosition();
            self->layoutOverlayView();
        },
        nullptr);
}

// Closes the keyboard on a tap outside the field and the button. Those two are spared so that
// placing the cursor or pressing Post does not end editing first.
void VoruzaPublishProjectDisplayViewController::dismissKeyboard(ui::GestureRecognizer& recognizer)
{
    if (!commentTextField_ || !commentPostButton_)
        return;
    // Measured from the field's corner, where the button begins at the field's width: with a field
    // 239 wide, an x of 250 falls on the button.
    const ui::Point p = recognizer.locationInView(commentTextField_.get());
    if (GXViewerCommentBar::tapIsOnFieldOrButton(p, commentTextField_->bounds().size,
                                                 commentPostButton_->bounds().width()))
        return;
    hideKeyboardIfPresent();
}

// Lets a signed-in person type. Anyone else gets the sign-in alert and the field refuses focus, so
// the keyboard stays away.
bool VoruzaPublishProjectDisplayViewController::textFieldShouldBeginEditing(ui::TextField&)
{
    if (project_viewer::signedIn())
        return true;
    auto alert = ui::AlertController::create(
        text("IDS_FOLIVOSDK_PROJECT_PROMPT_LOGIN_TO_COMMENT_TITLE", "Log In to Folivo to Leave Feedback on Work"), "",
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(text("IDS_FOLIVOSDK_PROJECT_PROMPT_LOGIN_TO_COMMENT_CANCEL", "Ignore"),
                                             ui::AlertActionStyle::Cancel));
    auto weak = weakSelf();
    alert->addAction(ui::AlertAction::create(text("IDS_FOLIVOSDK_PROJECT_PROMPT_LOGIN_TO_COMMENT_CONFIRM", "Log In"),
                                             ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
                                                 auto self = weak.lock();
                                                 if (!self)
                                                     return;
                                                 auto custom = self->customizationDelegate();
                                                 // Nothing is resumed after the sign-in; the person
                                                 // taps the field again to write.
                                                 if (custom && custom->implementsRequestLoginWithCompletion())
                                                     custom->requestLoginWithCompletion(nullptr);
                                             }));
    presentFromTopMost(alert);
    return false;
}

// Called before the edit is applied, so the length afterwards is worked out in advance to set the
// Post button. The edit itself is always allowed.
bool VoruzaPublishProjectDisplayViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                       cg::TextRange range,
                                                                                       const std::string& replacement)
{
    // The ranges count UTF-16 units: the result is measured in them.
    const std::size_t now = ns::utf16Length(field.text());
    // Start and length are cut to the text, so the unsigned subtraction below cannot wrap round
    // when a range reaches past the end.
    const std::size_t from = std::min<std::size_t>(range.location, now);
    const std::size_t length = std::min<std::size_t>(range.length, now - from);
    // Deleting all of "Hi" gives 2 - 2 + 0 = 0 and disables the button; typing over it with "a"
    // gives 1 and keeps it enabled. Spaces count as text here, and the blank check is left to the
    // posting.
    const bool empty = now - length + ns::utf16Length(replacement) == 0;
    if (commentPostButton_)
        commentPostButton_->setEnabled(!empty);
    return true;
}

bool VoruzaPublishProjectDisplayViewController::textFieldShouldReturn(ui::TextField&)
{
    // The return key takes the button's path whether or not the button is enabled, so an empty
    // field gets the "Field Required" alert.
    postComment();
    return false;
}

// Fills in this viewer's part of the shared posting: its views, its alert texts, how to send and
// what to do with the outcome.
void VoruzaPublishProjectDisplayViewController::postComment()
{
    GXViewerCommentBar::Post post;
    post.field = commentTextField_;
    post.button = commentPostButton_;
    post.view = view();
    post.presenter = std::static_pointer_cast<ui::ViewController>(shared_from_this());
    post.holdPresenter = true;
    post.keys = &GXViewerCommentBar::projectPostKeys();
    // Copied when Post is pressed, so the comment goes to this project even if the screen's id
    // changes later.
    const ns::Value projectId = projectId_;
    post.send = [projectId](const std::string& comment, VoruzaPublishCompletion completion) {
        VoruzaPublishProject::postComment(comment, projectId, std::move(completion));
    };
    auto weak = weakSelf();
    post.succeeded = [weak](const std::string& comment, const std::optional<ns::Value>& commentId) {
        auto self = weak.lock();
        if (!self)
            return;
        // Stored before the reload, so the load it starts can find the comment to jump to. A reply
        // that is no dictionary leaves the earlier target in place.
        if (commentId)
            self->jumpToCommentOnLoadId_ = *commentId;
        self->reload();
        if (auto host = self->delegate())
            host->projectCommentPostSucceeded(ns::Value(comment));
    };
    // Only tells the host; the typed text and the button are restored by the shared posting.
    post.failed = [weak](const ns::ErrorPtr& error) {
        if (auto self = weak.lock())
            if (auto host = self->delegate())
                host->projectCommentPostFailed(error);
    };
    GXViewerCommentBar::post(std::move(post));
}
