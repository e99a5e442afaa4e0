#include "publish/viewers/header/VoruzaPublishMultipleOwnersController.h"

#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/header/GXFollowButton.h"
#include "publish/viewers/header/GXHeaderSupport.h"

#include <algorithm>

std::shared_ptr<VoruzaPublishMultipleOwnersTableViewCell> VoruzaPublishMultipleOwnersTableViewCell::create()
{
    auto cell = make<VoruzaPublishMultipleOwnersTableViewCell>();
    cell->setUpKitCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    return cell;
}

const std::shared_ptr<GXAvatarView>& VoruzaPublishMultipleOwnersTableViewCell::avatarView()
{
    if (!avatar_) {
        avatar_ = GXAvatarView::create();
        contentView()->addSubview(avatar_);
    }
    return avatar_;
}

const std::shared_ptr<GXFollowButton>& VoruzaPublishMultipleOwnersTableViewCell::followButton()
{
    if (!follow_) {
        follow_ = GXFollowButton::createWithType(GXFollowButton::Compact);
        follow_->setContentType(0);
        follow_->setNormalColor(header_support::accentColor());
        contentView()->addSubview(follow_);
    }
    return follow_;
}

const std::shared_ptr<ui::Label>& VoruzaPublishMultipleOwnersTableViewCell::ownerLabel()
{
    if (!owner_) {
        owner_ = ui::Label::create();
        owner_->setTextColor(header_support::accentColor());
        owner_->setFont(cg::Font::systemFont(13));
        contentView()->addSubview(owner_);
    }
    return owner_;
}

std::shared_ptr<VoruzaPublishUser> VoruzaPublishMultipleOwnersTableViewCell::user() const
{
    auto row = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersRow>(item());
    return row ? row->user : nullptr;
}

void VoruzaPublishMultipleOwnersTableViewCell::setUser(const std::shared_ptr<VoruzaPublishMultipleOwnersRow>& row)
{
    setObject(row);
    const auto user = row ? row->user : nullptr;
    ownerLabel()->setText(user ? user->displayName.value_or("") : std::string());
    ownerLabel()->sizeToFit();
    avatarView()->setProfile(user);
    followButton()->setFollowing(user && user->isFollowing());
    followButton()->sizeToFit();
    setNeedsLayout();
}

void VoruzaPublishMultipleOwnersTableViewCell::tintColorDidChange()
{
    GXTableViewCell::tintColorDidChange();
    ownerLabel()->setTextColor(tintColor());
    followButton()->setTintColor(tintColor());
}

void VoruzaPublishMultipleOwnersTableViewCell::layoutSubviews()
{
    GXTableViewCell::layoutSubviews();
    const double w = contentView()->bounds().width(), h = contentView()->bounds().height() - 20;
    auto& follow = followButton();
    follow->setFrame({w - 8 - follow->frame().width(), 10, follow->frame().width(), h});
    avatarView()->setFrame({8, 10, h, h});
    auto& label = ownerLabel();
    const double x = avatarView()->frame().maxX() + 8;
    const double fitted = label->sizeThatFits({0, 0}).width;
    label->setFrame({x, 10, std::max(0.0, std::min(fitted, follow->frame().minX() - x - 8)), h});
}

std::shared_ptr<VoruzaPublishMultipleOwnersController>
VoruzaPublishMultipleOwnersController::createWithUsers(std::vector<std::shared_ptr<VoruzaPublishUser>> users)
{
    auto list = make<VoruzaPublishMultipleOwnersController>();
    list->setTitle(
        header_support::text("IDS_FOLIVOSDK_PROJECT_HEADER_MULTIPLE_OWNERS_BUTTON_TITLE", "Multiple Owners"));
    list->users_ = std::move(users);
    return list;
}

void VoruzaPublishMultipleOwnersController::loadView()
{
    GXTableViewController::loadView();
    setTabViewHeight(0);
    addCloseButtonWhenPresented();
}

void VoruzaPublishMultipleOwnersController::viewWillAppear(bool animated)
{
    GXTableViewController::viewWillAppear(animated);
    // The view may load before the presentation is under way.
    addCloseButtonWhenPresented();
}

void VoruzaPublishMultipleOwnersController::addCloseButtonWhenPresented()
{
    auto* navigation = navigationController();
    if (navigation && navigation->presentingViewController() && !navigationItem()->leftBarButtonItem()) {
        auto close = GXBarButton::create({0, 0, 33, 32});
        close->setImage(header_support::kitImage("icon_close_dark"), ui::ControlStateNormal);
        auto self = std::static_pointer_cast<VoruzaPublishMultipleOwnersController>(shared_from_this());
        close->addAction(ui::ControlEventTouchUpInside, std::static_pointer_cast<GXViewController>(self),
                         &GXViewController::goClose);
        navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));
    }
}

void VoruzaPublishMultipleOwnersController::viewDidLoad()
{
    GXTableViewController::viewDidLoad();
    view()->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    auto& table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(FolivoColor::folivoLightHairlineColor());
    table->setSeparatorInset({});
}

void VoruzaPublishMultipleOwnersController::load()
{
    GXTableViewController::load();
    std::vector<GXRowObject> rows;
    for (const auto& user : users_)
        rows.push_back(std::make_shared<VoruzaPublishMultipleOwnersRow>(user));
    setItems(std::move(rows));
    if (tableView())
        tableView()->reloadData();
}

std::shared_ptr<ui::TableViewCell>
VoruzaPublishMultipleOwnersController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaPublishMultipleOwnersTableViewCell::kReuseIdentifier));
    if (!cell) {
        // The avatar's delegate and the follow action are set once, when the cell is made.
        cell = VoruzaPublishMultipleOwnersTableViewCell::create();
        auto self = std::static_pointer_cast<VoruzaPublishMultipleOwnersController>(shared_from_this());
        cell->avatarView()->setDelegate(std::static_pointer_cast<GXAvatarViewDelegate>(self));
        cell->followButton()->addAction(ui::ControlEventTouchUpInside, self,
                                        &VoruzaPublishMultipleOwnersController::didTapFollowButton);
    }
    cell->setUser(std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersRow>(objectAtIndexPath(path)));
    cell->setTintColor(header_support::accentColor());
    return cell;
}

void VoruzaPublishMultipleOwnersController::openProfile(const std::shared_ptr<VoruzaPublishUser>& user)
{
    auto host = delegate();
    if (user && host && host->implementsOpenAppURL())
        host->openAppURL(std::nullopt, user->url);
}

void VoruzaPublishMultipleOwnersController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    openProfile(userAt(path));
}

std::shared_ptr<VoruzaPublishUser> VoruzaPublishMultipleOwnersController::userAt(const ns::IndexPath& path) const
{
    auto row = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersRow>(objectAtIndexPath(path));
    return row ? row->user : nullptr;
}

void VoruzaPublishMultipleOwnersController::didTapAvatarView(GXAvatarView& avatar)
{
    auto cell = GXViewUtilities::ancestorWithKindOfClassInView<VoruzaPublishMultipleOwnersTableViewCell>(avatar);
    openProfile(cell ? cell->user() : nullptr);
}

void VoruzaPublishMultipleOwnersController::didTapFollowButton(GXFollowButton& button)
{
    auto cell = GXViewUtilities::ancestorWithKindOfClassInView<VoruzaPublishMultipleOwnersTableViewCell>(button);
    auto user = cell ? cell->user() : nullptr;
    auto custom = customizationDelegate();
    if (user && custom)
        custom->followPressed(std::static_pointer_cast<GXFollowButton>(button.shared_from_this()), user);
}
