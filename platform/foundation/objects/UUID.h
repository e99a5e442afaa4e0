#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// A universally unique identifier (NSUUID). New ones are random (version 4).
class UUID {
public:
    UUID() = default;
    static UUID create();
    // Accepts the canonical 8-4-4-4-12 hexadecimal form in either case.
    static std::optional<UUID> fromString(std::string_view text);

    // The canonical 36-character form in upper case.
    std::string UUIDString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    bool operator==(const UUID&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace ns
