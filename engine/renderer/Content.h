#pragma once

#include "engine/base/Any.h"
#include "engine/geom/Box.h"
#include "engine/renderer/Context.h"

namespace renderer {

// Drawable content addressed by position: position p is the state after p drawing steps, `end()` steps in all.
class Content {
public:
    using ResumeState = base::Any<void, 16, true>;

    virtual ~Content() = default;

    // The position from which drawing must continue to reach `to`. A content that keeps saved drawing states
    // may store the mediator's current state as that of `saved` and, when its latest state at or before `to`
    // lies after `from`, put that state back and return its position. By default: `from`.
    virtual unsigned long restore(Context& context, Context::StateMediator& mediator, unsigned long saved,
                                  unsigned long from, unsigned long to) const;
    // Everything, clipped to the box, with no mediator.
    virtual void draw(Context& context, const geom::Box<float>& box) const;
    // The steps from `from` up to `to` inside the box; `resume` is what `fback` gave when drawing last
    // stopped at `from`.
    virtual void draw(Context& context, Context::StateMediator* mediator, const geom::Box<float>& box,
                      unsigned long from, const ResumeState& resume, unsigned long to) const = 0;
    virtual unsigned long end() const { return 0; }
    // The last position from which drawing can be resumed.
    virtual unsigned long back() const { return end(); }
    // The resume state that belongs to `back()`.
    virtual ResumeState fback() const { return {}; }
};

} // namespace renderer
