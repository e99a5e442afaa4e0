#include "platform/host/ClipboardImages.h"

#include "platform/foundation/Log.h"

#include <chrono>
#include <cstring>
#include <optional>

#include <poll.h>

// The window system's headers last: they define words such as None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop {

namespace {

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
    Atom clipboard = 0, targets = 0, incr = 0, property = 0;

    ~Connection()
    {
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
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.xany.window == window && match(event))
                    return event;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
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
            if (XGetWindowProperty(display, window, property, offset, 1 << 16, False, AnyPropertyType, &actualType,
                                   &format, &count, &after, &data) != Success)
                return std::nullopt;
            type = actualType;
            const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
            const std::size_t size = std::size_t(count) * unit;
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
            offset += long(count * std::size_t(format / 8) / 4);
        }
        XDeleteProperty(display, window, property);
        return bytes;
    }

    // The selection converted to `target`, INCR transfers joined.
    std::optional<std::vector<std::uint8_t>> convert(Atom target, Atom& type)
    {
        const Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMilliseconds);
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        auto notified = waitFor(deadline, [&](const XEvent& e) {
            return e.type == SelectionNotify && e.xselection.selection == clipboard;
        });
        if (!notified || notified->xselection.property == 0)
            return std::nullopt;
        auto bytes = readProperty(type);
        if (!bytes || type != incr)
            return bytes;
        // Parts follow, each announced by a new value of the property; an empty part ends the transfer.
        std::vector<std::uint8_t> whole;
        for (;;) {
            auto part = waitFor(deadline, [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.atom == property &&
                       e.xproperty.state == PropertyNewValue;
            });
            if (!part)
                return std::nullopt;
            auto chunk = readProperty(type);
            if (!chunk || whole.size() + chunk->size() > kLargestTransfer)
                return std::nullopt;
            if (chunk->empty())
                return whole;
            whole.insert(whole.end(), chunk->begin(), chunk->end());
        }
    }

    std::vector<Atom> offeredTargets()
    {
        if (XGetSelectionOwner(display, clipboard) == 0)
            return {};
        Atom type = 0;
        auto bytes = convert(targets, type);
        if (!bytes || type != XA_ATOM)
            return {};
        std::vector<Atom> atoms(bytes->size() / sizeof(Atom));
        std::memcpy(atoms.data(), bytes->data(), atoms.size() * sizeof(Atom));
        return atoms;
    }

    std::optional<Offer> bestOffer()
    {
        const std::vector<Atom> offered = offeredTargets();
        for (const Offer& offer : kOffers) {
            const Atom atom = XInternAtom(display, offer.mime, False);
            for (Atom a : offered)
                if (a == atom)
                    return offer;
        }
        return std::nullopt;
    }
};

std::unique_ptr<ClipboardImages> ClipboardImages::open(const std::string& displayName)
{
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!connection->display)
        return nullptr;
    Display* d = connection->display;
    connection->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, connection->window, PropertyChangeMask);
    connection->clipboard = XInternAtom(d, "CLIPBOARD", False);
    connection->targets = XInternAtom(d, "TARGETS", False);
    connection->incr = XInternAtom(d, "INCR", False);
    connection->property = XInternAtom(d, "PELLOC_CLIPBOARD_IMAGE", False);
    std::unique_ptr<ClipboardImages> reader(new ClipboardImages());
    reader->connection_ = std::move(connection);
    return reader;
}

ClipboardImages::~ClipboardImages()
{
    if (installed_)
        ui::Pasteboard::generalPasteboard().setSystemImageSource({});
}

std::vector<std::string> ClipboardImages::types()
{
    auto offer = connection_->bestOffer();
    if (!offer)
        return {};
    return {offer->pasteboardType};
}

std::vector<ui::PasteboardItem> ClipboardImages::items()
{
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
    ui::Pasteboard::generalPasteboard().setSystemImageSource({[this] { return types(); }, [this] { return items(); }});
}

} // namespace desktop
