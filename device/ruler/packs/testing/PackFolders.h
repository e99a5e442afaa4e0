#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace packs_testing {

// One ruler pack as a composite folder: its pack node and the node's shape components, in order.
struct PackSpec {
    // A fresh UUID when none.
    std::optional<std::string> nodeId{};
    std::optional<std::string> name{};
    // Not written when none.
    std::optional<bool> traceable{};
    // Component id and the coordinate text of its file.
    std::vector<std::pair<std::string, std::string>> shapes{};
    // Written as a PNG component named "icon" at the root.
    cg::Image icon{};
};

// Writes and commits the composite at `folder`; the message of the first failure, empty on success.
std::string writePackFolder(const std::string& folder, const PackSpec& spec);

// A coordinate file of one closed polygon.
std::string polygonCoords(const std::vector<std::pair<double, double>>& points);

} // namespace packs_testing
