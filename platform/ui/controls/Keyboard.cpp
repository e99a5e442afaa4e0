#include "platform/ui/controls/Keyboard.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/Screen.h"

#include <chrono>

namespace ui {

const char* const KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
const char* const KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
const char* const KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
const char* const KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
const char* const KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
const char* const KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

namespace {

constexpr double kDuration = 0.25;
constexpr long kCurve = 7;

double gHeight = 0;
bool gShown = false;

ns::Value frameValue(const Rect& r)
{
    return ns::Array::create({r.minX(), r.minY(), r.width(), r.height()});
}

// Below the screen when hidden, along its bottom when shown.
Rect frame(bool shown)
{
    const Rect screen = Screen::mainScreen()->bounds();
    const double h = gHeight;
    return Rect(screen.minX(), screen.maxY() - (shown ? h : 0), screen.width(), h);
}

void post(bool showing)
{
    auto info = ns::Dictionary::create({
        {KeyboardFrameBeginUserInfoKey, frameValue(frame(!showing))},
        {KeyboardFrameEndUserInfoKey, frameValue(frame(showing))},
        {KeyboardAnimationDurationUserInfoKey, kDuration},
        {KeyboardAnimationCurveUserInfoKey, kCurve},
    });
    auto& center = ns::NotificationCenter::defaultCenter();
    center.postNotificationName(showing ? KeyboardWillShowNotification : KeyboardWillHideNotification, nullptr, info);
    ns::Timer::scheduledTimer(std::chrono::milliseconds(250), false, [showing, info](ns::Timer&) {
        ns::NotificationCenter::defaultCenter().postNotificationName(
            showing ? KeyboardDidShowNotification : KeyboardDidHideNotification, nullptr, info);
    });
}

} // namespace

Rect keyboardFrame(const ns::Dictionary& userInfo, const std::string& key)
{
    const ns::Value& v = userInfo.objectForKey(key);
    if (!v.isArray() || v.array()->count() != 4) {
        return {};
    }
    const auto& a = *v.array();
    return Rect(a[0].doubleValue(), a[1].doubleValue(), a[2].doubleValue(), a[3].doubleValue());
}

namespace keyboard {

double height()
{
    return gHeight;
}

void setHeight(double height)
{
    gHeight = height;
}

bool isShown()
{
    return gShown;
}

void show()
{
    if (gShown) {
        return;
    }
    gShown = true;
    post(true);
}

void hide()
{
    if (!gShown) {
        return;
    }
    gShown = false;
    post(false);
}

} // namespace keyboard

} // namespace ui
