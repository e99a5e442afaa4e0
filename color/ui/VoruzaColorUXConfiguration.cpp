/*
 * Makes configurations on the heap; copy() relies on the implicit copy constructor, which
 * duplicates the colour fields.
 */
#include "color/ui/VoruzaColorUXConfiguration.h"

std::shared_ptr<VoruzaColorUXConfiguration> VoruzaColorUXConfiguration::create()
{
    return std::make_shared<VoruzaColorUXConfiguration>();
}

std::shared_ptr<VoruzaColorUXConfiguration> VoruzaColorUXConfiguration::copy() const
{
    return std::make_shared<VoruzaColorUXConfiguration>(*this);
}
