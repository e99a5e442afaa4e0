#pragma once

#include "platform/foundation/objects/Value.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

class OGQSettingsMenuAvatarCell;

// Opens and closes the submenus of the main menu's drill-down rows (the panel).
class OGQSettingsMenuSubpanelDelegate {
public:
    virtual ~OGQSettingsMenuSubpanelDelegate() = default;
    // YES when the submenu of that type is now open; NO when the call closed the submenu column (the open type
    // again, or no menu of that type).
    virtual bool openSecondarySubmenuOfType(long type, bool withAnimation) = 0;
    // 3 when none is open; 0 on a phone while only the main menu shows.
    virtual long currentSecondarySubmenuType() const = 0;
};

// The settings' main menu (type 0): the account row (a "Sign In" row for a signed-out user), the about row and
// the host's four actions, or the host's own listing. The rows are built once, on first use, until
// clearMainMenuListing.
class OGQMainMenuCollection : public OGQSettingsMenuCollectionBase,
                              public std::enable_shared_from_this<OGQMainMenuCollection> {
public:
    static std::shared_ptr<OGQMainMenuCollection> init();

    long menuType() const override { return 0; }
    std::string menuTitle() const override;
    std::shared_ptr<OGQSettingsMenuSubpanelDelegate> subpanelDelegate() const { return subpanelDelegate_.lock(); }
    void setSubpanelDelegate(std::weak_ptr<OGQSettingsMenuSubpanelDelegate> delegate)
    {
        subpanelDelegate_ = std::move(delegate);
    }
    void willAppear() override { reloadAccountData(); }

    // The rows (dictionaries under the kOGQMainMenuRow keys): the host's listing when it gives one, else the six
    // default rows.
    ns::ArrayPtr menuCellItems();
    void clearMainMenuListing() { menuCellItems_.reset(); }
    // The avatar row handed out last reloads.
    void reloadAccountData();
    long currentlySelectedIndex() const { return currentlySelectedIndex_; }
    void openSubmenuForCollectionView(ui::CollectionView& view, const ns::IndexPath& path, long type);

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                       ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    std::optional<ui::EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                             ui::CollectionViewLayout&, long) override
    {
        return ui::EdgeInsets{};
    }

    OGQMainMenuCollection() = default;

private:
    ns::ArrayPtr defaultRows() const;

    long currentlySelectedIndex_ = -1;
    ns::ArrayPtr menuCellItems_;
    bool rowsSignedIn_ = true; // what the built rows were made for
    double cellLeftInset_ = OGQSettingsConstants::cellLeftInset();
    std::shared_ptr<OGQSettingsMenuAvatarCell> avatarCell_;
    std::weak_ptr<OGQSettingsMenuSubpanelDelegate> subpanelDelegate_;
};
