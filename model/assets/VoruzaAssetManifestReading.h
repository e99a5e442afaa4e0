#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXManifest;
class VoruzaDCXManifestNode;

namespace voruza::assets {

// Every node of the manifest but the root, in depth-first order, so that a node's position is its absolute
// index. One walk, without recursion: a deeply nested manifest costs no stack; a node without an id, or with
// one already walked, is left out with what lies below it.
std::vector<std::shared_ptr<VoruzaDCXManifestNode>> childrenByAbsoluteIndex(const VoruzaDCXManifest& manifest);

// The member of a JSON object; null for anything that is no object or lacks it.
const ns::Value& memberOf(const ns::Value& object, const char* key);
std::optional<std::string> textOf(const ns::Value& value);

} // namespace voruza::assets
