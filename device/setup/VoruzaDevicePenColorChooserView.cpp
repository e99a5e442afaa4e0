/*
 * Shows a colour wheel on which a finger picks a colour, with a ring marking the choice. Touches
 * sample the rendered wheel under the finger and store colour and point; a repeating timer then
 * passes the latest change to the connected pen and to a callback. The reverse way, from a colour
 * to its place, renders the wheel into a buffer on the main thread, searches it on a background
 * queue and returns to the main queue to move the ring. Both ways share the current colour, the
 * current point and the changed flag, which are written on the main thread.
 */
#include "device/setup/VoruzaDevicePenColorChooserView.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Touch.h"

#include <array>
#include <chrono>
#include <cmath>

namespace {

bool isClear(const cg::Color& c)
{
    // This is exactly what pixelColour gives for a pixel that is not opaque. Opaque black has
    // alpha 1 and so is not clear.
    return c.red == 0 && c.green == 0 && c.blue == 0 && c.alpha == 0;
}

ns::Clock::Duration secondsOf(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

// A pixel's colour when it is opaque, else the clear colour.
cg::Color pixelColour(const std::uint8_t* p)
{
    // The buffers are premultiplied, so only at alpha 255 are the bytes the plain colour. Soft
    // edge pixels therefore count as no colour.
    if (p[3] != 255)
        return {0, 0, 0, 0};
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1};
}

} // namespace

// The ring.

std::shared_ptr<VoruzaDevicePenColorSelectionView> VoruzaDevicePenColorSelectionView::create(const ui::Rect& frame)
{
    auto ring = make<VoruzaDevicePenColorSelectionView>();
    ring->setFrame(frame);
    ring->setBackgroundColor(ui::Color{0, 0, 0, 0});
    return ring;
}

void VoruzaDevicePenColorSelectionView::drawRect(const ui::Rect&)
{
    auto* context = ui::graphicsGetCurrentContext();
    if (!context || isClear(selectedColor_))
        return;
    const ui::Rect b = bounds();
    // The inset leaves room for the stroke, which is centred on the oval's edge. In a 54 wide ring
    // the oval runs from 4 to 50 and the 4 wide stroke from 2 to 52.
    const ui::Rect oval{b.minX() + 4, b.minY() + 4, b.width() - 8, b.height() - 8};
    context->setFillColor(selectedColor_);
    context->fillEllipse(oval);
    context->setStrokeColor({1, 1, 1, 1});
    context->setLineWidth(4);
    context->strokeEllipse(oval);
}

void VoruzaDevicePenColorSelectionView::showWithColor(const cg::Color& colour)
{
    selectedColor_ = colour;
    setNeedsDisplay();
    // The blocks hold a shared pointer, which keeps the ring alive until the completion has run.
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(
        0.1, 0, ui::ViewAnimationOptionCurveEaseIn, [self] { self->setAlpha(1); },
        [self](bool) { self->setHidden(false); });
}

void VoruzaDevicePenColorSelectionView::hide()
{
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    // The hidden flag waits for the completion, because a view hidden at once would show no fade.
    ui::View::animateWithDuration(
        0.2, 0, ui::ViewAnimationOptionCurveEaseOut, [self] { self->setAlpha(0); },
        [self](bool) { self->setHidden(true); });
}

// The wheel.

std::shared_ptr<VoruzaDevicePenColorChooserView> VoruzaDevicePenColorChooserView::create(const ui::Rect& frame)
{
    auto wheel = make<VoruzaDevicePenColorChooserView>();
    wheel->setFrame(frame);
    // A separate step after make, since setUp calls shared_from_this, which needs an owning shared
    // pointer to exist already.
    wheel->setUp();
    return wheel;
}

VoruzaDevicePenColorChooserView::~VoruzaDevicePenColorChooserView()
{
    if (timer_)
        timer_->invalidate();
}

void VoruzaDevicePenColorChooserView::setUp()
{
    setBackgroundColor(ui::Color{0, 0, 0, 0});
    // A weak pointer, so the repeating timer does not keep the wheel alive. A tick that finds the
    // wheel gone stops the timer.
    std::weak_ptr<VoruzaDevicePenColorChooserView> weak =
        std::static_pointer_cast<VoruzaDevicePenColorChooserView>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(secondsOf(kTimerSeconds), true, [weak](ns::Timer& timer) {
        if (auto s = weak.lock())
            s->timerTick();
        else
            timer.invalidate();
    });
    selectionView_ = VoruzaDevicePenColorSelectionView::create();
    addSubview(selectionView_);
}

void VoruzaDevicePenColorChooserView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // Only the size lasts: updateSelectionView moves the centre to the current point straight
    // after.
    selectionView_->setFrame({50, 50, 54, 54});
    updateSelectionView();
}

void VoruzaDevicePenColorChooserView::drawRect(const ui::Rect&)
{
    auto* context = ui::graphicsGetCurrentContext();
    const cg::Image wheel = VoruzaDeviceBundleManager::getImage("setupColorwheel");
    // Drawn at the image's own size from the origin, not stretched to the bounds.
    if (context && wheel)
        context->drawImage(wheel, {0, 0, wheel.size().width, wheel.size().height});
}

double VoruzaDevicePenColorChooserView::round(double v)
{
    // Cuts down to tenths more than it rounds: 0.59 gives 5.95 and so 0.5, while 0.596 gives 6.01
    // and so 0.6. The small addition keeps a value such as 0.3 from slipping to the tenth below
    // through floating-point error.
    return double(std::floor(float(10 * v + 0.05))) / 10;
}

cg::Color VoruzaDevicePenColorChooserView::colorOfPoint(ui::Point point)
{
    std::uint8_t pixel[4] = {0, 0, 0, 0};
    auto context = cg::BitmapContext::create(pixel, 1, 1, 4, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    // Shifts the drawing so that the wanted point falls on the context's single pixel. At {30, 40}
    // the layer is drawn 30 left and 40 up.
    context->translateCTM(-point.x, -point.y);
    ca::Compositor::renderInContext(*layer(), *context);
    context->flush();
    return pixelColour(pixel);
}

VoruzaDevicePenColorChooserView::Snapshot VoruzaDevicePenColorChooserView::snapshotWithoutRing()
{
    Snapshot snapshot;
    snapshot.width = int(std::ceil(bounds().width()));
    snapshot.height = int(std::ceil(bounds().height()));
    // An empty snapshot is a valid result: the search loops do not run on it and report no match.
    if (snapshot.width <= 0 || snapshot.height <= 0)
        return snapshot;
    snapshot.rgba.assign(std::size_t(snapshot.width) * std::size_t(snapshot.height) * 4, 0);
    const bool wasHidden = selectionView_->isHidden();
    // The ring is filled with the selected colour, so leaving it in the picture could give a match
    // on the ring instead of the wheel.
    selectionView_->setHidden(true);
    {
        auto context = cg::BitmapContext::create(snapshot.rgba.data(), snapshot.width, snapshot.height,
                                                 std::size_t(snapshot.width) * 4, cg::PixelFormat::RGBA8Premultiplied,
                                                 cg::Origin::TopLeft);
        ca::Compositor::renderInContext(*layer(), *context);
        context->flush();
    }
    // Puts back the earlier state, so a ring that selectColor has already hidden stays hidden.
    selectionView_->setHidden(wasHidden);
    return snapshot;
}

ui::Point VoruzaDevicePenColorChooserView::pointOfColorInSnapshot(const Snapshot& snapshot, const cg::Color& colour)
{
    // The rule of the live sample (an opaque pixel's bytes / 255, rounded to tenths) for every byte at once.
    static const std::array<double, 256> tenths = [] {
        std::array<double, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = round(b / 255.0);
        return t;
    }();
    // Exact comparison of doubles works here because both sides come out of the same round. For a
    // red of 1.0, bytes 254 and 255 match, while 253 gives 0.9 and does not. Alpha is left out of
    // the match.
    const double r = round(colour.red), g = round(colour.green), b = round(colour.blue);
    for (int x = 0; x < snapshot.width; x += kSearchStep)
        for (int y = 0; y < snapshot.height; y += kSearchStep) {
            // Rows are packed without padding, matching the width * 4 stride that
            // snapshotWithoutRing gives its context.
            const std::uint8_t* p = &snapshot.rgba[(std::size_t(y) * std::size_t(snapshot.width) + std::size_t(x)) * 4];
            if (p[3] == 255 && tenths[p[0]] == r && tenths[p[1]] == g && tenths[p[2]] == b)
                return {double(x), double(y)};
        }
    // The origin doubles as "not found", and callers test for it. Otherwise the first match wins,
    // going down each sampled column from the left.
    return {0, 0};
}

namespace {

ui::Point searchLogged(const VoruzaDevicePenColorChooserView::Snapshot& snapshot, const cg::Color& colour)
{
    using V = VoruzaDevicePenColorChooserView;
    ns::logDebug(ns::format("Looking for color %f, %f, %f, %f ...", {V::round(colour.red), V::round(colour.green),
                                                                     V::round(colour.blue), V::round(colour.alpha)}));
    const auto start = std::chrono::steady_clock::now();
    // Works on the passed buffer alone and touches no view, which lets selectColor run it off the
    // main thread.
    const ui::Point found = V::pointOfColorInSnapshot(snapshot, colour);
    if (found.x == 0 && found.y == 0)
        ns::logDebug("Point not found for color");
    else
        ns::logDebug(ns::format("Point found: {%f, %f}", {found.x, found.y}));
    ns::logDebug(ns::format("executionTime = %f",
                            {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()}));
    return found;
}

} // namespace

ui::Point VoruzaDevicePenColorChooserView::pointOfColor(const cg::Color& colour)
{
    // Searches on the calling thread and returns the result directly, unlike selectColor.
    return searchLogged(snapshotWithoutRing(), colour);
}

void VoruzaDevicePenColorChooserView::selectColor(const std::optional<cg::Color>& colour)
{
    // No colour, black and fully transparent colours are ignored, and the ring stays as it is.
    if (!colour || (colour->red == 0 && colour->green == 0 && colour->blue == 0) || colour->alpha == 0)
        return;
    selectionView_->setHidden(true);
    // The wheel is read on main once; only the buffer crosses to the search.
    auto snapshot = std::make_shared<Snapshot>(snapshotWithoutRing());
    std::weak_ptr<VoruzaDevicePenColorChooserView> weak =
        std::static_pointer_cast<VoruzaDevicePenColorChooserView>(shared_from_this());
    const cg::Color wanted = *colour;
    ns::dispatch::async(ns::dispatch::globalQueue(), [weak, snapshot, wanted] {
        const ui::Point found = searchLogged(*snapshot, wanted);
        // Without a match the current colour and point are kept, and the ring is not shown again
        // from here.
        if (found.x == 0 && found.y == 0)
            return;
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, found, wanted] {
            auto self = weak.lock();
            if (!self)
                return;
            self->currentPoint_ = found;
            // Set before the sampling below: a wanted colour is not clear, so
            // setCurrentColorAndLocation cannot return early. It then replaces this value with the
            // wheel's own colour at the point and flags the change for the next tick.
            self->currentColor_ = wanted;
            self->setCurrentColorAndLocation(found);
            self->updateSelectionView();
            // Last, so that the sampling above reads the wheel and not the ring.
            self->selectionView_->setHidden(false);
        });
    });
}

void VoruzaDevicePenColorChooserView::setCurrentColorAndLocation(ui::Point point)
{
    const cg::Color sample = colorOfPoint(point);
    // Leaving the wheel is recorded once: the first clear sample replaces the colour, and further
    // clear ones are dropped without moving the point.
    if (isClear(sample) && isClear(currentColor_))
        return;
    colorChanged_ = true;
    currentColor_ = sample;
    currentPoint_ = point;
}

void VoruzaDevicePenColorChooserView::updateSelectionView()
{
    selectionView_->setCenter(currentPoint_);
    selectionView_->showWithColor(currentColor_);
}

void VoruzaDevicePenColorChooserView::timerTick()
{
    // Only the latest colour of the interval goes to the light and the page.
    if (!colorChanged_)
        return;
    if (auto pen = VoruzaDevicePenSetupSupport::connectedPen())
        pen->previewLEDColor(currentColor_, 0.1);
    // Cleared before the callback, so a change made inside it is kept for the next tick.
    colorChanged_ = false;
    if (colorChangedBlock_)
        colorChangedBlock_(currentColor_);
}

ui::Point VoruzaDevicePenColorChooserView::touchLocation(const ui::TouchSet& touches) const
{
    // Only the first touch counts; an empty set gives the origin.
    return touches.empty() ? ui::Point{0, 0} : VoruzaDevicePenTouch::voruzaDevicePenLocationInView(*touches[0], this);
}

void VoruzaDevicePenColorChooserView::touchesBegan(const ui::TouchSet&, ui::Event*)
{
    // Nothing is sampled yet. A tap without movement gets its colour in touchesEnded.
    selectionView_->hide();
    if (auto d = delegate_.lock())
        d->penTouchBegan();
}

void VoruzaDevicePenColorChooserView::touchesMoved(const ui::TouchSet& touches, ui::Event*)
{
    // The ring is not moved during the drag; touchesEnded places and shows it at the last stored
    // point.
    setCurrentColorAndLocation(touchLocation(touches));
}

void VoruzaDevicePenColorChooserView::touchesEnded(const ui::TouchSet& touches, ui::Event*)
{
    setCurrentColorAndLocation(touchLocation(touches));
    updateSelectionView();
    if (auto d = delegate_.lock())
        d->penTouchEnded();
}
