/*
 * Holds one selection for the whole process, a map from GUID to asset with two mode flags, and
 * tells listeners about changes through the default notification centre. The static methods work
 * on the single object that state() returns. Adding, removing and resetting change the map first
 * and post the count notice afterwards, so a listener that reads the count gets the new one.
 * Switching a mode flag off goes through resetSelectedAssets. The text form of a section entry is
 * built here as well.
 */
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"

#include "model/assets/VoruzaAsset.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"

#include <algorithm>
#include <map>

namespace {

// Main thread only, as every caller is; made once on first use.
struct SelectionState {
    // Two asset objects with the same GUID share one entry, and the shared pointer keeps a
    // selected asset alive while it is listed.
    std::map<std::string, std::shared_ptr<VoruzaAsset>> selected;
    bool active = false;
    bool supported = false;
};

SelectionState& state()
{
    static SelectionState shared;
    return shared;
}

void post(const char* name)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name);
}

} // namespace

void VoruzaFileBrowserAssetSelectionState::addSelectedAsset(const std::shared_ptr<VoruzaAsset>& asset)
{
    if (!asset)
        return;
    // An asset without a GUID has nothing to be found by; it is counted as a change all the same.
    if (asset->GUID())
        state().selected[*asset->GUID()] = asset;
    post(VoruzaFileBrowserAssetSelectionStateCountChangeNotification);
}

void VoruzaFileBrowserAssetSelectionState::removeSelectedAsset(const std::shared_ptr<VoruzaAsset>& asset)
{
    if (!asset)
        return;
    if (asset->GUID())
        state().selected.erase(*asset->GUID());
    post(VoruzaFileBrowserAssetSelectionStateCountChangeNotification);
}

bool VoruzaFileBrowserAssetSelectionState::containsAsset(const std::shared_ptr<VoruzaAsset>& asset)
{
    // The order of the tests matters: each one guards the dereference in the next.
    return asset && asset->GUID() && state().selected.count(*asset->GUID()) != 0;
}

std::size_t VoruzaFileBrowserAssetSelectionState::selectedAssetCount()
{
    return state().selected.size();
}

bool VoruzaFileBrowserAssetSelectionState::isAssetSelected()
{
    return !state().selected.empty();
}

VoruzaFileBrowserAssetSelectionState::Assets VoruzaFileBrowserAssetSelectionState::selectedAssets()
{
    Assets assets;
    for (const auto& [guid, asset] : state().selected)
        assets.push_back(asset);
    return assets;
}

void VoruzaFileBrowserAssetSelectionState::resetSelectedAssets()
{
    state().selected.clear();
    post(VoruzaFileBrowserAssetSelectionStateCountChangeNotification);
}

void VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(bool active)
{
    if (active == state().active)
        return;
    // The reset runs before the flag changes, so its count notice goes out while
    // isMultiSelectModeActive() still answers true; the mode notice follows with the new value.
    if (!active)
        resetSelectedAssets();
    state().active = active;
    post(VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification);
}

bool VoruzaFileBrowserAssetSelectionState::isMultiSelectModeActive()
{
    return state().active;
}

void VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeSupported(bool supported)
{
    if (supported == state().supported)
        return;
    if (!supported)
        resetSelectedAssets();
    state().supported = supported;
}

bool VoruzaFileBrowserAssetSelectionState::isMultiSelectModeSupported()
{
    return state().supported;
}

void VoruzaFileBrowserAssetSelectionState::refreshSelectionListWithNewlyLoadedAssets(
    const Assets& assets, const std::optional<std::string>& withGUIDPrefix)
{
    auto& selected = state().selected;
    // An empty page proves nothing about the folder here, so it drops no entry.
    if (!withGUIDPrefix || assets.empty() || !state().active || selected.empty())
        return;
    bool removed = false;
    for (auto entry = selected.begin(); entry != selected.end();) {
        const std::string& guid = entry->first;
        // With prefix "a/", a selection of "a/1", "a/2" and "b/3" and a page holding "a/1", "a/2"
        // is dropped; "b/3" lies outside the folder and stays.
        const bool inFolder = guid.starts_with(*withGUIDPrefix);
        const bool loaded = std::any_of(assets.begin(), assets.end(), [&guid](const std::shared_ptr<VoruzaAsset>& a) {
            return a && a->GUID() == guid;
        });
        if (inFolder && !loaded) {
            // guid refers into the entry being erased, so both tests are made before this and guid
            // must not be read after it.
            entry = selected.erase(entry);
            removed = true;
        } else {
            ++entry;
        }
    }
    if (removed)
        post(VoruzaFileBrowserAssetSelectionStateCountChangeNotification);
}

std::string VoruzaFileBrowserItemSectionData::description() const
{
    ns::Value date;
    if (modificationDate_) {
        const std::chrono::duration<double> since1970 = modificationDate_->time_since_epoch();
        date = ns::Value(ns::Date::dateWithTimeIntervalSince1970(since1970.count()));
    }
    // Section 2 named "x" without a date gives "2 - x: (null)".
    return std::to_string(sectionNumber_) + " - " + name_.value_or("(null)") + ": " +
           (modificationDate_ ? date.description() : std::string("(null)"));
}
