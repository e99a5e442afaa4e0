/*
 * Turns a page into something to share: a zip package, a flat image or PNG file, or a layered
 * document. SendToCommands is the outer side, which names and removes temporary files, shows
 * errors and returns an empty result on failure; SendToOperations renders and hands errors back to
 * it. The open page is drawn with the canvas's live layers through a provider that must be
 * invalidated after each rendering. Files returned as URLs are left to the caller, and cleanup can
 * delete them after an upload.
 */
#include "app/organizer/base/SendToCommands.h"

#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "app/page/RenditionDataProvider.h"
#include "brushdata/BrushesManager.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Renditions.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/renderer/ContentDescriptor.h"
#include "kit/Localization.h"
#include "kit/Paths.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetComponent.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"
#include "kit/zippy/TWKZipArchiver.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"

#include <random>
#include <set>
#include <sstream>

namespace {

// Size in points and its scale: renderings come to 2048 by 1536 pixels, and the layered document's
// canvas is computed from the same three values.
constexpr unsigned long kShareWidth = 1024;
constexpr unsigned long kShareHeight = 768;
constexpr float kShareScale = 2;
constexpr int kPackageVersion = 2;
constexpr int kCompressionLevel = 4;
constexpr int kPixelLayerType = 2;

const char* const kContainerTemplate = "<container\n"
                                       "version=\"1.0\"\n"
                                       "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"\n"
                                       "plumo:packageVersion=\"{version}\"\n"
                                       "plumo:compatibleVersion=\"1\"\n"
                                       "xmlns:plumo=\"{namespace}\">\n"
                                       "</container>";

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "aba" into "aabaa" and ends. The searched text
    // must not be empty, since that is found at every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The open page renders with the canvas's live layers; any other page from its document alone.
std::shared_ptr<RenditionDataProvider> providerFor(const std::shared_ptr<PageContents>& contents)
{
    // Contents are compared by identity: only the very object the model holds as open gets the
    // canvas's layers. Null tells the renderer to use the document alone.
    auto model = Model::instance();
    if (!model || model->pageContents() != contents)
        return nullptr;
    return RenditionDataProvider::createForView(model->pageArtworkView());
}

// Lets the provider go on every way out of a rendering.
struct ProviderScope {
    std::shared_ptr<RenditionDataProvider> provider;
    ~ProviderScope()
    {
        // Being in the destructor, this also runs when rendering throws or returns early.
        if (provider)
            provider->invalidate();
    }
    artwork::Renditions::LayerGroupProvider* viewData() const { return provider ? provider->getViewData() : nullptr; }
};

void waitForPageTasks()
{
    // Blocks the calling thread until the queue is empty, so that page work already queued is
    // finished before the artwork is read.
    if (auto queue = TWKModelTaskQueue::mainQueue())
        queue->waitUntilAllTasksAreFinished();
}

// A name a page hands the package must stay a plain relative entry: unzipping it never leaves the folder.
bool safeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    // Whole components are compared, not substrings: "a/../b" is refused, while "a..b/c" passes.
    std::stringstream parts(name);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..")
            return false;
    return true;
}

[[nodiscard]] ns::ErrorPtr addFileEntry(TWKZipArchiver& zip, const std::string& path, const std::string& name)
{
    return zip.addFile(path, name);
}

std::string backgroundPath()
{
    return AppDataConstants::backgroundImagePath().value_or("");
}

} // namespace

// ---- SendToCommands

std::optional<ns::URL> SendToCommands::createSharePackageFromPelloc(const std::shared_ptr<PageContents>& contents)
{
    // Works in stages that share one error: write the temporary files, zip them, tidy up. A
    // failure skips the later stages but still reaches the tidying at the end, so there is no
    // early return before it.
    auto files = ns::FileManager::defaultManager();
    const std::string svgPath = twk::NSTemporaryFilePath(std::string("svg"));
    const std::string pngPath = twk::NSTemporaryFilePath(std::string("png"));
    const std::string packagePath = twk::NSTemporaryFilePath(AppDataConstants::sharePackageExtension());
    const std::string xmlPath = twk::NSTemporaryFilePath(std::string("xml"));
    std::vector<std::string> archivePaths;
    ns::ErrorPtr error;

    // Page and names are checked together up front; missing contents take the same error path as a
    // failed write.
    artwork::Artwork* art = contents ? contents->artwork() : nullptr;
    if (!art || svgPath.empty() || pngPath.empty() || packagePath.empty() || xmlPath.empty())
        error = ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);

    // A set, so a brush used by many strokes is packed once. It is declared out here because the
    // zip stage needs it after the rendering scope has closed.
    std::set<std::string> guids;
    if (!error) {
        // The scope ends before zipping starts, so the live canvas is released early and not held
        // during compression.
        ProviderScope scope{providerFor(contents)};
        // Serialising and rendering may throw; the exception becomes an error here so that the
        // tidying below still runs.
        try {
            artwork::ZintelConfiguration::Statistics statistics;
            statistics.collect(*art);
            guids = statistics.brushGUIDs();
            // No base path: image references keep their component prefix. Written, not saved: the page's
            // changed flag stays, so its own save still comes.
            (void)artwork::SVGSerialization(*art).write(svgPath, nullptr, base::Progress::defaultProgress());
            artwork::Renditions renditions(*art, scope.viewData());
            artwork::ZintelConfiguration::FullRendition all;
            auto image =
                renditions.getImage(geom::Affinity<float>::identity(), kShareWidth, kShareHeight, kShareScale, "", all);
            // A renderer that returns no image has not thrown, so this case needs an error of its
            // own.
            if (!image)
                error = twk::NSOutOfMemoryError();
            else
                (void)files->writeData(ns::Data(cg::encodeImage(*image, cg::ImageType::PNG)), pngPath, true, &error);
        } catch (const std::exception& e) {
            error = base::NSErrorWithException(e);
        }
        if (!error) {
            // Fills both placeholders, giving packageVersion="2" and the configured namespace.
            const std::string container =
                replaceAll(replaceAll(kContainerTemplate, "{version}", std::to_string(kPackageVersion)), "{namespace}",
                           sharePackageNamespaceURI());
            (void)files->writeString(container, xmlPath, true, &error);
        }
    }

    if (!error) {
        auto zip = TWKZipArchiver::zipArchiver();
        zip->setCompressionLevel(kCompressionLevel);
        ns::ErrorPtr adding = zip->open(packagePath);
        // From here the first error is kept in adding, and each later step runs only while it is
        // null.
        if (!adding)
            adding = zip->putStoredEntry("mimetype", ns::Data::fromString(AppDataConstants::sharePackageMimeType()));
        // The type goes in first and uncompressed, so a reader can recognise the package from its
        // first bytes without unpacking it.
        if (!adding)
            adding = addFileEntry(*zip, xmlPath, "META-INF/container.xml");
        if (!adding)
            adding = addFileEntry(*zip, svgPath, PageContents::artworkSVGFilename());
        if (!adding)
            adding = addFileEntry(*zip, pngPath, "rendition.png");
        auto document = contents->page();
        // Entries keep their component names, because the SVG refers to the images by them. An
        // image without a file, or with an unsuitable name, is left out and does not fail the
        // share.
        for (const std::string& name : contents->getImageComponentNames()) {
            if (adding)
                break;
            auto component = document ? document->getComponent(name) : nullptr;
            auto path = component ? component->filePath() : std::nullopt;
            if (!path || !safeEntryName(name))
                continue;
            adding = addFileEntry(*zip, *path, name);
        }
        auto brushes = BrushesManager::instance();
        for (const std::string& guid : guids) {
            if (adding || !brushes)
                break;
            auto archive = brushes->archiveForGUID(guid);
            if (!archive)
                continue;
            const std::string path = archive->path();
            // Noted before the name is tested, so the archive is deleted at the end even if it is
            // not packed.
            archivePaths.push_back(path);
            const std::string name = ns::path::lastComponent(path);
            if (!safeEntryName(name))
                continue;
            adding = addFileEntry(*zip, path, name);
        }
        // The zip is closed even after a failed entry. Closing can fail on its own, as a zip's
        // directory is written last, but an earlier error takes precedence as the cause.
        ns::ErrorPtr closing = zip->close();
        error = adding ? adding : closing;
    }

    // The intermediate files go on success and failure alike; only the package outlives a
    // successful call.
    for (const std::string& path : {svgPath, pngPath, xmlPath})
        if (!path.empty())
            (void)files->removeItemAtPath(path); // a leftover temporary file is not the share's failure
    for (const std::string& path : archivePaths)
        (void)files->removeItemAtPath(path);

    // A package that was cut short is deleted before the error is shown, so no URL ever leads to a
    // partial one.
    if (error) {
        if (!packagePath.empty() && files->fileExistsAtPath(packagePath))
            (void)files->removeItemAtPath(packagePath);
        presentError(error);
        return std::nullopt;
    }
    return ns::URL::fileURLWithPath(packagePath);
}

std::shared_ptr<const cg::Image>
SendToCommands::createShareImageFromPelloc(const std::shared_ptr<PageContents>& contents, ShareImageContent content)
{
    return internalCreateImageFromPelloc(contents, content);
}

std::shared_ptr<const cg::Image>
SendToCommands::internalCreateImageFromPelloc(const std::shared_ptr<PageContents>& contents, ShareImageContent content)
{
    ns::ErrorPtr error;
    auto image = SendToOperations::createImageFromPelloc(contents, content, &error);
    // Only an exception during rendering sets an error. Missing contents give a null image with no
    // message, so callers must test the image itself.
    if (error)
        presentError(error);
    return image;
}

std::shared_ptr<VoruzaPSDComposite>
SendToCommands::createShareImageLayersFromPelloc(const std::shared_ptr<PageContents>& contents)
{
    ns::ErrorPtr error;
    auto layered = SendToOperations::createImageLayersFromPelloc(contents, &error);
    // The operation may return a document together with an error, so the error is tested first. A
    // null document without an error is passed on silently.
    if (error) {
        // Nobody shares a part of the page: its layers written so far go with it. Before its first layer the
        // document has no folder to remove, and whatever cannot go is swept from the private temporary folder
        // at the next start.
        if (layered)
            (void)layered->removeLocalStorage(nullptr);
        presentError(error);
        return nullptr;
    }
    return layered;
}

std::optional<ns::URL> SendToCommands::saveSharePNGImageFileFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                       IncludeAllImages images)
{
    return saveSharePNGImageFileFromPelloc(contents, images, tempImageFilename());
}

std::optional<ns::URL> SendToCommands::saveSharePNGImageFileFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                       IncludeAllImages images,
                                                                       const std::string& filename)
{
    // The background is included in every PNG made from a page; the caller chooses only whether
    // all images are.
    auto image = internalCreateImageFromPelloc(
        contents, ShareImageContent{.includeAllImages = images == IncludeAllImages::Yes, .includeBackground = true});
    if (!image)
        return std::nullopt;
    return saveSharePNGImageFileFromImage(*image, filename);
}

std::optional<ns::URL> SendToCommands::saveSharePNGImageFileFromImage(const cg::Image& image)
{
    return saveSharePNGImageFileFromImage(image, tempImageFilename());
}

std::optional<ns::URL> SendToCommands::saveSharePNGImageFileFromImage(const cg::Image& image,
                                                                      const std::string& filename)
{
    // The name must be a single component, as it is appended to the temporary folder: "page.png"
    // is accepted, "a/page.png" is refused before anything is encoded.
    if (filename.empty() || filename == "." || filename == ".." || filename.find('/') != std::string::npos ||
        filename.find('\\') != std::string::npos)
        return std::nullopt;
    std::vector<std::uint8_t> png;
    // Failures in this method yield an empty result and at most a log entry; no alert is shown
    // from here.
    try {
        png = cg::encodeImage(image, cg::ImageType::PNG);
    } catch (const std::exception& e) {
        ns::logError(std::string("share PNG not encoded: ") + e.what());
        return std::nullopt;
    }
    if (png.empty())
        return std::nullopt;
    auto files = ns::FileManager::defaultManager();
    const std::string path = ns::path::appendingComponent(files->temporaryDirectory(), filename);
    if (files->fileExistsAtPath(path))
        (void)files->removeItemAtPath(path); // the write below replaces it either way
    if (!files->writeData(ns::Data(std::move(png)), path, true))
        return std::nullopt;
    return ns::URL::fileURLWithPath(path);
}

// Builds names such as "Plan_A-4711.png" from a project called "Plan:A". The number runs from 0 to
// 99999 without padding and makes a clash with an earlier file unlikely, not impossible; a file of
// the same name is replaced on saving.
std::string SendToCommands::tempImageFilename()
{
    std::string name;
    auto model = Model::instance();
    if (auto project = model ? TWKProjectAssetBehind(model->project()) : nullptr)
        name = replaceIllegalCharacters(project->name());
    // Without a project, or with a name that is empty or only dots for a folder, the general
    // document prefix is used.
    if (name.empty() || name == "." || name == "..")
        name = AppDataConstants::documentPrefix();
    // Static, so the generator is seeded once and goes on with its sequence from call to call.
    static std::mt19937 random{std::random_device{}()};
    return name + "-" + std::to_string(random() % 100000) + ".png";
}

// Ends an upload: the temporary file goes first, whatever the outcome, and then the responder
// hears of it once. Both the URL and the responder may be absent.
void SendToCommands::cleanup(const std::optional<ns::URL>& url, const TWKCommandResponderPtr& responder,
                             const ns::ErrorPtr& error)
{
    auto files = ns::FileManager::defaultManager();
    if (url && files->fileExistsAtPath(url->path()))
        (void)files->removeItemAtPath(url->path()); // the upload's outcome stands whatever the removal does
    if (!responder)
        return;
    // Any error gives the same localised message and title; the error's own text is not passed on.
    if (error)
        responder->fault(twk::NSCommandFailed(
            twk::LocalizeZString("$$$/SendTo/ErrorAlert/AlertMessage=Failed to copy to Cirrane. Please try again."),
            twk::LocalizeZString("$$$/SendTo/ErrorAlert/AlertTitle=Upload Failed"), nullptr));
    else
        responder->result(std::any());
}

std::string SendToCommands::replaceIllegalCharacters(const std::string& text)
{
    // UTF-8 bytes of units above 127 are all 128 or more, so a byte test sees exactly the listed units.
    std::string out = text;
    for (char& c : out) {
        // Without the cast, a platform with signed char would see bytes from 128 up as negative,
        // below 32, and replace every accented letter by underscores.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' || c == '?' ||
            c == '\\')
            c = '_';
    }
    return out;
}

std::string SendToCommands::sharePackageNamespaceURI()
{
    return ns::AppConfiguration::stringForKey(ns::AppConfiguration::kSharePackageNamespaceURI);
}

// ---- SendToOperations

std::shared_ptr<const cg::Image> SendToOperations::createImageFromPelloc(const std::shared_ptr<PageContents>& contents,
                                                                         ShareImageContent content, ns::ErrorPtr* error)
{
    // A page without artwork returns null and leaves the error untouched; it is not reported as a
    // failure.
    artwork::Artwork* art = contents ? contents->artwork() : nullptr;
    if (!art)
        return nullptr;
    // Declared before the renditions that use its data, so it is destroyed after them and the
    // provider stays valid while they exist.
    ProviderScope scope{providerFor(contents)};
    waitForPageTasks();
    try {
        artwork::Renditions renditions(*art, scope.viewData());
        const std::string background = content.includeBackground ? backgroundPath() : std::string();
        // The two configurations decide which images are drawn: the full one takes all of them,
        // the final one is set up from this artwork.
        if (content.includeAllImages) {
            artwork::ZintelConfiguration::FullRendition all;
            return renditions.getImage(geom::Affinity<float>::identity(), kShareWidth, kShareHeight, kShareScale,
                                       background, all);
        }
        artwork::ZintelConfiguration::FinalRendition final(*art);
        return renditions.getImage(geom::Affinity<float>::identity(), kShareWidth, kShareHeight, kShareScale,
                                   background, final);
    } catch (const std::exception& e) {
        // The caller may pass no error pointer; the failure then shows only as a null image.
        if (error)
            *error = base::NSErrorWithException(e);
        return nullptr;
    }
}

std::shared_ptr<VoruzaPSDComposite>
SendToOperations::createImageLayersFromPelloc(const std::shared_ptr<PageContents>& contents, ns::ErrorPtr* error)
{
    artwork::Artwork* art = contents ? contents->artwork() : nullptr;
    if (!art)
        return nullptr;
    auto files = ns::FileManager::defaultManager();
    std::string folder = twk::NSTemporaryFilePath();
    if (!folder.empty())
        (void)files->removeItemAtPath(folder); // only its fresh name is wanted: the document makes the folder
    std::string name;
    if (auto page = contents->page())
        name = page->name().value_or("");
    // The canvas is given in pixels, 2048 by 1536, to match the renderings placed on it.
    auto layered = VoruzaPSDComposite::compositeWithName(
        name, folder, cg::Rect(0, 0, double(kShareWidth * kShareScale), double(kShareHeight * kShareScale)));
    if (!layered)
        return nullptr;

    ProviderScope scope{providerFor(contents)};
    waitForPageTasks();
    // Collects the first failure in both loops and from exceptions, so that layers already written
    // can still be returned with it.
    ns::ErrorPtr failure;
    try {
        artwork::Renditions renditions(*art, scope.viewData());
        const auto identity = geom::Affinity<float>::identity();
        const auto& root = art->layers();
        unsigned long imageNumber = 0;
        int index = 0;
        // Goes through the root's children in order and adds one or more document layers for each.
        // A first image layer with two pictures followed by a drawing layer gives Background,
        // Image 1, Image 2 and Drawing.
        for (const graphics::Graphic& child : root) {
            if (failure)
                break;
            const auto* layer = dynamic_cast<const artwork::Layer*>(&child);
            // The index counts every child, so the background is written only if the very first
            // one is an image layer.
            const bool first = index++ == 0;
            if (layer && layer->isMultiImageLayer()) {
                // An image layer without images adds nothing and is passed over, except the first,
                // which still has to supply the background.
                if (!first && !layer->hasLayerImages())
                    continue;
                if (first) {
                    auto background = renditions.getBackgroundImage(backgroundPath(), identity, kShareWidth,
                                                                    kShareHeight, kShareScale);
                    failure = background
                                  ? addLayer(*layered,
                                             twk::LocalizeZString("$$$/SendToCommands/backgroundLayerTitle=Background"),
                                             *background, 1)
                                  : twk::NSOutOfMemoryError();
                }
                // Each placed image becomes a layer of its own, so it can be moved or hidden
                // separately; other items in the layer are passed over.
                for (const graphics::Graphic& item : *layer) {
                    if (failure)
                        break;
                    const auto* placed = dynamic_cast<const graphics::ImageGraphic*>(&item);
                    if (!placed)
                        continue;
                    // Alone and fully opaque: the layer carries the image's opacity.
                    auto alone = graphics::ImageGraphic::create(nullptr);
                    alone->setImage(placed->image());
                    alone->setTransform(placed->transform());
                    auto pixels = renditions.getImage(*alone, renderer::kVectorContent, identity, kShareWidth,
                                                      kShareHeight, kShareScale);
                    // The number runs on across all image layers and does not start again at 1 for
                    // each.
                    const std::string title = twk::LocalizeZString("$$$/SendToCommands/imageLayerTitle=Image") + " " +
                                              std::to_string(++imageNumber);
                    failure =
                        pixels ? addLayer(*layered, title, *pixels, placed->opacity()) : twk::NSOutOfMemoryError();
                }
                continue;
            }
            // Any other child is drawn whole into one layer with its texture, at full opacity.
            auto pixels = renditions.getImage(child, renderer::kTexturedContent, identity, kShareWidth, kShareHeight,
                                              kShareScale);
            failure = pixels ? addLayer(*layered, twk::LocalizeZString("$$$/SendToCommands/drawingLayerTitle=Drawing"),
                                        *pixels, 1)
                             : twk::NSOutOfMemoryError();
        }
    } catch (const std::exception& e) {
        failure = base::NSErrorWithException(e);
    }
    // Document and error can both be set: the document then holds the layers up to the failure,
    // and the caller decides whether to discard it.
    if (failure && error)
        *error = failure;
    return layered;
}

// Adds the image to the document by way of a temporary PNG. Until the document has taken that file
// over it belongs to this method, which deletes it when writing or handing over fails.
ns::ErrorPtr SendToOperations::addLayer(VoruzaPSDComposite& layered, const std::string& name, const cg::Image& image,
                                        double opacity)
{
    auto branch = layered.current();
    if (!branch)
        return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    try {
        auto node = VoruzaPSDMutableLayerNode::layerNodeWithName(name, kPixelLayerType);
        // Opacity comes in as 0 to 1 and is stored as a percentage: 0.5 becomes 50.
        node->setBlendOpacity(opacity * 100);
        auto layer = branch->addLayer(*node, nullptr);
        const std::string path = twk::NSTemporaryFilePath(std::string("png"));
        if (ns::ErrorPtr error = saveImageToPNGFile(image, path)) {
            (void)ns::FileManager::defaultManager()->removeItemAtPath(path); // a PNG cut short is of no use
            return error;
        }
        ns::ErrorPtr error;
        // Move hands the file itself over, so after success it must not be deleted here. A refusal
        // may come without an error, and then a general write error stands in so that the caller
        // does not take null for success.
        if (!branch->updatePixelsOf(*layer, {0, 0}, path, VoruzaPSDFileHandoff::Move, &error)) {
            (void)ns::FileManager::defaultManager()->removeItemAtPath(path); // refused: nobody took the file
            return error ? error : ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
        }
        return nullptr;
    } catch (const std::exception& e) {
        return base::NSErrorWithException(e);
    }
}

ns::ErrorPtr SendToOperations::saveImageToPNGFile(const cg::Image& image, const std::string& filePath)
{
    std::vector<std::uint8_t> png;
    try {
        png = cg::encodeImage(image, cg::ImageType::PNG);
    } catch (const std::exception& e) {
        ns::logError(std::string("layer PNG not encoded: ") + e.what());
    }
    // An encoder that threw and one that returned nothing end alike here; only the exception
    // leaves a log entry.
    if (png.empty())
        return twk::NSOutOfMemoryError();
    ns::ErrorPtr error;
    // Null means success to the callers, so a failed write must return some error even when the
    // file manager supplied none.
    if (!ns::FileManager::defaultManager()->writeData(ns::Data(std::move(png)), filePath, false, &error))
        return error ? error : ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
    return nullptr;
}
