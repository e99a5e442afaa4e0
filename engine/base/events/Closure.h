#pragma once

#include "engine/base/Any.h"

#include <type_traits>

namespace ns {
class Object;
}

namespace base {

// The base of every event; dispatch picks listeners by the event's exact dynamic type.
class Event {
public:
    virtual ~Event() = default;
};

// Selects the event type when a platform-object listener is added or removed.
template <class E> struct EventName {
    static const EventName& get()
    {
        static const EventName name;
        return name;
    }
};

// Tag for listeners that are platform objects (ns::Object) with a method taking a pointer to the event.
struct NSObject {};

template <class E> class BaseClosure {
public:
    virtual ~BaseClosure() = default;
    virtual void operator()(const E& event) const = 0;
};

// An engine object and one of its member operations; the object is not owned.
template <class Listener, class Arg, class E> class Closure final : public BaseClosure<E> {
public:
    using Operation = void (Listener::*)(const Arg&);

    Closure(Listener* object, Operation operation) : object_(object), operation_(operation) {}

    void operator()(const E& event) const override { (object_->*operation_)(event); }
    bool operator==(const Closure& other) const { return object_ == other.object_ && operation_ == other.operation_; }

private:
    Listener* object_;
    Operation operation_;
};

// A platform object and the method ("selector") that receives a pointer to the event. The object is not
// retained: it removes itself before it goes away.
template <class Arg, class E> class Closure<NSObject, Arg, E> final : public BaseClosure<E> {
public:
    using Selector = void (ns::Object::*)(const Arg*);

    Closure(ns::Object* object, Selector selector) : object_(object), selector_(selector) {}

    // Accepts a method of any class derived from ns::Object.
    template <class T> static Closure make(T* object, void (T::*selector)(const Arg*))
    {
        return Closure(object, static_cast<Selector>(selector));
    }

    void operator()(const E& event) const override { (object_->*selector_)(&event); }
    bool operator==(const Closure& other) const { return object_ == other.object_ && selector_ == other.selector_; }

private:
    ns::Object* object_;
    Selector selector_;
};

// One listener held inline, so a listener value needs no heap allocation of its own.
template <class E> using closure = Any<BaseClosure<E>, 32, false>;

} // namespace base
