/*
 * Shows the picture at a profile's avatar address inside a control that darkens while it is
 * pressed. The factory builds the control and then adds the image view; a new profile puts in the
 * placeholder and hands the address on, and the image view does the loading. Its loaded callback
 * comes back here and goes out as a notification, while taps reach the delegate through the
 * control's touch-up action.
 */
#include "publish/kit/images/GXAvatarView.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/base/content/VoruzaPublishProfile.h"

const char* const GXAvatarViewDidLoadNotification = "GXAvatarViewDidLoadNotification";

namespace {

std::optional<std::string> addressOf(const VoruzaPublishProfile& profile)
{
    if (!profile.avatarURL)
        return std::nullopt;
    return profile.avatarURL->absoluteString();
}

} // namespace

std::shared_ptr<GXAvatarView> GXAvatarView::create(const ui::Rect& frame)
{
    auto view = make<GXAvatarView>();
    view->ui::View::setFrame(frame);
    // Called after make has returned, since setUpAvatar uses shared_from_this, which needs an
    // owning shared_ptr.
    view->setUpAvatar();
    return view;
}

std::shared_ptr<GXAvatarView> GXAvatarView::createWithProfile(const std::shared_ptr<VoruzaPublishProfile>& profile)
{
    auto view = create();
    view->setProfile(profile);
    return view;
}

void GXAvatarView::setUpAvatar()
{
    auto self = std::static_pointer_cast<GXAvatarView>(shared_from_this());
    avatar_ = GXImageView::create(bounds());
    avatar_->setUserInteractionEnabled(false); // touches go to the control
    avatar_->setDelegate(std::static_pointer_cast<GXImageViewDelegate>(self));
    addSubview(avatar_);
    addAction(ui::ControlEventTouchUpInside, self, &GXAvatarView::tapped);
}

void GXAvatarView::setProfile(const std::shared_ptr<VoruzaPublishProfile>& profile)
{
    if (profile_ && profile && profile_->uniqueID == profile->uniqueID && addressOf(*profile_) == addressOf(*profile) &&
        avatar_->image())
        return;
    profile_ = profile;
    // The placeholder goes in before the address: setImage marks the inner view as loaded and
    // setUrlPath resets that, and a picture delivered at once would be overwritten by a later
    // placeholder.
    avatar_->setImage(avatar_->defaultImage());
    avatar_->setUrlPath(profile ? addressOf(*profile) : std::nullopt);
}

void GXAvatarView::setFrame(const ui::Rect& frame)
{
    ui::Control::setFrame(frame);
    if (avatar_)
        avatar_->setFrame(bounds());
}

void GXAvatarView::tapped()
{
    if (auto d = delegate(); d && d->implementsDidTapAvatarView())
        d->didTapAvatarView(*this);
}

void GXAvatarView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Control::touchesBegan(touches, event);
    // A second finger landing during a press replaces the overlay, so two never stack and darken
    // twice.
    if (overlay_)
        overlay_->removeFromSuperview();
    overlay_ = ui::View::create(bounds());
    overlay_->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
    overlay_->setUserInteractionEnabled(false);
    addSubview(overlay_);
}

void GXAvatarView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Control::touchesEnded(touches, event);
    endPress();
}

void GXAvatarView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    ui::Control::touchesCancelled(touches, event);
    endPress();
}

void GXAvatarView::endPress()
{
    if (overlay_)
        overlay_->removeFromSuperview();
    overlay_ = nullptr;
}

// Reached when a load succeeds; a picture given through setImage posts nothing.
void GXAvatarView::imageView(GXImageView&, const cg::Image& image)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(GXAvatarViewDidLoadNotification, &image);
}
