#pragma once

#include <optional>
#include <string>

#include "platform/foundation/objects/Object.h"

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
    // Ends editing without asking whether it may (a view's endEditing with force); a plain responder resigns.
    virtual bool endEditingByForce() { return resignFirstResponder(); }
    bool isFirstResponder() const;
    // The one responder that is first now, or none.
    static Responder* firstResponder();
    // An action sent with no target (a bar item's) goes up the chain to the first responder that handles its
    // name; true when this one did.
    virtual bool handleAction(const std::string& /*name*/) { return false; }
};

// The general pasteboard's text as the responders' edit actions (copy, cut, paste) reach it. The pasteboard
// (platform/ui/system) installs itself here wherever it is linked; without it a plain slot of the process stands in.
class TextPasteboard {
public:
    virtual ~TextPasteboard() = default;
    virtual std::optional<std::string> string() const = 0;
    virtual void setString(std::optional<std::string> text) = 0;

    static TextPasteboard& general();
    // Makes it the general one (the pasteboard does, as the program starts).
    static void installGeneral(TextPasteboard& pasteboard);
};

} // namespace ui
