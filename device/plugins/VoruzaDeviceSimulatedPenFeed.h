#pragma once

#include <memory>

class VoruzaDeviceSimulatedPenPlugin;

// What the desktop host hands the simulated pen: the machine's model identifier, the pointer buttons and
// keys that stand for the pen's two buttons, and the key that switches the pen on and off.
class VoruzaDeviceSimulatedPenFeed {
public:
    // A desktop model of ours that the stylus layer's Bluetooth-pen rule accepts, so the maker's brand
    // is supported and this plug-in serves it. Headless runs keep `uname -m`.
    static constexpr const char* kDesktopModelIdentifier = "PellocDesktop1,1";
    // The keys of ours for the pen's buttons 1 and 2.
    static constexpr char kPenButton1Key = '[';
    static constexpr char kPenButton2Key = ']';
    // A mouse's touches carry no force, so they never bring the pen as a pressing tip does: this key
    // connects it, as switching a pen on would, and disconnects it again.
    static constexpr char kConnectKey = '\\';

    // Where a tablet's side buttons arrive: the middle (2) and right (3) pointer buttons, and our keys.
    enum class Input { MouseButton2, MouseButton3, PenButton1Key, PenButton2Key, ConnectKey };

    // Without a plug-in the feed presses the one the kit's pen manager made from the factory entry.
    explicit VoruzaDeviceSimulatedPenFeed(std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin = nullptr)
        : plugin_(std::move(plugin))
    {
    }

    // Sets the device settings' model identifier to kDesktopModelIdentifier.
    static void useDesktopModelIdentifier();
    // The pen button an input stands for: 1 or 2, and 0 for the connect key.
    static long penButtonFor(Input input);

    // One press or release of an input; the stylus layer acts on a button only while this pen is the
    // active stylus. A press of the connect key connects the pen, or disconnects it when it is connected.
    void input(Input input, bool pressed);

    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin() const;

private:
    std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> plugin_;
};
