/*
 * Shows a list of people as a table screen and declares the cell that draws one of them.
 * createWithUsers supplies the people, users_ keeps them, and a row object carries one person to
 * the cell's setUser. The controller is the place where taps are turned into calls: userAt finds
 * the person behind a table position, and the outcome goes to one of two delegates. Both are held
 * weakly, so whoever sets them has to keep them alive.
 */
#pragma once

#include "publish/kit/GXTableViewCell.h"
#include "publish/kit/GXTableViewController.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersControllerDelegate.h"

#include <memory>
#include <vector>

namespace ui {
class Label;
}
class GXFollowButton;
class VoruzaPublishProjectViewDelegate;
class VoruzaPublishUser;

// The table's row object for one owner (people are not table objects themselves).
class VoruzaPublishMultipleOwnersRow : public ns::Object {
public:
    // Taken by value and moved, so handing over the pointer costs no second reference. The person
    // stays shared, and a null would be stored as it is.
    explicit VoruzaPublishMultipleOwnersRow(std::shared_ptr<VoruzaPublishUser> owner) : user(std::move(owner)) {}
    std::shared_ptr<VoruzaPublishUser> user;
};

// One owner's row: avatar, name (cut 8 before the follow button) and a compact follow button, 49 high.
class VoruzaPublishMultipleOwnersTableViewCell : public GXTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "VoruzaPublishMultipleOwnersTableViewCell";
    // The one height behind rowHeight, tableViewRowHeightForObject and the controller's own height
    // answer, so a change here moves them together.
    static constexpr double kRowHeight = 49;

    static std::shared_ptr<VoruzaPublishMultipleOwnersTableViewCell> create();
    const char* className() const override { return "VoruzaPublishMultipleOwnersTableViewCell"; }
    static double rowHeight() { return kRowHeight; }
    // Both arguments are ignored, as the height does not depend on the object.
    static double tableViewRowHeightForObject(ui::TableView&, const GXRowObject&) { return kRowHeight; }

    const std::shared_ptr<GXAvatarView>& avatarView();
    const std::shared_ptr<GXFollowButton>& followButton();
    const std::shared_ptr<ui::Label>& ownerLabel();
    void setUser(const std::shared_ptr<VoruzaPublishMultipleOwnersRow>& row);
    std::shared_ptr<VoruzaPublishUser> user() const;
    void tintColorDidChange() override;
    void layoutSubviews() override;

protected:
    friend class ui::View;
    // Cells come from create; the constructor is protected and open to ui::View, the class that
    // builds views.
    VoruzaPublishMultipleOwnersTableViewCell() = default;

private:
    std::shared_ptr<GXAvatarView> avatar_;
    std::shared_ptr<GXFollowButton> follow_;
    std::shared_ptr<ui::Label> owner_;
};

// The owners of a project, one row each; a row or an avatar opens the owner's profile through the host, a follow
// button hands its owner to the customization delegate. Presented modally, it has a close button.
class VoruzaPublishMultipleOwnersController : public GXTableViewController, public GXAvatarViewDelegate {
public:
    static std::shared_ptr<VoruzaPublishMultipleOwnersController>
    createWithUsers(std::vector<std::shared_ptr<VoruzaPublishUser>> users);
    const char* className() const override { return "VoruzaPublishMultipleOwnersController"; }

    // Empty once the host is gone, so test the result at each use. The returned pointer keeps the
    // host alive while it is held.
    std::shared_ptr<VoruzaPublishProjectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaPublishMultipleOwnersControllerDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    void setCustomizationDelegate(std::weak_ptr<VoruzaPublishMultipleOwnersControllerDelegate> delegate)
    {
        customizationDelegate_ = std::move(delegate);
    }
    // Refers to the controller's own list, so copy it if it must outlast the controller.
    const std::vector<std::shared_ptr<VoruzaPublishUser>>& users() const { return users_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void load() override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return VoruzaPublishMultipleOwnersTableViewCell::kRowHeight;
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    void didTapAvatarView(GXAvatarView& avatar) override;
    void didTapFollowButton(GXFollowButton& button);

protected:
    friend class ui::ViewController;
    VoruzaPublishMultipleOwnersController() = default;

private:
    void addCloseButtonWhenPresented();
    void openProfile(const std::shared_ptr<VoruzaPublishUser>& user);
    std::shared_ptr<VoruzaPublishUser> userAt(const ns::IndexPath& path) const;

    std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishMultipleOwnersControllerDelegate> customizationDelegate_;
    std::vector<std::shared_ptr<VoruzaPublishUser>> users_;
};
