#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ns {

// The name of a selector sent to a member function, made from the member pointer itself: the same member gives
// the same name, so the action can be found again without the member's name typed beside it.
template <class Member> std::string memberSelectorName(Member member)
{
    static_assert(std::is_member_function_pointer_v<Member>);
    unsigned char bytes[sizeof(Member)];
    std::memcpy(bytes, &member, sizeof(Member));
    static constexpr char digits[] = "0123456789abcdef";
    std::string name = "member:";
    for (unsigned char b : bytes) {
        name += digits[b >> 4];
        name += digits[b & 15];
    }
    return name;
}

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
    template <class T> static Selector make(const std::shared_ptr<T>& target, std::string name, void (T::*method)())
    {
        return Selector(target.get(), std::move(name), [target, method] { ((*target).*method)(); });
    }

    // Sends nothing once the target has gone; the name is made from the member.
    template <class T> static Selector weak(const std::shared_ptr<T>& target, void (T::*method)())
    {
        return weak(target, memberSelectorName(method), method);
    }

    // Sends nothing once the target has gone.
    template <class T> static Selector weak(const std::shared_ptr<T>& target, std::string name, void (T::*method)())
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
    friend class RunLoop; // takes the parts apart instead of wrapping the selector again
    const void* target_ = nullptr;
    std::string name_;
    std::function<void()> call_;
};

// A selector that takes one argument (result:, fault:, performSelector:withObject:).
template <class Arg> class SelectorWith {
public:
    SelectorWith() = default;
    SelectorWith(const void* target, std::string name, std::function<void(Arg)> call)
        : target_(target), name_(std::move(name)), call_(std::move(call))
    {
    }

    template <class T>
    static SelectorWith make(const std::shared_ptr<T>& target, std::string name, void (T::*method)(Arg))
    {
        return SelectorWith(target.get(), std::move(name),
                            [target, method](Arg arg) { ((*target).*method)(std::forward<Arg>(arg)); });
    }

    template <class T>
    static SelectorWith weak(const std::shared_ptr<T>& target, std::string name, void (T::*method)(Arg))
    {
        std::weak_ptr<T> weakTarget = target;
        return SelectorWith(target.get(), std::move(name), [weakTarget, method](Arg arg) {
            if (auto t = weakTarget.lock()) {
                ((*t).*method)(std::forward<Arg>(arg));
            }
        });
    }

    const void* target() const { return target_; }
    const std::string& name() const { return name_; }
    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(Arg arg) const
    {
        if (call_) {
            call_(std::forward<Arg>(arg));
        }
    }

    // The message with its argument, ready for a perform; same target and name.
    Selector bind(std::decay_t<Arg> arg) const
    {
        return Selector(target_, name_, [call = call_, arg = std::move(arg)] {
            if (call) {
                call(arg);
            }
        });
    }

private:
    const void* target_ = nullptr;
    std::string name_;
    std::function<void(Arg)> call_;
};

} // namespace ns
