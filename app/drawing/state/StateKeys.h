#pragma once

#include <cstdint>
#include <string>

// The names under which a page keeps the drawing layer's raster states: "state_<position>_<name>".
std::string stateKeyPrefix(std::uint64_t position);
// The position (decimal digits only) and the state name (up to a third "_"); false for a key that has
// fewer than three parts or no position.
bool parseStateKey(const std::string& key, std::uint64_t& position, std::string& name);
