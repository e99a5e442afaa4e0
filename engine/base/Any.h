#pragma once

#include <concepts>
#include <cstddef>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace base {

template <class Base> class any_wrapper_base {
public:
    virtual ~any_wrapper_base() = default;
    virtual const std::type_info& type() const = 0;
    // Copy-constructs this wrapper, with a copy of its value, at `place`.
    virtual any_wrapper_base* clone(void* place) const = 0;
    // Move-constructs this wrapper at `place`, taking over its value; never throws.
    virtual any_wrapper_base* move(void* place) noexcept = 0;
    virtual bool operator==(const any_wrapper_base& other) const = 0;
    virtual Base* value() = 0;
    virtual const Base* value() const = 0;
};

namespace detail {

template <class T, class Base> const T* heldAs(const any_wrapper_base<Base>& wrapper)
{
    return static_cast<const T*>(wrapper.value());
}

// A member equality is called by name: for a class whose equality is a virtual member taking its base (a
// drawable's) clang 14 finds `a == b` ambiguous in a requirement, with the reversed candidate, where GCC takes the
// member, and a test program compiled by clang links its copy of this for the product's code too.
template <class T> bool equalValues(const T& a, const T& b)
{
    if constexpr (requires {
                      {
                          a.operator==(b)
                          } -> std::convertible_to<bool>;
                  }) {
        return a.operator==(b);
    } else if constexpr (requires {
                             {
                                 a == b
                                 } -> std::convertible_to<bool>;
                         }) {
        return a == b;
    } else {
        // Without an equality of its own a value only equals itself.
        return &a == &b;
    }
}

} // namespace detail

template <class Base, class T, bool Inline> class any_wrapper;

// The value lives in the wrapper, right behind the interface pointer.
template <class Base, class T> class any_wrapper<Base, T, true> final : public any_wrapper_base<Base> {
public:
    explicit any_wrapper(const T& value) : value_(value) {}
    explicit any_wrapper(T&& value) : value_(std::move(value)) {}
    any_wrapper(const any_wrapper&) = default;

    const std::type_info& type() const override { return typeid(T); }
    any_wrapper_base<Base>* clone(void* place) const override { return new (place) any_wrapper(*this); }
    any_wrapper_base<Base>* move(void* place) noexcept override { return new (place) any_wrapper(std::move(value_)); }
    bool operator==(const any_wrapper_base<Base>& other) const override
    {
        return other.type() == typeid(T) && detail::equalValues(value_, *detail::heldAs<T>(other));
    }
    Base* value() override { return &value_; }
    const Base* value() const override { return &value_; }

private:
    T value_;
};

// The value lives on the heap; the wrapper owns it.
template <class Base, class T> class any_wrapper<Base, T, false> final : public any_wrapper_base<Base> {
public:
    explicit any_wrapper(const T& value) : value_(new T(value)) {}
    explicit any_wrapper(T&& value) : value_(new T(std::move(value))) {}
    any_wrapper(const any_wrapper& other) : any_wrapper_base<Base>(), value_(new T(*other.value_)) {}
    any_wrapper& operator=(const any_wrapper&) = delete;
    ~any_wrapper() override { delete value_; }

    const std::type_info& type() const override { return typeid(T); }
    any_wrapper_base<Base>* clone(void* place) const override { return new (place) any_wrapper(*this); }
    any_wrapper_base<Base>* move(void* place) noexcept override
    {
        // The heap value changes hands; this wrapper is destroyed right after without touching it.
        auto* moved = new (place) any_wrapper(adopt{}, value_);
        value_ = nullptr;
        return moved;
    }
    bool operator==(const any_wrapper_base<Base>& other) const override
    {
        return other.type() == typeid(T) && detail::equalValues(*value_, *detail::heldAs<T>(other));
    }
    Base* value() override { return value_; }
    const Base* value() const override { return value_; }

private:
    struct adopt {};
    any_wrapper(adopt, T* value) noexcept : value_(value) {}

    T* value_;
};

// The empty value.
template <class Base> class any_wrapper<Base, void, true> final : public any_wrapper_base<Base> {
public:
    any_wrapper() = default;
    any_wrapper(const any_wrapper&) = default;

    const std::type_info& type() const override { return typeid(void); }
    any_wrapper_base<Base>* clone(void* place) const override { return new (place) any_wrapper(); }
    any_wrapper_base<Base>* move(void* place) noexcept override { return new (place) any_wrapper(); }
    bool operator==(const any_wrapper_base<Base>& other) const override { return other.type() == typeid(void); }
    Base* value() override { return nullptr; }
    const Base* value() const override { return nullptr; }
};

// A value of any type derived from Base (any type at all for void), stored inline when its wrapper fits
// in the interface pointer plus Capacity bytes and moves without throwing, otherwise on the heap. Flag is fixed by each
// use and does not change how values are stored.
template <class Base, std::size_t Capacity, bool Flag> class Any {
public:
    static constexpr std::size_t capacity = Capacity;

    template <class T>
    static constexpr bool
        storesInline = sizeof(any_wrapper<Base, T, true>) <= sizeof(void*) + Capacity &&
                       alignof(any_wrapper<Base, T, true>) <= alignof(void*) && std::is_nothrow_move_constructible_v<T>;

    template <class T> using wrapper_for = any_wrapper<Base, T, storesInline<T>>;

    Any() { new (room_) any_wrapper<Base, void, true>(); }

    // Stores a copy of the value, or takes over a temporary one.
    template <class V, class T = std::remove_cvref_t<V>>
    requires(!std::is_same_v<T, Any> && (std::is_void_v<Base> || std::is_base_of_v<Base, T>)) Any(V&& value)
    {
        new (room_) wrapper_for<T>(std::forward<V>(value));
    }

    Any(const Any& other) { other.wrapper()->clone(room_); }

    // Takes over the other's value; the other is left empty.
    Any(Any&& other) noexcept
    {
        other.wrapper()->move(room_);
        other.reset();
    }

    Any& operator=(Any&& other) noexcept
    {
        if (this != &other) {
            // Take the value out first: `other` may live inside the value being replaced.
            Any taken(std::move(other));
            wrapper()->~any_wrapper_base<Base>();
            taken.wrapper()->move(room_);
            taken.reset();
        }
        return *this;
    }

    Any& operator=(const Any& other)
    {
        if (this != &other) {
            // Copy first: `other` may live inside the value being replaced.
            const Any copy(other);
            wrapper()->~any_wrapper_base<Base>();
            try {
                copy.wrapper()->clone(room_);
            } catch (...) {
                new (room_) any_wrapper<Base, void, true>();
                throw;
            }
        }
        return *this;
    }

    ~Any() { wrapper()->~any_wrapper_base<Base>(); }

    template <class T> bool is() const { return wrapper()->type() == typeid(T); }
    const std::type_info& type() const { return wrapper()->type(); }
    Base* value() { return wrapper()->value(); }
    const Base* value() const { return wrapper()->value(); }

    bool operator==(const Any& other) const { return *wrapper() == *other.wrapper(); }

private:
    void reset() noexcept
    {
        wrapper()->~any_wrapper_base<Base>();
        new (room_) any_wrapper<Base, void, true>();
    }

    any_wrapper_base<Base>* wrapper() { return std::launder(reinterpret_cast<any_wrapper_base<Base>*>(room_)); }
    const any_wrapper_base<Base>* wrapper() const
    {
        return std::launder(reinterpret_cast<const any_wrapper_base<Base>*>(room_));
    }

    alignas(void*) unsigned char room_[sizeof(void*) + Capacity];
};

} // namespace base
