#include "model/storage/dcx/VoruzaDCXUtils.h"

#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageDirectories.h"
#include "platform/foundation/text/StringEncoding.h"

#include <string_view>

namespace {

// A path segment holds no control character, DEL or any of "*:<>?, and does not end in a dot. Every such
// character is ASCII and every byte of a longer UTF-8 sequence is above it, so bytes can be checked alone.
bool isValidSegment(std::string_view segment)
{
    for (char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x1F || byte == 0x7F || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?')
            return false;
    }
    return !segment.empty() && segment.back() != '.';
}

} // namespace

bool VoruzaDCXUtils::isValidPath(const std::optional<std::string>& path)
{
    if (!path || !ns::isValidUTF8(*path) || ns::utf16Length(*path) >= 65536)
        return false;
    std::string_view rest = *path;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        std::size_t units = ns::utf16Length(segment);
        if (units < 1 || units > 255 || !isValidSegment(segment))
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

VoruzaDCXLocalStorageClass VoruzaDCXUtils::localStorageClassForScheme(long scheme)
{
    if (scheme == VoruzaDCXLocalStorageSchemeDirectories)
        return VoruzaDCXLocalStorageDirectories::instance();
    return VoruzaDCXLocalStorageCopyOnWrite::instance();
}
