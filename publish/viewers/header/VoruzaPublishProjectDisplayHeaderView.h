#pragma once

#include "platform/ui/kernel/View.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/viewers/header/GXRibbonView.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersControllerDelegate.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class TextView;
} // namespace ui
class GXAvatarGridView;
class GXFollowButton;
class VoruzaPublishProject;
class VoruzaPublishProjectViewCustomizationDelegate;
class VoruzaPublishProjectViewDelegate;
class VoruzaPublishUser;

// The head of a project in its viewer: close button, title, creative fields (pad), the three counters, the
// featured ribbons and the owner area (one owner's avatar, name and place, or a grid and "Multiple Owners") with
// a follow button. A phone stacks three bands; a pad keeps the owner column, 250 wide, at the right. Its taps
// close the viewer, open profiles and the owners list, and follow or unfollow owners, asking for a sign-in first.
class VoruzaPublishProjectDisplayHeaderView : public ui::View,
                                              public GXAvatarViewDelegate,
                                              public GXRibbonViewDelegate,
                                              public VoruzaPublishMultipleOwnersControllerDelegate {
public:
    static constexpr double kOwnerColumnWidth = 250;
    static constexpr double kPadOwnerMaxWidth = 167;

    static std::shared_ptr<VoruzaPublishProjectDisplayHeaderView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaPublishProjectDisplayHeaderView"; }

    std::shared_ptr<VoruzaPublishProjectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    void setCustomizationDelegate(std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> delegate)
    {
        customizationDelegate_ = std::move(delegate);
    }

    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    // Title, fields, owners and grouped counters; nothing more for none.
    void setProject(std::shared_ptr<VoruzaPublishProject> project);
    // The counters as plain decimals.
    void updateViews(long views, long appreciations, long comments);
    bool isMultipleOwners() const { return multipleOwners_; }
    bool isProjectFeatured() const { return projectFeatured_; }

    // Parts, made on first use.
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::TextView>& fieldsTextView();
    const std::shared_ptr<ui::Button>& closeButton();
    const std::shared_ptr<ui::ImageView>& viewsIcon();
    const std::shared_ptr<ui::ImageView>& appreciationsIcon();
    const std::shared_ptr<ui::ImageView>& commentsIcon();
    const std::shared_ptr<ui::Label>& viewsLabel();
    const std::shared_ptr<ui::Label>& appreciationsLabel();
    const std::shared_ptr<ui::Label>& commentsLabel();
    const std::shared_ptr<ui::View>& ownerDiv();
    const std::shared_ptr<ui::View>& bottomDiv();
    const std::shared_ptr<GXAvatarView>& ownerAvatar();
    const std::shared_ptr<GXAvatarGridView>& multipleOwnersAvatar();
    const std::shared_ptr<ui::Button>& ownerButton();
    const std::shared_ptr<ui::ImageView>& ownerLocationIcon();
    const std::shared_ptr<ui::Label>& ownerLocationLabel();
    const std::shared_ptr<GXFollowButton>& followButton();
    const std::shared_ptr<ui::ScrollView>& featuredRibbonsScrollView();
    // The ribbons' row, built once after the project is set; none without feature entries.
    std::shared_ptr<ui::View> featuredRibbons();
    [[nodiscard]] double ribbonScrollViewWidth();

    [[nodiscard]] ui::Size titleSizeForWidth(double width) const;
    [[nodiscard]] ui::Size fieldsSizeForText(const std::string& text) const;
    [[nodiscard]] double viewHeightForWidth(double width);
    ui::Size sizeThatFits(ui::Size size) const override;
    void layoutSubviews() override;
    void layoutSubviewsPad();
    void tintColorDidChange() override;

    // The taps.
    void goClose();
    void goProfile();
    void didTapAvatarView(GXAvatarView& avatar) override;
    void didTapRibbonView(GXRibbonView& ribbon, const ns::Value& galleryKey) override;
    void followPressed(const std::shared_ptr<GXFollowButton>& button);
    // A press from an owners-list row.
    void followPressed(const std::shared_ptr<GXFollowButton>& button,
                       const std::shared_ptr<VoruzaPublishUser>& user) override;
    void followPressed(const std::shared_ptr<GXFollowButton>& button, const std::shared_ptr<VoruzaPublishUser>& user,
                       bool followAll);
    void loginButtonOnTap();
    void followStateChangedForUserWithId(const ns::Value& uniqueID, bool following);
    void updateViewForUserId();
    const std::shared_ptr<GXFollowButton>& lastFollowButton() const { return lastFollowButton_; }
    const std::shared_ptr<VoruzaPublishUser>& lastFollowButtonUser() const { return lastFollowButtonUser_; }

protected:
    friend class ui::View;
    VoruzaPublishProjectDisplayHeaderView() = default;

private:
    const std::shared_ptr<ui::Label>& countLabel(std::shared_ptr<ui::Label>& label);
    const std::shared_ptr<ui::ImageView>& icon(std::shared_ptr<ui::ImageView>& icon, const char* name);
    void fitOwnerButtonWidth();
    // The follow button's state by the layout's rule, and whether it shows.
    bool applyFollowState();
    void showLoginPrompt(const std::string& title, std::function<void(VoruzaPublishProjectDisplayHeaderView&)> repeat);
    void confirmUnfollow(const std::shared_ptr<GXFollowButton>& button);
    // The request; `undo` puts the press back when the server refused it.
    void followUser(const std::shared_ptr<VoruzaPublishUser>& user, std::function<void()> undo);
    void unfollowUser(const std::shared_ptr<VoruzaPublishUser>& user, std::function<void()> undo);
    void presentOnTop(const std::shared_ptr<ui::ViewController>& controller);
    bool isSignedInUser(const VoruzaPublishUser& user) const;

    std::shared_ptr<VoruzaPublishProject> project_;
    std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate_;
    bool multipleOwners_ = false;
    bool projectFeatured_ = false;
    std::shared_ptr<GXFollowButton> lastFollowButton_;
    std::shared_ptr<VoruzaPublishUser> lastFollowButtonUser_;

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextView> fieldsTextView_;
    std::shared_ptr<ui::Button> closeButton_;
    std::shared_ptr<ui::ImageView> viewsIcon_, appreciationsIcon_, commentsIcon_;
    std::shared_ptr<ui::Label> viewsLabel_, appreciationsLabel_, commentsLabel_;
    std::shared_ptr<ui::View> ownerDiv_, bottomDiv_;
    std::shared_ptr<GXAvatarView> ownerAvatar_;
    std::shared_ptr<GXAvatarGridView> multipleOwnersAvatar_;
    std::shared_ptr<ui::Button> ownerButton_;
    std::shared_ptr<ui::ImageView> ownerLocationIcon_;
    std::shared_ptr<ui::Label> ownerLocationLabel_;
    std::shared_ptr<GXFollowButton> followButton_;
    std::shared_ptr<ui::ScrollView> featuredRibbonsScrollView_;
    std::shared_ptr<ui::View> featuredRibbons_;
};
