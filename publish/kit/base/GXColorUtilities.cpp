#include "publish/kit/base/GXColorUtilities.h"

#include <cctype>

std::optional<cg::Color> GXColorUtilities::colorFromHexString(const std::string& hexString)
{
    std::string text;
    for (char c : hexString)
        if (c != '#')
            text += char(std::toupper(static_cast<unsigned char>(c)));
    if (text == "TRANSPARENT")
        return cg::Color{0, 0, 0, 0};
    if (text.size() == 6)
        return cg::Color{colorComponentFrom(text, 0, 2), colorComponentFrom(text, 2, 2), colorComponentFrom(text, 4, 2),
                         1.0};
    if (text.size() == 3)
        return cg::Color{colorComponentFrom(text, 0, 1), colorComponentFrom(text, 1, 1), colorComponentFrom(text, 2, 1),
                         1.0};
    return std::nullopt;
}

double GXColorUtilities::colorComponentFrom(const std::string& string, std::size_t start, std::size_t length)
{
    std::string piece = start < string.size() ? string.substr(start, length) : std::string();
    if (piece.size() != 2)
        piece += piece;
    unsigned value = 0;
    for (char c : piece) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            break;
        value =
            value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return value / 255.0;
}
