#pragma once

#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Shared by the fuzz targets and the suite's run over mutated seeds: the readers of library files that
// come from outside (library.plist, a theme's swatches, a library's manifest). Nothing may crash or
// throw, and a broken invariant aborts.
namespace libraryfuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever map a plist gives is written again and reads back the same.
inline void checkLibraryPlist(const std::uint8_t* bytes, std::size_t size)
{
    const auto map = VoruzaLibraryComposite::readLibraryPlist(ns::Data(bytes, size));
    auto again = VoruzaLibraryComposite::archiveLibraryPlist(map);
    if (!again)
        return; // texts that are not UTF-8 cannot be written as a property list
    require(VoruzaLibraryComposite::readLibraryPlist(*again) == map);
}

// Swatch data arrives as JSON or a property list; each gives at most one colour per swatch.
inline void checkSwatches(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    if (!value)
        value = ns::PropertyListSerialization::propertyListWithData(ns::Data(bytes, size));
    if (!value)
        return;
    auto colours = VoruzaColorTheme::swatchesToUIColorArray(*value);
    require(colours.has_value() == value->isArray());
    if (colours)
        require(colours->size() <= value->array()->count());
    auto theme = VoruzaColorTheme::initWithDCXSwatches(*value);
    require(theme->colors().size() == (colours ? colours->size() : 0));
}

// A library folder holding these bytes as its manifest opens or is refused; an opened one lists.
inline void checkManifest(const std::uint8_t* bytes, std::size_t size)
{
    static const std::string folder = [] {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/libraryfuzz-" + std::to_string(::getpid()) + "-XXXXXX";
        require(::mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    ns::ErrorPtr error;
    require(ns::FileManager::defaultManager()->writeData(ns::Data(bytes, size), folder + "/manifest", false, &error));
    auto library = VoruzaLibraryComposite::libraryWithPath(folder, &error);
    if (!library) {
        require(error != nullptr);
        return;
    }
    (void)library->name();
    (void)library->getVersion();
    (void)library->isPendingDelete();
    (void)library->categories();
    const auto elements = library->allElements();
    require(elements.size() == library->totalElementCount() || library->totalElementCount() == 0);
    VoruzaLibraryElementFilter filter;
    filter.name = "a";
    filter.category = "b";
    filter.contentTypes = std::vector<std::string>{"image/png"};
    filter.matchAny = true;
    require(library->allElementsWithFilter(&filter).size() <= elements.size());
    for (const auto& element : elements) {
        (void)element->categoryId();
        (void)library->categoryWithId(element->categoryId());
        for (const auto& representation : library->representationsForElement(element)) {
            (void)representation->relationship();
            (void)representation->isFullSize();
            (void)library->haveLocalFileForRepresentation(representation);
        }
        (void)library->primaryRepresentationForElement(element);
    }
}

} // namespace libraryfuzz
