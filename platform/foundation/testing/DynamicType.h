#pragma once

#include <typeinfo>

namespace ns::testing {

// The dynamic type of what a pointer, plain or smart, points at. `typeid(*pointer)` on a smart pointer or on a
// factory's result has a call for its operand, which clang warns is evaluated: here the operand is a reference.
template <class Pointer> const std::type_info& dynamicType(const Pointer& pointer)
{
    const auto& object = *pointer;
    return typeid(object);
}

} // namespace ns::testing
