#pragma once

#include "platform/ui/controls/Control.h"
#include "publish/kit/images/GXImageView.h"

#include <memory>

class GXAvatarView;
class VoruzaPublishProfile;

// Posted on the default centre once per loaded avatar; its object is the loaded cg::Image (valid while the
// notice is delivered), with no user information.
extern const char* const GXAvatarViewDidLoadNotification;

class GXAvatarViewDelegate {
public:
    virtual ~GXAvatarViewDelegate() = default;
    virtual void didTapAvatarView(GXAvatarView&) {}
    // A delegate that does not answer the tap says so here and is not messaged.
    virtual bool implementsDidTapAvatarView() const { return true; }
};

// A person's avatar from a profile: the inner image view fills the control, the control darkens while it is
// pressed and reports taps.
class GXAvatarView : public ui::Control, public GXImageViewDelegate {
public:
    static std::shared_ptr<GXAvatarView> create(const ui::Rect& frame = {});
    static std::shared_ptr<GXAvatarView> createWithProfile(const std::shared_ptr<VoruzaPublishProfile>& profile);
    const char* className() const override { return "GXAvatarView"; }

    std::shared_ptr<GXAvatarViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXAvatarViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<VoruzaPublishProfile>& profile() const { return profile_; }
    // The same person at the same address while an avatar shows changes nothing; otherwise the placeholder
    // goes in and the inner view is given the address (which loads only when it changed).
    void setProfile(const std::shared_ptr<VoruzaPublishProfile>& profile);
    const std::shared_ptr<GXImageView>& avatar() const { return avatar_; }
    const cg::Image& image() const { return avatar_->image(); }
    void setImage(const cg::Image& image) { avatar_->setImage(image); }
    ui::Color loadingColor() const { return avatar_->loadingColor(); }
    void setLoadingColor(const ui::Color& color) { avatar_->setLoadingColor(color); }
    void cancelCurrentImageLoad() { avatar_->cancelCurrentImageLoad(); }
    // The press overlay while a press lasts.
    const std::shared_ptr<ui::View>& pressOverlay() const { return overlay_; }

    void setFrame(const ui::Rect& frame) override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;
    void imageView(GXImageView&, const cg::Image& image) override;

protected:
    friend class ui::View;
    GXAvatarView() = default;
    void setUpAvatar();

private:
    void tapped();
    void endPress();

    std::weak_ptr<GXAvatarViewDelegate> delegate_;
    std::shared_ptr<VoruzaPublishProfile> profile_;
    std::shared_ptr<GXImageView> avatar_;
    std::shared_ptr<ui::View> overlay_;
};
