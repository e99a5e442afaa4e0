#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Touch;
class Event;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Receives touches; what it does not handle goes up the responder chain.
class Responder : public ns::Object {
public:
    ~Responder() override;
    virtual Responder* nextResponder() const { return nullptr; }

    virtual void touchesBegan(const TouchSet& touches, Event* event);
    virtual void touchesMoved(const TouchSet& touches, Event* event);
    virtual void touchesEnded(const TouchSet& touches, Event* event);
    virtual void touchesCancelled(const TouchSet& touches, Event* event);

    // Sent to an object loaded from a nib or a storyboard once all its outlets are set.
    virtual void awakeFromNib() {}

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The one responder that is first now, or none.
    static Responder* firstResponder();
    // An action sent with no target (a bar item's) goes up the chain to the first responder that handles its
    // name; true when this one did.
    virtual bool handleAction(const std::string& /*name*/) { return false; }
};

} // namespace ui
