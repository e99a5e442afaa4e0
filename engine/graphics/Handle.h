#pragma once

#include <memory>

namespace graphics {

// A weak reference to a graphic, taken from the graphic's own weak self-reference.
template <class T> class Handle {
public:
    Handle() = default;
    // Throws std::bad_weak_ptr when the graphic is not owned by a shared pointer.
    explicit Handle(T& graphic) : weak_(std::shared_ptr<T>(graphic.shared_from_this(), &graphic)) {}

    // The graphic while any shared owner keeps it alive, else null.
    std::shared_ptr<T> get() const { return weak_.lock(); }

private:
    std::weak_ptr<T> weak_;
};

} // namespace graphics
