/*
 * Gives pen listeners callbacks with empty bodies, so a listener overrides just the events it
 * needs and the rest do nothing. The manager holds registered listeners weakly, so something else
 * must keep them alive.
 */
#pragma once

namespace ui {
class Touch;
}

// Pen events, delivered on the main thread; every operation is optional.
class VoruzaDevicePenManagerDelegate {
public:
    virtual ~VoruzaDevicePenManagerDelegate() = default;

    virtual void penManagerDidConnectPen() {}
    virtual void penManagerDidExchangePens() {}
    virtual void penManagerDidDisconnectPen() {}
    virtual void penDidChangeBatteryLevel(unsigned long /*level*/) {}
    virtual void penPalmRejectionChanged(bool) {}
    virtual void penWritingStyleChanged(unsigned long /*style*/) {}
    virtual void penPressureChanged(double) {}
    // The button is signed here, though plug-ins report it as unsigned long; an override must
    // repeat these parameter types exactly, or it merely hides this one.
    virtual void penButtonDown(long /*button*/, double /*withTimestamp*/) {}
    virtual void penButtonUp(long /*button*/, double /*withTimestamp*/) {}
    virtual void penTouchTypeChangedForTouch(const ui::Touch*, unsigned long /*withOldTouchType*/,
                                             unsigned long /*withNewTouchType*/)
    {
    }
    virtual void penButtonSingleClick(long, double) {}
    virtual void penButtonDoubleClick(long, double) {}
    virtual void penButtonTripleClick(long, double) {}
    virtual void penButtonQuadClick(long, double) {}
    virtual void penButtonLongClick(long, double) {}
};
