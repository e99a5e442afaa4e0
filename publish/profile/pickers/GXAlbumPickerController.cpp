/*
 * Fills a table with the photo albums the assets library reports and pushes a grid for the chosen
 * one. viewDidLoad starts the walk; albumReported stores an album and reloads the table, and the
 * end of the walk leads to goToCameraRoll. The grids are built by gridFor with this object as
 * their parent, so that shouldSelectAsset can limit the picks and selectedAssets can pass the
 * result on. The picker above is held weakly and should be set before the view loads, because the
 * Cancel button copies the pointer then.
 */
#include "publish/profile/pickers/GXAlbumPickerController.h"

#include "platform/foundation/text/Format.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

namespace {

std::string albumText(const char* key)
{
    return GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
}

} // namespace

std::shared_ptr<GXAlbumPickerController> GXAlbumPickerController::create()
{
    return make<GXAlbumPickerController>();
}

void GXAlbumPickerController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    // This item is shown by the grid pushed over the list, not by the list itself. It gets the
    // final title here, because the list's own title still says that it is loading.
    navigationItem()->setBackBarButtonItem(ui::BarButtonItem::createWithTitle(
        albumText("IDS_FOLIVOSDK_PHOTO_LIBRARY_PICKER_TITLE"), ui::BarButtonItemStyle::Plain, ns::Selector()));
    navigationItem()->setTitle(albumText("IDS_FOLIVOSDK_PHOTO_LIBRARY_PICKER_TITLE_LOADING"));
    std::weak_ptr<ui::AssetPickerController> parent = parent_;
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithBarButtonSystemItem(
        ui::BarButtonSystemItem::Cancel, ns::Selector(parent.lock().get(), "cancelImagePicker", [parent] {
            if (auto container = parent.lock())
                container->cancelImagePicker();
        })));
    assetGroups_.clear();
    library_ = ui::AssetsLibrary::source();
    // The walk holds the picker until it has ended.
    auto self = std::static_pointer_cast<GXAlbumPickerController>(shared_from_this());
    // Put off to a later turn of the main queue, so this method returns with the loading title in
    // place before the walk begins.
    ns::dispatch::async(ns::dispatch::mainQueue(), [self] {
        ui::AssetsLibrary::enumerateGroupsWithTypes(
            self->library_, ui::AssetsGroupAll,
            [self](const ui::AssetsGroupPtr& group, bool&) {
                // A null group marks the end of the walk. Not until then is the list complete
                // enough to choose the album to open.
                if (group)
                    self->albumReported(group);
                else
                    self->goToCameraRoll();
            },
            // A library that cannot be read leaves the loading title and an empty list; Cancel leaves.
            [self](const ns::ErrorPtr&) {});
    });
}

// The bar is translucent: the list scrolls under it, starting below it.
void GXAlbumPickerController::viewDidLayoutSubviews()
{
    ui::TableViewController::viewDidLayoutSubviews();
    const double top = tableView()->contentInset().top;
    // Acts once, on the first layout with an inset: an inset of 64 gives an offset of -64, which
    // puts the first row just below the bar. While the inset is 0 the flag stays unset and the
    // next layout tries again. Without the flag, later layout passes would pull a scrolled list
    // back to the top.
    if (!offsetPlaced_ && top > 0) {
        offsetPlaced_ = true;
        tableView()->setContentOffset({0, -top});
    }
}

void GXAlbumPickerController::albumReported(const ui::AssetsGroupPtr& group)
{
    // Saved photos go to the front and the rest keep their order of arrival: Trips, Saved, Pets
    // becomes Saved, Trips, Pets. Row numbers are indexes into this vector, so the table must be
    // reloaded after an insertion.
    if (group->type() == ui::AssetsGroupSavedPhotos)
        assetGroups_.insert(assetGroups_.begin(), group);
    else
        assetGroups_.push_back(group);
    reloadTableView();
}

void GXAlbumPickerController::reloadTableView()
{
    tableView()->reloadData();
    navigationItem()->setTitle(albumText("IDS_FOLIVOSDK_PHOTO_LIBRARY_PICKER_TITLE"));
}

std::shared_ptr<ui::AssetGridController> GXAlbumPickerController::gridFor(const ui::AssetsGroupPtr& group)
{
    auto grid = ui::AssetGridController::create();
    grid->setParent(std::static_pointer_cast<GXAlbumPickerController>(shared_from_this()));
    // The filter is set before the grid receives the group, so the grid deals with photos alone.
    // The group may be null: goToCameraRoll passes null when there are several albums and none
    // holds the saved photos.
    if (group)
        group->setAssetsFilter(ui::AssetsFilter::AllPhotos);
    grid->setAssetGroup(group);
    grid->setAssetPickerFilterDelegate(filter_);
    // For a single pick the grid returns at the first choice; otherwise its own default modes
    // stand.
    if (singleSelection_) {
        grid->setSelectionMode(ui::AssetSelectionMode::Single);
        grid->setReturnMode(ui::AssetReturnMode::Immediately);
    }
    return grid;
}

void GXAlbumPickerController::goToCameraRoll()
{
    // With no albums the list stays on screen instead of giving way to a grid with nothing in it.
    if (assetGroups_.empty())
        return;
    ui::AssetsGroupPtr album;
    // A lone album is opened whatever its type. Among several the first with saved photos is
    // taken, and albumReported has already put it at the front.
    if (assetGroups_.size() == 1) {
        album = assetGroups_.front();
    } else {
        for (const auto& group : assetGroups_)
            if (group->type() == ui::AssetsGroupSavedPhotos) {
                album = group;
                break;
            }
    }
    if (auto navigation = navigationController())
        navigation->pushViewController(gridFor(album), false);
}

std::shared_ptr<ui::TableViewCell> GXAlbumPickerController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                           const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    // The sign is tested before the cast, since a negative row would become a huge index as a
    // size_t.
    if (path.row() < 0 || std::size_t(path.row()) >= assetGroups_.size())
        return cell;
    const auto& group = assetGroups_[std::size_t(path.row())];
    // The count below follows the filter, so it has to be set first: an album of 12 photos and 3
    // videos then shows 12.
    group->setAssetsFilter(ui::AssetsFilter::AllPhotos);
    cell->textLabel()->setText(ns::format("%@ (%ld)", {group->name(), group->numberOfAssets()}));
    cell->imageView()->setImage(group->posterImage());
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

void GXAlbumPickerController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    if (path.row() < 0 || std::size_t(path.row()) >= assetGroups_.size())
        return;
    if (auto navigation = navigationController())
        navigation->pushViewController(gridFor(assetGroups_[std::size_t(path.row())]), true);
}

bool GXAlbumPickerController::shouldSelectAsset(const ui::PhotoAssetPtr&, long previousCount)
{
    // previousCount leaves out the photo being asked about: at 9 the tenth is accepted, at 10 the
    // alert appears.
    if (previousCount < kMaximumSelections)
        return true;
    // The limit is a long, so it is cast to match the %lu in the format.
    const std::string message = ns::formatLocalized(
        albumText("IDS_FOLIVOSDK_PHOTO_LIBRARY_PICKER_MAX_SELECTIONS_REACHED_FAILURE_PROMPT_MESSAGE"),
        "Only %lu photos can be added at a time.", {static_cast<unsigned long>(kMaximumSelections)});
    presentViewController(
        GXAlertUtilities::okButtonAlertControllerWithTitle(
            albumText("IDS_FOLIVOSDK_PHOTO_LIBRARY_PICKER_MAX_SELECTIONS_REACHED_FAILURE_PROMPT_TITLE"), message,
            ui::AlertControllerStyle::Alert),
        true);
    return false;
}

void GXAlbumPickerController::selectedAssets(const std::vector<ui::PhotoAssetPtr>& assets)
{
    auto parent = parent_.lock();
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->startAnimating();
    // The parent's top screen is the grid, not this list. The spinner replaces the right button
    // there before the assets are passed on, so that button cannot be tapped a second time.
    if (parent && parent->topViewController())
        parent->topViewController()->navigationItem()->setRightBarButtonItem(
            GXBarButtonItem::createWithCustomView(spinner));
    // If the picker has gone, the assets are dropped.
    if (parent)
        parent->selectedAssets(assets);
}
