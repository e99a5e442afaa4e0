#include "model/xmp/xmp_sdk/xmpfiles/testing/PublicNames.hpp"

#include "model/xmp/xmp_sdk/xmpcore/XMP_Const.h"

#include <utility>
#include <vector>

namespace xmpfiles::testing {

namespace {

using Pair = std::pair<std::string, std::string>;

// Ours, then the public constant; the more specific names come before the bare host.
const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> pairs = {
        {kXMP_NS_Tamsor, "http://ns.adobe.com/photoshop/1.0/"},
        {kXMP_NS_CameraRaw, "http://ns.adobe.com/camera-raw-settings/1.0/"},
        {kXMP_NS_XMP_Meta, "adobe:ns:meta/"},
        {kXMP_NS_VoruzaHost "/", "http://ns.adobe.com/"},
    };
    return pairs;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string MapText(std::string text, bool toPublic)
{
    for (const Pair& pair : Pairs())
        text = toPublic ? ReplaceAll(text, pair.first, pair.second) : ReplaceAll(text, pair.second, pair.first);
    return text;
}

bool IsPad(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

} // namespace

static std::string Map(const std::string& bytes, bool toPublic)
{
    std::string out;
    size_t done = 0;
    for (;;) {
        const size_t begin = bytes.find("<?xpacket begin=", done);
        if (begin == std::string::npos)
            break;
        const size_t trailer = bytes.find("<?xpacket end=", begin);
        if (trailer == std::string::npos)
            break;
        out += MapText(bytes.substr(done, begin - done), toPublic);
        const std::string body = MapText(bytes.substr(begin, trailer - begin), toPublic);
        const long difference = long(trailer - begin) - long(body.size());
        std::string mapped = body;
        if (difference > 0) {
            mapped.append(size_t(difference), ' ');
        } else if (difference < 0) {
            size_t pad = 0;
            while (pad < mapped.size() && IsPad(mapped[mapped.size() - 1 - pad]))
                ++pad;
            if (pad < size_t(-difference))
                throw PaddingTooSmall("the packet's padding cannot take " + std::to_string(-difference) +
                                      " more bytes");
            mapped.resize(mapped.size() - size_t(-difference));
        }
        out += mapped;
        done = trailer;
    }
    out += MapText(bytes.substr(done), toPublic);
    return out;
}

std::string ToPublicNames(const std::string& bytes)
{
    return Map(bytes, true);
}

std::string FromPublicNames(const std::string& bytes)
{
    return Map(bytes, false);
}

} // namespace xmpfiles::testing
