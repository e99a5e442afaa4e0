/*
 * Turns finger moves into changes of the image layer's position and contents scale. A move of one
 * finger shifts the layer's frame, a move of two sets a new scale and with it the displayed size,
 * and both then go through assureInBounds inside a transaction without animation. The layer itself
 * holds the current scale and offset, so currentScale and cropPoint read them back from there.
 * Moves count only between touchesBegan and the next touchesEnded or touchesCancelled.
 */
#include "publish/kit/images/GXResizableImageView.h"

#include "platform/ca/Animation.h"
#include "platform/ca/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Touch.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<GXResizableImageView> GXResizableImageView::create(const ui::Rect& frame)
{
    auto view = make<GXResizableImageView>();
    view->setFrame(frame);
    // Without multiple touch a second finger would not be delivered, and touchesMoved would have
    // no pair to pinch with.
    view->setMultipleTouchEnabled(true);
    view->setUserInteractionEnabled(true);
    view->imageView_ = ui::ImageView::create();
    view->addSubview(view->imageView_);
    return view;
}

void GXResizableImageView::setMaxContentsScale(double scale)
{
    maxContentsScale_ = scale;
    showAtScale(scale);
}

double GXResizableImageView::currentScale() const
{
    return imageView_->layer()->contentsScale();
}

void GXResizableImageView::showAtScale(double scale)
{
    auto layer = imageView_->layer();
    layer->setContentsScale(scale);
    const cg::Image& image = imageView_->image();
    if (!image || scale <= 0)
        return;
    // The layer keeps its centre and takes the displayed size.
    const ui::Point centre = layer->position();
    layer->setBounds({0, 0, image.width() / scale, image.height() / scale});
    layer->setPosition(centre);
}

// The frame is in points, so the contents scale turns its origin into pixels: a layer moved 25
// points left at scale 2 gives -50.
ui::Point GXResizableImageView::cropPoint() const
{
    const ui::Rect f = imageView_->layer()->frame();
    return {f.origin.x * currentScale(), f.origin.y * currentScale()};
}

double GXResizableImageView::distanceBetweenPoint1(const ui::Point& point1, const ui::Point& point2)
{
    return std::hypot(point2.x - point1.x, point2.y - point1.y);
}

void GXResizableImageView::assureInBounds(const ui::View& view)
{
    const cg::Image& image = imageView_->image();
    if (!image)
        return;
    auto layer = imageView_->layer();
    const double W = view.frame().width(), H = view.frame().height();
    // A scale of 0 or less counts as 1, which keeps the divisions below finite. The position is
    // taken as the layer's centre: 300 pixels at scale 1 in a view 100 wide give hw 150, and x may
    // lie from -50 to 150.
    const double scale = currentScale() > 0 ? currentScale() : 1;
    const double hw = image.width() / scale * 0.5, hh = image.height() / scale * 0.5;
    double x = layer->position().x, y = layer->position().y;
    if (x + hw < W)
        x = W - hw;
    else if (x > hw)
        x = hw;
    if (y + hh < H)
        y = H - hh;
    // Tested after the bottom edge and not as its alternative, so a picture shorter than the view
    // ends at the top edge.
    if (y > hh)
        y = hh;
    layer->setPosition({x, y});
}

void GXResizableImageView::touchesBegan(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesBegan(touches, event);
    // Serves as a flag: touchesMoved tests it for null and does not follow it.
    startingTouchLayer_ = layer().get();
}

void GXResizableImageView::touchesMoved(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesMoved(touches, event);
    if (!startingTouchLayer_ || (touches.size() != 1 && touches.size() != 2))
        return;
    auto layer = imageView_->layer();
    if (touches.size() == 1) {
        const ui::Point now = touches[0]->locationInView(nullptr);
        const ui::Point before = touches[0]->previousLocationInView(nullptr);
        ca::Transaction::begin();
        ca::Transaction::setDisableActions(true);
        ui::Rect f = layer->frame();
        f.origin.x += now.x - before.x;
        f.origin.y += now.y - before.y;
        layer->setFrame(f);
        assureInBounds(*this);
        ca::Transaction::commit();
        return;
    }
    const double d0 =
        distanceBetweenPoint1(touches[0]->previousLocationInView(nullptr), touches[1]->previousLocationInView(nullptr));
    const double d1 = distanceBetweenPoint1(touches[0]->locationInView(nullptr), touches[1]->locationInView(nullptr));
    // Two touches at one point give no ratio: such a move is ignored rather than scaling to zero or infinity.
    if (d0 <= 0 || d1 <= 0)
        return;
    // Until the owner sets a cap, the screen's own scale is the cap.
    const double cap = maxContentsScale_ > 0 ? maxContentsScale_ : ui::Screen::mainScreen()->scale();
    ca::Transaction::begin();
    ca::Transaction::setDisableActions(true);
    // The scale falls as the fingers spread: from 40 to 80 points apart at scale 2 it becomes 2 *
    // 40 / 80 = 1, and the picture shows twice as wide.
    showAtScale(std::min(currentScale() * d0 / d1, cap));
    assureInBounds(*this);
    ca::Transaction::commit();
}

void GXResizableImageView::touchesEnded(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesEnded(touches, event);
    startingTouchLayer_ = nullptr;
}

void GXResizableImageView::touchesCancelled(const ui::TouchSet& touches, ui::Event* event)
{
    ui::View::touchesCancelled(touches, event);
    startingTouchLayer_ = nullptr;
}
