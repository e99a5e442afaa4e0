#include "publish/people/VoruzaPublishColors.h"

ui::Color VoruzaPublishUIColorWithHexGray(long level)
{
    const double component = double(level) / 255.0;
    return {component, component, component, 1.0};
}

ui::Color VoruzaPublishUIColorWithHex(std::uint64_t hex, double alpha)
{
    return {double((hex >> 16) & 0xFF) / 255.0, double((hex >> 8) & 0xFF) / 255.0, double(hex & 0xFF) / 255.0, alpha};
}
