#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;
namespace ns {
class OperationQueue;
}

// One call to add a brush, an image, a colour, a colour theme or a character style to a library as an element
// with its representations, or a rendition to an element, and the readers of such content. No state.
// Missing content raises "NSObjectNotAvailableException" ("cannot find …"): a caller's programming error.
class VoruzaDesignLibraryUtils {
public:
    using ElementPtr = std::shared_ptr<VoruzaLibraryElement>;
    using LibraryPtr = std::shared_ptr<VoruzaLibraryComposite>;
    using PathHandler = std::function<void(const std::string& path)>;
    using ErrorHandler = std::function<void(const ns::ErrorPtr& error)>;

    // Each writer adds the element and its primary representation in one change group; a primary that cannot
    // be added takes the element back and gives its error; nothing is added for a bad alternate (error 1).
    static ElementPtr addBrushWithPrimary(const std::optional<std::string>& primaryFile,
                                          const std::optional<std::string>& contentType,
                                          const std::map<std::string, std::string>& alternateBrushes,
                                          const std::string& name, const LibraryPtr& library, ns::ErrorPtr* error);
    static ElementPtr addImage(const std::optional<std::string>& imageFile, const std::string& name,
                               const LibraryPtr& library, ns::ErrorPtr* error);
    static ElementPtr addColor(const ns::Value& colorData, const std::string& name, const LibraryPtr& library,
                               ns::ErrorPtr* error);
    static ElementPtr addRGBColor(const std::optional<cg::Color>& color, const std::string& name,
                                  const LibraryPtr& library, ns::ErrorPtr* error);
    static ElementPtr addColorTheme(const ns::Value& themeData, const std::string& name, const LibraryPtr& library,
                                    ns::ErrorPtr* error);
    static ElementPtr addCharacterStyle(const ns::Value& styleData, const std::string& name, const LibraryPtr& library,
                                        ns::ErrorPtr* error);
    // Width and height 0 are not given.
    static std::shared_ptr<VoruzaLibraryRepresentation>
    addRendition(const std::optional<std::string>& file, const std::optional<std::string>& contentType,
                 const ElementPtr& toElement, const LibraryPtr& library, unsigned long width, unsigned long height,
                 bool isFullSize, ns::ErrorPtr* error);

    // The distinct content types of the element's representations, in order of first appearance.
    static std::optional<std::vector<std::string>> getRepresentationTypesForElement(const ElementPtr& element,
                                                                                    const LibraryPtr& library);
    static bool getBrushFilePathForElement(const ElementPtr& element, const std::string& contentType,
                                           const LibraryPtr& library,
                                           const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                           PathHandler onComplete, ErrorHandler onError);
    static bool getImageFilePathForElement(const ElementPtr& element, const std::string& contentType,
                                           const LibraryPtr& library,
                                           const std::shared_ptr<ns::OperationQueue>& handlerQueue,
                                           PathHandler onComplete, ErrorHandler onError);
    static ns::Value getCharacterStyleDataForElement(const ElementPtr& element, const LibraryPtr& inLibrary);
    static ns::Value getColorDataForElement(const ElementPtr& element, const LibraryPtr& inLibrary);
    static std::optional<cg::Color> getRGBColorForElement(const ElementPtr& element, const LibraryPtr& inLibrary);
    // The MIME type of the file name's extension; "tmb" (exactly) is the brush archive type.
    static std::optional<std::string> getFileMimeType(const std::string& file);
};
