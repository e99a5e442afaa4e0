/*
 * Connects the program's pasteboard to the X11 CLIPBOARD selection for images, in both directions.
 * Reading picks the best offered format, asks the owner to convert it and collects the bytes from
 * a property on a private window. Writing claims the selection and keeps the PNG in memory, then
 * answers other programs' requests as their events arrive. Both directions share one display
 * connection, so events that a read does not want are passed on to the answering side. The install
 * step connects all this to the pasteboard.
 */
#include "platform/host/ClipboardImages.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/host/InputWatcher.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstring>
#include <optional>

#include <poll.h>

// The window system's headers last: they define words such as None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop {

namespace {

// Pairs the name the window system uses for a format with the one the pasteboard uses.
struct Offer {
    const char* mime;
    const char* pasteboardType;
};
// Best first: PNG keeps every pixel.
constexpr Offer kOffers[] = {{"image/png", "public.png"}, {"image/jpeg", "public.jpeg"}, {"image/tiff", "public.tiff"}};

using Deadline = std::chrono::steady_clock::time_point;

} // namespace

struct ClipboardImages::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, incr = 0, property = 0, png = 0;
    // Events of our window that a wait does not take: other programs' requests of what we own.
    std::function<void(const XEvent&)> other;

    ~Connection()
    {
        // The window must go before the connection it belongs to. Either may be missing if opening
        // stopped early.
        if (display) {
            if (window)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    // The next event for our window that `match` accepts, or nothing by the deadline. A transfer from another
    // program is input, not a timed behaviour of ours: the wait is on the machine's steady clock.
    template <class Match> std::optional<XEvent> waitFor(Deadline deadline, Match match)
    {
        for (;;) {
            // Xlib's own queue is emptied before polling, because events it has already read no
            // longer make the socket readable. XPending also flushes requests still waiting to be
            // sent.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.xany.window == window && match(event))
                    return event;
                // Requests from other programs are handled even in the middle of a wait, instead
                // of being lost.
                if (other)
                    other(event);
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // The remainder is cut to whole milliseconds, so 0.4 ms left already counts as the
            // deadline.
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // A signal is no failure: the loop goes round and works out the remaining time again.
            // A poll that times out returns 0 and ends at the check above.
            if (poll(&fd, 1, int(left.count())) < 0 && errno != EINTR)
                return std::nullopt;
        }
    }

    // The whole property, deleted once read; nothing past the ceiling.
    std::optional<std::vector<std::uint8_t>> readProperty(Atom& type)
    {
        std::vector<std::uint8_t> bytes;
        long offset = 0; // in 32-bit units, as Xlib counts
        for (;;) {
            Atom actualType = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // Each pass asks for up to 65536 units of 4 bytes, or 262144 bytes, and leaves the
            // property in place until the last pass is done.
            if (XGetWindowProperty(display, window, property, offset, 1 << 16, False, AnyPropertyType, &actualType,
                                   &format, &count, &after, &data) != Success)
                return std::nullopt;
            type = actualType;
            // Xlib hands 32-bit items over as longs, which take 8 bytes each on 64-bit Linux, so
            // the size in memory differs from the size on the server.
            const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
            const std::size_t size = std::size_t(count) * unit;
            // The bytes still on the server are counted too, so an oversized property is given up
            // before more of it is copied.
            if (bytes.size() + size + after > kLargestTransfer) {
                if (data)
                    XFree(data);
                XDeleteProperty(display, window, property);
                return std::nullopt;
            }
            if (data && size)
                bytes.insert(bytes.end(), data, data + size);
            if (data)
                XFree(data);
            if (after == 0)
                break;
            // The offset follows the server's sizes, not those in memory: 65536 items of format 32
            // advance it by 65536, as do 262144 items of format 8.
            offset += long(count * std::size_t(format / 8) / 4);
        }
        // For an INCR transfer this deletion is also the signal to the sender that it may write
        // the next part.
        XDeleteProperty(display, window, property);
        return bytes;
    }

    // The selection converted to `target`, INCR transfers joined.
    std::optional<std::vector<std::uint8_t>> convert(Atom target, Atom& type)
    {
        // One deadline covers the whole transfer, parts included; it does not start afresh with
        // each part.
        const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMilliseconds);
        // Clears what an earlier, abandoned transfer may have left, so that it is not taken for
        // the new answer.
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        auto notified = waitFor(deadline, [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.selection == clipboard;
        });
        // A zero property is the owner's refusal to convert.
        if (!notified || notified->xselection.property == 0)
            return std::nullopt;
        auto bytes = readProperty(type);
        // With type INCR the value is not picture data, so it is dropped; reading it has deleted
        // the property, which starts the transfer.
        if (!bytes || type != incr)
            return bytes;
        // Parts follow, each announced by a new value of the property; an empty part ends the transfer.
        std::vector<std::uint8_t> whole;
        for (;;) {
            // Deleting the property raises PropertyNotify as well, so the state is checked to wait
            // for new values alone.
            auto part = waitFor(deadline, [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
            });
            if (!part)
                return std::nullopt;
            auto chunk = readProperty(type);
            // The ceiling applies to the sum of the parts, since each could be small enough by
            // itself.
            if (!chunk || whole.size() + chunk->size() > kLargestTransfer)
                return std::nullopt;
            if (chunk->empty())
                return whole;
            whole.insert(whole.end(), chunk->begin(), chunk->end());
        }
    }

    std::vector<Atom> offeredTargets()
    {
        // Without an owner there is nobody to ask, and this returns at once.
        if (XGetSelectionOwner(display, clipboard) == 0)
            return {};
        Atom type = 0;
        auto bytes = convert(targets, type);
        if (!bytes || type != XA_ATOM)
            return {};
        // Atom is an unsigned long, the same width in which Xlib delivered the 32-bit items, so
        // the bytes can be copied straight across.
        std::vector<Atom> atoms(bytes->size() / sizeof(Atom));
        std::memcpy(atoms.data(), bytes->data(), atoms.size() * sizeof(Atom));
        return atoms;
    }

    std::optional<Offer> bestOffer()
    {
        const std::vector<Atom> offered = offeredTargets();
        // The order of kOffers decides, not the owner's: an owner listing JPEG before PNG still
        // yields PNG.
        for (const Offer& offer : kOffers) {
            const Atom atom = XInternAtom(display, offer.mime, False);
            for (Atom a : offered)
                if (a == atom)
                    return offer;
        }
        return std::nullopt;
    }
};

void ClipboardImages::answer(Connection& c, const XEvent& event)
{
    // Another program has taken the clipboard, so the kept picture is no longer the current one
    // and its memory is released.
    if (event.type == SelectionClear && event.xselectionclear.selection == c.clipboard) {
        owning_ = false;
        owned_.clear();
        return;
    }
    if (event.type != SelectionRequest)
        return;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // An old client names no property: the target is the place, as the conventions say.
    const Atom property = request.property ? request.property : request.target;
    // Zero means refusal, and it stays that way unless one of the branches below has written the
    // data.
    reply.property = 0;
    // One property holds what the server takes in one request, less the request's own header.
    const std::size_t largest = std::size_t(XExtendedMaxRequestSize(c.display) ? XExtendedMaxRequestSize(c.display)
                                                                               : XMaxRequestSize(c.display)) *
                                    4 -
                                64;
    if (owning_ && request.selection == c.clipboard) {
        if (request.target == c.targets) {
            // The list names TARGETS itself and PNG, the one format this side can hand over.
            const Atom offered[] = {c.targets, c.png};
            XChangeProperty(c.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.property = property;
        } else if (request.target == c.png && owned_.size() <= largest) {
            // The server counts request sizes in units of 4 bytes, so a maximum of 65535 units
            // leaves 65535 * 4 - 64 = 262076 bytes for a picture.
            XChangeProperty(c.display, request.requestor, property, c.png, 8, PropModeReplace, owned_.data(),
                            int(owned_.size()));
            reply.property = property;
        } else if (request.target == c.png) {
            ns::logWarning("the copied picture is too large to hand over in one piece");
        }
    }
    // The reply goes out for refusals too, otherwise the requester would wait until its own
    // timeout.
    XSendEvent(c.display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(c.display);
}

std::unique_ptr<ClipboardImages> ClipboardImages::open(const std::string& displayName)
{
    auto connection = std::make_unique<Connection>();
    // A null name makes Xlib use the DISPLAY environment variable.
    connection->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!connection->display)
        return nullptr;
    Display* d = connection->display;
    // The window is never mapped; it serves as the address for selections and holds the transfer
    // property.
    connection->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    // Needed for the PropertyNotify events that announce INCR parts; selection events arrive
    // without being selected.
    XSelectInput(d, connection->window, PropertyChangeMask);
    connection->clipboard = XInternAtom(d, "CLIPBOARD", False);
    connection->targets = XInternAtom(d, "TARGETS", False);
    connection->incr = XInternAtom(d, "INCR", False);
    connection->property = XInternAtom(d, "PELLOC_CLIPBOARD_IMAGE", False);
    connection->png = XInternAtom(d, "image/png", False);
    std::unique_ptr<ClipboardImages> reader(new ClipboardImages());
    reader->connection_ = std::move(connection);
    return reader;
}

ClipboardImages::~ClipboardImages()
{
    // The watcher goes first so that it can schedule no further call, then calls already scheduled
    // are cancelled. The pasteboard's callbacks hold this object's address, so they are taken out
    // as well.
    watcher_.reset();
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    if (installed_)
        ui::Pasteboard::generalPasteboard().setSystemImageSource({});
}

std::vector<std::string> ClipboardImages::types()
{
    // While this program owns the clipboard, the answer comes from memory without a round trip
    // through the window system.
    if (owning_)
        return {"public.png"};
    auto offer = connection_->bestOffer();
    if (!offer)
        return {};
    return {offer->pasteboardType};
}

std::vector<ui::PasteboardItem> ClipboardImages::items()
{
    if (owning_)
        return {ui::PasteboardItem{"public.png", ns::Data(owned_)}};
    // The owner is asked again here, since the clipboard may have changed hands since types() was
    // called.
    auto offer = connection_->bestOffer();
    if (!offer)
        return {};
    Atom type = 0;
    auto bytes = connection_->convert(XInternAtom(connection_->display, offer->mime, False), type);
    if (!bytes) {
        ns::logWarning(std::string("The clipboard's ") + offer->mime + " did not arrive whole");
        return {};
    }
    return {ui::PasteboardItem{offer->pasteboardType, ns::Data(std::move(*bytes))}};
}

void ClipboardImages::install()
{
    installed_ = true;
    // Lets a read that is waiting for another program still answer requests for the picture owned
    // here.
    connection_->other = [this](const XEvent& event) { answer(*connection_, event); };
    ui::Pasteboard::generalPasteboard().setSystemImageSource(
        {[this] { return types(); }, [this] { return items(); },
         [this](const std::vector<ui::PasteboardItem>& items) { offer(items); }});
}

void ClipboardImages::offer(const std::vector<ui::PasteboardItem>& items)
{
    Connection& c = *connection_;
    const auto png = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.type == "public.png"; });
    if (png == items.end()) {
        // A copy without a PNG gives up the selection, so that other programs are not handed the
        // previous picture.
        if (owning_)
            XSetSelectionOwner(c.display, c.clipboard, 0, CurrentTime);
        owning_ = false;
        owned_.clear();
        XFlush(c.display);
        return;
    }
    owned_ = png->data.vector();
    XSetSelectionOwner(c.display, c.clipboard, c.window, CurrentTime);
    // XSetSelectionOwner reports no result, so the server is asked who owns the selection now.
    owning_ = XGetSelectionOwner(c.display, c.clipboard) == c.window;
    XFlush(c.display);
    if (!owning_) {
        ns::logWarning("the window system did not give this program the clipboard");
        owned_.clear();
        return;
    }
    // The watcher is created with the first successful claim and reused for later ones.
    if (!watcher_)
        watcher_ = std::make_unique<InputWatcher>(ConnectionNumber(c.display), [this] {
            // The callback just posts serve() to the main thread; the selector carries this
            // object, by which the destructor cancels it.
            ns::RunLoop::performOnMainThread(ns::Selector(this, "clipboardRequests", [this] { serve(); }), false,
                                             ns::RunLoopMode::Common);
        });
    // The owner's round trip above may have read another program's request into Xlib's queue, where the watcher,
    // which waits on the connection itself, never sees it: that program would wait for its answer until it gave up.
    serve();
}

void ClipboardImages::serve()
{
    Connection& c = *connection_;
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        answer(c, event);
    }
    // Rearming comes after the queue is drained, so input already handled here does not wake the
    // watcher again.
    if (watcher_)
        watcher_->rearm();
}

} // namespace desktop
