/*
 * Gives the page artwork view a GPU layer to show itself in and passes coordinate and readiness
 * questions on to it. The artwork view is looked up in the model on every call instead of being
 * stored, so each method copes with its absence. Creation runs in two steps, because setUp needs
 * an object that a shared pointer already owns. Snapshots go another way: they read the pixels
 * back from the layer itself.
 */
#include "app/drawing/views/PellocCanvasView.h"

#include "app/drawing/views/PageArtworkView.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "device/STYStylusManager.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "platform/foundation/Log.h"

#include <new>

namespace {

// The path starts at the Model class object, so the observer is not tied to one artwork view.
const char* const kContentsAreReadyPath = "instance.pageArtworkView.contentsAreReady";

std::shared_ptr<PageArtworkView> artworkView()
{
    auto model = Model::instance();
    return model ? model->pageArtworkView() : nullptr;
}

} // namespace

cg::Image newImageFromPixels(std::vector<std::uint8_t>&& pixels, int width, int height, std::size_t bytesPerRow)
{
    // Taking the buffer over at once means that every early return releases it. A buffer shorter
    // than height times bytesPerRow is refused: 50 rows of 400 bytes need at least 20000.
    std::vector<std::uint8_t> owned = std::move(pixels);
    if (owned.empty() || width <= 0 || height <= 0 || owned.size() < std::size_t(height) * bytesPerRow)
        return {};
    try {
        return cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied, std::move(owned), bytesPerRow);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Canvas pixels make no image: ") + e.what());
        return {};
    }
}

std::shared_ptr<PellocCanvasView> PellocCanvasView::create(const ui::Rect& frame)
{
    auto view = make<PellocCanvasView>();
    view->setFrame(frame);
    view->setUp();
    return view;
}

ca::LayerPtr PellocCanvasView::layerClass() const
{
    return renderer::RenderGroupFactory::GPU::sequenceClass();
}

// Reads the readiness once after observing starts, since the observer may not report a value that
// was set earlier.
void PellocCanvasView::setUp()
{
    if (auto artwork = artworkView())
        artwork->attachToLayer(layer());
    if (auto stylus = STYStylusManager::instance())
        stylus->registerViewForStylus(std::static_pointer_cast<ui::View>(shared_from_this()));
    addObservers();
    updateContentsAreReady();
}

PellocCanvasView::~PellocCanvasView()
{
    // The callback captures a raw this, so it is disconnected before the object goes.
    removeObservers();
    if (auto stylus = STYStylusManager::instance())
        stylus->unregisterViewForStylus();
}

void PellocCanvasView::addObservers()
{
    if (!contentsAreReadyObserver_.isConnected())
        contentsAreReadyObserver_ = ns::ClassObject::named("Model")->addObserver(
            kContentsAreReadyPath, [this](const std::string&, ns::Object&) { updateContentsAreReady(); });
}

void PellocCanvasView::removeObservers()
{
    contentsAreReadyObserver_.disconnect();
}

void PellocCanvasView::updateContentsAreReady()
{
    auto artwork = artworkView();
    setContentsAreReady(artwork && artwork->contentsAreReady());
}

ui::AffineTransform PellocCanvasView::viewToTargetTransform() const
{
    auto artwork = artworkView();
    return artwork ? artwork->viewToTargetTransform() : ui::AffineTransform{0, 0, 0, 0, 0, 0};
}

ui::Point PellocCanvasView::viewToTarget(ui::Point point) const
{
    auto artwork = artworkView();
    return artwork ? artwork->viewToTarget(point) : ui::Point{};
}

ui::Point PellocCanvasView::targetToView(ui::Point point) const
{
    auto artwork = artworkView();
    return artwork ? artwork->targetToView(point) : ui::Point{};
}

// With bounds of 200 by 100 at the origin, (0, 0) goes to (100, 50) and (0, 10) goes to (100, 40).
ui::AffineTransform PellocCanvasView::viewFromCenteredTransform() const
{
    const ui::Rect b = bounds();
    return {1, 0, 0, -1, b.minX() + b.width() / 2, b.minY() + b.height() / 2};
}

// The exact inverse of the transform above. Flipping y is its own inverse, so only the x offset
// changes sign: (100, 40) goes back to (0, 10).
ui::AffineTransform PellocCanvasView::centeredFromViewTransform() const
{
    const ui::Rect b = bounds();
    return {1, 0, 0, -1, -(b.minX() + b.width() / 2), b.minY() + b.height() / 2};
}

cg::Image PellocCanvasView::artworkImage() const
{
    // The read-back is in pixels, not points: 100 by 50 points at scale 2 give 200 by 100.
    // Fractions are cut off, and a view without area gives a null image.
    const double scale = layer()->contentsScale();
    const int w = int(bounds().width() * scale), h = int(bounds().height() * scale);
    if (w <= 0 || h <= 0)
        return {};
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    } catch (const std::bad_alloc&) {
        // No memory for the read-back is no snapshot: the caller gets a null image and goes on without one.
        return {};
    }
    renderer::RenderGroupFactory::GPU::readPixels(layer().get(), 0, 0, w, h, pixels.data());
    cg::Image image = newImageFromPixels(std::move(pixels), w, h, std::size_t(w) * 4);
    if (image.isNull())
        return {};
    return image.withScale(1.0, cg::ImageOrientation::DownMirrored);
}

void PellocCanvasView::showBackgroundLayer(bool show)
{
    auto model = Model::instance();
    if (!model || !model->pageEditState() || !model->pageContents() ||
        model->pageContents()->status() != PageContents::Status::Loaded)
        return;
    if (auto artwork = model->pageArtworkView())
        artwork->showBackgroundLayer(show);
}
