/*
 * Sets the capacity on construction and empties both containers on destruction.
 */
#include "engine/arrangement/Painters.h"

namespace rpainters {

rpainters::rpainters(std::size_t capacity) : capacity_(capacity) {}

rpainters::~rpainters()
{
    paths_.clear();
    identifiers_._clear();
}

} // namespace rpainters
