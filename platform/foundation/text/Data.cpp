/*
 * Holds bytes and turns them into Base64 and back with the alphabet that ends in "+" and "/". The
 * encoder writes three bytes as four symbols; the decoder collects six bits per symbol and takes
 * out a byte as soon as eight are there. File access is passed on to the default FileManager.
 */
#include "platform/foundation/text/Data.h"

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"

namespace ns {

Data::Data(const void* bytes, std::size_t length)
    : bytes_(static_cast<const std::uint8_t*>(bytes), static_cast<const std::uint8_t*>(bytes) + length)
{
}

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string Data::base64EncodedString() const
{
    std::string out;
    // Rounds up to whole groups: 4 bytes make 2 groups, so 8 characters.
    out.reserve((bytes_.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes_.size(); i += 3) {
        std::uint32_t n = (bytes_[i] << 16) | (bytes_[i + 1] << 8) | bytes_[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < bytes_.size()) {
        std::uint32_t n = bytes_[i] << 16;
        // One or two bytes are left. The single byte "a" (0x61) gives the symbols 24 and 16, so
        // "YQ==".
        bool two = i + 1 < bytes_.size();
        if (two)
            n |= bytes_[i + 1] << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += two ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Data> Data::fromBase64(std::string_view text)
{
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0, pad = 0;
    std::size_t symbols = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        if (pad)
            return std::nullopt; // data after padding
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            return std::nullopt;
        // Older bits simply shift out at the top; at most 6 unused bits are pending between
        // symbols, and the cast below keeps just the 8 wanted.
        acc = (acc << 6) | std::uint32_t(v);
        ++symbols;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
    }
    // 6 leftover bits can never come from whole bytes; padding must complete the last group.
    // Groups are whole: "YQ" without its "==" is refused.
    if (bits >= 6 || pad > 2 || (pad && (bits / 2 != pad)) || (symbols + std::size_t(pad)) % 4 != 0)
        return std::nullopt;
    // For "YQ==" 4 bits remain, which asks for 4 / 2 = 2 pads, and 2 symbols with 2 pads fill the
    // group. Empty text passes too and gives empty data.
    return Data(std::move(out));
}

std::optional<Data> Data::dataWithContentsOfFile(const std::string& path, ErrorPtr* error)
{
    return FileManager::defaultManager()->contentsAtPath(path, error);
}

bool Data::writeToFile(const std::string& path, bool atomically, ErrorPtr* error) const
{
    return FileManager::defaultManager()->writeData(*this, path, atomically, error);
}

} // namespace ns
