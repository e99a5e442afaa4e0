/*
 * Defines the managed object model for locally stored themes and settings, and converts a theme's
 * colours to and from the single string kept in its "colors" attribute.
 */
#include "color/service/VoruzaColorLocalStore.h"

#include <cstdlib>

namespace VoruzaColorLocalStore {

namespace {

// Shared by both theme entities, so an attribute added here appears in each of them.
void addThemeAttributes(ns::EntityDescription& entity)
{
    using T = ns::AttributeType;
    entity.addAttribute({"identifier", T::String, true, true, {}});
    entity.addAttribute({"themeID", T::Integer, true, true, {}});
    entity.addAttribute("themeTitle", T::String, true);
    entity.addAttribute("themeAuthor", T::String, true);
    entity.addAttribute("isPublic", T::Boolean, true);
    entity.addAttribute("sort_order", T::Double, true);
    entity.addAttribute("baseColorIndex", T::Integer, true);
    entity.addAttribute("harmonyRule", T::Integer, true);
    entity.addAttribute("colors", T::String, true);
    entity.addAttribute("tags", T::String, true);
}

} // namespace

ns::ManagedObjectModelPtr model()
{
    // Built and validated once, on the first call; later calls get the same immutable model.
    static const ns::ManagedObjectModelPtr made = [] {
        auto built = ns::ManagedObjectModel::create(1);
        addThemeAttributes(built->addEntity(kBaseThemeEntity));
        auto& mine = built->addEntity(kMyThemeEntity);
        addThemeAttributes(mine);
        mine.addAttribute("currentSaveState", ns::AttributeType::Integer, true);
        mine.addAttribute("expectedSaveState", ns::AttributeType::Integer, true);
        mine.addAttribute("localPath", ns::AttributeType::String, true);
        built->addEntity(kAppSettingsEntity).addAttribute("lastSyncedTime", ns::AttributeType::Double, true);
        built->validate();
        return ns::ManagedObjectModelPtr(built);
    }();
    return made;
}

// Writes each colour as a decimal number followed by "#", a null colour as 0, and pads to five
// entries; more than five are all kept. Two colours with hex values 16711680 and 255 give
// "16711680#255#0#0#0#".
std::string colorListFromColors(const std::vector<std::shared_ptr<VoruzaColor>>& colors)
{
    std::string list;
    std::size_t written = 0;
    for (const auto& color : colors) {
        list += std::to_string(color ? color->hex() : 0) + "#";
        ++written;
    }
    for (; written < 5; ++written)
        list += "0#";
    return list;
}

std::vector<std::shared_ptr<VoruzaColor>> colorsFromColorList(const std::string& list)
{
    std::vector<std::shared_ptr<VoruzaColor>> colors;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('#', start);
        // A last entry without its "#" is still read, up to the end of the string.
        if (end == std::string::npos)
            end = list.size();
        // An entry that is not a number reads as 0, and the mask keeps the low 24 bits, so
        // 16777217 becomes 1. Padding zeros come back as real colours: a list written from two
        // colours is read as five.
        const unsigned long value = std::strtoul(list.substr(start, end - start).c_str(), nullptr, 10);
        colors.push_back(VoruzaColor::initWithHex(value & 0xFFFFFF));
        start = end + 1;
    }
    return colors;
}

} // namespace VoruzaColorLocalStore
