#pragma once

#include "platform/ca/Compositor.h"
#include "platform/host/FramePresenter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace desktop {

// Shows a composited picture in an X window by putting only its changed rectangles into the window from memory
// shared with the X server (MIT-SHM): only the request crosses the connection, where a software GL swap without
// damage sends the whole window's pixels through it. A backing that draws in its memory (ca::PictureMemory) is put
// from where it is drawn; another picture is copied in first. Uses the connection it is given on the calling thread
// only: SDL's, on the main thread.
class SharedMemoryPresenter : public ca::PictureMemory {
public:
    // Empty when the server shares no memory with this process (no MIT-SHM, or a display on another machine) or
    // the window's pixels are not 32-bit BGRX, the backing's order.
    static std::unique_ptr<SharedMemoryPresenter> open(void* xDisplay, unsigned long xWindow);
    ~SharedMemoryPresenter() override;
    SharedMemoryPresenter(const SharedMemoryPresenter&) = delete;
    SharedMemoryPresenter& operator=(const SharedMemoryPresenter&) = delete;

    // Memory shared with the server for a picture of that size, the last one given let go.
    std::uint8_t* pictureMemory(int width, int height, std::size_t bytesPerRow) override;
    // Takes `damage` of a `width` x `height` picture of premultiplied BGRA rows (top row first), shown opaque at
    // `placement` in a window of `drawableWidth` x `drawableHeight` pixels, black around; all of it, and the black,
    // where the window may not show the last picture at that place. No pixels: the window goes black. False when
    // no shared picture of that size can be made.
    [[nodiscard]] bool take(const std::uint8_t* pixels, std::size_t bytesPerRow, int width, int height,
                            const std::vector<ca::PixelRect>& damage, const FramePresenter::Placement& placement,
                            int drawableWidth, int drawableHeight);
    // Puts what was taken into the window and returns once the server has it on screen.
    void put();
    // The window lost what it showed (exposed): the next picture goes up whole.
    void windowLost() { shown_.reset(); }

private:
    struct Shared;
    SharedMemoryPresenter(void* xDisplay, unsigned long xWindow, void* gc);
    [[nodiscard]] bool makeShared(int width, int height);
    void dropShared();

    void* display_;
    unsigned long window_;
    void* gc_;
    std::unique_ptr<Shared> shared_;
    // Where the window shows the last picture put.
    struct Shown {
        int drawableWidth = 0, drawableHeight = 0;
        FramePresenter::Placement placement;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;
    // What the next put sends: rectangles of the picture at the placement, and of the window to fill black.
    FramePresenter::Placement placement_;
    std::vector<ca::PixelRect> pictureRects_;
    std::vector<ca::PixelRect> blackRects_;
};

} // namespace desktop
