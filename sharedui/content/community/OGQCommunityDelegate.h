#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>

// What the host tells the community views, and hears from them. The views hold it weakly.
class OGQCommunityDelegate {
public:
    virtual ~OGQCommunityDelegate() = default;
    // The panel's heading.
    virtual std::string title() const = 0;
    // Where the panel sits inside the screen's root view.
    virtual cg::EdgeInsets viewInsets() const = 0;
    // The curated collection shown, sent as the search's "vetrin"; none sends nothing.
    virtual std::optional<std::int64_t> communityCollectionId() const = 0;
    // Tints the pull-to-refresh control and the spinner.
    virtual cg::Color accentColor() const = 0;
    // The user chose a project; the host opens it.
    virtual void openProjectWithFolivoId(std::int64_t projectId) = 0;
};
