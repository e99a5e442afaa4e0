#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// Whether an object is of a class or one of its subclasses; one function per class, so it also names the class.
using AppearanceClass = bool (*)(const ns::Object&);
template <class T> bool isAppearanceClass(const ns::Object& object)
{
    return dynamic_cast<const T*>(&object) != nullptr;
}

// The one recorder behind every appearance proxy: a setter on a proxy is recorded (the latest per key and
// containment), never applied to objects that exist; an object takes the records of its class each time it
// enters a window (a bar item in its bar), plain ones before contained-in ones, each in the order recorded.
class AppearanceRecorder : public WindowEntryObserver {
public:
    using Apply = std::function<void(ns::Object&)>;
    struct Record {
        std::string key;
        AppearanceClass target = nullptr;
        // Innermost first: each one a superview (or the controller owning one) further out than the one before.
        std::vector<AppearanceClass> containers;
        Apply apply;
    };
    static AppearanceRecorder& shared();
    void record(Record record);
    bool isEmpty() const { return records_.empty(); }
    // Applies what `object` takes where `place` (its superview, or a bar item's bar) holds it.
    void applyTo(ns::Object& object, const View* place);
    // A view entering a window takes what it is given where its superview holds it.
    void viewEnteredWindow(View& view) override { applyTo(view, view.superview()); }
    // True while a record is applied, so setters know the value is not the instance's own.
    static bool isApplying();
    // Everything recorded is forgotten (for tests).
    void reset() { records_.clear(); }

private:
    std::vector<Record> records_;
};

// Classes with appearance proxies: values set on the instance are its own and never replaced by a proxy's.
class AppearanceTarget {
public:
    virtual ~AppearanceTarget() = default;
    bool hasOwnValue(const std::string& key) const { return own_.count(key) != 0; }

protected:
    void noteSet(const std::string& key)
    {
        if (!AppearanceRecorder::isApplying()) {
            own_.insert(key);
        }
    }

private:
    std::set<std::string> own_;
};

// The base of a class's proxy: what the proxy's setters record with.
template <class T> class AppearanceProxy {
public:
    explicit AppearanceProxy(std::vector<AppearanceClass> containers = {}) : containers_(std::move(containers)) {}

protected:
    void record(std::string key, std::function<void(T&)> apply) const
    {
        AppearanceRecorder::shared().record(
            {std::move(key), &isAppearanceClass<T>, containers_, [apply = std::move(apply)](ns::Object& o) {
                 if (auto* t = dynamic_cast<T*>(&o)) {
                     apply(*t);
                 }
             }});
    }

private:
    std::vector<AppearanceClass> containers_;
};

template <class... Containers> std::vector<AppearanceClass> appearanceContainers()
{
    return {&isAppearanceClass<Containers>...};
}

} // namespace ui
