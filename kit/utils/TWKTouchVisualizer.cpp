#include "kit/utils/TWKTouchVisualizer.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Touch.h"

#include <cstdint>

namespace {

// UIWindowLevelAlert.
constexpr double kAlertWindowLevel = 2000;

struct VisualizerState {
    std::shared_ptr<TWKVisualizerWindow> overlay;
    ui::Window::SendEventImplementation previous;
    bool routed = false;
};

VisualizerState& state()
{
    static VisualizerState s;
    return s;
}

long identityOf(const ui::Touch& touch)
{
    return static_cast<long>(reinterpret_cast<std::uintptr_t>(&touch));
}

} // namespace

std::shared_ptr<TWKTouchMarkerView> TWKTouchMarkerView::create(const ui::Rect& frame)
{
    auto marker = make<TWKTouchMarkerView>();
    marker->setFrame(frame);
    marker->setBackgroundColor(cg::Color{0, 0, 0, 0});
    marker->setOpaque(false);
    return marker;
}

void TWKTouchMarkerView::drawRect(const ui::Rect&)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context)
        return;
    ui::Rect b = bounds();
    ui::Rect ring(b.minX() + 3, b.minY() + 3, b.width() - 6, b.height() - 6);
    context->setStrokeColor({0.5, 0.5, 0.5, 1});
    context->setLineWidth(4);
    context->strokeEllipse(ring);
    context->setStrokeColor({1, 1, 1, 1});
    context->setLineWidth(2);
    context->strokeEllipse(ring);
}

std::shared_ptr<TWKVisualizerWindow> TWKVisualizerWindow::create(const ui::Rect& frame)
{
    auto window = make<TWKVisualizerWindow>();
    window->setFrame(frame);
    window->setHidden(true);
    window->setUserInteractionEnabled(false);
    window->setTag(1);
    window->setRootViewController(TWKVisualizerViewController::create());
    for (auto& marker : window->markers_) {
        marker = TWKTouchMarkerView::create(ui::Rect(0, 0, 30, 30));
        marker->setHidden(true);
        marker->setAlpha(1);
        marker->setTag(0);
        window->addSubview(marker);
    }
    return window;
}

void TWKVisualizerWindow::update(ui::Event& event)
{
    if (event.type() != ui::EventType::Touches)
        return;
    for (const auto& touch : event.allTouches()) {
        long identity = identityOf(*touch);
        std::shared_ptr<TWKTouchMarkerView> marker;
        for (const auto& m : markers_)
            if (m->tag() == identity)
                marker = m;
        switch (touch->phase()) {
        case ui::TouchPhase::Ended:
        case ui::TouchPhase::Cancelled:
            if (marker) {
                std::weak_ptr<TWKTouchMarkerView> weak = marker;
                ui::View::animateWithDuration(
                    0.4, 0, ui::ViewAnimationOptionCurveEaseOut, [marker] { marker->setAlpha(0); },
                    [weak](bool) {
                        if (auto m = weak.lock()) {
                            m->setHidden(true);
                            m->setAlpha(1);
                            m->setTag(0);
                        }
                    });
            }
            break;
        case ui::TouchPhase::Stationary:
            break;
        case ui::TouchPhase::Began:
        case ui::TouchPhase::Moved:
            if (!marker) {
                for (const auto& m : markers_)
                    if (m->tag() == 0) {
                        marker = m;
                        break;
                    }
                // All ten in use: this touch goes without a ring.
                if (marker) {
                    marker->setHidden(false);
                    marker->setAlpha(1);
                    marker->setTag(identity);
                }
            }
            break;
        }
        if (marker)
            marker->setCenter(touch->locationInView(this));
    }
}

const std::shared_ptr<TWKVisualizerWindow>& TWKTouchVisualizer::overlay()
{
    return state().overlay;
}

void TWKTouchVisualizer::mySendEvent(ui::Window& window, ui::Event& event)
{
    // Hold the overlay: an event may hide it on the way.
    if (auto overlay = state().overlay)
        overlay->update(event);
    if (state().previous)
        state().previous(window, event);
}

void TWKTouchVisualizer::show()
{
    VisualizerState& s = state();
    if (s.overlay)
        return;
    if (!s.routed) {
        s.previous = ui::Window::replaceSendEventImplementation(&TWKTouchVisualizer::mySendEvent);
        s.routed = true;
    }
    auto application = ui::Application::sharedApplicationIfMade();
    auto key = application ? application->keyWindow() : nullptr;
    s.overlay = TWKVisualizerWindow::create(key ? key->frame() : ui::Rect());
    s.overlay->setWindowLevel(kAlertWindowLevel);
    s.overlay->setHidden(false);
}

void TWKTouchVisualizer::hide()
{
    state().overlay = nullptr;
}
