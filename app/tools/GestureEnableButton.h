/*
 * Declares a button that tracks two things side by side: the gesture state last read from the
 * stylus manager, and the press in progress. The first drives which of two stacked pictures shows;
 * the second combines a tap timer with the state remembered at touch down. A message label with
 * its own timer reports the outcome.
 */
#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <memory>
#include <string>

namespace ns {
class Timer;
}

// The palm-rejection switch beside the drawing screen, shown while a pen is connected: a tap turns palm
// rejection off or on and names the new state beside the button; holding it lifts palm rejection while held.
class GestureEnableButton : public ui::Button {
public:
    // A press released before this many seconds is a tap; a longer one is a hold.
    static constexpr double kTapSeconds = 0.5;
    static constexpr double kMessageDelay = 0.2;
    static constexpr double kMessageGap = 20;

    enum class WritingSide { Left, Right };
    static std::shared_ptr<GestureEnableButton> initWithFrame(const ui::Rect& frame, WritingSide side);
    ~GestureEnableButton() override;
    const char* className() const override { return "GestureEnableButton"; }

    bool isPenWritingStyleRight() const { return right_; }
    void setIsPenWritingStyleRight(WritingSide side);
    void refreshState();
    bool isGesturesEnabled() const { return gesturesEnabled_; }
    // Changes the field alone, not palm rejection or the pictures; the next refreshState
    // overwrites it.
    void setIsGesturesEnabled(bool enabled) { gesturesEnabled_ = enabled; }
    bool gesturesEnabledOnTouchDown() const { return gesturesEnabledOnTouchDown_; }
    void setGesturesEnabledOnTouchDown(bool enabled) { gesturesEnabledOnTouchDown_ = enabled; }

    const std::shared_ptr<ui::ImageView>& activeView() const { return activeView_; }
    const std::shared_ptr<ui::ImageView>& inactiveView() const { return inactiveView_; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return messageLabel_; }

    void touchDown();
    void touchUp();
    void tapTimerFinished();
    void showMessageAndFade(const std::string& key);
    void fadeAndHideMessage();

protected:
    friend class ui::View;
    GestureEnableButton() = default;

private:
    void createGestureEnableButton();
    void createMessageLabel();
    void positionUI();
    void positionMessageLabel();
    static void enableGestures();
    static void disableGestures();

    std::shared_ptr<ui::ImageView> activeView_;
    std::shared_ptr<ui::ImageView> inactiveView_;
    std::shared_ptr<ui::Label> messageLabel_;
    // Delays the message's fade in; null once the fade has begun.
    std::shared_ptr<ns::Timer> messageTimer_;
    // Runs only while a press can still be a tap.
    std::shared_ptr<ns::Timer> tapTimer_;
    // The opposite of palm rejection, as of the last refreshState.
    bool gesturesEnabled_ = false;
    bool right_ = true;
    // Decides which way a tap toggles, since touch down itself already enables gestures.
    bool gesturesEnabledOnTouchDown_ = false;
};
