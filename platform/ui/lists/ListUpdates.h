#pragma once

#include "platform/foundation/objects/IndexPath.h"

#include <map>
#include <optional>
#include <vector>

namespace ui {

// The changes of one batch update of a list, as the caller states them: deletions and reloads name places
// before the update, insertions and move destinations places after it.
struct ListUpdates {
    std::vector<long> insertedSections, deletedSections, reloadedSections;
    std::vector<std::pair<long, long>> movedSections;
    std::vector<ns::IndexPath> insertedItems, deletedItems, reloadedItems;
    std::vector<std::pair<ns::IndexPath, ns::IndexPath>> movedItems;
    bool empty() const;
};

// Where each item before the update is after it. Throws ns::InternalInconsistencyException, naming the
// section, when the counts after the update are not the counts before with the changes applied.
struct ListUpdateMap {
    // Old place to new place; items deleted are absent. Reloaded items keep their place and are listed.
    std::map<ns::IndexPath, ns::IndexPath> items;
    std::vector<ns::IndexPath> reloaded; // new places
    std::vector<ns::IndexPath> inserted; // new places, moves' destinations not included
    std::vector<ns::IndexPath> deleted;  // old places
    std::optional<ns::IndexPath> newPlace(const ns::IndexPath& old) const;
};

[[nodiscard]] ListUpdateMap mapListUpdates(const ListUpdates& updates, const std::vector<long>& countsBefore,
                                           const std::vector<long>& countsAfter);

} // namespace ui
