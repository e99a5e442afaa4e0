#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class View;
}

// One page of a host's project; a bare one has no name, no work in progress and draws nothing.
class OGQContentPageData : public ns::Object {
public:
    virtual std::optional<std::string> name() const { return std::nullopt; }
    // The page's work in progress on the portfolio network, when there is one.
    virtual std::optional<std::string> folivoID() const { return std::nullopt; }
    // A new view showing the page at the size; the page cells put it beneath their decorations.
    virtual std::shared_ptr<ui::View> contentViewForSize(cg::Size) const { return nullptr; }

protected:
    // The host subclasses it.
    OGQContentPageData() = default;
};
