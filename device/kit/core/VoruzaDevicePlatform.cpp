#include "device/kit/core/VoruzaDevicePlatform.h"

#include "platform/foundation/Device.h"

#include <cctype>
#include <initializer_list>

namespace {
// The platform's integer reading of a text: spaces, a sign and the leading digits; 0 without any.
long integerValue(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The model splits at "," into exactly the family and one of the numbers.
bool isModel(const std::string& family, std::initializer_list<long> numbers)
{
    const std::string model = VoruzaDevicePlatform::platform();
    auto comma = model.find(',');
    if (comma == std::string::npos || model.find(',', comma + 1) != std::string::npos)
        return false;
    if (model.substr(0, comma) != family)
        return false;
    long number = integerValue(model.substr(comma + 1));
    for (long n : numbers)
        if (n == number)
            return true;
    return false;
}
} // namespace

std::string VoruzaDevicePlatform::platform()
{
    return ns::Device::modelIdentifier();
}

bool VoruzaDevicePlatform::isIPad3()
{
    return isModel("iPad3", {1, 2, 3});
}

bool VoruzaDevicePlatform::isIPadMiniRetina()
{
    return isModel("iPad4", {4, 5});
}

bool VoruzaDevicePlatform::isIPadAir()
{
    return isModel("iPad4", {1, 2});
}
