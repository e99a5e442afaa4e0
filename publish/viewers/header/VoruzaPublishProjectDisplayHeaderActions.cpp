// The header's taps and its follow, unfollow, Follow All and sign-in flows.
#include "platform/foundation/text/Format.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/header/GXFollowButton.h"
#include "publish/viewers/header/GXHeaderSupport.h"
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"
#include "publish/viewers/header/VoruzaPublishProjectViewCustomizationDelegate.h"

#include <cstdio>

namespace {

// The English text serves both as the fallback of the lookup and as an argument of the formatter.
// Its %@ marks the place of the name.
std::string headerActionsFormat(const char* key, const char* english, const std::string& name)
{
    return ns::formatLocalized(header_support::text(key, english), english, {name});
}

// The network's identifier of a person as the follow calls want it.
ns::Value headerActionsIdentifier(const VoruzaPublishUser& user)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", long(user.uniqueID.integerValue()));
    return std::string(text);
}

// Success needs a response whose result is a boolean true. No response, a false, or a result of
// another type such as the number 1 all count as refused, which sends followUser and unfollowUser
// down their failure path.
bool headerActionsSucceeded(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    const ns::Value& result = response ? response->result.value() : ns::Value();
    return result.isBool() && result.boolValue();
}

} // namespace

void VoruzaPublishProjectDisplayHeaderView::goClose()
{
    VoruzaPublish::sharedInstance().dismissPublishComponent();
}

// With one owner the host is asked to open the profile address. With several there is no single
// profile, so the customization delegate gets the project, the tapped button and the host; without
// that delegate the tap ends there.
void VoruzaPublishProjectDisplayHeaderView::goProfile()
{
    auto host = delegate();
    if (!project_ || project_->owners.empty() || !host)
        return;
    if (project_->owners.size() > 1) {
        if (auto custom = customizationDelegate())
            custom->projectMultipleOwnersWasTapped(project_, ownerButton(), host);
        return;
    }
    if (host->implementsOpenAppURL())
        host->openAppURL(std::nullopt, project_->owners.front()->url);
}

void VoruzaPublishProjectDisplayHeaderView::didTapAvatarView(GXAvatarView& avatar)
{
    // Hosts that take avatar taps say so by being an avatar delegate.
    if (auto host = std::dynamic_pointer_cast<GXAvatarViewDelegate>(delegate()))
        host->didTapAvatarView(avatar);
}

void VoruzaPublishProjectDisplayHeaderView::didTapRibbonView(GXRibbonView& ribbon, const ns::Value& galleryKey)
{
    if (auto host = std::dynamic_pointer_cast<GXRibbonViewDelegate>(delegate()))
        host->didTapRibbonView(ribbon, galleryKey);
}

// Entry for the header's own button. With one owner it is an ordinary follow of that person; with
// several it sends one request for each owner still in the state the button shows. Example: A is
// followed, B and C are not, and the button reads not following: B and C are sent a follow, and A
// is skipped at the flag test.
void VoruzaPublishProjectDisplayHeaderView::followPressed(const std::shared_ptr<GXFollowButton>& button)
{
    if (!project_ || project_->owners.empty() || !button)
        return;
    if (!multipleOwners_) {
        followPressed(button, project_->owners.front(), false);
        return;
    }
    if (!header_support::signedIn()) {
        lastFollowButton_ = button;
        std::weak_ptr<GXFollowButton> pressed = button;
        showLoginPrompt(
            header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_LOGIN_TO_FOLLOW_MULTIPLE_OWNERS_PROMPT_TITLE",
                                 "Log In to Folivo to follow work"),
            [pressed](VoruzaPublishProjectDisplayHeaderView& header) {
                if (auto again = pressed.lock())
                    header.followPressed(again);
            });
        return;
    }
    const bool following = button->isFollowing();
    std::vector<std::shared_ptr<VoruzaPublishUser>> pressedOwners;
    for (const auto& owner : project_->owners) {
        // The signed-in owner would be sent a follow of themself.
        if (owner->following != following || isSignedInUser(*owner))
            continue;
        followPressed(button, owner, true);
        pressedOwners.push_back(owner);
    }
    button->setFollowing(!following);
    // The flags change after the requests went out. Each call recomputes the header button from
    // the owners: with B and C just followed, it drops back to not following after B, because C is
    // still unset, and ends as following after C.
    for (const auto& owner : pressedOwners)
        followStateChangedForUserWithId(owner->uniqueID, !following);
}

// Has the shape of the owners list's delegate call, for a button that stands for one given person.
// It is a single press, so an unfollow asks for confirmation.
void VoruzaPublishProjectDisplayHeaderView::followPressed(const std::shared_ptr<GXFollowButton>& button,
                                                          const std::shared_ptr<VoruzaPublishUser>& user)
{
    followPressed(button, user, false);
}

// The common path of the follow presses. followAll means that the caller updates the button and
// the flags once its loop is done, so here a request is sent and the following state is touched
// just when that request fails. Without it, a follow flips the button at once and puts it back on
// failure.
void VoruzaPublishProjectDisplayHeaderView::followPressed(const std::shared_ptr<GXFollowButton>& button,
                                                          const std::shared_ptr<VoruzaPublishUser>& user,
                                                          bool followAll)
{
    if (!button || !user)
        return;
    // Remembered before the sign-in test, because loginButtonOnTap and confirmUnfollow later work
    // from this pair instead of getting the user passed.
    lastFollowButton_ = button;
    lastFollowButtonUser_ = user;
    if (!header_support::signedIn()) {
        std::weak_ptr<GXFollowButton> pressed = button;
        // The header's own button is repeated through the one-argument call, which looks up the
        // owners again; another button has no such lookup and needs its user captured.
        const bool headerButton = button == followButton_;
        showLoginPrompt(headerActionsFormat("IDS_FOLIVOSDK_PROJECT_HEADER_LOGIN_TO_FOLLOW_PROMPT_TITLE",
                                            "Log In to Folivo to follow %@'s Work", user->displayName.value_or("")),
                        [pressed, user, headerButton](VoruzaPublishProjectDisplayHeaderView& header) {
                            auto again = pressed.lock();
                            if (!again)
                                return;
                            if (headerButton)
                                header.followPressed(again);
                            else
                                header.followPressed(again, user, false);
                        });
        return;
    }
    std::weak_ptr<VoruzaPublishProjectDisplayHeaderView> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    std::weak_ptr<GXFollowButton> pressed = button;
    const ns::Value id = user->uniqueID;
    if (!button->isFollowing()) {
        // A refused follow puts the button and the owner's flag back.
        followUser(user, [weak, pressed, id, followAll] {
            auto self = weak.lock();
            if (!self)
                return;
            // For a single press the button may belong to a row of the owners list, which
            // updateViewForUserId does not reach, so it is reset by hand. After a Follow All,
            // clearing one owner's flag is enough to turn the header button back.
            if (!followAll)
                if (auto b = pressed.lock())
                    b->setFollowing(false);
            self->followStateChangedForUserWithId(id, false);
        });
        if (!followAll) {
            button->setFollowing(true);
            followStateChangedForUserWithId(id, true);
        }
    } else if (followAll) {
        // Unfollowing everybody goes without the confirmation sheet, since each owner would
        // otherwise bring up one of their own. The undo sets the flag again if the request is
        // refused.
        unfollowUser(user, [weak, id] {
            if (auto self = weak.lock())
                self->followStateChangedForUserWithId(id, true);
        });
    } else {
        confirmUnfollow(button);
    }
}

// repeat is what to do after a successful sign-in, here the press that led to the prompt. It runs
// if the user picks Log In, the customization delegate offers sign-in, and somebody is signed in
// when the completion arrives. The Ignore action has no handler, so the press ends there.
void VoruzaPublishProjectDisplayHeaderView::showLoginPrompt(
    const std::string& title, std::function<void(VoruzaPublishProjectDisplayHeaderView&)> repeat)
{
    auto alert = ui::AlertController::create(title, std::string(), ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(
        header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_LOGIN_TO_FOLLOW_PROMPT_CANCEL", "Ignore"),
        ui::AlertActionStyle::Default));
    std::weak_ptr<VoruzaPublishProjectDisplayHeaderView> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    alert->addAction(ui::AlertAction::create(
        header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_LOGIN_TO_FOLLOW_PROMPT_LOG_IN", "Log In"),
        ui::AlertActionStyle::Default, [weak, repeat](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self)
                return;
            auto custom = self->customizationDelegate();
            if (!custom || !custom->implementsRequestLoginWithCompletion())
                return;
            custom->requestLoginWithCompletion([weak, repeat] {
                auto header = weak.lock();
                // A closed sign-in leaves nobody signed in: the press is not asked again.
                if (header && header_support::signedIn())
                    repeat(*header);
            });
        }));
    presentOnTop(alert);
}

// Signs in without the prompt and then repeats the last follow press, if there was one. A press of
// the header button goes through the one-argument call so that several owners are handled
// together; another goes to its remembered user.
void VoruzaPublishProjectDisplayHeaderView::loginButtonOnTap()
{
    auto custom = customizationDelegate();
    if (!custom || !custom->implementsRequestLoginWithCompletion())
        return;
    std::weak_ptr<VoruzaPublishProjectDisplayHeaderView> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    custom->requestLoginWithCompletion([weak] {
        auto header = weak.lock();
        if (!header || !header_support::signedIn() || !header->lastFollowButton_)
            return;
        if (header->lastFollowButton_ == header->followButton_)
            header->followPressed(header->lastFollowButton_);
        else
            header->followPressed(header->lastFollowButton_, header->lastFollowButtonUser_, false);
    });
}

// Needs lastFollowButtonUser_ to be set, which followPressed does just before calling; the name in
// the sheet's title comes from it. Nothing is changed until the user confirms.
void VoruzaPublishProjectDisplayHeaderView::confirmUnfollow(const std::shared_ptr<GXFollowButton>& button)
{
    const auto user = lastFollowButtonUser_;
    auto sheet = ui::AlertController::create(headerActionsFormat("IDS_FOLIVOSDK_PROJECT_HEADER_UNFOLLOW_PROMPT_TITLE",
                                                                 "Unfollow %@?", user->displayName.value_or("")),
                                             std::string(), ui::AlertControllerStyle::ActionSheet);
    std::weak_ptr<VoruzaPublishProjectDisplayHeaderView> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    sheet->addAction(ui::AlertAction::create(
        header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_UNFOLLOW_PROMPT_CONFIRM", "Unfollow"),
        ui::AlertActionStyle::Destructive, [weak](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self || !self->lastFollowButtonUser_)
                return;
            // User and button are copied here so that a later press, which overwrites the
            // remembered pair, cannot redirect the undo of this request to somebody else.
            const auto who = self->lastFollowButtonUser_;
            std::weak_ptr<GXFollowButton> pressed = self->lastFollowButton_;
            const ns::Value id = who->uniqueID;
            self->unfollowUser(who, [weak, pressed, id] {
                auto header = weak.lock();
                if (!header)
                    return;
                if (auto b = pressed.lock())
                    b->setFollowing(true);
                header->followStateChangedForUserWithId(id, true);
            });
            if (self->lastFollowButton_)
                self->lastFollowButton_->setFollowing(false);
            self->followStateChangedForUserWithId(id, false);
        }));
    sheet->addAction(
        ui::AlertAction::create(header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_UNFOLLOW_PROMPT_CANCEL", "Cancel"),
                                ui::AlertActionStyle::Cancel));
    // A sheet shown as a popover needs a place to point at. The button's frame is in its
    // superview's coordinates, so it is converted to the header's, which is the source view.
    if (auto* popover = sheet->popoverPresentationController()) {
        auto self = std::static_pointer_cast<ui::View>(shared_from_this());
        popover->setSourceView(self);
        popover->setSourceRect(button->superview() ? button->superview()->convertRectToView(button->frame(), this)
                                                   : button->frame());
    }
    presentOnTop(sheet);
}

// Starts from the controller that holds this view and takes the topmost one above it, so that an
// alert also appears over something already presented. Without a controller nothing is shown.
void VoruzaPublishProjectDisplayHeaderView::presentOnTop(const std::shared_ptr<ui::ViewController>& controller)
{
    auto top = GXViewUtilities::topMostViewControllerFromViewController(GXViewUtilities::viewControllerForView(*this));
    if (top)
        top->presentViewController(controller, true);
}

// The host hears first that a follow is about to start, then its success or failure. undo runs
// last and just on failure, after the alert and the host's call. If the header is gone when the
// answer comes, neither the host nor undo is called.
void VoruzaPublishProjectDisplayHeaderView::followUser(const std::shared_ptr<VoruzaPublishUser>& user,
                                                       std::function<void()> undo)
{
    if (auto host = delegate())
        host->followWillTriggerForUser(user->uniqueID);
    std::weak_ptr<VoruzaPublishProjectDisplayHeaderView> weak =
        std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    VoruzaPublishUser::followUserWithIdentifier(
        headerActionsIdentifier(*user),
        [weak, user, undo](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (headerActionsSucceeded(response)) {
                if (auto host = self->delegate())
                    host->followSucceededForUser(user->uniqueID);
                return;
            }
            self->presentOnTop(GXAlertUtilities::okButtonAlertControllerWithTitle(
                header_support::text("IDS_FOLIVOSDK_FOLLOW_USER_FAILED_PROMPT_TITLE", "Sorry!"),
                header_support::text("IDS_FOLIVOSDK_FOLLOW_USER_FAILED_PROMPT_MESSAGE",
                                     "Unable to follow user at this time. Please try again later."),
                ui::AlertControllerStyle::Alert));
            if (auto host = self->delegate())
                host->followFailedForUser(user->uniqueID, response ? response->error : nullptr);
            undo();
        });
}

// Mirrors followUser, but the callback owns the header. The host can therefore hear the outcome of
// an unfollow even if everyone else has let go of the header, and undo still finds it alive.
void VoruzaPublishProjectDisplayHeaderView::unfollowUser(const std::shared_ptr<VoruzaPublishUser>& user,
                                                         std::function<void()> undo)
{
    if (auto host = delegate())
        host->unfollowWillTriggerForUser(user->uniqueID);
    // Held until the answer came.
    auto self = std::static_pointer_cast<VoruzaPublishProjectDisplayHeaderView>(shared_from_this());
    VoruzaPublishUser::unfollowUserWithIdentifier(
        headerActionsIdentifier(*user),
        [self, user, undo](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (headerActionsSucceeded(response)) {
                if (auto host = self->delegate())
                    host->unfollowSucceededForUser(user->uniqueID);
                return;
            }
            self->presentOnTop(GXAlertUtilities::okButtonAlertControllerWithTitle(
                header_support::text("IDS_FOLIVOSDK_UNFOLLOW_USER_FAILED_PROMPT_TITLE", "Sorry!"),
                header_support::text("IDS_FOLIVOSDK_UNFOLLOW_USER_FAILED_PROMPT_MESSAGE",
                                     "Unable to unfollow user at this time. Please try again later."),
                ui::AlertControllerStyle::Alert));
            if (auto host = self->delegate())
                host->unfollowFailedForUser(user->uniqueID, response ? response->error : nullptr);
            undo();
        });
}

// Writes the flag to the first owner with this id and then recomputes the header button. An id not
// among the owners changes no flag. No request is sent from here, so it also serves the undo
// calls.
void VoruzaPublishProjectDisplayHeaderView::followStateChangedForUserWithId(const ns::Value& uniqueID, bool following)
{
    if (project_)
        for (const auto& owner : project_->owners)
            if (owner->uniqueID == uniqueID) {
                owner->following = following;
                break;
            }
    updateViewForUserId();
}

// Uses the field instead of followButton(), so a state change does not create the button before it
// is needed. The button reads as following when nobody is left to follow: with one followed owner
// and the signed-in user it does, with no owners it does not.
void VoruzaPublishProjectDisplayHeaderView::updateViewForUserId()
{
    if (!project_ || !followButton_)
        return;
    bool all = !project_->owners.empty();
    for (const auto& owner : project_->owners)
        // The signed-in owner is not among those to follow.
        if (!owner->following && !isSignedInUser(*owner))
            all = false;
    followButton_->setFollowing(all);
}
