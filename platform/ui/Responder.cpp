/*
 * Passes unhandled touches up the responder chain and tracks the one first responder in a pointer
 * shared by all responders. Each default touch method forwards to the next responder, and a touch
 * that reaches the end of the chain is dropped.
 */
#include "platform/ui/Responder.h"

namespace ui {

namespace {
Responder* gFirstResponder = nullptr;
}

Responder::~Responder()
{
    // The shared pointer does not own its target, so it must be cleared before the object goes
    // away.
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
    // The current holder can refuse to resign, and then it stays first.
    if (gFirstResponder && gFirstResponder != this && !gFirstResponder->resignFirstResponder()) {
        return false;
    }
    // Set only after the old holder resigns, since resigning clears the pointer.
    gFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder()
{
    if (gFirstResponder == this) {
        gFirstResponder = nullptr;
    }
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
