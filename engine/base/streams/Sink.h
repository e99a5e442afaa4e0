#pragma once

namespace base {

// A byte sink. Transforming sinks hold the next sink of their chain without owning it.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const unsigned char* begin, const unsigned char* end) = 0;
    virtual void flush() = 0;
};

} // namespace base
