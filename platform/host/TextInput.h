#pragma once

#include <SDL.h>

namespace ui {
class TextInputClient;
class View;
} // namespace ui

namespace desktop {

// While a responder that takes text (a text field, an editable text view) is first responder, typed text,
// composition and the editing keys go to it and SDL's text input runs with its rectangle at the caret; no key
// then reaches other input. The general pasteboard
// and SDL's clipboard are kept in step.
class TextInput {
public:
    TextInput();
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // SDL's text input on while a text responder is first, off otherwise.
    void sync();
    // Whether the event was the field's.
    bool handle(const SDL_Event& event);
    static ui::TextInputClient* focusedField();
};

} // namespace desktop
