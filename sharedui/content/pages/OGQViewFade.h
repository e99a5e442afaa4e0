#pragma once

#include <memory>

namespace ui {
class View;
}

// Fades a view in or out over 0.25 s (or at once), hiding it when it ends transparent. A view already at the
// wanted alpha is left alone, but one shown is never left hidden. Shared by the browser's and the organizer's
// page headers.
void OGQUpdateVisibilityOfView(const std::shared_ptr<ui::View>& view, bool show, bool animate);

// How long a header's buttons take to fade.
inline constexpr double kOGQViewFadeDuration = 0.25;
