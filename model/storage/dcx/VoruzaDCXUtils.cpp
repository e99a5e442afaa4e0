#include "model/storage/dcx/VoruzaDCXUtils.h"

#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageDirectories.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/StringEncoding.h"

#include <string_view>

namespace {

const ns::RegularExpression& segmentExpression()
{
    // \A and \z rather than ^ and $: "$" would also match before a final line break.
    static const std::shared_ptr<ns::RegularExpression> expression =
        ns::RegularExpression::create("\\A[^\\u0000-\\u001F\\u007F\"*:<>?]*[^\\u0000-\\u001F\\u007F\"*:<>?.]\\z");
    return *expression;
}

} // namespace

bool VoruzaDCXUtils::isValidPath(const std::optional<std::string>& path)
{
    if (!path || !ns::isValidUTF8(*path) || ns::utf16Length(*path) >= 65536)
        return false;
    std::string_view rest = *path;
    const auto& expression = segmentExpression();
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        std::size_t units = ns::utf16Length(segment);
        if (units < 1 || units > 255 || !expression.firstMatchInString(segment))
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
