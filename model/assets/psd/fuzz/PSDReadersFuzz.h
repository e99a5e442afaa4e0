/*
 * Drives the PSD readers with arbitrary bytes: the preview, the composite's manifest, the
 * image-service answer and the manifest answer of a push. Each entry function takes the same
 * pointer and size, parses the bytes and stops quietly when nothing comes of them. Otherwise it
 * walks the result through its accessors and throws the values away, so a run looks for crashes,
 * not for right values. The push reader is the exception: it checks its result and aborts. Readers
 * of answer files share one temporary folder per process, made on first use.
 */
#pragma once

#include "model/assets/psd/imageservice/VoruzaImageOperation.h"
#include "model/assets/psd/imageservice/VoruzaImageRenderOperation.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/files/VoruzaPSDCompositeXfer.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerComp.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/text/Data.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace voruzapsd::fuzz {

// Calls the accessors on one node, asks the preview about it, then does the same for its children.
// The id lookup goes back through the preview with an id taken from the input, so repeated or odd
// ids reach that search too.
inline void readLayer(const VoruzaPSDPreview& preview, const VoruzaPSDPreviewLayerNode& node)
{
    (void)node.name(), (void)node.layerId(), (void)node.type(), (void)node.contentLayerClass();
    (void)node.solidFillColor(), (void)node.bounds(), (void)preview.layerIsVisible(node);
    (void)preview.layerHasVisibleChildren(node, 0x7f, VoruzaPSDRecursion::Recursive);
    (void)preview.layerNodeWithLayer(node.layerId());
    // The child list may be null, and recursion ends at such nodes.
    if (node.layerNodes())
        for (const auto& member : *node.layerNodes())
            readLayer(preview, *member);
}

// The preview reader and everything that walks what it read.
inline void readPreview(const std::uint8_t* data, std::size_t size)
{
    // A view over the caller's bytes with an explicit size: nothing is copied and no terminating
    // zero is needed, but the buffer must outlive it.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto preview = VoruzaPSDPreview::psdPreviewFromData(text, "fuzz.psd", nullptr);
    if (!preview)
        return;
    (void)preview->bounds(), (void)preview->appliedLayerCompId();
    // Each comp is looked up again by the id it was read with, so the search runs on ids that the
    // input chose.
    if (const auto& comps = preview->layerComps())
        for (const auto& comp : *comps)
            (void)preview->getLayerComp(comp->layerCompId()), (void)comp->name();
    if (const auto& layers = preview->layerNodes())
        for (const auto& node : *layers)
            readLayer(*preview, *node);
    // A closed triangle through (5,5), (400,40) and (120,300). It gives the enumerator a real area
    // to select by, once for each of the two path selections. The last enumerator gets no path and
    // stays shallow, to cover the other branch.
    cg::Path lasso;
    lasso.addLines({{5, 5}, {400, 40}, {120, 300}});
    lasso.closeSubpath();
    for (auto selection : {VoruzaPSDPathSelection::Fill, VoruzaPSDPathSelection::Outline})
        VoruzaPSDLayerImageEnumerator(preview, ns::Value(), ns::Value(), lasso, selection,
                                      VoruzaPSDRecursion::Recursive)
            .allObjects();
    VoruzaPSDLayerImageEnumerator(preview, ns::Value(), ns::Value(), std::nullopt, VoruzaPSDPathSelection::Fill,
                                  VoruzaPSDRecursion::Shallow)
        .allObjects();
}

// Visits the layers of one group, or the top level when group is null, and goes down into the
// groups among them. Layers are also looked up by id and tested for visibility under the applied
// layer comp.
inline void readLayerNodes(VoruzaPSDCompositeBranch& branch, const VoruzaPSDLayerNode* group, int depth)
{
    auto layers = branch.getLayersOf(group);
    // The top call passes 0, so depths 0 to 64 are visited and a group that would open depth 65 is
    // left alone. This bounds the stack however deeply the input nests its groups.
    if (!layers || depth > 64)
        return;
    for (const auto& layer : *layers) {
        (void)layer->name(), (void)layer->layerId(), (void)layer->visible(), (void)layer->blendMode();
        (void)layer->blendOpacity(), (void)layer->pixelMaskBounds(), (void)layer->pixelMaskEnabled();
        (void)layer->pixelMaskDensity(), (void)layer->pixelMaskFeather(), (void)layer->fillColor();
        (void)layer->pixelLayerBounds(), (void)layer->bounds(), (void)layer->description();
        (void)branch.layerIsVisible(*layer, branch.appliedLayerComp().get());
        (void)branch.hasPixelsPathOf(*layer), (void)branch.getLayer(layer->layerId());
        if (layer->type() == VoruzaPSDLayerTypeGroup)
            readLayerNodes(branch, layer.get(), depth + 1);
    }
}

// The composite's layer-node reader over a manifest from outside.
inline void readManifest(const std::uint8_t* data, std::size_t size)
{
    // The vector copies the range, and an input of size 0 simply gives an empty one.
    auto manifest = VoruzaDCXManifest::createWithData(ns::Data(std::vector<std::uint8_t>(data, data + size)), nullptr);
    if (!manifest)
        return;
    auto dcx = VoruzaDCXComposite::compositeFromManifest(manifest, std::nullopt, 0);
    if (!dcx)
        return;
    VoruzaPSDComposite composite(dcx);
    // A composite may have no current branch, and everything below reads through it.
    auto branch = composite.current();
    if (!branch)
        return;
    (void)composite.psdHref(), (void)branch->bounds(), (void)branch->name();
    // A null group stands for the top of the layer tree here and in the two calls that follow.
    readLayerNodes(*branch, nullptr, 0);
    (void)branch->countNodesOf(nullptr, VoruzaPSDLayerTypePixels, VoruzaPSDRecursion::Recursive);
    (void)branch->layerHasVisibleChildren(nullptr, 0x1f, nullptr, VoruzaPSDRecursion::Recursive);
    if (auto comps = branch->getLayerComps())
        for (const auto& comp : *comps)
            (void)comp->layersIds(), (void)comp->compId();
    (void)branch->nextLayerId();
}

// A folder of this process's own for the answers and the images they write, emptied before each input.
inline const std::string& answerFolder()
{
    // Made on first use and removed when the process ends.
    struct Folder {
        std::string path;
        Folder()
        {
            // mkdtemp replaces the six X characters in the string's own buffer, hence the mutable
            // pattern. The unique name keeps fuzzing processes that run side by side out of each
            // other's files. On failure it returns null and path stays empty.
            std::string pattern = (std::filesystem::temp_directory_path() / "psd-answer-XXXXXX").string();
            if (const char* made = mkdtemp(pattern.data()))
                path = made;
        }
        ~Folder()
        {
            // The error_code overload reports a failed removal without throwing, and an exception
            // leaving a destructor would end the process.
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };
    // Built once, at the first call, and destroyed at normal exit, so the returned reference stays
    // valid between inputs.
    static const Folder folder;
    return folder.path;
}

// An image-service answer: the first line is the content type, the rest the body. Both the plain reader (into a
// folder) and the render reader (one file per layer) read it.
inline void readAnswer(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = answerFolder();
    // With an empty name, the paths below would begin at the root of the file system.
    if (folder.empty())
        return;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t newline = text.find('\n');
    std::string contentType(text.substr(0, newline));
    // Without a newline the whole input is the content type and the body is empty. The test is
    // needed because npos + 1 wraps to 0, which would make the body the whole input again. The
    // input "a/b\nXY" gives type "a/b" and body "XY".
    std::string body(newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1));
    std::error_code ignored;
    // Pass 0 runs the plain reader and pass 1 the render reader on the same bytes. The output
    // folder is emptied and made again first, so files from one pass or input can't influence the
    // next.
    for (int reader = 0; reader < 2; ++reader) {
        std::filesystem::remove_all(folder + "/out", ignored);
        std::filesystem::create_directory(folder + "/out", ignored);
        std::string answer = folder + "/answer";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a reader opens it.
        std::ofstream(answer, std::ios::binary) << body;
        auto response = VoruzaNetworkHTTPResponse::create();
        response->setStatusCode(200);
        response->setHeaders(ns::Dictionary::create({{"content-type", contentType}}));
        VoruzaImageOperation request;
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = 1;
        // The plain reader gets one folder, in which images are named after their content ids. The
        // render reader gets one file for each of the keys 7 and 9.
        if (reader == 0)
            output->path = folder + "/out";
        else
            output->paths = ns::Dictionary::create({{"7", folder + "/out/7"}, {"9", folder + "/out/9"}});
        // Outputs are matched by name, so the plain reader writes images just for an answer output
        // called "image".
        request.outputDispositions["image"] = output;
        if (reader == 0) {
            // An operation that was read is serialized again, which walks the inputs and options
            // taken from the answer.
            if (auto read = VoruzaImageOperation::imageOperationWithImageServiceResponseFile(answer, request, "fuzz",
                                                                                             response, nullptr))
                (void)read->serializeToJSON(nullptr, "");
        } else {
            (void)VoruzaImageRenderOperation::imageOperationWithImageServiceResponseFile(answer, request, "render",
                                                                                         response, nullptr);
        }
    }
}

// The render answer's document alone: its images paired with its layer ids, and those with the caller's files.
inline void readRenderDocument(const std::uint8_t* data, std::size_t size)
{
    // The hook takes a std::string, so the bytes are copied here.
    std::string text(reinterpret_cast<const char*>(data), size);
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(200);
    VoruzaImageRenderOperation render;
    // The pairing below depends on what this call gathers, so a refused document ends the run.
    if (!render.extractDictionaryFromHeaderData(text, response, "render", nullptr))
        return;
    VoruzaImageOperation request;
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->paths = ns::Dictionary::create({{"7", "/nonexistent/p7"}, {"9", "/nonexistent/p9"}});
    request.outputDispositions["image"] = output;
    (void)render.assignALocalFilePathToEachContentID(request, nullptr);
}

// The manifest answers of a PSD's transfers: a pull parses the service's manifest, and a push keeps its uploaded
// manifest with the answer's etag and source link. A push answer with data always keeps a manifest, and one that
// parses gives it the answer's etag.
inline void readPushAnswer(const std::uint8_t* data, std::size_t size)
{
    // Created once and reused, as it does not depend on the input.
    static const auto composite =
        VoruzaDCXComposite::createWithHref(std::string("assets/psd/77"), std::string("77"), 0);
    // The same bytes are tried as a pulled manifest and then as the data of a push answer.
    const ns::Data bytes = ns::Data::fromString(std::string(reinterpret_cast<const char*>(data), size));
    if (auto pulled = VoruzaDCXManifest::createWithData(bytes, nullptr)) {
        (void)pulled->compositeId();
        (void)pulled->links();
    }
    auto pushed =
        VoruzaDCXManifest::manifestWithName(std::string("Four.psd"), std::string("application/vnd.voruza.psd+dcx"));
    auto returned = VoruzaStorageResourceItem::create();
    returned->setData(bytes);
    returned->setEtag(std::string("e9"));
    ns::ErrorPtr error;
    auto kept = VoruzaPSDCompositeXfer::createUpdatedManifestFromPushedManifest(pushed, *composite, returned, &error);
    // abort makes the fuzzer record the input as a crash; returning would let a broken promise
    // pass unseen.
    if (!kept)
        std::abort();
    // The etag is checked just when no error was set. Comparing with an optional means that a
    // missing etag fails as well as a different one.
    if (!error && kept->etag() != std::optional<std::string>("e9"))
        std::abort();
}

} // namespace voruzapsd::fuzz
