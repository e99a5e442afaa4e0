#pragma once

#include <optional>
#include <string>

// Where a location choice travels: from a level list to the parent list, and from the parent list to the
// profile editor. All optional; a country deselection passes none for both.
class GXLocationDelegate {
public:
    virtual ~GXLocationDelegate() = default;
    virtual void didSelectCountry(const std::optional<std::string>& /*country*/,
                                  const std::optional<std::string>& /*code*/)
    {
    }
    virtual void didSelectState(const std::optional<std::string>& /*state*/, const std::optional<std::string>& /*code*/)
    {
    }
    virtual void didSelectCity(const std::optional<std::string>& /*city*/) {}
};
