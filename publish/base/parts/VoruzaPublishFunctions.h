#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

namespace ui {
class View;
}

// Who may see a project, a work in progress or a collection; the numbers are the service's.
enum class VoruzaPublishPrivacyLevel : int { Public = 0, Private = 1, Teams = 2 };

[[nodiscard]] std::string VoruzaPublishPrivacyLevelToString(VoruzaPublishPrivacyLevel level);
// "teams", "private" and "feedback_circle" (a private circle); anything else, and none, is public.
[[nodiscard]] VoruzaPublishPrivacyLevel VoruzaPublishPrivacyLevelFromString(const std::optional<std::string>& text);
[[nodiscard]] bool VoruzaPublishPrivacyLevelIsPublic(VoruzaPublishPrivacyLevel level);

// The kit's one-line text for a network error: a time-out, no connection, another connection error, or the
// default for every other error and for none.
[[nodiscard]] std::string VoruzaPublishDescriptionForError(const ns::ErrorPtr& error);
// The licence's name in the kit's table for a code the network uses ("by", "by-sa", ..., "no-use", exact
// case); any other code comes back as it is.
[[nodiscard]] std::string VoruzaPublishUserFriendlyLicense(const std::string& code);
[[nodiscard]] bool VoruzaPublishIsStringWithAnyText(const ns::Value& value);

// A tablet: the device answers an idiom and it is the pad's.
[[nodiscard]] bool isPad();
// Before system version 8.0 the owning controller's orientation (portrait without one); from 8.0 on, a main
// screen no wider than it is high.
[[nodiscard]] bool isPortrait(const ui::View& view);
[[nodiscard]] bool isLandscape(const ui::View& view);
