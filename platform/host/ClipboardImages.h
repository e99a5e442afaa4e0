#pragma once

#include "platform/ui/system/Pasteboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

union _XEvent; // the window system's event, kept out of this header

namespace desktop {

class InputWatcher;

// Pictures on the window system's CLIPBOARD selection, which SDL's clipboard (text only) does not carry: asked
// for "image/png", "image/jpeg" or "image/tiff" after the owner's TARGETS, over a connection of its own to the
// window's display, through an unmapped window of its own (so no event meant for SDL is taken). Transfers may
// come in INCR parts; more than 64 MiB, or no answer within 2 s, gives nothing. A picture this process copies
// is offered there as "image/png" (whole, in one property, up to what the server takes in one request) until
// another program takes the clipboard. Main thread.
class ClipboardImages {
public:
    static constexpr std::size_t kLargestTransfer = 64u << 20;
    static constexpr int kTimeoutMilliseconds = 2000;

    // Null when the display cannot be opened.
    static std::unique_ptr<ClipboardImages> open(const std::string& displayName);
    ~ClipboardImages();
    ClipboardImages(const ClipboardImages&) = delete;
    ClipboardImages& operator=(const ClipboardImages&) = delete;

    // The image types the owner offers, as pasteboard types ("public.png" …), best first.
    std::vector<std::string> types();
    // The best image the owner offers, as one item; none when there is none or it does not arrive whole.
    std::vector<ui::PasteboardItem> items();
    // Hands both to the general pasteboard until this reader goes, and takes what it copies.
    void install();
    // Owns the clipboard with the PNG among the items; none gives it up.
    void offer(const std::vector<ui::PasteboardItem>& items);
    // Answers the other programs' requests that came meanwhile.
    void serve();

private:
    ClipboardImages() = default;
    struct Connection;
    void answer(Connection& connection, const ::_XEvent& event);
    std::unique_ptr<Connection> connection_;
    bool installed_ = false;
    std::vector<std::uint8_t> owned_; // the PNG offered while this process owns the clipboard
    bool owning_ = false;
    std::unique_ptr<InputWatcher> watcher_;
};

} // namespace desktop
