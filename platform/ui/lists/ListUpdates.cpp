/*
 * Works out where every surviving item of a list lands after a batch of changes, and throws when
 * the changes do not explain the new counts. Sections are settled first, because an item's new
 * section depends on them. Within a section, inserts and moves claim fixed places, and the items
 * nobody names fill the remaining places in their old order. The batch adds up when the number of
 * free places equals the number of unnamed items, and both levels use this one test.
 */
#include "platform/ui/lists/ListUpdates.h"

#include "platform/foundation/objects/Exception.h"

#include <algorithm>
#include <set>
#include <string>

namespace ui {

// Judged by what the batch names: moving a place onto itself still counts as a change.
bool ListUpdates::empty() const
{
    return insertedSections.empty() && deletedSections.empty() && reloadedSections.empty() && movedSections.empty() &&
           insertedItems.empty() && deletedItems.empty() && reloadedItems.empty() && movedItems.empty();
}

// Empty both for a deleted item and for a place that did not exist before the update.
std::optional<ns::IndexPath> ListUpdateMap::newPlace(const ns::IndexPath& old) const
{
    auto it = items.find(old);
    return it == items.end() ? std::nullopt : std::optional(it->second);
}

namespace {

// Being `[[noreturn]]`, it lets callers go on to use the value they have just tested without a
// return of their own.
[[noreturn]] void inconsistent(const std::string& what)
{
    throw ns::InternalInconsistencyException("Invalid update: " + what);
}

// Fills the free places of `count` slots with `movers` in order, around the `taken` ones; the places of
// the movers, or nothing when they do not fit exactly.
std::optional<std::vector<long>> fill(long count, const std::set<long>& taken, std::size_t movers)
{
    // With 5 slots, 1 and 3 taken and 3 movers, the places are 0, 2 and 4. The result is
    // ascending, which is what keeps the movers in their old order.
    std::vector<long> places;
    for (long slot = 0; slot < count; ++slot) {
        if (!taken.count(slot)) {
            places.push_back(slot);
        }
    }
    // Too few or too many free slots both mean that the stated changes do not match the counts;
    // the caller words the error.
    if (places.size() != movers) {
        return std::nullopt;
    }
    return places;
}

// Where each old section goes, its deletes, reloads, inserts and moves checked against the counts.
std::map<long, long> mapSections(const ListUpdates& u, long oldSections, long newSections)
{
    // `n` is the old section count for deletes, reloads and the origin of a move, and the new
    // count for inserts and the target of a move.
    auto checkSection = [](long s, long n, const char* what) {
        if (s < 0 || s >= n) {
            inconsistent(std::string("attempt to ") + what + " section " + std::to_string(s) + ", but there are only " +
                         std::to_string(n) + " sections");
        }
    };

    // As sets, these count a section once even if the batch names it twice.
    std::set<long> goneSections(u.deletedSections.begin(), u.deletedSections.end());
    std::set<long> takenSections(u.insertedSections.begin(), u.insertedSections.end());
    std::map<long, long> sectionMoves;
    for (long s : u.deletedSections) {
        checkSection(s, oldSections, "delete");
    }
    for (long s : u.reloadedSections) {
        checkSection(s, oldSections, "reload");
    }
    for (long s : u.insertedSections) {
        checkSection(s, newSections, "insert");
    }
    // A move acts like a delete at its origin and an insert at its target, so both ends are kept
    // out of the filling below.
    for (const auto& [from, to] : u.movedSections) {
        checkSection(from, oldSections, "move");
        checkSection(to, newSections, "move to");
        sectionMoves[from] = to;
        goneSections.insert(from);
        takenSections.insert(to);
    }
    std::vector<long> staying;
    for (long s = 0; s < oldSections; ++s) {
        if (!goneSections.count(s)) {
            staying.push_back(s);
        }
    }
    // Going from 4 sections to 4 with section 1 deleted and section 0 inserted, the old sections
    // 0, 2 and 3 stay and the free places are 1, 2 and 3. So 0 goes to 1, while 2 and 3 keep their
    // numbers.
    auto sectionPlaces = fill(newSections, takenSections, staying.size());
    if (!sectionPlaces) {
        inconsistent("the number of sections contained in the list after the update (" + std::to_string(newSections) +
                     ") must be equal to the number of sections contained in the list before the update (" +
                     std::to_string(oldSections) + "), plus or minus the number of sections inserted or deleted (" +
                     std::to_string(u.insertedSections.size()) + " inserted, " +
                     std::to_string(u.deletedSections.size()) + " deleted)");
    }
    // Moved sections bring their stated targets and the staying ones the places just found.
    std::map<long, long> sectionMap = sectionMoves;
    for (std::size_t i = 0; i < staying.size(); ++i) {
        sectionMap[staying[i]] = (*sectionPlaces)[i];
    }
    return sectionMap;
}

// The items the updates name, each checked against the counts before or after.
struct ItemClaims {
    // Since moved items are in here too, a real delete is one that is in this set and not in
    // `itemMoves`.
    std::set<ns::IndexPath> goneItems;    // deleted or moved away
    std::map<long, std::set<long>> taken; // per new section, the places inserts and moves fill
    std::map<ns::IndexPath, ns::IndexPath> itemMoves;
};

ItemClaims claimItems(const ListUpdates& u, const std::vector<long>& before, const std::vector<long>& after)
{
    ItemClaims claims{{u.deletedItems.begin(), u.deletedItems.end()}, {}, {}};
    auto& goneItems = claims.goneItems;
    auto& taken = claims.taken;
    auto& itemMoves = claims.itemMoves;
    auto checkItem = [&](const ns::IndexPath& p, const std::vector<long>& counts, const char* what) {
        // The section is tested before `counts` is indexed with it, so a bad section number cannot
        // read past the vector. The size is cast to `long` to keep the comparison signed.
        if (p.section < 0 || p.section >= long(counts.size()) || p.item < 0 || p.item >= counts[p.section]) {
            inconsistent(std::string("attempt to ") + what + " item " + std::to_string(p.item) + " in section " +
                         std::to_string(p.section) + ", which does not exist");
        }
    };
    for (const auto& p : u.deletedItems) {
        checkItem(p, before, "delete");
    }
    for (const auto& p : u.reloadedItems) {
        checkItem(p, before, "reload");
    }
    // Inserts and move targets are checked against the counts after the update, whereas deletes,
    // reloads and move origins are checked against those before.
    for (const auto& p : u.insertedItems) {
        checkItem(p, after, "insert");
        taken[p.section].insert(p.item);
    }
    for (const auto& [from, to] : u.movedItems) {
        checkItem(from, before, "move");
        checkItem(to, after, "move to");
        itemMoves[from] = to;
        goneItems.insert(from);
        taken[to.section].insert(to.item);
    }
    return claims;
}

// A new section whose items do not add up: the message says by how much.
[[noreturn]] void inconsistentItemCount(long s, const ListUpdates& u, const std::vector<long>& before,
                                        const std::vector<long>& after, const std::map<long, long>& sectionMap,
                                        const std::map<ns::IndexPath, ns::IndexPath>& itemMoves,
                                        const std::set<long>& takenHere)
{
    // The section map runs from old to new, so the old section is found by searching for the
    // target. If none is found, -1 stays and matches no item, as the checked places are never
    // negative.
    long oldSection = -1;
    for (const auto& [from, to] : sectionMap) {
        if (to == s) {
            oldSection = from;
        }
    }
    long in = 0, out = 0;
    // A move within one section counts both as in and as out, so it cancels in the sum.
    for (const auto& [from, to] : itemMoves) {
        in += to.section == s;
        out += from.section == oldSection;
    }
    long deleted = 0;
    for (const auto& p : u.deletedItems) {
        deleted += p.section == oldSection;
    }
    // `takenHere` holds inserts and move targets together, so the inserts are its size less the
    // moves in: 3 places taken with 1 moved in means 2 inserted.
    inconsistent("invalid number of items in section " + std::to_string(s) +
                 ". The number of items contained in an existing section after the update (" +
                 std::to_string(after[s]) +
                 ") must be equal to the number of items contained in that section before the update (" +
                 std::to_string(oldSection >= 0 ? before[oldSection] : 0) +
                 "), plus or minus the number of items inserted or deleted from that section (" +
                 std::to_string(takenHere.size() - in) + " inserted, " + std::to_string(deleted) +
                 " deleted) and plus or minus the number of items moved into or out of that section (" +
                 std::to_string(in) + " moved in, " + std::to_string(out) + " moved out)");
}

} // namespace

// Throws before returning anything if either level does not add up, so a caller gets a whole map
// or none. `mapSections` has to run first, as it checks the section numbers that later index
// `before`.
ListUpdateMap mapListUpdates(const ListUpdates& u, const std::vector<long>& before, const std::vector<long>& after)
{
    const long oldSections = long(before.size());
    const long newSections = long(after.size());

    // Sections first: where each old section goes.
    const std::map<long, long> sectionMap = mapSections(u, oldSections, newSections);
    std::set<long> deletedSections(u.deletedSections.begin(), u.deletedSections.end());
    std::set<long> reloadedSections(u.reloadedSections.begin(), u.reloadedSections.end());
    std::set<long> insertedSections(u.insertedSections.begin(), u.insertedSections.end());

    // Then items, section by new section.
    ItemClaims claims = claimItems(u, before, after);
    const auto& goneItems = claims.goneItems;
    // Not const, because `taken[s]` below adds an empty set for a section without inserts or
    // moves.
    auto& taken = claims.taken;
    const auto& itemMoves = claims.itemMoves;

    ListUpdateMap map;
    std::map<long, std::vector<ns::IndexPath>> arriving; // per new section, old places in order
    // Walking the old places in ascending order keeps each section's unnamed items in sequence,
    // which `fill` relies on.
    for (long s = 0; s < oldSections; ++s) {
        for (long i = 0; i < before[s]; ++i) {
            const ns::IndexPath old{s, i};
            if (deletedSections.count(s) || (goneItems.count(old) && !itemMoves.count(old))) {
                map.deleted.push_back(old);
                continue;
            }
            // Moved items skip the filling and are entered at their stated targets near the end.
            if (itemMoves.count(old)) {
                continue;
            }
            // `at` always finds an entry here: deleted sections were skipped above, and every
            // other old section either stayed or moved.
            arriving[sectionMap.at(s)].push_back(old);
        }
    }
    for (long s = 0; s < newSections; ++s) {
        // All items of a new section are new, so they are listed from its count. Inserts naming
        // single items in it are not added a second time.
        if (insertedSections.count(s)) {
            for (long i = 0; i < after[s]; ++i) {
                map.inserted.push_back({s, i});
            }
            continue;
        }
        const auto& movers = arriving[s];
        // Going from 4 items to 4 with item 1 deleted and place 0 inserted, the movers are 0, 2
        // and 3 and the free places 1, 2 and 3.
        auto places = fill(after[s], taken[s], movers.size());
        if (!places) {
            inconsistentItemCount(s, u, before, after, sectionMap, itemMoves, taken[s]);
        }
        for (std::size_t k = 0; k < movers.size(); ++k) {
            map.items[movers[k]] = {s, (*places)[k]};
        }
        // The taken places mix inserts with move targets, so those that some move points to are
        // left out of `inserted`.
        for (long slot : taken[s]) {
            bool moved = false;
            for (const auto& [from, to] : itemMoves) {
                moved = moved || to == ns::IndexPath{s, slot};
            }
            if (!moved) {
                map.inserted.push_back({s, slot});
            }
        }
    }
    for (const auto& [from, to] : itemMoves) {
        map.items[from] = to;
    }
    // Comes after all places are known, because a reload names an old place and is reported at the
    // new one. An item that has no new place is passed over.
    for (const auto& p : u.reloadedItems) {
        if (auto place = map.newPlace(p)) {
            map.reloaded.push_back(*place);
        }
    }
    // Covers the items the section held before the update, including those that moved elsewhere;
    // newly inserted ones appear only in `inserted`.
    for (long s : reloadedSections) {
        for (long i = 0; i < before[s]; ++i) {
            if (auto place = map.newPlace({s, i})) {
                map.reloaded.push_back(*place);
            }
        }
    }
    return map;
}

} // namespace ui
