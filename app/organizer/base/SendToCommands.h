#pragma once

#include "app/model/AnyCommand.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <optional>
#include <string>

class PageContents;
class VoruzaPSDComposite;

// What a flattened share image of a page shows.
struct ShareImageContent {
    // Also the bottom layer's images; without them the first layer is left out.
    bool includeAllImages = true;
    // The paper under the page; without it the render target's own background.
    bool includeBackground = true;
};

enum class IncludeAllImages { No, Yes };

// The page leaving the application: the zipped share package, share images, the layered image and share
// PNGs in the temporary folder. Failures are presented here.
class SendToCommands : public AnyCommand {
public:
    // The file URL of the new package, or nothing after a failure.
    static std::optional<ns::URL> createSharePackageFromPelloc(const std::shared_ptr<PageContents>& contents);
    static std::shared_ptr<const cg::Image> createShareImageFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                       ShareImageContent content);
    static std::shared_ptr<const cg::Image> internalCreateImageFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                          ShareImageContent content);
    // Nil when any layer failed: the error is presented and a part of the page is never sent.
    static std::shared_ptr<VoruzaPSDComposite>
    createShareImageLayersFromPelloc(const std::shared_ptr<PageContents>& contents);

    // With the background; the file lies directly in the temporary folder.
    static std::optional<ns::URL> saveSharePNGImageFileFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                  IncludeAllImages images);
    static std::optional<ns::URL> saveSharePNGImageFileFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                  IncludeAllImages images, const std::string& filename);
    static std::optional<ns::URL> saveSharePNGImageFileFromImage(const cg::Image& image);
    // Nothing for a name with a path separator, "." or "..": the file never leaves the temporary folder.
    static std::optional<ns::URL> saveSharePNGImageFileFromImage(const cg::Image& image, const std::string& filename);
    // "<project name>-<n>.png", the name made safe for a file name ("Pelloc" when nothing is left of it).
    static std::string tempImageFilename();

    // Removes the file, then answers the responder: its fault with the upload alert when there is an error.
    static void cleanup(const std::optional<ns::URL>& url, const TWKCommandResponderPtr& responder,
                        const ns::ErrorPtr& error);

    // Control characters, DEL and " * / : < > ? \ become "_"; every other unit stays.
    static std::string replaceIllegalCharacters(const std::string& text);
    // The namespace URI of the package's container document, a setting.
    static std::string sharePackageNamespaceURI();
};

// The rendering behind the share commands; failures come back through the error out-parameter.
class SendToOperations {
public:
    static std::shared_ptr<const cg::Image> createImageFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                  ShareImageContent content, ns::ErrorPtr* error);
    // The layers made so far come back also after an error.
    static std::shared_ptr<VoruzaPSDComposite>
    createImageLayersFromPelloc(const std::shared_ptr<PageContents>& contents, ns::ErrorPtr* error);
    // Opacity 0 to 1; null on success.
    [[nodiscard]] static ns::ErrorPtr addLayer(VoruzaPSDComposite& layered, const std::string& name,
                                               const cg::Image& image, double opacity);
    [[nodiscard]] static ns::ErrorPtr saveImageToPNGFile(const cg::Image& image, const std::string& filePath);
};
