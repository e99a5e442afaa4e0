/*
 * Shows the pictures of one artwork layer as image views and keeps them in step with it. Model
 * observers choose the layer; TrackLayer listens to that layer and puts the updates on the main
 * run loop. An added or removed graphic leads to a comparison of the list with the layer, then to
 * a fly-off animation or a rebuild, while a changed graphic only has the views placed again. The
 * list built by a rebuild has one entry per child in layer order, and the comparison relies on it.
 */
#include "app/drawing/views/PellocImageView.h"

#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/model/Model.h"
#include "app/page/PageContents.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/graphics/Events.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/shapes/ImageProvider.h"
#include "kit/utils/TWKImagePixelData.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/ImageIO.h"

#include <cmath>
#include <set>

namespace {

// These paths start at the Model class object, so they do not depend on one page's objects.
const char* const kImageViewTransformPath = "instance.pageEditState.viewTransform";
const char* const kArtworkPath = "instance.pageContents.artwork";
const char* const kCanBeSeen = "canBeSeen";

std::shared_ptr<PageEditState> imageViewEditState()
{
    auto model = Model::instance();
    return model ? model->pageEditState() : nullptr;
}

// The engine's row-major matrix in the platform's column layout.
ui::AffineTransform imageViewPlatformTransform(const geom::Affinity<float>& m)
{
    return {m.a, m.c, m.b, m.d, m.tx, m.ty};
}

// For these orientations the stored width and height are exchanged on screen.
bool isQuarterTurned(cg::ImageOrientation o)
{
    return o == cg::ImageOrientation::Left || o == cg::ImageOrientation::Right ||
           o == cg::ImageOrientation::LeftMirrored || o == cg::ImageOrientation::RightMirrored;
}

} // namespace

// Asks for the first fill itself, so whoever creates a TrackLayer need not. The fill goes through
// the run loop because the view reaches the layer through its trackLayer_, which is not assigned
// until this constructor has returned.
TrackLayer::TrackLayer(const std::shared_ptr<PellocImageView>& view, artwork::Layer& layer) : view_(view), layer_(layer)
{
    updateImages();
    layer.addEventListener(*this, &TrackLayer::addingHandler);
    layer.addEventListener(*this, &TrackLayer::removingHandler);
    layer.addEventListener(*this, &TrackLayer::changingHandler);
}

TrackLayer::~TrackLayer()
{
    // The layer may be gone before its tracker; then there is nothing to unsubscribe from.
    if (auto layer = layer_.get()) {
        layer->removeEventListener(*this, &TrackLayer::addingHandler);
        layer->removeEventListener(*this, &TrackLayer::removingHandler);
        layer->removeEventListener(*this, &TrackLayer::changingHandler);
    }
}

std::shared_ptr<artwork::Layer> TrackLayer::layer() const
{
    return layer_.get();
}

void TrackLayer::updateImages()
{
    if (auto view = view_.lock())
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(view, "updatePellocImages", &PellocImageView::updatePellocImages));
}

void TrackLayer::updateImageTransforms()
{
    if (auto view = view_.lock())
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(view, "updatePellocImageTransforms", &PellocImageView::updatePellocImageTransforms));
}

void TrackLayer::addingHandler(const graphics::Adding&)
{
    updateImages();
}

void TrackLayer::removingHandler(const graphics::Removing&)
{
    updateImages();
}

// A change leaves the set of pictures as it is, so placing them again is enough and no file is
// decoded.
void TrackLayer::changingHandler(const graphics::Changing&)
{
    updateImageTransforms();
}

std::shared_ptr<PellocImageView>
PellocImageView::initWithFrame(const ui::Rect& frame, unsigned trackLayerIndex,
                               const std::shared_ptr<PellocCanvasView>& canvasView,
                               const std::shared_ptr<PellocContainerViewDelegate>& containerDelegate)
{
    auto view = make<PellocImageView>();
    view->setFrame(frame);
    view->trackLayerIndex_ = trackLayerIndex;
    view->canvasView_ = canvasView;
    view->containerDelegate_ = containerDelegate;
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->setOpaque(false);
    // Touches pass through to whatever lies under the pictures.
    view->setUserInteractionEnabled(false);
    view->setClipsToBounds(true);
    // Comes last, as the callbacks use the layer index, the canvas and the delegate set above.
    view->addObservers();
    return view;
}

PellocImageView::~PellocImageView()
{
    removeObservers();
    trackLayer_.reset();
}

void PellocImageView::addObservers()
{
    // The flag makes adding and removing safe to repeat, so suspendUpdates need not know the
    // present state.
    if (addedObservers_)
        return;
    addedObservers_ = true;
    auto model = ns::ClassObject::named("Model");
    model->addObserver(this, kImageViewTransformPath, [this](const std::string&, ns::Object&) {
        // Without an edit state the pictures stay where they are instead of losing the zoom.
        if (imageViewEditState())
            updatePellocImageTransforms();
    });
    model->addObserver(this, kArtworkPath, [this](const std::string&, ns::Object&) { updateTrackLayer(); });
    // updateTrackLayer puts off clearing while the view can be seen, so it has to run again when
    // that changes.
    addObserver(this, kCanBeSeen, [this](const std::string&, ns::Object&) { updateTrackLayer(); });
}

void PellocImageView::removeObservers()
{
    if (!addedObservers_)
        return;
    addedObservers_ = false;
    auto model = ns::ClassObject::named("Model");
    model->removeObserver(this, kImageViewTransformPath);
    model->removeObserver(this, kArtworkPath);
    removeObserver(this, kCanBeSeen);
}

// Suspending cuts only the observers; TrackLayer goes on listening to its layer. Resuming runs
// both updates by hand to catch up with what was missed.
void PellocImageView::suspendUpdates(bool suspend)
{
    if (suspend) {
        removeObservers();
        return;
    }
    addObservers();
    updateTrackLayer();
    updatePellocImageTransforms();
}

std::shared_ptr<PellocImage> PellocImageView::topPellocImage() const
{
    // Views are added in layer order, so the last entry lies on top.
    return pellocImages_.empty() ? nullptr : pellocImages_.back();
}

artwork::Layer* PellocImageView::imageLayer() const
{
    return trackLayer_ ? trackLayer_->layer().get() : nullptr;
}

void PellocImageView::removeTrackLayer()
{
    trackLayer_.reset();
}

// Moves the view to the layer at trackLayerIndex_ of the current artwork. An index out of range, a
// child of another type or the layer already tracked leaves everything as it is. A new layer
// starts with an empty list, which its TrackLayer then has filled.
void PellocImageView::updateTrackLayer()
{
    auto model = Model::instance();
    artwork::Artwork* artwork = model && model->pageContents() ? model->pageContents()->artwork() : nullptr;
    if (artwork) {
        artwork::Layers& layers = artwork->layers();
        if (trackLayerIndex_ >= layers.numChildren())
            return;
        auto* layer = dynamic_cast<artwork::Layer*>(&layers.childAt(int(trackLayerIndex_)));
        if (!layer || imageLayer() == layer)
            return;
        removeTrackLayer();
        removeAllPellocImages();
        pellocImages_.clear();
        hasImages_ = false;
        trackLayer_ =
            std::make_unique<TrackLayer>(std::static_pointer_cast<PellocImageView>(shared_from_this()), *layer);
        return;
    }
    // A visible view keeps its pictures while the page goes.
    if (canBeSeen_)
        return;
    removeTrackLayer();
    removeAllPellocImages();
    pellocImages_.clear();
    hasImages_ = false;
}

// Finds k, the number of leading entries that still match the layer. With entries A, B, C and
// children A, B, k is 2 and equals the child count, so C flies off. With children A, C, k is 1, so
// the list is rebuilt; an added picture is rebuilt the same way.
void PellocImageView::updatePellocImages()
{
    artwork::Layer* layer = imageLayer();
    if (!layer)
        return;
    const artwork::Layer* previous = lastUpdatedLayer_;
    lastUpdatedLayer_ = layer;

    const std::size_t n = pellocImages_.size();
    std::size_t k = 0;
    for (graphics::Graphic& child : *layer) {
        // An entry standing in for a child that is not a picture has an empty handle and matches
        // nothing, so a layer with such a child is rebuilt on every update.
        if (k >= n || pellocImages_[k]->image.get().get() != &child)
            break;
        ++k;
    }
    const std::size_t children = layer->numChildren();
    if (k == n && n == children)
        return;
    // Graphics gone from the end, the rest in place: they fly off before the rebuild.
    if (layer == previous && k < n && k == children)
        deleteImages(*layer);
    else
        resyncImages(*layer);
}

std::vector<std::shared_ptr<PellocImage>> PellocImageView::deletedImages(artwork::Layer& layer) const
{
    std::set<const graphics::Graphic*> children;
    for (graphics::Graphic& child : layer)
        children.insert(&child);
    std::vector<std::shared_ptr<PellocImage>> deleted;
    for (const auto& entry : pellocImages_) {
        auto graphic = entry->image.get();
        // An empty handle means that the graphic itself is gone; otherwise it may live on outside
        // the layer, for example in the undo history.
        if (!graphic || !children.count(graphic.get()))
            deleted.push_back(entry);
    }
    return deleted;
}

void PellocImageView::deleteImages(artwork::Layer& layer)
{
    const auto deleted = deletedImages(layer);
    if (deleted.empty())
        return;
    // The animation ends half a second later, when the view or the layer may be gone, so neither
    // is held strongly.
    std::weak_ptr<PellocImageView> weak = std::static_pointer_cast<PellocImageView>(shared_from_this());
    graphics::Handle<artwork::Layer> handle(layer);
    ui::View::animateWithDuration(
        0.5,
        [this, deleted] {
            for (const auto& entry : deleted) {
                const ui::AffineTransform t = transformForPellocImage(*entry);
                // The flick is given in screen directions but applied in the picture's own frame,
                // so it is turned back by the picture's angle. For a picture turned by 90 degrees,
                // a flick of (1, 0) becomes (0, -10000), which the turn brings back to the right.
                // With no flick the offset is zero and the picture stays put until the rebuild.
                const double angle = -twk::CGAffineTransformGetRotation(t);
                const double x = 10000 * deleteFlickDirection_.x, y = 10000 * deleteFlickDirection_.y;
                const ui::Point u{x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle)};
                // Translating first moves the view in its own frame, before its turn and scale.
                entry->imageView->setTransform(
                    ui::AffineTransform::translation(u.x, u.y).concat(entry->imageView->transform()));
            }
        },
        [weak, handle](bool finished) {
            auto view = weak.lock();
            if (!view)
                return;
            auto rebuild = [weak, handle] {
                auto view = weak.lock();
                if (!view)
                    return;
                if (auto layer = handle.get())
                    view->resyncImages(*layer);
                // Cleared so that the next deletion does not fly off in an old direction.
                view->deleteFlickDirection_ = {0, 0};
            };
            // A flight cut short is cut while its views are being taken away: rebuild on the next turn.
            if (finished)
                rebuild();
            else
                ns::RunLoop::main().performBlock(rebuild);
        });
}

// Takes all views out and adds them again in child order, so that stacking follows the layer.
// Entries whose graphic is still there are reused, which saves decoding their files again; those
// left over are released when the list is replaced.
void PellocImageView::resyncImages(artwork::Layer& layer)
{
    removeAllPellocImages();
    std::vector<std::shared_ptr<PellocImage>> fresh;
    for (graphics::Graphic& child : layer) {
        std::shared_ptr<PellocImage> entry;
        for (const auto& old : pellocImages_) {
            if (old->image.get().get() == &child) {
                entry = old;
                break;
            }
        }
        if (!entry)
            entry = createPellocImage(dynamic_cast<graphics::ImageGraphic*>(&child));
        // A child that is not a picture still takes its place, so entries stay aligned with the layer.
        if (!entry) {
            entry = std::make_shared<PellocImage>();
            entry->imageView = createImageView("");
        }
        addPellocImage(*entry);
        fresh.push_back(std::move(entry));
    }
    pellocImages_ = std::move(fresh);
    // Says that the list has been built for this layer; it is true for an empty layer as well.
    hasImages_ = true;
    updatePellocImageTransforms();
}

void PellocImageView::updatePellocImageTransforms()
{
    for (const auto& entry : pellocImages_) {
        auto graphic = entry->image.get();
        if (!graphic)
            continue;
        // Stored first, because transformForPellocImage reads the entry's copy and not the
        // graphic.
        entry->imageTransform = imageViewPlatformTransform(graphic->transform());
        updatePellocImageTransform(*entry);
        if (auto delegate = containerDelegate_.lock())
            delegate->imageTransformUpdated();
    }
}

// Builds the path from picture to screen in order: undo the file's orientation, apply the
// graphic's transform, go from centred coordinates to view points, then apply the user's view
// transform. A missing canvas or edit state leaves its step out.
ui::AffineTransform PellocImageView::transformForPellocImage(const PellocImage& entry) const
{
    ui::AffineTransform t = twk::UIImageOrientationTransform(entry.imageView->image()).inverted();
    t = t.concat(entry.imageTransform);
    if (auto canvas = canvasView_.lock())
        t = t.concat(canvas->viewFromCenteredTransform());
    if (auto state = imageViewEditState())
        t = t.concat(state->viewTransform());
    return t;
}

void PellocImageView::updatePellocImageTransform(PellocImage& entry)
{
    auto graphic = entry.image.get();
    if (!graphic || !imageViewEditState())
        return;
    const ui::AffineTransform T = transformForPellocImage(entry);
    geom::Box<float> box = graphic->bounds();
    if (isQuarterTurned(entry.imageView->image().orientation())) {
        const float w = box.xmax - box.xmin, h = box.ymax - box.ymin;
        // The corner stays and the sides change places: 40 by 20 becomes 20 by 40.
        box = {box.xmin, box.xmin + h, box.ymin, box.ymin + w};
    }
    const double cx = (double(box.xmin) + box.xmax) / 2, cy = (double(box.ymin) + box.ymax) / 2;
    const double w = double(box.xmax) - box.xmin, h = double(box.ymax) - box.ymin;
    // A view turns and scales about its centre, so the shift is the distance from its resting
    // centre (w/2, h/2) to where T puts the picture's centre. For a 40 by 20 box at the origin,
    // scale 2 and offset (100, 50), the centre (20, 10) goes to (140, 70) and the shift is (120,
    // 60). Scale and angle are taken separately, so a mirroring in T does not reach the view.
    const ui::AffineTransform placed =
        ui::AffineTransform::scale(twk::CGAffineTransformGetScale(T), twk::CGAffineTransformGetScale(T))
            .concat(ui::AffineTransform::rotation(std::atan2(T.b, T.a)))
            .concat(ui::AffineTransform::translation(T.tx + T.a * cx + T.c * cy - w / 2,
                                                     T.ty + T.b * cx + T.d * cy - h / 2));
    entry.imageView->setTransform(placed);
    entry.imageView->setAlpha(graphic->opacity());
}

std::shared_ptr<PellocImage> PellocImageView::createPellocImage(graphics::ImageGraphic* graphic)
{
    if (!graphic)
        return nullptr;
    auto entry = std::make_shared<PellocImage>();
    entry->image = graphics::Handle<graphics::ImageGraphic>(*graphic);
    entry->imagePath = getImagePath(graphic);
    entry->imageView = createImageView(entry->imagePath);
    return entry;
}

// An empty path, for a graphic without a provider, makes createImageView skip decoding and return
// a view without a picture.
std::string PellocImageView::getImagePath(const graphics::ImageGraphic* graphic)
{
    if (!graphic)
        return {};
    const shapes::ImageProvider* provider = graphic->image().provider();
    return provider ? provider->localPath() : std::string();
}

std::shared_ptr<ui::ImageView> PellocImageView::createImageView(const std::string& path)
{
    cg::Image image;
    if (!path.empty()) {
        try {
            image = cg::decodeImageFile(path);
        } catch (const std::exception&) {
            // An unreadable file shows nothing; its entry keeps the list aligned with the layer.
        }
    }
    auto view = ui::ImageView::create(image);
    view->setClipsToBounds(false);
    return view;
}

void PellocImageView::addPellocImage(const PellocImage& entry)
{
    if (entry.imageView)
        addSubview(entry.imageView);
}

// Only takes the views off the screen; the list stays, and the callers clear or replace it.
// resyncImages depends on this to find entries it can reuse.
void PellocImageView::removeAllPellocImages()
{
    // Removing a view can reach observers that rebuild the list, so walk a copy of it.
    const auto entries = pellocImages_;
    for (const auto& entry : entries)
        if (entry && entry->imageView)
            entry->imageView->removeFromSuperview();
}
