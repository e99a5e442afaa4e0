#pragma once

#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace ui {

// With the platform's bits.
enum ControlEvents : unsigned long {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventPrimaryActionTriggered = 1 << 13,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned long {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// Where a control places its content, with the platform's values.
enum class ControlContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ControlContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

// A view that turns touches into control events and sends them to its targets' selectors.
class Control : public View {
public:
    static std::shared_ptr<Control> create(const Rect& frame = {});
    const char* className() const override { return "Control"; }
    bool winsOverSingleTaps() const override { return true; }

    // The selector names its target; one target can have several actions.
    void addTarget(ns::Selector action, unsigned long events);
    // Sends the target's member for those events, the selector named from the member. The target is held
    // weakly and its actions go once it has gone; the member takes nothing or the control as its own class.
    template <class T> void addAction(unsigned long events, const std::shared_ptr<T>& target, void (T::*method)())
    {
        std::weak_ptr<T> weak = target;
        addOwnedAction(ns::Selector(target.get(), ns::memberSelectorName(method),
                                    [weak, method] {
                                        if (auto t = weak.lock())
                                            ((*t).*method)();
                                    }),
                       events, target);
    }
    template <class T, class C>
    void addAction(unsigned long events, const std::shared_ptr<T>& target, void (T::*method)(C&))
    {
        static_assert(std::is_base_of_v<Control, C>, "the member takes the control");
        std::weak_ptr<T> weak = target;
        std::weak_ptr<ns::Object> self = weak_from_this();
        addOwnedAction(ns::Selector(target.get(), ns::memberSelectorName(method),
                                    [weak, self, method] {
                                        auto t = weak.lock();
                                        auto control = self.lock();
                                        if (t && control)
                                            ((*t).*method)(dynamic_cast<C&>(*control));
                                    }),
                       events, target);
    }
    template <class T, class C>
    void addAction(unsigned long events, const std::shared_ptr<T>& target, void (T::*method)(const std::shared_ptr<C>&))
    {
        static_assert(std::is_base_of_v<View, C>, "the member takes the control");
        std::weak_ptr<T> weak = target;
        std::weak_ptr<ns::Object> self = weak_from_this();
        addOwnedAction(ns::Selector(target.get(), ns::memberSelectorName(method),
                                    [weak, self, method] {
                                        auto t = weak.lock();
                                        auto control = std::dynamic_pointer_cast<C>(self.lock());
                                        if (t && control)
                                            ((*t).*method)(control);
                                    }),
                       events, target);
    }
    // Removes what addAction added for that member.
    template <class T, class M> void removeAction(unsigned long events, const T* target, M method)
    {
        removeTarget(target, ns::memberSelectorName(method), events);
    }
    // A null target stands for every target, an empty name for every action.
    void removeTarget(const void* target, const std::string& actionName, unsigned long events);
    std::vector<const void*> allTargets() const;
    unsigned long allControlEvents() const;
    void sendActionsForControlEvents(unsigned long events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    unsigned long state() const;
    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a)
    {
        horizontalAlignment_ = a;
        setNeedsLayout();
    }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a)
    {
        verticalAlignment_ = a;
        setNeedsLayout();
        // A control that draws its own content (a text field) places it there.
        setNeedsDisplay();
    }
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // The platform's tracking of one touch, called from the touch methods below: a false begin (or continue)
    // stops the tracking, and the touch then sends nothing more. By default every touch is tracked.
    virtual bool beginTrackingWithTouch(Touch& touch, Event* event);
    virtual bool continueTrackingWithTouch(Touch& touch, Event* event);
    virtual void endTrackingWithTouch(Touch* touch, Event* event);
    virtual void cancelTrackingWithEvent(Event* event);

    std::shared_ptr<View> hitTest(Point point, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;

protected:
    friend class View;
    Control() = default;
    virtual void stateDidChange() {}

private:
    struct Entry {
        ns::Selector action;
        unsigned long events;
        std::weak_ptr<const void> owner; // an action's target held weakly; empty for a plain selector
        bool owned = false;
        bool ownerGone() const { return owned && owner.expired(); }
    };
    void addOwnedAction(ns::Selector action, unsigned long events, std::weak_ptr<const void> owner);
    void dropActionsOfGoneTargets();
    bool inside(const Touch& touch) const;
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ControlContentHorizontalAlignment horizontalAlignment_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment verticalAlignment_ = ControlContentVerticalAlignment::Center;
};

} // namespace ui
