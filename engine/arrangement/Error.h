#pragma once

#include <exception>

namespace basic {

// Misuse of the arrangement's containers and orders; carries no message.
class error : public std::exception {};

} // namespace basic
