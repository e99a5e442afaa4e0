/*
 * Sets the keyboard height on construction and puts back the height found before on destruction.
 */
#include "platform/ui/testing/SoftwareKeyboard.h"

#include "platform/ui/controls/Keyboard.h"

namespace ui::testing {

SoftwareKeyboard::SoftwareKeyboard(double height) : previous_(keyboard::height())
{
    keyboard::setHeight(height);
}

SoftwareKeyboard::~SoftwareKeyboard()
{
    keyboard::setHeight(previous_);
}

} // namespace ui::testing
