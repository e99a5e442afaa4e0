#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAsset;

inline constexpr const char VoruzaFileBrowserAssetSelectionStateCountChangeNotification[] =
    "VoruzaFileBrowserAssetSelectionStateCountChangeNotification";
inline constexpr const char VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification[] =
    "VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification";

// The process-wide multi-selection of files to open together, keyed by GUID, and the two flags of multi-select
// mode. Class operations only, on the main thread; the notices go out with no object on the default centre.
class VoruzaFileBrowserAssetSelectionState {
public:
    using Assets = std::vector<std::shared_ptr<VoruzaAsset>>;
    VoruzaFileBrowserAssetSelectionState() = delete;

    // Stored under its GUID, replacing an entry of the same GUID; a count notice follows. Nil: nothing.
    static void addSelectedAsset(const std::shared_ptr<VoruzaAsset>& asset);
    // Removed by GUID if selected; the count notice follows either way. Nil: nothing.
    static void removeSelectedAsset(const std::shared_ptr<VoruzaAsset>& asset);
    // An asset without a GUID is never selected.
    static bool containsAsset(const std::shared_ptr<VoruzaAsset>& asset);
    static std::size_t selectedAssetCount();
    static bool isAssetSelected();
    // In no defined order.
    static Assets selectedAssets();
    // Empties the selection and posts the count notice, also when it was empty.
    static void resetSelectedAssets();

    // A change posts the mode notice; turning an active mode off empties the selection first.
    static void setIsMultiSelectModeActive(bool active);
    static bool isMultiSelectModeActive();
    // Withdrawing support empties the selection; the active flag stays as it is and nothing is posted.
    static void setIsMultiSelectModeSupported(bool supported);
    static bool isMultiSelectModeSupported();

    // After a page of a folder loaded in multi-select mode: selected GUIDs that begin with the folder's prefix but
    // are not among the page's files are dropped, with one count notice when any was.
    static void refreshSelectionListWithNewlyLoadedAssets(const Assets& assets,
                                                          const std::optional<std::string>& withGUIDPrefix);
};

// One item as a file browser's collation sorts it into sections. The item is not owned.
class VoruzaFileBrowserItemSectionData {
public:
    std::shared_ptr<VoruzaAsset> item() const { return item_.lock(); }
    void setItem(const std::shared_ptr<VoruzaAsset>& item) { item_ = item; }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    const std::optional<std::chrono::system_clock::time_point>& modificationDate() const { return modificationDate_; }
    void setModificationDate(std::optional<std::chrono::system_clock::time_point> date) { modificationDate_ = date; }
    long sectionNumber() const { return sectionNumber_; }
    void setSectionNumber(long section) { sectionNumber_ = section; }
    long originalIndex() const { return originalIndex_; }
    void setOriginalIndex(long index) { originalIndex_ = index; }
    // "<section> - <name>: <date>".
    std::string description() const;

private:
    std::weak_ptr<VoruzaAsset> item_;
    std::optional<std::string> name_;
    std::optional<std::chrono::system_clock::time_point> modificationDate_;
    long sectionNumber_ = 0;
    long originalIndex_ = 0;
};
