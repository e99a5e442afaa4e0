#pragma once

#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <array>
#include <memory>

// A ring under a finger: 30 x 30 points, its tag the identity of the touch it follows (0 while free).
class TWKTouchMarkerView : public ui::View {
public:
    static std::shared_ptr<TWKTouchMarkerView> create(const ui::Rect& frame);
    const char* className() const override { return "TWKTouchMarkerView"; }
    bool implementsDrawRect() const override { return true; }
    // A white ring with a gray rim.
    void drawRect(const ui::Rect& rect) override;

private:
    friend class ui::View;
    TWKTouchMarkerView() = default;
};

class TWKVisualizerViewController : public ui::ViewController {
public:
    static std::shared_ptr<TWKVisualizerViewController> create()
    {
        return std::shared_ptr<TWKVisualizerViewController>(new TWKVisualizerViewController());
    }
    const char* className() const override { return "TWKVisualizerViewController"; }
    bool prefersStatusBarHidden() const override { return true; }

private:
    TWKVisualizerViewController() = default;
};

// The overlay: takes no touches, so they pass through to the application's windows.
class TWKVisualizerWindow : public ui::Window {
public:
    static constexpr int kMarkerCount = 10;
    static std::shared_ptr<TWKVisualizerWindow> create(const ui::Rect& frame);
    const char* className() const override { return "TWKVisualizerWindow"; }
    // Moves, shows and fades the markers for a touch event; other events change nothing.
    void update(ui::Event& event);
    const std::array<std::shared_ptr<TWKTouchMarkerView>, kMarkerCount>& markers() const { return markers_; }

private:
    friend class ui::View;
    TWKVisualizerWindow() = default;
    std::array<std::shared_ptr<TWKTouchMarkerView>, kMarkerCount> markers_;
};

// Shows a ring under every finger above everything else, for recordings and demonstrations.
class TWKTouchVisualizer {
public:
    // Routes every window's events through the overlay (once per process), then shows it.
    static void show();
    static void hide();
    static bool isShown() { return overlay() != nullptr; }
    static const std::shared_ptr<TWKVisualizerWindow>& overlay();
    // The window class's dispatch while the routing is installed: the overlay first, then the window.
    static void mySendEvent(ui::Window& window, ui::Event& event);
};
