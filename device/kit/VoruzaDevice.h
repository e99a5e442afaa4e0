#pragma once

#include "platform/graphics/BitmapContext.h"

#include <memory>
#include <optional>

class VoruzaDeviceClipboardViewController;
class VoruzaDevicePenManager;
class VoruzaDevicePenPasteboard;
class VoruzaDeviceStraven;

namespace ui {
class Event;
class Window;
} // namespace ui

// The device kit's facade: one per process, made on first use with its pen manager.
class VoruzaDevice {
public:
    static std::shared_ptr<VoruzaDevice> sharedInstance();
    // The facade when it has been made, else nullptr; the event hooks never make it.
    static std::shared_ptr<VoruzaDevice> sharedInstanceIfMade();
    // Drops the facade, so the next sharedInstance() is a fresh kit.
    static void resetForTesting();

    // Starts the kit with the application's first window, kept for its overlay interface.
    static void start();
    static bool isStarted();
    // Touch events go to the pen manager's plug-ins before and after the application dispatches them.
    static void preSendEvent(ui::Event& event);
    static void postSendEvent(ui::Event& event);

    VoruzaDevice();
    ~VoruzaDevice();

    const std::shared_ptr<VoruzaDevicePenManager>& penManager() const { return penManager_; }
    // The ruler controller, the pen pasteboard and the clipboard browser: none until their kits are part
    // of the device kit; tests set stand-ins.
    std::shared_ptr<VoruzaDeviceStraven> straven() const { return straven_; }
    void setStraven(std::shared_ptr<VoruzaDeviceStraven> straven) { straven_ = std::move(straven); }
    std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard() const { return pasteboard_; }
    void setPasteboard(std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard) { pasteboard_ = std::move(pasteboard); }
    std::shared_ptr<VoruzaDeviceClipboardViewController> clipboardViewController() const { return clipboard_; }
    void setClipboardViewController(std::shared_ptr<VoruzaDeviceClipboardViewController> clipboard)
    {
        clipboard_ = std::move(clipboard);
    }
    std::shared_ptr<ui::Window> window() const { return window_.lock(); }

    const std::optional<cg::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(const cg::Color& color) { accentColor_ = color; }

private:
    std::shared_ptr<VoruzaDevicePenManager> penManager_;
    std::weak_ptr<ui::Window> window_;
    bool started_ = false;
    std::optional<cg::Color> accentColor_;
    std::shared_ptr<VoruzaDeviceStraven> straven_;
    std::shared_ptr<VoruzaDevicePenPasteboard> pasteboard_;
    std::shared_ptr<VoruzaDeviceClipboardViewController> clipboard_;
};
