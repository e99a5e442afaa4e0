/*
 * Declares a handler whose only state is its link to the controller; the position of a drag is
 * read from the recogniser each time.
 */
#pragma once

#include "app/drawing/GestureHandlerDelegate.h"

#include "platform/graphics/Geometry.h"

#include <memory>

class GestureController;

// In eyedropper mode one finger moves the tool bar's loupe: a drag continuously, a tap at once.
class EyedropperGestureHandlers : public GestureHandlerDelegate {
public:
    static std::shared_ptr<EyedropperGestureHandlers> initWithController(const std::shared_ptr<GestureController>& c);

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override
    {
        // While this handler is active, the controller passes this refusal on, so no second
        // gesture is allowed alongside the first.
        return false;
    }
    bool implements(const char* handlerName) const override;
    void handleTapGesture(ui::GestureRecognizer& recognizer) override;
    void handlePanGesture(ui::GestureRecognizer& recognizer) override;

private:
    cg::Point location(ui::GestureRecognizer& recognizer) const;
    // Weak, since the controller owns this handler; users lock it and must cope with null.
    std::weak_ptr<GestureController> gestureController_;
};
