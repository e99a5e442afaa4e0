/*
 * Flattens a manifest's tree into a list and reads single members out of JSON values. The tree
 * walk keeps its own stack of nodes still to visit, while the two JSON helpers can be chained,
 * since a missing member comes back as a null value rather than an error.
 */
#include "model/assets/VoruzaAssetManifestReading.h"

#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include <iterator>
#include <string>
#include <unordered_set>

namespace voruza::assets {

std::vector<std::shared_ptr<VoruzaDCXManifestNode>> childrenByAbsoluteIndex(const VoruzaDCXManifest& manifest)
{
    std::vector<std::shared_ptr<VoruzaDCXManifestNode>> ordered;
    auto top = manifest.children();
    // The stack is popped from its back, so siblings go in reversed. With top nodes A and B, where
    // A holds C, the walk gives A, C, B.
    std::vector<std::shared_ptr<VoruzaDCXManifestNode>> pending(std::make_move_iterator(top.rbegin()),
                                                                std::make_move_iterator(top.rend()));
    // Children are found by id: a repeated id would lead back up the tree, so each id is walked once.
    std::unordered_set<std::string> seen;
    while (!pending.empty()) {
        auto node = std::move(pending.back());
        pending.pop_back();
        const auto id = node ? node->nodeId() : std::nullopt;
        if (!id || !seen.insert(*id).second)
            continue;
        // Must come before the move below, which leaves node empty.
        auto below = manifest.childrenOf(*node);
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
        ordered.push_back(std::move(node));
    }
    return ordered;
}

const ns::Value& memberOf(const ns::Value& object, const char* key)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const ns::Value none;
    auto dictionary = object.dictionary();
    return dictionary ? dictionary->objectForKey(key) : none;
}

std::optional<std::string> textOf(const ns::Value& value)
{
    const std::string* text = value.string();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

} // namespace voruza::assets
