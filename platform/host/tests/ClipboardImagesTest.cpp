#include "platform/host/ClipboardImages.h"

#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/host/testing/Xvfb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

// The window system's headers last: they define words such as None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// Another program on the display that pastes the clipboard's PNG, on a thread and a connection of its own: it asks,
// says so once the server has handed the request on to the owner, and waits for the owner's answer.
class Paster {
public:
    explicit Paster(const std::string& display) : display_(XOpenDisplay(display.c_str()))
    {
        if (!display_)
            return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        png_ = XInternAtom(display_, "image/png", False);
        property_ = XInternAtom(display_, "PASTED", False);
    }
    ~Paster()
    {
        if (thread_.joinable())
            thread_.join();
        if (display_) {
            XDestroyWindow(display_, window_);
            XCloseDisplay(display_);
        }
    }
    Paster(const Paster&) = delete;
    Paster& operator=(const Paster&) = delete;

    [[nodiscard]] bool opened() const { return display_ != nullptr; }

    // Asks for the PNG and returns once the server has passed the request on.
    void ask()
    {
        if (thread_.joinable())
            thread_.join();
        answered_ = false;
        asked_ = false;
        answer_.reset();
        thread_ = std::thread([this] {
            XConvertSelection(display_, clipboard_, png_, property_, window_, CurrentTime);
            XSync(display_, False);
            {
                std::lock_guard lock(mutex_);
                asked_ = true;
            }
            changed_.notify_all();
            std::optional<std::vector<std::uint8_t>> answer = waitForAnswer();
            {
                std::lock_guard lock(mutex_);
                answer_ = std::move(answer);
            }
            answered_ = true;
            ns::testing::wakeMain();
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return asked_; });
    }
    [[nodiscard]] bool answered() const { return answered_; }
    // The bytes, or nothing when the owner refused or never answered.
    std::optional<std::vector<std::uint8_t>> answer()
    {
        std::lock_guard lock(mutex_);
        return answer_;
    }

private:
    std::optional<std::vector<std::uint8_t>> waitForAnswer()
    {
        // A liveness bound: an owner that never answers fails the case instead of holding the program.
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            XEvent event;
            if (XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
                if (event.xselection.property == 0)
                    return std::nullopt;
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display_, window_, property_, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                       &count, &after, &data) != Success)
                    return std::nullopt;
                std::vector<std::uint8_t> bytes(data, data + count);
                XFree(data);
                return bytes;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            (void)poll(&fd, 1, int(left.count())); // woken or timed out, the loop looks again
        }
    }

    Display* display_;
    Window window_ = 0;
    Atom clipboard_ = 0, png_ = 0, property_ = 0;
    std::thread thread_;
    std::mutex mutex_; // guards asked_ and answer_
    std::condition_variable changed_;
    bool asked_ = false;
    std::optional<std::vector<std::uint8_t>> answer_;
    std::atomic<bool> answered_{false};
};

// A copy made while another program's paste waits reads that program's request in with its own round trip to the
// server, where the watcher of the connection cannot see it: the request is answered all the same, each time.
TEST(ClipboardImagesTest, APasteThatComesWithTheNextCopyIsAnswered)
{
    desktop::testing::Xvfb server;
    if (server.display().empty())
        GTEST_SKIP() << "no Xvfb here";
    auto clipboard = desktop::ClipboardImages::open(server.display());
    ASSERT_TRUE(clipboard);
    Paster paster(server.display());
    ASSERT_TRUE(paster.opened());
    for (int copy = 0; copy < 8; ++copy) {
        SCOPED_TRACE(copy);
        const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', std::uint8_t(copy)};
        clipboard->offer({ui::PasteboardItem{"public.png", ns::Data(png)}});
        paster.ask();
        const std::vector<std::uint8_t> next{0x89, 'P', 'N', 'G', std::uint8_t(copy + 100)};
        clipboard->offer({ui::PasteboardItem{"public.png", ns::Data(next)}});
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return paster.answered(); }));
        const auto answer = paster.answer();
        ASSERT_TRUE(answer) << "the paste was never answered";
        EXPECT_TRUE(*answer == png || *answer == next) << "the copy it came with, or the one before";
    }
}

} // namespace
