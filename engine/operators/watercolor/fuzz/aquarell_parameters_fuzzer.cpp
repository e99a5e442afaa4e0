#include "engine/operators/watercolor/AquarellParameters.h"

#include <cstdint>
#include <string>

// Any settings text: parsing never fails outward.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    voruzaaql::Parameters p;
    p.parse(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
