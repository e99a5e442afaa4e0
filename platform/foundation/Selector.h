#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace ns {

// A message to send later: the call, the identity of its target and the selector's name, so that
// pending performs can be found and cancelled by target (and name).
class Selector {
public:
    Selector() = default;
    Selector(const void* target, std::string name, std::function<void()> call)
        : target_(target), name_(std::move(name)), call_(std::move(call))
    {
    }

    // Keeps the target alive until the selector is dropped, as a pending perform does.
    template <class T>
    static Selector make(const std::shared_ptr<T>& target, std::string name, void (T::*method)())
    {
        return Selector(target.get(), std::move(name), [target, method] { ((*target).*method)(); });
    }

    // Sends nothing once the target has gone.
    template <class T>
    static Selector weak(const std::shared_ptr<T>& target, std::string name, void (T::*method)())
    {
        std::weak_ptr<T> weakTarget = target;
        return Selector(target.get(), std::move(name), [weakTarget, method] {
            if (auto t = weakTarget.lock()) {
                ((*t).*method)();
            }
        });
    }

    const void* target() const { return target_; }
    const std::string& name() const { return name_; }
    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()() const
    {
        if (call_) {
            call_();
        }
    }

private:
    const void* target_ = nullptr;
    std::string name_;
    std::function<void()> call_;
};

} // namespace ns
