#pragma once

#include "engine/base/Sink.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"

#include <cstdint>
#include <string>
#include <utility>

namespace graphics::xml {

// A packed 24-bit RGB value: each component times 255, truncated, low 8 bits; red in bits 16-23.
struct color {
    color(float r, float g, float b) : value(pack(r) << 16 | pack(g) << 8 | pack(b)) {}
    std::uint32_t value;

private:
    static std::uint32_t pack(float c) { return std::uint32_t(int(c * 255)) & 0xff; }
};

// An attribute: written as a blank, the name, "=" and the quoted value.
template <class T> std::pair<const char*, T> attr(const char* name, T value)
{
    return {name, std::move(value)};
}

// Text output of the document writers over another sink, which it neither owns nor flushes on destruction.
class Stream : public base::Sink {
public:
    explicit Stream(base::Sink& next) : next_(next) {}

    void write(const unsigned char* begin, const unsigned char* end) override { next_.write(begin, end); }
    void flush() override { next_.flush(); }
    void write(const char* text, std::size_t length);

    Stream& operator<<(const char* text);
    Stream& operator<<(const std::string& text) { return *this << text.c_str(); }
    Stream& operator<<(bool value);
    Stream& operator<<(int value);
    Stream& operator<<(unsigned long long value);
    Stream& operator<<(unsigned long value) { return *this << static_cast<unsigned long long>(value); }
    Stream& operator<<(float value);
    Stream& operator<<(color value);
    Stream& operator<<(const geom::Box<float>& box);
    Stream& operator<<(const geom::Affinity<float>& affinity);

    // String values are escaped, so any text survives a reading back.
    Stream& operator<<(const std::pair<const char*, const char*>& a);
    Stream& operator<<(const std::pair<const char*, std::string>& a)
    {
        return *this << attr(a.first, a.second.c_str());
    }
    Stream& operator<<(const std::pair<const char*, float>& a);
    Stream& operator<<(const std::pair<const char*, int>& a);
    Stream& operator<<(const std::pair<const char*, unsigned long long>& a);
    Stream& operator<<(const std::pair<const char*, unsigned long>& a);
    Stream& operator<<(const std::pair<const char*, bool>& a);
    Stream& operator<<(const std::pair<const char*, geom::Box<float>>& a);

    // Attribute-value text with &, <, >, " and line breaks as references.
    void writeEscaped(const char* text);

private:
    void beginAttribute(const char* name);

    base::Sink& next_;
};

} // namespace graphics::xml
