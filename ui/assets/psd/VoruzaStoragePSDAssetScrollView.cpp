/*
 * Shows a picture in a zoomable scroll view and lets one finger draw a lasso over it. The picture
 * is the zoomed view, while the lasso is drawn into an image held by a sibling overlay whose frame
 * each layout pass copies from the picture. A touch that starts on the overlay opens an image
 * context and a path, moves extend and redraw them, and the end passes the closed path to the
 * parent or drops it. The context stays open between touch events, so contextOpen_ must pair each
 * opening with one closing.
 */
#include "ui/assets/psd/VoruzaStoragePSDAssetScrollView.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPadSide = 460;
constexpr double kPhoneSide = 270;
// Largest zoom as a multiple of the fitted scale, not of the picture's natural size.
constexpr double kZoomRange = 3;
// A lasso no larger than this either way is taken for a slip.
constexpr double kSmallestLasso = 10;
const cg::Color kLassoFill{175 / 255.0, 220 / 255.0, 1, 0.5};
const cg::Color kLassoStroke{1, 1, 1, 1};

bool rectContains(const ui::Rect& r, ui::Point p)
{
    // The right and bottom edges are outside, so an empty rectangle contains no point and a null
    // picture cannot start a lasso.
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// Moves a view that may be zoomed so that its frame starts at the point; its frame is not set, which would
// change the bounds under the zoom.
void moveTo(ui::View& view, ui::Point origin)
{
    const ui::Rect frame = view.frame();
    view.setCenter({origin.x + frame.width() / 2, origin.y + frame.height() / 2});
}

} // namespace

std::shared_ptr<VoruzaStoragePSDAssetScrollView> VoruzaStoragePSDAssetScrollView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaStoragePSDAssetScrollView>();
    view->setUp();
    // The frame comes before awake(), which sizes the overlay from it. awake() also calls
    // shared_from_this(), so a shared pointer must already own the view.
    view->setFrame(frame);
    view->awake();
    return view;
}

double VoruzaStoragePSDAssetScrollView::fittingSide()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad ? kPadSide : kPhoneSide;
}

void VoruzaStoragePSDAssetScrollView::awake()
{
    setZoomScale(1);
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(std::static_pointer_cast<VoruzaStoragePSDAssetScrollView>(
        std::static_pointer_cast<ui::View>(shared_from_this()))));
    // A lasso is a drag from its first move: held back, the picture would hear it only as it ends.
    setDelaysContentTouches(false);
    imageScalesConfigured_ = false;
    drawingEnabled_ = true;

    imageView_ = ui::ImageView::create();
    imageView_->setFrame({0, 0, 0, 0});
    imageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    imageView_->setUserInteractionEnabled(true);
    addSubview(imageView_);

    drawSelectionImageView_ = ui::ImageView::create();
    drawSelectionImageView_->setFrame(frame());
    drawSelectionImageView_->setHidden(true);
    insertSubviewAbove(drawSelectionImageView_, imageView_.get());

    auto doubleTap = ui::TapGestureRecognizer::create();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addAction(std::static_pointer_cast<VoruzaStoragePSDAssetScrollView>(
                             std::static_pointer_cast<ui::View>(shared_from_this())),
                         &VoruzaStoragePSDAssetScrollView::handleDoubleTap);
    imageView_->addGestureRecognizer(doubleTap);
}

std::shared_ptr<ui::View> VoruzaStoragePSDAssetScrollView::viewForZoomingInScrollView(ui::ScrollView&)
{
    return imageView_;
}

void VoruzaStoragePSDAssetScrollView::displayAsset(const cg::Image& image,
                                                   std::shared_ptr<VoruzaAssetPSDFile> cloudAsset)
{
    asset_ = std::move(cloudAsset);
    imageView_->setImage(image);
    // The limits left by the last picture, say 0.25 to 0.75, may exclude 1, so they are reset
    // before the scale. The frame set below is then the natural size, free of any zoom.
    setMinimumZoomScale(1);
    setMaximumZoomScale(1);
    setZoomScale(1);
    setContentSize({0, 0});
    setContentInset({0, 0, 0, 0});
    const ui::Size size = image.isNull() ? ui::Size{0, 0} : image.size();
    const ui::Rect frame{0, 0, size.width, size.height};
    imageView_->setFrame(frame);
    drawSelectionImageView_->setFrame(frame);
    drawSelectionImageView_->setHidden(false);
    setContentSize(size);
    imageScalesConfigured_ = false;
    setNeedsLayout();
}

void VoruzaStoragePSDAssetScrollView::clearSelection()
{
    // Erases only the drawn image; whether scrolling is enabled stays as it was.
    drawSelectionImageView_->setImage({});
}

void VoruzaStoragePSDAssetScrollView::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    // Fitting happens once per picture, since repeating it on later layout passes would undo the
    // user's zoom.
    if (!imageScalesConfigured_) {
        scaleImageSize();
        imageScalesConfigured_ = true;
    }
    if (!imageView_->image().isNull()) {
        centerScrollViewContents();
        drawSelectionImageView_->setFrame(imageView_->frame());
    }
}

void VoruzaStoragePSDAssetScrollView::scaleImageSize()
{
    // calcZoomScales() reads the picture's frame as its natural size, which holds only at scale 1.
    setMinimumZoomScale(1);
    setMaximumZoomScale(1);
    setZoomScale(1);
    if (imageView_->image().isNull())
        return;
    calcZoomScales();
    moveTo(*imageView_, {0, 0});
    drawSelectionImageView_->setFrame(imageView_->frame());
    centerScrollViewContents();
}

void VoruzaStoragePSDAssetScrollView::calcZoomScales()
{
    const double side = fittingSide();
    const ui::Rect frame = imageView_->frame();
    const double sw = side / std::max(frame.width(), 1.0);
    const double sh = side / std::max(frame.height(), 1.0);
    // The smaller ratio makes the whole picture fit. With a side of 270, a 1080 by 540 picture
    // gives 0.25 and 0.5, so it is shown at 0.25 as 270 by 135 and zooms up to 0.75. The floor of
    // 1 on width and height above avoids dividing by zero.
    const double minimum = std::min(sw, sh);
    setMinimumZoomScale(minimum);
    setMaximumZoomScale(kZoomRange * minimum);
    setZoomScale(minimum);
    const ui::Size size = contentSize();
    // Only the side that set the scale is floored. Going through float first turns a product such
    // as 269.99999999 into 270, which would otherwise lose a whole point.
    setContentSize({minimum == sw ? double(std::floor(float(size.width))) : size.width,
                    minimum == sh ? double(std::floor(float(size.height))) : size.height});
}

void VoruzaStoragePSDAssetScrollView::centerScrollViewContents()
{
    const ui::Size b = bounds().size;
    const ui::Rect frame = imageView_->frame();
    // A 270 wide picture in 320 wide bounds starts at 25. One larger than the bounds starts at 0,
    // so that scrolling can reach its edge.
    const double x = b.width >= frame.width() ? std::round((b.width - frame.width()) / 2) : 0;
    const double y = b.height >= frame.height() ? std::round((b.height - frame.height()) / 2) : 0;
    if (frame.minX() != x || frame.minY() != y)
        moveTo(*imageView_, {x, y});
}

void VoruzaStoragePSDAssetScrollView::handleDoubleTap(ui::GestureRecognizer& recognizer)
{
    if (zoomScale() > minimumZoomScale()) {
        setZoomScale(minimumZoomScale(), true);
        return;
    }
    // The point is in the picture's own unzoomed coordinates, as zoomToRect() expects. A rectangle
    // one point wide normally asks for more than the maximum zoom, so the limit decides the
    // result.
    const ui::Point at = recognizer.locationInView(imageView_.get());
    zoomToRect({at.x, at.y, 1, 1}, true);
}

bool VoruzaStoragePSDAssetScrollView::accepts(const ui::TouchSet& touches, ui::Event* event) const
{
    // The event counts every finger down, the set only those that changed. One finger moving while
    // another rests gives 1 in the set but 2 in the event, and is refused.
    const std::size_t count = event ? event->allTouches().size() : touches.size();
    return count == 1 && touches.size() == 1 && drawingEnabled_ && drawingOnThumbnail_;
}

void VoruzaStoragePSDAssetScrollView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    if (touches.empty())
        return;
    const ui::Point at = touches.front()->locationInView(this);
    // Must be set before accepts() reads it. Moves do not test it again, so a lasso may stray off
    // the picture.
    drawingOnThumbnail_ = rectContains(drawSelectionImageView_->frame(), at);
    if (!accepts(touches, event) || contextOpen_)
        return;
    setScrollEnabled(false);
    drawSelectionImageView_->setImage({});
    // The context is not opaque, so the picture shows through, and it has the overlay's size, so
    // path points taken in overlay coordinates need no conversion.
    ui::graphicsBeginImageContextWithOptions(drawSelectionImageView_->frame().size, false,
                                             ui::Screen::mainScreen()->scale());
    contextOpen_ = true;
    currentPath_ = ui::BezierPath::create();
    currentPath_->setLineWidth(2);
    firstPoint_ = touches.front()->locationInView(drawSelectionImageView_.get());
    currentPath_->moveToPoint(firstPoint_);
}

void VoruzaStoragePSDAssetScrollView::drawPath(bool closing)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context)
        return;
    const ui::Size size = drawSelectionImageView_->frame().size;
    // The whole path is redrawn each time; without clearing, the translucent fill would grow
    // denser with every move.
    context->clearRect({0, 0, size.width, size.height});
    context->setFillColor(kLassoFill);
    context->setStrokeColor(kLassoStroke);
    context->setLineWidth(currentPath_->lineWidth());
    context->setLineCap(cg::LineCap::Round);
    context->setLineJoin(cg::LineJoin::Round);
    context->addPath(currentPath_->path());
    context->fillPath();
    // Filling uses up the context's path, so it is added again for the stroke.
    context->addPath(currentPath_->path());
    context->strokePath();
    // Closing changes only the path given to the parent; the image already shows the last edge,
    // because touchesEnded() added a line back to the first point.
    if (closing)
        currentPath_->closePath();
    drawSelectionImageView_->setImage(ui::graphicsGetImageFromCurrentImageContext());
}

void VoruzaStoragePSDAssetScrollView::touchesMoved(const ui::TouchSet& touches, ui::Event* event)
{
    if (!contextOpen_ || !currentPath_ || !accepts(touches, event))
        return;
    currentPath_->addLineToPoint(touches.front()->locationInView(drawSelectionImageView_.get()));
    drawPath(false);
}

void VoruzaStoragePSDAssetScrollView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    if (contextOpen_ && currentPath_ && accepts(touches, event)) {
        currentPath_->addLineToPoint(firstPoint_);
        // Must run before the context ends, as the image is taken from it.
        drawPath(true);
        ui::graphicsEndImageContext();
        contextOpen_ = false;
        const cg::Rect box = currentPath_->path().boundingBox();
        auto parent = parent_.lock();
        // One long side is enough: 40 by 4 is kept, 8 by 9 is dropped.
        if (box.width() > kSmallestLasso || box.height() > kSmallestLasso) {
            // Scrolling stays off: the parent keeps the lasso shown until the selection is edited.
            if (parent) {
                const double side = fittingSide();
                // The scale is screen pixels per picture point, for example 0.25 on a screen of
                // scale 2 gives 0.5.
                parent->scrollViewDidDrawSelectionWithPath(*currentPath_, {side, side},
                                                           zoomScale() * ui::Screen::mainScreen()->scale());
            }
        } else {
            drawSelectionImageView_->setImage({});
            setScrollEnabled(true);
        }
        firstPoint_ = {0, 0};
        // If another finger is still down the context stays open. The flag cleared below then
        // stops further drawing, and lifting the last finger comes here to discard the lasso.
        currentPath_.reset();
    } else if (contextOpen_ && touches.size() == 1 && (!event || event->allTouches().size() <= 1)) {
        // The gesture this canvas began ended in a way it does not draw (drawing turned off meanwhile).
        endLasso();
    }
    drawingOnThumbnail_ = false;
}

void VoruzaStoragePSDAssetScrollView::touchesCancelled(const ui::TouchSet&, ui::Event*)
{
    if (contextOpen_)
        endLasso();
    drawingOnThumbnail_ = false;
}

// Drops an unfinished lasso and gives scrolling back. Call it only while contextOpen_ is true, or
// it would end a context this view did not begin.
void VoruzaStoragePSDAssetScrollView::endLasso()
{
    ui::graphicsEndImageContext();
    contextOpen_ = false;
    drawSelectionImageView_->setImage({});
    currentPath_.reset();
    firstPoint_ = {0, 0};
    setScrollEnabled(true);
}
