/*
 * Stores brushes, images, colours, colour themes and character styles as library elements, and
 * reads them back. The add methods build a primary representation and hand it to addElementWith,
 * which adds element and representations in one group; addRendition instead extends an existing
 * element. Data readers go through primaryData and file readers through filePathOfType, apart from
 * getRGBColorForElement, which searches all representations itself. Absent required input to an
 * add method raises an exception, while a null library or a refused add is reported through the
 * error pointer and a null result.
 */
#include "model/storage/library/VoruzaDesignLibraryUtils.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "model/storage/library/VoruzaLibraryUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/MimeTypes.h"

namespace {

constexpr const char kNotAvailable[] = "NSObjectNotAvailableException";
// These types are written by the add methods and compared on reading, so changing one makes
// elements already stored under it unreadable here.
constexpr const char kColorType[] = "application/vnd.voruza.color+json";
constexpr const char kColorThemeType[] = "application/vnd.voruza.colortheme+json";
constexpr const char kCharacterStyleType[] = "application/vnd.voruza.characterstyle+json";
constexpr const char kDataKey[] = "data";
constexpr const char kPrimary[] = "primary";

using Representation = std::shared_ptr<VoruzaLibraryMutableRepresentation>;

// Adds the element and its representations as one change: a primary the library refuses takes the element
// back inside the same group, so nothing half-made is committed.
VoruzaDesignLibraryUtils::ElementPtr addElementWith(const VoruzaDesignLibraryUtils::LibraryPtr& library,
                                                    const std::string& name, const char* type,
                                                    const Representation& primary,
                                                    const std::vector<Representation>& others, ns::ErrorPtr* error)
{
    // Checked before the group is opened, because the group needs a library to refer to.
    if (!library) {
        VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorBadArgument);
        return nullptr;
    }
    // The errors of the adds and of the commit are kept apart, so that a commit error cannot
    // overwrite the more specific reason.
    ns::ErrorPtr own;
    // Declared outside the block because the group holds its address and has to end before the
    // value is read below.
    ns::ErrorPtr commit;
    VoruzaDesignLibraryUtils::ElementPtr added;
    {
        StBeginEndLibraryOperation group(*library, &commit);
        added = library->addElement(VoruzaLibraryMutableElement::elementWithName(name, type), &own);
        // A null primary counts as a refusal and takes the same way back. In that case no library
        // call has set own, which is why the next step supplies an error code.
        if (added && !(primary && library->addRepresentation(primary, added, &own))) {
            if (!own)
                own = VoruzaLibraryUtils::ErrorWithCode(VoruzaLibraryErrorAddRepresentation);
            ns::ErrorPtr ignored; // the element was added in this group; its removal cannot find it gone
            (void)library->removeElement(added, &ignored);
            added = nullptr;
        }
        // After a rollback added is null, so none of the others is attempted. Otherwise the first
        // refused one stops the loop, and those added before it stay.
        for (const auto& other : others)
            if (added && !library->addRepresentation(other, added, &own))
                break; // reported below; the element stands with what it has
    }
    // The add error wins over the commit error. The caller's pointer is written only when there is
    // something to report, so a stale error in it is not cleared.
    if (error && (own || commit))
        *error = own ? own : commit;
    // A non-null element can come together with an error, namely when one of the others was
    // refused or the commit failed. Callers that need the whole change have to look at both.
    return added;
}

// Builds the primary representation for data kept inside the library instead of in a file. It runs
// before the library is touched, so a value that setValue refuses leaves no element behind. The
// key and space used here must match those passed to primaryData, or the data will not be found
// again.
Representation dataNode(const char* contentType, const ns::Value& data, const char* space, ns::ErrorPtr* error)
{
    auto node = VoruzaLibraryMutableRepresentation::representationWithContentType(contentType, kPrimary);
    if (!node->setValue(data, kDataKey, std::string(space), error))
        return nullptr;
    return node;
}

// Reads back what dataNode stored, looking at the primary representation alone. A null value
// stands for every mismatch: no element, no library, another element type, no primary or another
// content type.
ns::Value primaryData(const VoruzaDesignLibraryUtils::ElementPtr& element,
                      const VoruzaDesignLibraryUtils::LibraryPtr& library, const char* elementType,
                      const char* contentType, const char* space)
{
    if (!element || !library || element->type() != elementType)
        return ns::Value();
    auto primary = library->primaryRepresentationForElement(element);
    // The representation's type is optional, and an absent one compares unequal, so an untyped
    // primary is turned down too.
    if (!primary || primary->type() != std::string(contentType))
        return ns::Value();
    return primary->valueForKey(kDataKey, std::string(space));
}

// Picks the representation whose file is to be fetched and leaves the fetching and the handlers to
// the library. When it finds no match it returns false without calling either handler, so the
// caller must act on the result.
bool filePathOfType(const VoruzaDesignLibraryUtils::ElementPtr& element, const std::string& contentType,
                    const VoruzaDesignLibraryUtils::LibraryPtr& library, const char* elementType,
                    const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                    VoruzaDesignLibraryUtils::PathHandler onComplete, VoruzaDesignLibraryUtils::ErrorHandler onError)
{
    // An empty content type is refused at once and does not act as a wildcard.
    if (!library || !element || contentType.empty() || element->type() != elementType)
        return false;
    // The primary is preferred even if another representation of the same type comes earlier in
    // the library's list.
    if (auto primary = library->primaryRepresentationForElement(element); primary && primary->type() == contentType)
        return library->filePathForRepresentation(primary, handlerQueue, std::move(onComplete), std::move(onError));
    // The first match in library order is used. Moving the handlers inside the loop is sound
    // because the loop returns right after, so they are moved at most once.
    for (const auto& representation : library->representationsForElement(element))
        if (representation->type() == contentType)
            return library->filePathForRepresentation(representation, handlerQueue, std::move(onComplete),
                                                      std::move(onError));
    return false;
}

} // namespace

VoruzaDesignLibraryUtils::ElementPtr
VoruzaDesignLibraryUtils::addBrushWithPrimary(const std::optional<std::string>& primaryFile,
                                              const std::optional<std::string>& contentType,
                                              const std::map<std::string, std::string>& alternateBrushes,
                                              const std::string& name, const LibraryPtr& library, ns::ErrorPtr* error)
{
    // The code below dereferences both optionals, so it relies on ns::raise not returning.
    if (!primaryFile || !contentType)
        ns::raise(kNotAvailable, "cannot find primary brush file url or content type");
    // Every alternate is checked before anything is added: a bad one leaves the library as it was.
    std::vector<Representation> alternates;
    for (const auto& [type, file] : alternateBrushes) {
        // One alternate with an empty type or path rejects the whole call, the primary included.
        if (type.empty() || file.empty()) {
            VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorBadArgument);
            return nullptr;
        }
        alternates.push_back(VoruzaLibraryMutableRepresentation::representationWithFilePath(file, type, "alternate"));
    }
    // The group's own commit failure is not reported for brushes; a refused element or primary is.
    ns::ErrorPtr own;
    // The error goes to a local first, so that the commit case can be filtered out before the
    // caller sees it.
    auto added = addElementWith(
        library, name, VoruzaDesignLibraryBrushElementType,
        VoruzaLibraryMutableRepresentation::representationWithFilePath(*primaryFile, *contentType, kPrimary),
        alternates, &own);
    // With an element in hand, a commit error is dropped and any other error is passed on, such as
    // a refused alternate. Without an element the error is passed on whatever its code.
    if (error && own && (!added || own->code() != VoruzaLibraryErrorCommit))
        *error = own;
    return added;
}

VoruzaDesignLibraryUtils::ElementPtr VoruzaDesignLibraryUtils::addImage(const std::optional<std::string>& imageFile,
                                                                        const std::string& name,
                                                                        const LibraryPtr& library, ns::ErrorPtr* error)
{
    if (!imageFile)
        ns::raise(kNotAvailable, "cannot find image file url");
    // The content type comes from the file's extension. When none is known it is the empty string,
    // and the add is still attempted.
    return addElementWith(library, name, VoruzaDesignLibraryImageElementType,
                          VoruzaLibraryMutableRepresentation::representationWithFilePath(
                              *imageFile, getFileMimeType(*imageFile).value_or(""), kPrimary),
                          {}, error);
}

VoruzaDesignLibraryUtils::ElementPtr VoruzaDesignLibraryUtils::addColor(const ns::Value& colorData,
                                                                        const std::string& name,
                                                                        const LibraryPtr& library, ns::ErrorPtr* error)
{
    if (colorData.isNull())
        ns::raise(kNotAvailable, "cannot find the color data");
    // The data is stored as given, without checking its shape. A value without mode "RGB" can be
    // stored and read through getColorDataForElement, but getRGBColorForElement will skip it.
    auto node = dataNode(kColorType, colorData, "color", error);
    return node ? addElementWith(library, name, VoruzaDesignLibraryColorElementType, node, {}, error) : nullptr;
}

VoruzaDesignLibraryUtils::ElementPtr VoruzaDesignLibraryUtils::addRGBColor(const std::optional<cg::Color>& color,
                                                                           const std::string& name,
                                                                           const LibraryPtr& library,
                                                                           ns::ErrorPtr* error)
{
    if (!color)
        ns::raise(kNotAvailable, "cannot find the rgb color data");
    // Channels are stored on a 0 to 255 scale as unrounded numbers: a red of 0.2 becomes 51. Alpha
    // is not stored, so a half-transparent colour comes back opaque.
    auto value = ns::Dictionary::create({{"r", ns::Value(color->red * 255.0)},
                                         {"g", ns::Value(color->green * 255.0)},
                                         {"b", ns::Value(color->blue * 255.0)}});
    // The "mode" and "value" layout has to stay in step with getRGBColorForElement, which looks
    // for exactly these keys.
    auto data = ns::Dictionary::create({{"mode", ns::Value("RGB")}, {"value", ns::Value(value)}});
    return addColor(ns::Value(data), name, library, error);
}

VoruzaDesignLibraryUtils::ElementPtr VoruzaDesignLibraryUtils::addColorTheme(const ns::Value& themeData,
                                                                             const std::string& name,
                                                                             const LibraryPtr& library,
                                                                             ns::ErrorPtr* error)
{
    if (themeData.isNull())
        ns::raise(kNotAvailable, "cannot find color theme data");
    // Filed under the colour element type; readers tell themes apart by the representation's type.
    auto node = dataNode(kColorThemeType, themeData, "colortheme", error);
    // Because the element type is shared with plain colours, getColorDataForElement accepts the
    // element but returns null on seeing the theme's content type.
    return node ? addElementWith(library, name, VoruzaDesignLibraryColorElementType, node, {}, error) : nullptr;
}

VoruzaDesignLibraryUtils::ElementPtr VoruzaDesignLibraryUtils::addCharacterStyle(const ns::Value& styleData,
                                                                                 const std::string& name,
                                                                                 const LibraryPtr& library,
                                                                                 ns::ErrorPtr* error)
{
    if (styleData.isNull())
        ns::raise(kNotAvailable, "cannot find character style data");
    // The space "characterstyle" is repeated in getCharacterStyleDataForElement, and the two must
    // change together.
    auto node = dataNode(kCharacterStyleType, styleData, "characterstyle", error);
    return node ? addElementWith(library, name, VoruzaDesignLibraryCharacterStyleElementType, node, {}, error)
                : nullptr;
}

// Attaches a further representation to an element that already exists. No group is opened and
// nothing is rolled back here, so a refusal leaves the element in place and comes back as a null
// result with the library's error.
std::shared_ptr<VoruzaLibraryRepresentation> VoruzaDesignLibraryUtils::addRendition(
    const std::optional<std::string>& file, const std::optional<std::string>& contentType, const ElementPtr& toElement,
    const LibraryPtr& library, unsigned long width, unsigned long height, bool isFullSize, ns::ErrorPtr* error)
{
    if (!file || !contentType)
        ns::raise(kNotAvailable, "cannot find rendition file URL");
    // A missing element or library is an ordinary error, unlike a missing file or content type,
    // which raises.
    if (!toElement || !library) {
        VoruzaLibraryUtils::setError(error, VoruzaLibraryErrorBadArgument);
        return nullptr;
    }
    auto rendition = VoruzaLibraryMutableRepresentation::representationWithFilePath(*file, *contentType, "rendition");
    // Zero means the size is not known, so the property is left unset and no 0 is stored. Width
    // and height are treated separately, so one may be set without the other.
    if (width)
        rendition->setWidth(ns::Value(static_cast<std::uint64_t>(width)));
    if (height)
        rendition->setHeight(ns::Value(static_cast<std::uint64_t>(height)));
    // The flag is written only when true; otherwise the representation keeps its default.
    if (isFullSize)
        rendition->setFullSize(true);
    return library->addRepresentation(rendition, toElement, error);
}

// Returns no list when the element or library is null, and an empty list when the element has no
// typed representation, so callers can tell the two apart.
std::optional<std::vector<std::string>>
VoruzaDesignLibraryUtils::getRepresentationTypesForElement(const ElementPtr& element, const LibraryPtr& library)
{
    if (!element || !library)
        return std::nullopt;
    std::vector<std::string> types;
    // Keeps the first occurrence of each type in library order and skips untyped representations:
    // png, jpeg, png gives png, jpeg. The linear search costs little for short lists.
    for (const auto& representation : library->representationsForElement(element))
        if (auto type = representation->type(); type && std::find(types.begin(), types.end(), *type) == types.end())
            types.push_back(*type);
    return types;
}

bool VoruzaDesignLibraryUtils::getBrushFilePathForElement(const ElementPtr& element, const std::string& contentType,
                                                          const LibraryPtr& library,
                                                          const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                          PathHandler onComplete, ErrorHandler onError)
{
    // An element that is not a brush gives false, even if it has a representation of the requested
    // content type.
    return filePathOfType(element, contentType, library, VoruzaDesignLibraryBrushElementType, handlerQueue,
                          std::move(onComplete), std::move(onError));
}

bool VoruzaDesignLibraryUtils::getImageFilePathForElement(const ElementPtr& element, const std::string& contentType,
                                                          const LibraryPtr& library,
                                                          const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                                          PathHandler onComplete, ErrorHandler onError)
{
    return filePathOfType(element, contentType, library, VoruzaDesignLibraryImageElementType, handlerQueue,
                          std::move(onComplete), std::move(onError));
}

ns::Value VoruzaDesignLibraryUtils::getCharacterStyleDataForElement(const ElementPtr& element,
                                                                    const LibraryPtr& inLibrary)
{
    return primaryData(element, inLibrary, VoruzaDesignLibraryCharacterStyleElementType, kCharacterStyleType,
                       "characterstyle");
}

ns::Value VoruzaDesignLibraryUtils::getColorDataForElement(const ElementPtr& element, const LibraryPtr& inLibrary)
{
    // Returns the stored value as it is, in whatever mode it was saved, and from the primary
    // representation only.
    return primaryData(element, inLibrary, VoruzaDesignLibraryColorElementType, kColorType, "color");
}

// Searches every representation, not just the primary, and returns the first usable RGB one. A
// colour whose primary is in another mode can thus still yield RGB from a later representation.
std::optional<cg::Color> VoruzaDesignLibraryUtils::getRGBColorForElement(const ElementPtr& element,
                                                                         const LibraryPtr& inLibrary)
{
    if (!element || !inLibrary || element->type() != VoruzaDesignLibraryColorElementType)
        return std::nullopt;
    for (const auto& representation : inLibrary->representationsForElement(element)) {
        if (representation->type() != std::string(kColorType))
            continue;
        auto data = representation->valueForKey(kDataKey, std::string("color")).dictionary();
        // A missing mode is skipped like a foreign one, because the value's scale and keys are
        // known here for "RGB" alone.
        if (!data || data->objectForKey("mode").stringOr() != "RGB")
            continue;
        auto value = data->objectForKey("value").dictionary();
        if (!value)
            continue;
        // Reverses the scaling of addRGBColor: a stored 51 becomes 0.2.
        auto channel = [&](const char* key) { return value->objectForKey(key).doubleValue() / 255.0; };
        // Alpha is fixed at 1.0 because the stored form has no place for it.
        return cg::Color{channel("r"), channel("g"), channel("b"), 1.0};
    }
    return std::nullopt;
}

std::optional<std::string> VoruzaDesignLibraryUtils::getFileMimeType(const std::string& file)
{
    const std::string extension = ns::path::extension(file);
    // The platform's table is asked first, so the special case below applies only while that table
    // has no entry for the extension.
    if (auto known = ns::mimeTypeForExtension(extension))
        return known;
    if (extension == "tmb")
        return std::string("image/x-voruza-tamsor-brush");
    // No type is a normal answer for an unrecognised extension, and the caller chooses the
    // fallback; addImage uses an empty string.
    return std::nullopt;
}
