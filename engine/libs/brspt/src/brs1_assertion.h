#pragma once

#include <stdexcept>
#include <string>

// The fitting and filtering library reports every failed condition with brs1_assertion. Both types derive from
// std::logic_error, so the engine's boundaries, which catch std::exception, see a failed fit as an error
// instead of the process ending.
template <class S> class brs1_exception : public std::logic_error {
public:
    explicit brs1_exception(const S& message) : std::logic_error(message) {}
    virtual ~brs1_exception() = default;

    S message() const { return S(what()); }
};

class brs1_assertion : public brs1_exception<std::string> {
public:
    explicit brs1_assertion(const std::string& message) : brs1_exception<std::string>(message) {}
    virtual ~brs1_assertion() = default;
};

// Throws brs1_assertion with "<condition>, file <file>, line <line>".
[[noreturn]] void brs1_fail(const char* condition, const char* file, int line);

// The line is the one the library has always reported for the condition, so messages stay the same.
#define BRS1_ASSERT(cond, file, line)                                                                                  \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            brs1_fail(#cond, file, line);                                                                              \
    } while (0)
