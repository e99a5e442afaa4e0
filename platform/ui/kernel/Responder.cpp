/*
 * Passes touches up the responder chain, keeps track of the one first responder and hands out the
 * general text pasteboard. Focus is one process-wide pointer: a responder takes it only after the
 * present holder agrees to resign, and a destroyed responder gives it up. Text goes to the
 * installed pasteboard, or to a mutex-guarded slot until one is installed.
 */
#include "platform/ui/kernel/Responder.h"

#include <atomic>
#include <mutex>

namespace ui {

namespace {
// Not owned: the destructor below clears it, or it would dangle once the focused responder is
// gone.
Responder* gFirstResponder = nullptr;

// Holds copied text for a process that links no pasteboard.
class PlainTextPasteboard : public TextPasteboard {
public:
    std::optional<std::string> string() const override
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void setString(std::optional<std::string> text) override
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable std::mutex mutex_; // guards text_
    std::optional<std::string> text_;
};

PlainTextPasteboard& plainTextPasteboard()
{
    static PlainTextPasteboard plain;
    return plain;
}

// constinit gives the null before any dynamic initialisation, so a pasteboard installed by another
// file's static initialiser is not overwritten. Only the address is kept, so an installed
// pasteboard must outlive its use.
constinit std::atomic<TextPasteboard*> gGeneralPasteboard = nullptr;
} // namespace

TextPasteboard& TextPasteboard::general()
{
    if (auto* installed = gGeneralPasteboard.load())
        return *installed;
    return plainTextPasteboard();
}

void TextPasteboard::installGeneral(TextPasteboard& pasteboard)
{
    gGeneralPasteboard.store(&pasteboard);
}

Responder::~Responder()
{
    if (gFirstResponder == this) {
        gFirstResponder = nullptr;
    }
}

void Responder::touchesBegan(const TouchSet& touches, Event* event)
{
    if (auto* next = nextResponder()) {
        next->touchesBegan(touches, event);
    }
}

void Responder::touchesMoved(const TouchSet& touches, Event* event)
{
    if (auto* next = nextResponder()) {
        next->touchesMoved(touches, event);
    }
}

void Responder::touchesEnded(const TouchSet& touches, Event* event)
{
    if (auto* next = nextResponder()) {
        next->touchesEnded(touches, event);
    }
}

void Responder::touchesCancelled(const TouchSet& touches, Event* event)
{
    if (auto* next = nextResponder()) {
        next->touchesCancelled(touches, event);
    }
}

bool Responder::becomeFirstResponder()
{
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // The holder is asked through its virtual resignFirstResponder(). If it refuses, the focus
    // stays where it was.
    if (gFirstResponder && gFirstResponder != this && !gFirstResponder->resignFirstResponder()) {
        return false;
    }
    gFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder()
{
    if (gFirstResponder == this) {
        gFirstResponder = nullptr;
    }
    // Also true for a responder that was not first; only an override can refuse.
    return true;
}

Responder* Responder::firstResponder()
{
    return gFirstResponder;
}

bool Responder::isFirstResponder() const
{
    return gFirstResponder == this;
}

} // namespace ui
