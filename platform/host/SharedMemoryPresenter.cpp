#include "platform/host/SharedMemoryPresenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace desktop {

namespace {
// Set by the handler below while an attach is tried on the calling thread.
bool attachRefused = false;

// A server on another machine refuses the attach with an error event, for which Xlib's own handler would end the
// process.
int noteRefusal(::Display*, XErrorEvent*)
{
    attachRefused = true;
    return 0;
}

::Display* xDisplayOf(void* display)
{
    return static_cast<::Display*>(display);
}

// The window's pixels as the backing keeps them: 32 bits, blue in the lowest byte, the top byte unused.
bool takesBackingPixels(const XImage& image)
{
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
           image.green_mask == 0xff00 && image.blue_mask == 0xff;
}
} // namespace

struct SharedMemoryPresenter::Shared {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    Visual* visual = nullptr;
    int depth = 0;
};

std::unique_ptr<SharedMemoryPresenter> SharedMemoryPresenter::open(void* xDisplay, unsigned long xWindow)
{
    ::Display* x = xDisplayOf(xDisplay);
    if (!x || !XShmQueryExtension(x))
        return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, xWindow, &attributes) || !attributes.visual ||
        (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) ||
        attributes.depth != 24)
        return nullptr;
    XGCValues values{};
    // The window takes the pixels as they are (as the GL swap puts them): black is zero.
    values.foreground = 0;
    values.graphics_exposures = False;
    GC gc = XCreateGC(x, xWindow, GCForeground | GCGraphicsExposures, &values);
    if (!gc)
        return nullptr;
    std::unique_ptr<SharedMemoryPresenter> presenter(new SharedMemoryPresenter(xDisplay, xWindow, gc));
    presenter->shared_ = std::make_unique<Shared>();
    presenter->shared_->visual = attributes.visual;
    presenter->shared_->depth = attributes.depth;
    // A picture of one pixel tries the attach and the pixel format before any frame depends on them.
    if (!presenter->makeShared(1, 1))
        return nullptr;
    return presenter;
}

SharedMemoryPresenter::SharedMemoryPresenter(void* xDisplay, unsigned long xWindow, void* gc)
    : display_(xDisplay), window_(xWindow), gc_(gc)
{
}

SharedMemoryPresenter::~SharedMemoryPresenter()
{
    dropShared();
    XFreeGC(xDisplayOf(display_), static_cast<GC>(gc_));
}

bool SharedMemoryPresenter::makeShared(int width, int height)
{
    dropShared();
    ::Display* x = xDisplayOf(display_);
    Shared& s = *shared_;
    s.segment = {};
    s.segment.shmid = -1;
    XImage* image = XShmCreateImage(x, s.visual, unsigned(s.depth), ZPixmap, nullptr, &s.segment, unsigned(width),
                                    unsigned(height));
    if (!image)
        return false;
    if (!takesBackingPixels(*image)) {
        XDestroyImage(image);
        return false;
    }
    s.segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(height), IPC_CREAT | 0600);
    if (s.segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    void* memory = shmat(s.segment.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(s.segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return false;
    }
    s.segment.shmaddr = image->data = static_cast<char*>(memory);
    s.segment.readOnly = False;
    // Errors of earlier requests come in before the handler is swapped; the attach's refusal, if any, before the
    // second sync returns.
    XSync(x, False);
    attachRefused = false;
    const auto previous = XSetErrorHandler(noteRefusal);
    const bool attached = XShmAttach(x, &s.segment) && (XSync(x, False), !attachRefused);
    XSetErrorHandler(previous);
    // Marked for removal at once: the segment goes with the last detach, even if this process dies.
    shmctl(s.segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(s.segment.shmaddr);
        s.segment = {};
        return false;
    }
    s.image = image;
    return true;
}

void SharedMemoryPresenter::dropShared()
{
    if (!shared_ || !shared_->image)
        return;
    Shared& s = *shared_;
    ::Display* x = xDisplayOf(display_);
    XShmDetach(x, &s.segment);
    // The server lets go of the segment before this process does.
    XSync(x, False);
    s.image->data = nullptr;
    XDestroyImage(s.image);
    s.image = nullptr;
    shmdt(s.segment.shmaddr);
    s.segment = {};
}

std::uint8_t* SharedMemoryPresenter::pictureMemory(int width, int height, std::size_t bytesPerRow)
{
    shown_.reset();
    if (!makeShared(width, height))
        return nullptr;
    if (std::size_t(shared_->image->bytes_per_line) != bytesPerRow) {
        dropShared();
        return nullptr;
    }
    return reinterpret_cast<std::uint8_t*>(shared_->image->data);
}

bool SharedMemoryPresenter::take(const std::uint8_t* pixels, std::size_t bytesPerRow, int width, int height,
                                 const std::vector<ca::PixelRect>& damage, const FramePresenter::Placement& placement,
                                 int drawableWidth, int drawableHeight)
{
    pictureRects_.clear();
    blackRects_.clear();
    const ca::PixelRect window{0, 0, drawableWidth, drawableHeight};
    if (!pixels || width <= 0 || height <= 0) {
        blackRects_.push_back(window);
        shown_.reset();
        return true;
    }
    // A picture drawn in the shared memory is put from there; another is copied in.
    const bool inPlace = shared_->image && pixels == reinterpret_cast<const std::uint8_t*>(shared_->image->data);
    if (!inPlace && (!shared_->image || shared_->image->width != width || shared_->image->height != height)) {
        shown_.reset();
        if (!makeShared(width, height))
            return false;
    }
    const Shown here{drawableWidth, drawableHeight, placement};
    if (shown_ == here) {
        for (const ca::PixelRect& r : damage) {
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min(width, r.x + r.width), y1 = std::min(height, r.y + r.height);
            if (x1 > x0 && y1 > y0)
                pictureRects_.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    } else {
        pictureRects_.push_back({0, 0, width, height});
        // The bands of the window around the picture: above, below, left and right of it.
        const int left = placement.x, top = placement.y, right = placement.x + width, bottom = placement.y + height;
        const ca::PixelRect bands[] = {{0, 0, drawableWidth, top},
                                       {0, bottom, drawableWidth, drawableHeight - bottom},
                                       {0, top, left, height},
                                       {right, top, drawableWidth - right, height}};
        for (const ca::PixelRect& band : bands) {
            if (band.width > 0 && band.height > 0)
                blackRects_.push_back(band);
        }
    }
    shown_ = here;
    placement_ = placement;
    if (inPlace)
        return true;
    XImage& image = *shared_->image;
    for (const ca::PixelRect& r : pictureRects_) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            std::memcpy(image.data + std::size_t(y) * std::size_t(image.bytes_per_line) + std::size_t(r.x) * 4,
                        pixels + std::size_t(y) * bytesPerRow + std::size_t(r.x) * 4, std::size_t(r.width) * 4);
        }
    }
    return true;
}

void SharedMemoryPresenter::put()
{
    ::Display* x = xDisplayOf(display_);
    GC gc = static_cast<GC>(gc_);
    for (const ca::PixelRect& r : blackRects_)
        XFillRectangle(x, window_, gc, r.x, r.y, unsigned(r.width), unsigned(r.height));
    for (const ca::PixelRect& r : pictureRects_) {
        XShmPutImage(x, window_, gc, shared_->image, r.x, r.y, placement_.x + r.x, placement_.y + r.y,
                     unsigned(r.width), unsigned(r.height), False);
    }
    // The round trip returns once the server has drawn the requests before it: the picture is on screen and the
    // shared memory free to be written again.
    if (!blackRects_.empty() || !pictureRects_.empty())
        XSync(x, False);
    pictureRects_.clear();
    blackRects_.clear();
}

} // namespace desktop
