/*
 * Gives a map annotation no title and no subtitle unless a subclass overrides them.
 */
#include "platform/location/Location.h"

namespace cl {

MapAnnotation::~MapAnnotation() = default;

std::optional<std::string> MapAnnotation::title() const
{
    return std::nullopt;
}

std::optional<std::string> MapAnnotation::subtitle() const
{
    return std::nullopt;
}

} // namespace cl
