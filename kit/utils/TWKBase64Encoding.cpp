/*
 * Converts bytes to and from Base64, in the standard form and in a form for file names. The file
 * name form is built on the standard one: encoding swaps two characters and drops the padding, and
 * decoding undoes both before handing over to the standard decoder.
 */
#include "kit/utils/TWKBase64Encoding.h"

namespace {

// Leaves out "=", which is padding and not a digit; both decoders admit it separately.
bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string TWKBase64Encoding::encode(const ns::Data& bytes)
{
    return bytes.base64EncodedString();
}

std::optional<ns::Data> TWKBase64Encoding::decode(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (inAlphabet(c) || c == '=') {
            kept.push_back(c);
        }
    }
    return ns::Data::fromBase64(kept);
}

std::string TWKModifiedBase64FilenameEncoding::encode(const ns::Data& bytes)
{
    std::string out;
    // The bytes FB FF encode to "+/8=" and come out as "-_8".
    for (char c : TWKBase64Encoding::encode(bytes)) {
        if (c == '+') {
            out.push_back('-');
        } else if (c == '/') {
            out.push_back('_');
        } else if (c != '=') {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<ns::Data> TWKModifiedBase64FilenameEncoding::decode(std::string_view text)
{
    // The skipped characters are dropped before the padding is counted, so that a line break in the
    // text does not throw the group count off.
    std::string standard;
    // At most three "=" are added below, so the text never outgrows this reservation.
    standard.reserve(text.size() + 3);
    for (char c : text) {
        char s = c == '-' ? '+' : c == '_' ? '/' : c;
        if (inAlphabet(s) || s == '=') {
            standard.push_back(s);
        }
    }
    // Brings the length up to a multiple of four: "-_8" has become "+/8" and gets one "=", and
    // "Zg" gets two.
    while (standard.size() % 4 != 0) {
        standard.push_back('=');
    }
    return TWKBase64Encoding::decode(standard);
}
