#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/kernel/Geometry.h"

#include <optional>
#include <string>

namespace ui {

// The editing keys the host passes on.
enum class EditingKey { Backspace, Delete, Left, Right, Up, Down, Home, End, Return };

// What a responder that takes typed text answers while it is first responder: the host hands it typed text,
// composition and editing keys, and the edit commands of Ctrl+A/C/X/V. Ranges are UTF-16, as on the platform.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    virtual void insertText(const std::string& text) = 0;
    // Composing text replaces the marked range (or the selection); `selectedWithin` is the caret inside it.
    virtual void setMarkedText(const std::string& text, cg::TextRange selectedWithin) = 0;
    virtual void unmarkText() = 0;
    // The composing text's range, while there is one.
    virtual std::optional<cg::TextRange> markedTextRange() const = 0;
    virtual void pressKey(EditingKey key, bool extendSelection = false) = 0;
    virtual void selectAll() = 0;
    virtual void copy() = 0;
    virtual void cut() = 0;
    virtual void paste() = 0;
    // The caret in the responder's own coordinates: the window system puts its composition box there.
    virtual Rect caretRect() const = 0;
};

} // namespace ui
