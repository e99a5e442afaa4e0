#pragma once

#include <cstddef>
#include <string>

namespace ui::text {

// Caret places in a UTF-8 text counted in UTF-16 units, as the platform counts them: only between whole
// characters, so a surrogate pair is never split. Indices past the end come back as the end.
[[nodiscard]] std::size_t previousBoundary(const std::string& text, std::size_t index);
[[nodiscard]] std::size_t nextBoundary(const std::string& text, std::size_t index);
// The nearest boundary at or after the index.
[[nodiscard]] std::size_t snapToBoundary(const std::string& text, std::size_t index);

} // namespace ui::text
