#pragma once

#include "platform/ca/Compositor.h"
#include "platform/host/EventPump.h"
#include "platform/host/FramePresenter.h"
#include "platform/ui/kernel/Geometry.h"

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;

namespace cg {
class Image;
}

namespace ns {
class Timer;
}

namespace desktop {

class ClipboardImages;
class ContextThread;
class InputWatcher;
class SharedMemoryPresenter;

// Which EGL display the window's surface is made on.
enum class HostDisplay {
    // One of the host's own, let go with it: for a process whose GL outlives the window (a test's next window may
    // be on another X server).
    Own,
    // The engine's display, made the window system's before the engine's first context, so that one GL stack
    // serves the engine and the window for the process's life; the host's own where the engine's started already.
    SharedWithEngine,
};

// How a frame's picture reaches the window. The engine's GL drawing reaches it as pixels in the composited
// picture, so the window's GL surface shows nothing the picture lacks.
enum class PresentPath {
    // The changed rectangles of the picture put straight into the X window from memory shared with the server:
    // where the display's swap takes no damage and would send the whole window through the connection.
    SharedMemory,
    // Uploaded into the window's GL surface (what changed), drawn and swapped (with the damage where the display
    // takes it): off X, where the server shares no memory, or where the swap takes the damage.
    GLSwap,
};

// The application on a desktop: one SDL window, 1024 x 768 points at first and resizable down to 640 x 480,
// showing the interface scaled uniformly to it (laid out for a screen whose shorter side is 768 points and whose
// longer side follows the window's proportions, never below 1024; drawn at the window's pixels),
// with its own GLES 3 context and EGL surface on the window, current on a thread of the host's own (the engine renders
// apart, in its own contexts, on the same display or a headless one: HostDisplay; frames cross as pixels). Nothing runs
// on a timer: input wakes the main run loop as it comes (a watcher thread waits on the window system's connection), and
// a frame is presented, at most 60 times a second, when the key window's layers changed, the window was exposed, or a
// display link runs; a frame that shows what new input changed goes up as soon as the change is there. Each presented
// frame is one frame of the display links. While none of that happens the program sleeps. Main thread only.
class DesktopHost {
public:
    static constexpr int kWindowWidth = 1024;
    static constexpr int kWindowHeight = 768;
    static constexpr int kMinimumWidth = 640;
    static constexpr int kMinimumHeight = 480;

    // Starts SDL's video, opens the window and its context and sets the screen's bounds and scale. Empty,
    // with the reason in `failure`, when there is no display to open a window on.
    static std::unique_ptr<DesktopHost> start(std::string* failure = nullptr, HostDisplay display = HostDisplay::Own);
    // The same start in two steps, so that a program's own start-up runs while the window's GL driver loads: the
    // window, with the screen's bounds and scale, and then its context and the frames. Until finishStart() has
    // answered true nothing is drawn; a host whose finish failed is to be let go, with the reason in `failure`.
    static std::unique_ptr<DesktopHost> openWindow(std::string* failure, HostDisplay display);
    // Starts making the window's context, on X on a thread of its own (nothing of it needs the main thread once the
    // window's X handles are read), so that the program's launch runs while the GL driver loads and the host's shader
    // builds; finishStart() waits for it. Elsewhere finishStart() makes it. Main thread.
    void beginFinish();
    [[nodiscard]] bool finishStart(std::string* failure);
    // Starts making what a start with HostDisplay::SharedWithEngine opens first and needs nothing of the window: the
    // engine's display on the window system, whose GL driver loads meanwhile. For a program's first steps, before
    // any GL; a start that was not prepared makes it itself.
    static void prepare();
    // Whether a start will look for a window system at all: one is named (DISPLAY, WAYLAND_DISPLAY) or SDL's video
    // driver is chosen. Without, a start fails at once, without starting SDL.
    [[nodiscard]] static bool windowSystemNamed();
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    EventPump& events() { return pump_; }
    void setOtherInputHandler(OtherInputHandler handler) { pump_.touches().setOtherInputHandler(std::move(handler)); }

    // Events, then a frame when one is wanted, then the next frame asked for when more are wanted.
    void tick();
    // Brings the picture of the windows up to date and, when any of it changed or the window was exposed,
    // uploads what changed, draws and swaps.
    void presentFrame();
    // The two halves of a frame: the visible windows over the key window's area brought up to date in the
    // host's backing picture (the pixels redrawn; none without a window), and the picture on the screen, of
    // which `damage` is uploaded.
    std::vector<ca::PixelRect> composite();
    void present(const std::vector<ca::PixelRect>& damage);
    std::uint64_t framesPresented() const { return frames_; }
    // The window's pixels to one of its points (the interface's own scale is the screen's).
    double density() const { return density_; }
    // The GL version string of the host's context.
    const std::string& glVersion() const { return glVersion_; }
    PresentPath presentPath() const { return path_; }

private:
    DesktopHost() = default;
    [[nodiscard]] bool open(HostDisplay display, std::string& failure);
    // What the window's EGL surface is made for, read from SDL's connection on the main thread.
    struct WindowTarget {
        unsigned long window = 0; // the X window
        unsigned long visual = 0; // its visual's id
        std::string server;       // the X display's name, for a connection of the host's own
    };
    // The window's EGL surface and context, on X; SDL's GL context elsewhere; then the frames.
    [[nodiscard]] bool openContext(std::string& failure);
    [[nodiscard]] bool readWindowTarget(WindowTarget& target, std::string& failure);
    // The window's surface on X (`target`), its context's thread and the host's shader: no SDL and nothing of
    // SDL's connection, so it runs on any one thread.
    [[nodiscard]] bool makeContext(const std::optional<WindowTarget>& target, std::string& failure);
    [[nodiscard]] bool openWindowSurface(HostDisplay display, const WindowTarget& target, std::string& failure);
    [[nodiscard]] bool openSdlContext(std::string& failure);
    // Takes the shared memory path where the display offers it and its swap takes no damage; says which in a
    // debug line.
    void choosePresentPath();
    // Where in the drawable the picture goes for a window laid out for `host`, showing `part` of it.
    std::optional<FramePresenter::Placement> placementFor(const ui::Size& host, const ui::Rect& part) const;
    // Uploads `damage` of the picture, draws it in `part` of a window laid out for `host` and swaps; on the
    // context's thread, while the main thread waits.
    void draw(const std::vector<ca::PixelRect>& damage, const ui::Size& host, const ui::Rect& part);
    void watchInput();
    void inputArrived();
    bool frameWanted();
    void scheduleFrame();
    void pumpInput();
    void noteLatency(double swapped);

    SDL_Window* window_ = nullptr;
    // Where the window's context is made, as the window's opening found it.
    bool onX_ = false;
    // SDL_Init was called, so SDL_Quit is owed: a start that failed before it never loads SDL at all.
    bool sdlStarted_ = false;
    HostDisplay displayChoice_ = HostDisplay::Own;
    // The window's EGL display, surface and context (EGL's handles, kept untyped out of this header).
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    // SDL's context where SDL made the GL (not on X): SDL deletes it.
    void* sdlContext_ = nullptr;
    // The host's own display and its X connection, let go with the host.
    bool ownsDisplay_ = false;
    // The engine's display being made on the window system while SDL starts, taken by the window's surface.
    std::future<void*> sharedDisplay_;
    // The window's context being made on a thread of its own (beginFinish): what went wrong, empty when it is made.
    // The members it makes are read only once it has been waited for.
    std::future<std::string> contextMade_;
    void* ownConnection_ = nullptr;
    // The thread the window's context is current on; every GL call of the host's is made there.
    std::unique_ptr<ContextThread> contextThread_;
    // Made, used and deleted on the context's thread.
    std::unique_ptr<FramePresenter> presenter_;
    // The windows' picture, kept between frames and redrawn where the layers change.
    ca::Backing backing_;
    bool hasPicture_ = false;
    // The display's swap that takes the damage, when it offers one.
    void* swapWithDamage_ = nullptr;
    PresentPath path_ = PresentPath::GLSwap;
    // On the shared memory path; main thread only (it uses SDL's connection).
    std::unique_ptr<SharedMemoryPresenter> sharedMemory_;
    // Where the last frame drew the picture, while the window's surface keeps it between swaps: the next
    // frame at the same place draws only what changed.
    struct KeptPicture {
        int drawableWidth = 0, drawableHeight = 0;
        FramePresenter::Placement placement;
        bool operator==(const KeptPicture&) const = default;
    };
    std::optional<KeptPicture> kept_;
    EventPump pump_;
    std::unique_ptr<InputWatcher> watcher_;
    std::unique_ptr<ClipboardImages> clipboardImages_;
    // Only where the window system's connection cannot be watched (not X11): events are polled.
    std::shared_ptr<ns::Timer> pollTimer_;
    bool frameScheduled_ = false;
    // The scheduled frame waits for its slot.
    bool frameDelayed_ = false;
    double lastFrame_ = -1;
    // The oldest input the screen has not shown yet, for the latency line: its stamp, when the pump that
    // delivered it began and ended, the layers' change count before it and the touch events sent by then.
    struct UnshownInput {
        double stamp, pumped, handled;
        std::uint64_t change, sent;
    };
    std::optional<UnshownInput> unshown_;
    // The last frame's stages: composite begun and done, picture drawn, swapped.
    double composing_ = 0, composed_ = 0, drawn_ = 0;
    int drawableWidth_ = 0;
    int drawableHeight_ = 0;
    double density_ = 1;
    std::uint64_t frames_ = 0;
    std::uint64_t swapped_ = 0;
    std::uint64_t lastChange_ = 0;
    std::string glVersion_;
};

} // namespace desktop
