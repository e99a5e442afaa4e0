/*
 * Sends SDL's typed text, composition and editing keys to the first responder when it is a
 * ui::TextInputClient, and carries text between the general pasteboard and SDL's clipboard. sync()
 * switches SDL's text input on or off and places its rectangle, while handle() takes the events.
 * Both look the field up afresh at each call, so no pointer to it is kept. Pasteboard changes go
 * out through the constructor's hook; clipboard text comes in through pullClipboard().
 */
#include "platform/host/TextInput.h"

#include "platform/host/TouchMapper.h"

#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/controls/TextInputClient.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <optional>
#include <string>

namespace desktop {

namespace {

// The UTF-16 length of the first `characters` characters of a UTF-8 text (SDL counts composition places in
// characters).
std::size_t utf16Prefix(const char* text, long characters)
{
    // Characters of up to three bytes count one unit, those of four bytes two (a surrogate pair):
    // the letter a and a four-byte emoji are 2 characters but 1 + 2 = 3 units. A count past the
    // end gives the whole text's length.
    std::size_t units = 0;
    for (const char* p = text; *p && characters > 0; --characters) {
        const auto c = static_cast<unsigned char>(*p);
        const int bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += bytes == 4 ? 2 : 1;
        for (int i = 0; i < bytes && *p; ++i)
            ++p;
    }
    return units;
}

// Whole characters only: a window system's text is UTF-8, but nothing below should meet a broken one.
bool validUtf8(const char* text)
{
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        const int bytes = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
        if (!bytes)
            return false;
        // The terminating zero is no continuation byte, so a sequence cut short by the end fails
        // here before anything past it is read.
        for (int i = 1; i < bytes; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += bytes;
    }
    return true;
}

// Without text, or with malformed text, the pasteboard keeps what it has.
void pullClipboard()
{
    if (!SDL_HasClipboardText())
        return;
    char* text = SDL_GetClipboardText();
    if (text && validUtf8(text)) {
        ui::Pasteboard::generalPasteboard().setStringFromSystem(std::string(text));
    }
    // SDL hands over an allocated copy, which is freed here whether or not it was used.
    SDL_free(text);
}

// Returns true even for keys it does nothing with, so none goes on to other input. Printable keys
// do nothing here because their characters come as SDL_TEXTINPUT.
bool handleKey(ui::TextInputClient& field, const SDL_KeyboardEvent& key)
{
    const bool shift = key.keysym.mod & KMOD_SHIFT;
    // Tested first, so a key held with Ctrl never reaches the plain editing keys below: Ctrl+Left
    // does not move the caret.
    if (key.keysym.mod & KMOD_CTRL) {
        switch (key.keysym.sym) {
        case SDLK_a:
            field.selectAll();
            break;
        case SDLK_c:
            field.copy();
            break;
        case SDLK_x:
            field.cut();
            break;
        case SDLK_v:
            // Pulled before the paste, so that it uses the current clipboard even if the update
            // event is still waiting.
            pullClipboard();
            field.paste();
            break;
        default:
            break;
        }
        return true;
    }
    switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
        field.pressKey(ui::EditingKey::Backspace);
        break;
    case SDLK_DELETE:
        field.pressKey(ui::EditingKey::Delete);
        break;
    case SDLK_LEFT:
        field.pressKey(ui::EditingKey::Left, shift);
        break;
    case SDLK_RIGHT:
        field.pressKey(ui::EditingKey::Right, shift);
        break;
    case SDLK_UP:
        field.pressKey(ui::EditingKey::Up, shift);
        break;
    case SDLK_DOWN:
        field.pressKey(ui::EditingKey::Down, shift);
        break;
    case SDLK_HOME:
        field.pressKey(ui::EditingKey::Home, shift);
        break;
    case SDLK_END:
        field.pressKey(ui::EditingKey::End, shift);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        field.pressKey(ui::EditingKey::Return);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

TextInput::TextInput()
{
    ui::Pasteboard::generalPasteboard().setChangeHook(
        [](const std::optional<std::string>& text) { SDL_SetClipboardText(text ? text->c_str() : ""); });
}

TextInput::~TextInput()
{
    // Pasteboard changes after this object is gone no longer call SDL.
    ui::Pasteboard::generalPasteboard().setChangeHook({});
}

// Null both when there is no first responder and when it takes no text.
ui::TextInputClient* TextInput::focusedField()
{
    return dynamic_cast<ui::TextInputClient*>(ui::Responder::firstResponder());
}

void TextInput::sync()
{
    ui::TextInputClient* field = focusedField();
    auto* view = dynamic_cast<ui::View*>(ui::Responder::firstResponder());
    if (!field || !view) {
        if (SDL_IsTextInputActive())
            SDL_StopTextInput();
        return;
    }
    // The window system puts its composition box at the caret; windows fill the screen, so window
    // coordinates are the screen's.
    const ui::Rect caret = view->convertRectToView(field->caretRect(), nullptr);
    // The input method's window goes beside the caret as the window shows it.
    const ui::Point low = hostPoint(caret.origin), high = hostPoint({caret.maxX(), caret.maxY()});
    // The added 1 keeps a thin caret at least a pixel wide: from x 100.5 to 102.0 the width is
    // int(1.5) + 1 = 2.
    SDL_Rect rect{int(low.x), int(low.y), int(high.x - low.x) + 1, int(high.y - low.y) + 1};
    SDL_SetTextInputRect(&rect);
    if (!SDL_IsTextInputActive())
        SDL_StartTextInput();
}

bool TextInput::handle(const SDL_Event& event)
{
    // Comes before the field is looked up, so the pasteboard follows the clipboard with no field
    // focused too.
    if (event.type == SDL_CLIPBOARDUPDATE) {
        pullClipboard();
        return true;
    }
    ui::TextInputClient* field = focusedField();
    if (!field)
        return false;
    switch (event.type) {
    case SDL_TEXTINPUT:
        if (validUtf8(event.text.text))
            field->insertText(event.text.text);
        return true;
    case SDL_TEXTEDITING: {
        const long start = std::max<Sint32>(0, event.edit.start);
        const long end = start + std::max<Sint32>(0, event.edit.length);
        const std::size_t at = utf16Prefix(event.edit.text, start);
        // For the letter a, a four-byte emoji and b, with start 1 and length 1, the place is 1 and
        // the length 3 - 1 = 2.
        const std::size_t length = utf16Prefix(event.edit.text, end) - at;
        if (!validUtf8(event.edit.text))
            return true;
        // An empty composition is passed on only while the field has marked text, which it then
        // replaces.
        if (event.edit.text[0] || field->markedTextRange())
            field->setMarkedText(event.edit.text, {at, length});
        return true;
    }
    case SDL_KEYDOWN:
        return handleKey(*field, event.key);
    case SDL_KEYUP:
        return true;
    default:
        return false;
    }
}

} // namespace desktop
