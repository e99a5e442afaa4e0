// Outside input for the first-generation records: byte 0 even, the rest is a service answer whose "themes"
// become records; odd, the rest is a saved list's keyed archive. Whatever comes back must survive its
// dictionary form, an archive round trip and its own reads.
#include "color/firstgen/VoruzaTintaraThemes.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/archives/JSON.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void exercise(const std::shared_ptr<VoruzaTintaraThemes>& list)
{
    (void)list->totalCount();
    auto dictionary = list->dictionaryRepresentation();
    auto back = VoruzaTintaraThemes::objectFromDictionary(dictionary);
    (void)back->totalCount();
    if (auto data = ns::KeyedArchiver::archivedDataWithRootObject(list)) {
        (void)ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    }
    for (const auto& theme : *list->tintarathemesMutable()) {
        if (theme->swatches) {
            for (const auto& swatch : theme->swatches->swatchArray) {
                (void)tintara::colorFromHexString(swatch->swatchHex());
            }
        }
        (void)theme->copyObject();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    VoruzaTintaraThemes::registerArchiveClasses();
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        auto answer = ns::JSONSerialization::JSONObjectWithData(rest);
        if (!answer) {
            return 0;
        }
        auto list = tintara::themesFromAnswer(answer);
        exercise(list);
        return 0;
    }
    if (auto root = ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(rest.data(), rest.size()))) {
        if (auto list = root->objectAs<VoruzaTintaraThemes>()) {
            exercise(std::const_pointer_cast<VoruzaTintaraThemes>(list));
        }
    }
    return 0;
}
