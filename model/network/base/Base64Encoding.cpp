#include "model/network/base/Base64Encoding.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeTable()
{
    std::array<std::int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[std::uint8_t(kAlphabet[i])] = std::int8_t(i);
    return table;
}
constexpr auto kValues = makeTable();

} // namespace

std::optional<ns::Data> voruza::base64::decode(std::string_view text, bool skipUnknownCharacters)
{
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (kValues[std::uint8_t(c)] >= 0 || c == '=')
            kept += c;
        else if (!skipUnknownCharacters)
            return std::nullopt;
    }
    if (kept.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    while (padding < kept.size() && kept[kept.size() - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(kept.size() / 4 * 3);
    for (std::size_t i = 0; i < kept.size(); i += 4) {
        std::uint32_t group = 0;
        int digits = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            std::int8_t v = kValues[std::uint8_t(kept[j])];
            if (v < 0) {
                // Only the padding of the last group may stand here.
                if (j < kept.size() - padding)
                    return std::nullopt;
                v = 0;
            } else {
                ++digits;
            }
            group = group << 6 | std::uint32_t(v);
        }
        out.push_back(std::uint8_t(group >> 16));
        if (digits > 2)
            out.push_back(std::uint8_t(group >> 8));
        if (digits > 3)
            out.push_back(std::uint8_t(group));
    }
    return ns::Data(std::move(out));
}

std::string Base64Encoding::encode(const ns::Data& data)
{
    const std::uint8_t* p = data.bytes();
    std::size_t n = data.length();
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        std::uint32_t group = std::uint32_t(p[i]) << 16 | std::uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 63];
        out += kAlphabet[group >> 6 & 63];
        out += kAlphabet[group & 63];
    }
    if (n - i == 1) {
        std::uint32_t group = std::uint32_t(p[i]) << 16;
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 63];
        out += "==";
    } else if (n - i == 2) {
        std::uint32_t group = std::uint32_t(p[i]) << 16 | std::uint32_t(p[i + 1]) << 8;
        out += kAlphabet[group >> 18];
        out += kAlphabet[group >> 12 & 63];
        out += kAlphabet[group >> 6 & 63];
        out += '=';
    }
    return out;
}

std::optional<ns::Data> Base64Encoding::decode(std::string_view text)
{
    return voruza::base64::decode(text, true);
}

std::string ModifiedBase64FilenameEncoding::encode(const ns::Data& data)
{
    std::string out;
    for (char c : Base64Encoding::encode(data)) {
        if (c == '+')
            out += '-';
        else if (c == '/')
            out += '_';
        else if (c != '=')
            out += c;
    }
    return out;
}

std::optional<ns::Data> ModifiedBase64FilenameEncoding::decode(std::string_view text)
{
    std::string standard(text);
    for (char& c : standard) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    // Padded by the length of the text as given, before anything is skipped.
    if (standard.size() % 4 != 0)
        standard.append(4 - standard.size() % 4, '=');
    return Base64Encoding::decode(standard);
}
