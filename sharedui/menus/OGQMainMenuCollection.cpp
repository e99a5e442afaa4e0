#include "sharedui/menus/OGQMainMenuCollection.h"

#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/settings/OGQSettingsDelegate.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"
#include "sharedui/rows/OGQSettingsMenuDrillDownCell.h"
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/base/OGQResources.h"

namespace {

// The main menu's action rows; every other type opens a submenu.
enum MainMenuAction : long { kFeedback = 10, kDownloadApps = 11, kTutorials = 12, kResetTooltips = 13, kSignIn = 14 };

ns::DictionaryPtr rowAt(const ns::ArrayPtr& rows, long item)
{
    if (!rows || item < 0 || std::size_t(item) >= rows->count())
        return nullptr;
    return rows->objectAtIndex(std::size_t(item)).dictionary();
}

std::string rowText(const ns::DictionaryPtr& row, const char* key)
{
    return row ? row->objectForKey(key).stringOr() : std::string();
}

} // namespace

std::shared_ptr<OGQMainMenuCollection> OGQMainMenuCollection::init()
{
    return std::make_shared<OGQMainMenuCollection>();
}

std::string OGQMainMenuCollection::menuTitle() const
{
    return OGQLocalizeZString("$$$/OGQSettings/MainMenuCollection/Title=Settings");
}

ns::ArrayPtr OGQMainMenuCollection::defaultRows() const
{
    auto data = settingsData();
    struct Row {
        std::string text;
        long type;
        const char* label;
        bool drillDown;
    };
    const bool signedIn = !data || data->isSignedIn();
    const Row rows[] = {
        signedIn ? Row{"", 1, "myAccountButton", true}
                 : Row{OGQLocalizeZString("$$$/OGQSettings/MainMenuCollection/SignInLabel=Sign In"), kSignIn,
                       "signInButton", false},
        {data ? data->aboutMenuTitle() : std::string(), 2, "aboutButton", true},
        {OGQLocalizeZString("$$$/OGQSettings/MainMenuCollection/ViewTutorialsLabel=View Tutorials"), kTutorials,
         "viewTutorialsButton", false},
        {OGQLocalizeZString("$$$/OGQSettings/MainMenuCollection/ResetTooltipsLabel=Reset Tooltips"), kResetTooltips,
         "resetTooltipsButton", false},
        {OGQLocalizeZString("$$$/OGQSettings/MainMenuCollection/FeedbackLabel=Give Us Feedback"), kFeedback,
         "feedbackButton", false},
        {OGQLocalizeZString("$$$/OGQSettings/MainMenuCollection/DownloadAppsLabel=Download More Apps"), kDownloadApps,
         "downloadAppsButton", false},
    };
    auto list = ns::Array::create();
    for (const Row& row : rows) {
        auto entry = ns::Dictionary::create();
        entry->setObject(ns::Value(row.text), kOGQMainMenuRowText);
        entry->setObject(ns::Value(row.type), kOGQMainMenuRowMenuType);
        entry->setObject(ns::Value(row.label), kOGQMainMenuRowLabel);
        entry->setObject(ns::Value(row.drillDown), kOGQMainMenuRowDrillDown);
        list->addObject(ns::Value(entry));
    }
    return list;
}

ns::ArrayPtr OGQMainMenuCollection::menuCellItems()
{
    auto data = settingsData();
    // A sign-in or sign-out since the rows were built changes the first row.
    const bool signedIn = !data || data->isSignedIn();
    if (menuCellItems_ && signedIn != rowsSignedIn_)
        menuCellItems_.reset();
    if (!menuCellItems_) {
        rowsSignedIn_ = signedIn;
        menuCellItems_ = data ? data->mainMenuListing() : nullptr;
        if (!menuCellItems_)
            menuCellItems_ = defaultRows();
    }
    return menuCellItems_;
}

void OGQMainMenuCollection::reloadAccountData()
{
    if (avatarCell_)
        avatarCell_->reloadAccountData();
}

long OGQMainMenuCollection::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    return section == 0 ? long(menuCellItems()->count()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
OGQMainMenuCollection::collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    const ns::DictionaryPtr row = rowAt(menuCellItems(), path.item);
    auto data = settingsData();
    const bool drillDown = row && row->objectForKey(kOGQMainMenuRowDrillDown).boolValue();
    const long type = row ? long(row->objectForKey(kOGQMainMenuRowMenuType).integerValue()) : -1;
    std::shared_ptr<ui::CollectionViewCell> cell;
    if (!drillDown) {
        auto label = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(
            view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuLabelCellBase::identifier(), path));
        label->setLeftInset(cellLeftInset_);
        label->setText(rowText(row, kOGQMainMenuRowText));
        cell = label;
    } else {
        auto subpanel = subpanelDelegate();
        const bool open = subpanel && subpanel->currentSecondarySubmenuType() == type;
        std::shared_ptr<OGQSettingsMenuDrillDownCell> drill;
        if (path.item > 0) {
            drill = std::dynamic_pointer_cast<OGQSettingsMenuDrillDownCell>(
                view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuDrillDownCell::identifier(), path));
            drill->setText(rowText(row, kOGQMainMenuRowText));
            drill->setAccentColor(data ? std::optional(data->accentColor()) : std::nullopt);
            drill->setLeftInset(cellLeftInset_);
        } else {
            auto avatar = std::dynamic_pointer_cast<OGQSettingsMenuAvatarCell>(
                view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuAvatarCell::identifier(), path));
            avatar->setAccentColor(data ? std::optional(data->accentColor()) : std::nullopt);
            avatar->setSettingsData(settingsDataReference());
            avatar->setLeftInset(cellLeftInset_);
            avatar->setDividerIgnoresInset(true);
            avatarCell_ = avatar;
            drill = avatar;
        }
        drill->setSubmenuOpen(open);
        if (open)
            currentlySelectedIndex_ = path.item;
        cell = drill;
    }
    cell->setAccessibilityLabel(rowText(row, kOGQMainMenuRowLabel));
    return cell;
}

void OGQMainMenuCollection::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    // A row is an action, not a state: the next tap on it must reach the menu again.
    view.deselectItemAtIndexPath(path, false);
    const ns::DictionaryPtr row = rowAt(menuCellItems(), path.item);
    if (!row)
        return;
    const long type = long(row->objectForKey(kOGQMainMenuRowMenuType).integerValue());
    auto delegate = settingsDelegate();
    // The actions go by type alone, whatever the row's drill-down flag says.
    switch (type) {
    case kFeedback:
        if (delegate)
            delegate->provideFeedback();
        return;
    case kDownloadApps:
        if (delegate)
            delegate->downloadApps();
        return;
    case kTutorials:
        if (delegate)
            delegate->showTutorials();
        return;
    case kResetTooltips:
        if (delegate)
            delegate->resetTooltips();
        return;
    case kSignIn:
        if (delegate)
            delegate->signIn();
        return;
    default:
        openSubmenuForCollectionView(view, path, type);
    }
}

void OGQMainMenuCollection::openSubmenuForCollectionView(ui::CollectionView& view, const ns::IndexPath& path, long type)
{
    auto markOpen = [&view](long item, bool open) {
        if (auto cell = std::dynamic_pointer_cast<OGQSettingsMenuDrillDownCell>(
                view.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0))))
            cell->setSubmenuOpen(open);
    };
    if (currentlySelectedIndex_ >= 0)
        markOpen(currentlySelectedIndex_, false);
    auto subpanel = subpanelDelegate();
    const bool opened = subpanel && subpanel->openSecondarySubmenuOfType(type, true);
    markOpen(path.item, opened);
    currentlySelectedIndex_ = opened ? path.item : -1;
}

std::optional<ui::Size> OGQMainMenuCollection::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                          ui::CollectionViewLayout&,
                                                                                          const ns::IndexPath& path)
{
    return ui::Size{view.frame().width(),
                    path.item == 0 ? OGQSettingsMenuAvatarCell::height() : OGQSettingsConstants::labelCellHeight()};
}
