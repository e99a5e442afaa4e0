/*
 * Carries out the user's commands on placed images by checking the mode and the page's edit state,
 * then running the matching ImageOperations call inside an edit of the layer. Errors come back as
 * values and are presented or logged here, and the selection follows the image that was added,
 * moved or left after a deletion. The downloading inserts all pass through insertDownloaded, which
 * decodes the bytes and hands the picture to the local insertImage, while their responder is
 * answered by finishCloudFileInsert. The gesture transform is the exception: its edit spans begin,
 * continue and end.
 */
#include "app/drawing/commands/ImageCommands.h"

#include "app/drawing/commands/AutoLayerContentsEditsGroup.h"
#include "app/drawing/commands/ExtractColorsTask.h"
#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/state/PageEditState.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Layer.h"
#include "engine/base/Fault.h"
#include "engine/graphics/ImageGraphic.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKDocumentAsset.h"
#include "kit/utils/TWKImagePixelData.h"
#include "model/assets/VoruzaAssetFile.h"
#include "platform/graphics/ImageIO.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "platform/foundation/Log.h"

#include <exception>

namespace {

constexpr const char kSelectFailed[] = "$$$/SelectImage/Failed=Could not select the image.";
constexpr const char kInsertFailed[] = "$$$/InsertImageCommand/Failed=Could not set the image.";
constexpr const char kOpacityFailed[] = "$$$/SetImageOpacity/Failed=Could not set the image opacity.";
constexpr const char kDeleteFailed[] = "$$$/DeleteImage/Failed=Could not delete the image.";
constexpr const char kPinFailed[] = "$$$/PinImage/Failed=Could not pin the image.";
constexpr const char kUnpinFailed[] = "$$$/UnpinImage/Failed=Could not unpin the image.";
// Key in the page's metadata of a dictionary whose entries are keyed by image name; deleteImage
// prunes it.
constexpr const char kImageCommandsColorThemesKey[] = "imageColorThemes";

// Without a model the answer is false, so the commands guarded by it quietly do nothing.
bool inImageMode()
{
    auto model = Model::instance();
    return model && model->appMode() == AppMode::Image;
}

// The edit state when the page may be edited now.
std::shared_ptr<PageEditState> editableState()
{
    // Null stands for no model, no edit state and editing not allowed alike, so callers need a
    // single test.
    auto model = Model::instance();
    auto editState = model ? model->pageEditState() : nullptr;
    return editState && editState->editingIsAllowed() ? editState : nullptr;
}

// A null error is accepted and ignored, so callers can pass an operation's result straight in.
void presentFailure(const ns::ErrorPtr& error, const char* message)
{
    if (!error)
        return;
    // An error already in the command domain is shown as it is; any other is wrapped, so that the
    // user reads the command's message with the cause kept beneath it.
    AnyCommand::presentError(error->domain() == twk::kCommandErrorDomain ? error
                                                                         : twk::NSCommandFailed(message, error));
}

// Runs one operation inside an edit of the layer. A refused edit arrives as an engine fault, which stays
// here: it is the command's failure like any other.
template <class F>
[[nodiscard]] ns::ErrorPtr inLayerEdit(const std::shared_ptr<PageEditState>& editState, artwork::Layer* layer,
                                       F&& operation)
{
    // The edit is constructed inside the try, so a refusal to open it is caught too. An operation
    // may therefore fail by returning an error or by throwing, and the caller sees one kind of
    // result. The operation finishes before the edit goes out of scope, so selection changes made
    // in it happen while the edit is open.
    try {
        AutoLayerContentsEditsGroup edit(editState, layer);
        return operation();
    } catch (const std::exception& exception) {
        return base::NSErrorWithException(exception);
    }
}

artwork::Layer* parentLayer(graphics::ImageGraphic* image)
{
    // Null for no image and for a parent that is not a layer, which deleteImage relies on when no
    // image is left.
    return image ? dynamic_cast<artwork::Layer*>(image->parent()) : nullptr;
}

graphics::ImageGraphic* lastImageGraphic(artwork::Layer* layer)
{
    // The count is tested first because getLastChild returns a reference and has no way to say
    // that the layer is empty.
    if (!layer || layer->numChildren() == 0)
        return nullptr;
    return dynamic_cast<graphics::ImageGraphic*>(&layer->getLastChild());
}

// Switches to image mode and selects the image just added on top of the layer.
void selectAdded(PageEditState& editState, artwork::Layer* layer)
{
    // Works only straight after a successful add, while the new image is still the layer's last
    // child.
    graphics::ImageGraphic* added = lastImageGraphic(layer);
    if (!added)
        return;
    auto model = Model::instance();
    if (model->appMode() != AppMode::Image)
        model->setAppMode(AppMode::Image);
    // Written after the mode switch, so this selection is the one that stands whatever the switch
    // does to the old one.
    editState.setSelectedImage(added);
    editState.setSelectedImageLayer(layer);
}

std::string newImageName()
{
    auto model = Model::instance();
    auto contents = model ? model->pageContents() : nullptr;
    return contents ? contents->imageNewName() : std::string();
}

// The downloaded bytes become a local insert; bytes that are no picture are the insert's failure.
void insertDownloaded(const ns::Data& data, const std::string& originalName, cg::Size viewSize,
                      const cg::AffineTransform& transform, cg::Point location, const TWKCommandResponderPtr& responder)
{
    // Declared outside the try so that only decoding is covered by the handler.
    cg::Image image;
    try {
        image = cg::decodeImage(data.vector());
    } catch (const std::exception& exception) {
        // The fault is the responder's one answer here; without the return below it would be sent
        // a result as well.
        ImageCommands::finishCloudFileInsert(
            responder, twk::NSCommandFailed(kInsertFailed, base::NSErrorWithException(exception)));
        return;
    }
    // insertImage presents its own failures and returns nothing, so the result sent next means
    // that the bytes were decoded and handed over.
    ImageCommands::insertImage(image, originalName, viewSize, transform, location);
    ImageCommands::finishCloudFileInsert(responder, nullptr);
}

} // namespace

void ImageCommands::selectImage(graphics::ImageGraphic* image)
{
    if (!inImageMode() || !image)
        return;
    auto editState = editableState();
    artwork::Layer* layer = parentLayer(image);
    if (!editState || !layer)
        return;
    // Selecting also raises the image: moving it from its layer to the same layer takes it out and
    // adds it again as the last child. An image already on top is left alone.
    ns::ErrorPtr error = inLayerEdit(editState, layer, [&] { return ImageOperations::moveImage(image, layer, layer); });
    if (error) {
        presentFailure(error, kSelectFailed);
        return;
    }
    // Reached only when the move succeeded, so a failed raise keeps the previous selection.
    editState->setSelectedImage(image);
    editState->setSelectedImageLayer(layer);
}

void ImageCommands::insertImage(const cg::Image& original, const std::optional<std::string>& originalImageName,
                                cg::Size viewSize, const cg::AffineTransform& transform, cg::Point atViewLocation)
{
    if (original.isNull())
        return;
    cg::Image image = original;
    cg::Size size = image.size();
    // A picture without a usable size is given half the view, so an 800 by 600 view yields a 400
    // by 300 frame. The picture itself is not changed.
    if (size.width == 0 || size.height == 0)
        size = {viewSize.width / 2, viewSize.height / 2};
    const cg::Size limit = ImageOperations::maxImageSizePixels();
    // One side over the limit is enough to refit the picture. The size is then read again, because
    // the frame below has to follow the fitted picture and not the original.
    if (size.width > limit.width || size.height > limit.height) {
        image = twk::UIImageFitImage(image, limit);
        size = image.size();
    }
    // The frame is centred on the drop point in view points; the next step turns it into page
    // units and limits its size.
    const cg::Rect frame = ImageOperations::makeRectWithCenter(atViewLocation, size);
    const cg::Rect target = ImageOperations::getConstrainedTargetFrame(frame, transform);

    auto editState = editableState();
    if (!editState)
        return;
    // Asked for once and used twice: the stored component and the colour extraction must share a
    // name, since deleteImage looks up the theme by the component's name.
    const std::string name = newImageName();
    artwork::Layer* layer = editState->backgroundImageLayer();
    ns::ErrorPtr error = inLayerEdit(editState, layer, [&]() -> ns::ErrorPtr {
        // A returned failure leaves the lambda before the selection is touched or colours are
        // extracted.
        if (ns::ErrorPtr failure =
                ImageOperations::addImage(image, layer, target, cg::AffineTransform::identity(), name))
            return failure;
        selectAdded(*editState, layer);
        // The extraction is scheduled on the main queue here, so the edit need not stay open for
        // it.
        extractColorsForImage(image, name, originalImageName, true);
        return nullptr;
    });
    presentFailure(error, kInsertFailed);
}

void ImageCommands::insertImage(const std::shared_ptr<VoruzaAssetFile>& asset, cg::Size viewSize,
                                const cg::AffineTransform& transform, cg::Point atViewLocation,
                                const TWKCommandResponderPtr& responder)
{
    if (!asset)
        return;
    // The callbacks below capture this responder and the other values by copy, since they may run
    // after the caller's arguments are gone.
    TWKCommandResponderPtr r = errorResponder(responder);
    const std::string name = asset->name();
    const cg::Size maxSize = ImageOperations::maxImageSizePoints();
    // Each of the three callbacks ends in finishCloudFileInsert, directly or through
    // insertDownloaded. The one without arguments answers with a result, not a fault.
    asset->getRenditionWithType(
        1, maxSize, 0, nullptr,
        [=](const std::optional<ns::Data>& data, bool) {
            // Storage has no picture of a file it cannot render.
            if (!data)
                finishCloudFileInsert(r, VoruzaAsset::assetError(12, "The file has no picture to insert."));
            else
                insertDownloaded(*data, name, viewSize, transform, atViewLocation, r);
        },
        [r] { finishCloudFileInsert(r, nullptr); },
        [r](const ns::ErrorPtr& error) { finishCloudFileInsert(r, error); });
}

void ImageCommands::insertMarketImage(const std::shared_ptr<VoruzaMarketAsset>& asset, cg::Size viewSize,
                                      const cg::AffineTransform& transform, cg::Point atViewLocation,
                                      const TWKCommandResponderPtr& responder)
{
    if (!asset)
        return;
    TWKCommandResponderPtr r = errorResponder(responder);
    const std::string title = asset->title();
    const cg::Size preview = asset->previewDimensions();
    const cg::Size maxSize = ImageOperations::maxImageSizePoints();
    // The longer side of the preview is the one requested, so the other stays within the limit
    // too. A 400 by 300 preview asks for a width of 1024, which makes the height 768; a square one
    // asks by height.
    const bool byWidth = preview.width > preview.height;
    // The handle is not kept: an insertion is not cancelled.
    (void)asset->downloadRenditionWithDimension(
        byWidth ? VoruzaMarketRenditionDimension::Width : VoruzaMarketRenditionDimension::Height,
        std::uint64_t(byWidth ? maxSize.width : maxSize.height), VoruzaMarketRenditionType::PNG, 0, nullptr,
        [=](const ns::Data& data, bool) { insertDownloaded(data, title, viewSize, transform, atViewLocation, r); },
        [r] { finishCloudFileInsert(r, nullptr); },
        [r](const ns::ErrorPtr& error) { finishCloudFileInsert(r, error); });
}

void ImageCommands::insertLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& asset, cg::Size viewSize,
                                      const cg::AffineTransform& transform, cg::Point atViewLocation,
                                      const TWKCommandResponderPtr& responder)
{
    if (!asset)
        return;
    TWKCommandResponderPtr r = errorResponder(responder);
    // An asset without a name passes on an empty string, so insertImage receives a present but
    // empty original name.
    const std::string name = asset->name().value_or("");
    asset->downloadRendition(
        asset->renditionNamed(VoruzaPhotoAssetRenditionImage2048), 0, nullptr,
        // No data decodes to no picture, which the insertion reports.
        [=](const std::optional<ns::Data>& data, bool) {
            insertDownloaded(data.value_or(ns::Data()), name, viewSize, transform, atViewLocation, r);
        },
        [r] { finishCloudFileInsert(r, nullptr); },
        [r](const ns::ErrorPtr& error) { finishCloudFileInsert(r, error); });
}

// Sends either a fault or a result, not both. The result carries an empty value because the
// command has nothing to return, and a null responder is allowed.
void ImageCommands::finishCloudFileInsert(const TWKCommandResponderPtr& responder, const ns::ErrorPtr& error)
{
    if (!responder)
        return;
    if (error)
        responder->fault(error);
    else
        responder->result(std::any());
}

// Needs no image mode beforehand, as selectAdded switches to it after a successful add. Unlike
// insertImage it neither fits the picture nor constrains the destination.
void ImageCommands::addImage(const cg::Image& image, const std::optional<std::string>& originalImageName,
                             artwork::Layer* toLayer, const cg::Rect& andDestination,
                             const cg::AffineTransform& withTransform)
{
    auto editState = editableState();
    if (!editState || image.isNull())
        return;
    const std::string name = newImageName();
    // No caller presents what this reports, so a failure leaves the page as the operation left it; the log
    // says why.
    ns::ErrorPtr failure = inLayerEdit(editState, toLayer, [&]() -> ns::ErrorPtr {
        if (ns::ErrorPtr failure = ImageOperations::addImage(image, toLayer, andDestination, withTransform, name))
            return failure;
        selectAdded(*editState, toLayer);
        // Runs the extraction to completion, so it is finished before the edit closes and this
        // call returns.
        extractColorsForImage(image, name, originalImageName, false);
        return nullptr;
    });
    if (failure)
        ns::logWarning("Image " + name + " not added: " + failure->description());
}

void ImageCommands::setImageOpacity(double opacity)
{
    if (!inImageMode())
        return;
    auto editState = editableState();
    // Image and layer are both required: the operation changes the image, but the edit is opened
    // on its layer.
    if (!editState || !editState->selectedImage() || !editState->selectedImageLayer())
        return;
    graphics::ImageGraphic* image = editState->selectedImage();
    ns::ErrorPtr error = inLayerEdit(editState, editState->selectedImageLayer(),
                                     [&] { return ImageOperations::setOpacity(opacity, image); });
    presentFailure(error, kOpacityFailed);
}

void ImageCommands::deleteImage()
{
    if (!inImageMode())
        return;
    auto editState = editableState();
    if (!editState || !editState->selectedImage() || !editState->selectedImageLayer())
        return;
    graphics::ImageGraphic* image = editState->selectedImage();
    artwork::Layer* layer = editState->selectedImageLayer();
    // Read before the deletion, because the image pointer may no longer be valid once its layer
    // has let go of it.
    const std::string name = ImageOperations::getImageComponentName(*image);
    ns::ErrorPtr error = inLayerEdit(editState, layer, [&]() -> ns::ErrorPtr {
        if (ns::ErrorPtr failure = ImageOperations::deleteImage(image, layer))
            return failure;
        auto model = Model::instance();
        // The next selection is the top image of the foreground, and only if there is none the top
        // image of the background.
        graphics::ImageGraphic* next = ImageOperations::findTopImageOnLayer(editState->foregroundImageLayer());
        if (!next)
            next = ImageOperations::findTopImageOnLayer(editState->backgroundImageLayer());
        if (artwork::Layer* nextLayer = parentLayer(next)) {
            editState->setSelectedImage(next);
            editState->setSelectedImageLayer(nextLayer);
        } else {
            editState->setSelectedImage(nullptr);
            editState->setSelectedImageLayer(nullptr);
            // With no image left to select, image mode has nothing to act on, so the selection is
            // cleared and the app returns to drawing.
            model->setAppMode(AppMode::Drawing);
        }
        auto contents = model->pageContents();
        auto page = contents ? contents->page() : nullptr;
        if (ns::DictionaryPtr metadata = page ? page->metadata() : nullptr) {
            // Anything but a dictionary here came from elsewhere and holds no theme of ours.
            if (ns::DictionaryPtr themes = metadata->objectForKey(kImageCommandsColorThemesKey).dictionary()) {
                // The deleted image's theme goes with it. Once the last theme is gone the key
                // itself is removed, so no empty dictionary stays in the metadata.
                themes->removeObjectForKey(name);
                if (themes->empty())
                    metadata->removeObjectForKey(kImageCommandsColorThemesKey);
                else
                    metadata->setObject(themes, kImageCommandsColorThemesKey);
            }
        }
        return nullptr;
    });
    presentFailure(error, kDeleteFailed);
}

void ImageCommands::sendImageToBackground()
{
    if (!inImageMode())
        return;
    auto editState = editableState();
    // Applies only to an image now in the foreground. The test for a null foreground layer
    // matters, since a null selected layer would otherwise compare equal to it.
    if (!editState || !editState->selectedImage() || !editState->foregroundImageLayer() ||
        editState->selectedImageLayer() != editState->foregroundImageLayer())
        return;
    graphics::ImageGraphic* image = editState->selectedImage();
    ns::ErrorPtr error = inLayerEdit(editState, editState->foregroundImageLayer(),
                                     [&] { return ImageOperations::sendImageToBackground(image); });
    if (error) {
        presentFailure(error, kPinFailed);
        return;
    }
    // The same image stays selected; only its layer is updated, so that later commands open their
    // edit where the image now lives.
    editState->setSelectedImageLayer(editState->backgroundImageLayer());
}

void ImageCommands::sendImageToForeground()
{
    if (!inImageMode())
        return;
    auto editState = editableState();
    // The mirror of sendImageToBackground: the selected image must be on the background layer, and
    // that layer must exist.
    if (!editState || !editState->selectedImage() || !editState->backgroundImageLayer() ||
        editState->selectedImageLayer() != editState->backgroundImageLayer())
        return;
    graphics::ImageGraphic* image = editState->selectedImage();
    ns::ErrorPtr error = inLayerEdit(editState, editState->backgroundImageLayer(),
                                     [&] { return ImageOperations::sendImageToForeground(image); });
    if (error) {
        presentFailure(error, kUnpinFailed);
        return;
    }
    editState->setSelectedImageLayer(editState->foregroundImageLayer());
}

void ImageCommands::beginTransformImage()
{
    if (!inImageMode())
        return;
    auto editState = editableState();
    if (!editState || !editState->selectedImage() || !editState->selectedImageLayer())
        return;
    // inLayerEdit is not used because it would close the edit on return, and the gesture needs it
    // open until endTransformImage.
    if (ns::ErrorPtr error =
            ImageOperations::beginTransformImage(editState->selectedImage(), editState->selectedImageLayer()))
        presentError(error);
}

void ImageCommands::continueTransformImage(cg::Point center, cg::Point offset, double scale, double angle)
{
    // A mode change in the middle of a gesture closes its edit.
    ns::ErrorPtr error = inImageMode() ? ImageOperations::continueTransformImage(center, offset, scale, angle)
                                       : ImageOperations::endTransformImage();
    if (error)
        presentError(error);
}

void ImageCommands::endTransformImage()
{
    // The mode is not checked, because an edit opened in image mode has to be closed even if the
    // mode has changed since.
    if (ns::ErrorPtr error = ImageOperations::endTransformImage())
        presentError(error);
}

void ImageCommands::extractColorsForImage(const cg::Image& image, const std::string& withImageName,
                                          const std::optional<std::string>& originalImageName, bool async)
{
    auto task = ExtractColorsTask::create();
    task->setImage(image);
    task->setImageName(withImageName);
    task->setOriginalImageName(originalImageName);
    auto model = Model::instance();
    // Set when the extraction is requested, so a queued task is given the page contents that were
    // current then.
    task->setPageContents(model ? model->pageContents() : nullptr);
    task->setResponder(errorResponder(nullptr));
    // The task is fully filled in before this point, as running it to completion uses it at once.
    if (async)
        TWKModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}
