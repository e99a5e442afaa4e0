#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/Geometry.h"

#include <string>

namespace ui {

class View;

// Posted as a text field begins and ends editing. The user info holds the begin and end frames in screen
// coordinates (as arrays of x, y, width, height), the duration (0.25 s) and the curve (7).
extern const char* const KeyboardWillShowNotification;
extern const char* const KeyboardDidShowNotification;
extern const char* const KeyboardWillHideNotification;
extern const char* const KeyboardDidHideNotification;
extern const char* const KeyboardFrameBeginUserInfoKey;
extern const char* const KeyboardFrameEndUserInfoKey;
extern const char* const KeyboardAnimationDurationUserInfoKey;
extern const char* const KeyboardAnimationCurveUserInfoKey;

// A frame kept in a keyboard notice's user info.
Rect keyboardFrame(const ns::Dictionary& userInfo, const std::string& key);

namespace keyboard {
// The on-screen keyboard's height: 0 for the desktop's hardware keyboard, so its frame is zero-high at the
// screen's bottom. A testing double sets another.
double height();
void setHeight(double height);
bool isShown();
// Called by text fields: show when the first one begins, hide when the last one ends.
void show();
void hide();
} // namespace keyboard

} // namespace ui
