#pragma once

#include <memory>

namespace base {

// An owning pointer handed by reference to a receiver: a receiver that takes ownership empties it, and
// whatever is still held after the call stays with (and is deleted by) the caller.
template <class T> using adopt_ptr = std::unique_ptr<T>;

} // namespace base
