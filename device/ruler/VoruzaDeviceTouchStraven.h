#pragma once

#include "device/ruler/VoruzaDeviceStravenGestureRecognizer.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <memory>
#include <vector>

namespace ui {
class ImageView;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
class Touch;
class View;
} // namespace ui

class VoruzaDeviceStraven;
class VoruzaDeviceTouchStraven;

extern const char* const VoruzaDeviceTouchStravenTurnedOn;
extern const char* const VoruzaDeviceTouchStravenTurnedOff;

// What the on-screen ruler tells its host (the drawing tool bar). Every call is optional.
class VoruzaDeviceTouchStravenDelegate {
public:
    virtual ~VoruzaDeviceTouchStravenDelegate() = default;
    virtual void touchStravenDidTurnOn(VoruzaDeviceTouchStraven&) {}
    virtual void touchStravenDidTurnOff(VoruzaDeviceTouchStraven&) {}
    virtual void touchStravenChangedPosition(VoruzaDeviceTouchStraven&) {}
};

// The on-screen stand-in for the ruler device: two rings whose midpoint and direction place the ruler view.
// Dragging one ring drags both, holding one while dragging the other turns and stretches the ruler, and a tap
// on a ring steps through the pack's shapes.
class VoruzaDeviceTouchStraven : public ui::GestureRecognizerDelegate,
                                 public std::enable_shared_from_this<VoruzaDeviceTouchStraven> {
public:
    // The controller it places the ruler view for.
    static std::shared_ptr<VoruzaDeviceTouchStraven> create(std::weak_ptr<VoruzaDeviceStraven> straven);
    ~VoruzaDeviceTouchStraven() override;

    bool touchStravenOn() const { return touchStravenOn_; }
    void setTouchStravenOn(bool on);
    std::shared_ptr<VoruzaDeviceTouchStravenDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaDeviceTouchStravenDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ui::View> presentationView() const { return presentationView_.lock(); }
    std::shared_ptr<ui::View> gestureView() const { return gestureView_.lock(); }
    const std::shared_ptr<ui::ImageView>& touchStravenTouchRingOne() const { return ringOne_; }
    const std::shared_ptr<ui::ImageView>& touchStravenTouchRingTwo() const { return ringTwo_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& touchStravenPanOne() const { return panOne_; }
    const std::shared_ptr<ui::PanGestureRecognizer>& touchStravenPanTwo() const { return panTwo_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& touchStravenTapOne() const { return tapOne_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& touchStravenTapTwo() const { return tapTwo_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& touchStravenLongPressOne() const { return longPressOne_; }
    const std::shared_ptr<ui::LongPressGestureRecognizer>& touchStravenLongPressTwo() const { return longPressTwo_; }

    void addTouchStravenToGestureView(const std::shared_ptr<ui::View>& gestureView,
                                      const std::shared_ptr<ui::View>& andPresentationView);
    void removeTouchStravenFromViews();
    void turnTouchStravenOn();
    void turnTouchStravenOff();
    void positionAndShowTouchStraven();
    void setTouchStravenRingOneCenter(cg::Point ringOne, cg::Point ringTwoCenter);
    bool touchIsOnTouchStravenRings(const ui::Touch& touch) const;
    static cg::Point confinePoint(cg::Point point, const cg::Rect& toBoundingRect, double withBorder);
    void cancelAllGesturesExeptGestures(const std::vector<const ui::GestureRecognizer*>& gestures);
    // The accent colour lightened: 0.78 of each component plus 0.22.
    static cg::Color lightenedAccentColor();
    void updateAccentColor();

    // Its answers to the ruler detection: its own drags and presses are never cancelled by a detection, and no
    // detection begins while one runs.
    bool stravenGestureShouldCancelGestureForPotentialDetection(VoruzaDeviceStravenGestureRecognizer&,
                                                                ui::GestureRecognizer& other) const;
    bool stravenGestureShouldCancelGestureForConfirmedDetection(VoruzaDeviceStravenGestureRecognizer&,
                                                                ui::GestureRecognizer& other) const;
    bool stravenGestureShouldBegin(VoruzaDeviceStravenGestureRecognizer&) const;

    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, ui::Touch& touch) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        return true;
    }

protected:
    explicit VoruzaDeviceTouchStraven(std::weak_ptr<VoruzaDeviceStraven> straven) : straven_(std::move(straven)) {}

private:
    enum class Ring { One, Two };
    void handlePan(ui::GestureRecognizer& recognizer, Ring ring);
    void handleTap(Ring ring);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    bool reorientForSwitchAwayFromLine();
    void switchShapeForTapOnRing(Ring ring);
    void highlight(ui::ImageView& ring);
    bool isOwnPanOrPress(const ui::GestureRecognizer& recognizer) const;
    bool ringContains(const ui::ImageView& ring, const ui::Touch& touch) const;

    std::weak_ptr<VoruzaDeviceStraven> straven_;
    bool touchStravenOn_ = false;
    std::weak_ptr<VoruzaDeviceTouchStravenDelegate> delegate_;
    std::weak_ptr<ui::View> presentationView_, gestureView_;
    std::shared_ptr<ui::ImageView> ringOne_, ringTwo_;
    std::shared_ptr<ui::PanGestureRecognizer> panOne_, panTwo_;
    std::shared_ptr<ui::TapGestureRecognizer> tapOne_, tapTwo_;
    std::shared_ptr<ui::LongPressGestureRecognizer> longPressOne_, longPressTwo_;
};

// The tool bar's ruler switch: selected while the on-screen ruler is on, tinted with the accent colour.
class VoruzaDeviceTouchStravenButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaDeviceTouchStravenButton> touchStravenButton();
    ~VoruzaDeviceTouchStravenButton() override;
    const char* className() const override { return "VoruzaDeviceTouchStravenButton"; }
    void updateAccentColor();
    // Every button alive takes the accent colour anew.
    static void updateAccentColorOfAllButtons();

protected:
    friend class ui::View;
    VoruzaDeviceTouchStravenButton() = default;
};
