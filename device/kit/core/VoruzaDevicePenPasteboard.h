#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDevicePenPasteboard;
class VoruzaDevicePenPasteboardItem;
namespace ui {
class View;
}

// Actions are 0 copy and 1 paste; the type is 1 for the cloud clipboard, anything else the local one.
// The pasteboard calls these from a background queue.
class VoruzaDevicePenPasteboardDelegate {
public:
    virtual ~VoruzaDevicePenPasteboardDelegate() = default;
    virtual bool pasteboard(VoruzaDevicePenPasteboard&, long canPerformAction, cg::Point atPosition,
                            const ui::View* inView) = 0;
    // The item to store, or none.
    virtual std::shared_ptr<VoruzaDevicePenPasteboardItem> pasteboardWillPerformCopyAction(VoruzaDevicePenPasteboard&,
                                                                                           cg::Point atPosition,
                                                                                           const ui::View* inView,
                                                                                           long type) = 0;
    // The media type to fetch.
    virtual std::string pasteboardWillPerformPasteAction(VoruzaDevicePenPasteboard&, cg::Point atPosition,
                                                         const ui::View* inView, long type,
                                                         const std::string& mediaType) = 0;
    virtual void
    pasteboardDidFinishPerformAction(VoruzaDevicePenPasteboard&, long action, cg::Point atPosition,
                                     const ui::View* inView, long type,
                                     const std::shared_ptr<VoruzaDevicePenPasteboardItem>& clipboardItem) = 0;
    virtual void pasteboardDidFailToPerformAction(VoruzaDevicePenPasteboard&, long action,
                                                  const ns::ErrorPtr& withError, long type) = 0;
};

// The pen's copy and paste. The device kit makes the real one with the pen; none is made here.
class VoruzaDevicePenPasteboard {
public:
    virtual ~VoruzaDevicePenPasteboard() = default;
    std::shared_ptr<VoruzaDevicePenPasteboardDelegate> pasteboardDelegate() const { return delegate_.lock(); }
    virtual void setPasteboardDelegate(std::weak_ptr<VoruzaDevicePenPasteboardDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    // The views that take pen input, and the copy-and-paste gestures on them; the real pasteboard acts on
    // them when the cloud and the pen support the clipboard.
    virtual void registerViewWithPasteboard(const std::shared_ptr<ui::View>&) {}
    virtual void unregisterViewWithPasteboard(const std::shared_ptr<ui::View>&) {}
    virtual void registerGestureRecognizers() {}
    virtual void unregisterGestureRecognizers() {}

private:
    std::weak_ptr<VoruzaDevicePenPasteboardDelegate> delegate_;
};

class VoruzaDeviceClipboardDelegate {
public:
    virtual ~VoruzaDeviceClipboardDelegate() = default;
    virtual void clipboardItemSelected(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item) = 0;
};

// The pen clipboard browser; it tells its delegate of the item the user picks.
class VoruzaDeviceClipboardViewController {
public:
    virtual ~VoruzaDeviceClipboardViewController() = default;
    std::shared_ptr<VoruzaDeviceClipboardDelegate> clipboardDelegate() const { return delegate_.lock(); }
    virtual void setClipboardDelegate(std::weak_ptr<VoruzaDeviceClipboardDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // A new clipboard service for the kit's current cloud.
    virtual void resetService() {}

private:
    std::weak_ptr<VoruzaDeviceClipboardDelegate> delegate_;
};
