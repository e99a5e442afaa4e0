#pragma once

#include "engine/base/streams/Sink.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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
// Unbuffered, every write reaches the sink at once. Buffered, writes gather in the caller's buffer and reach the
// sink as it fills and on flush() (which the writer calls when it finishes), never on destruction: a sink that
// fails fails the write or the flush that meets it, and text never flushed is dropped with the stream.
class Stream : public base::Sink {
public:
    explicit Stream(base::Sink& next) : next_(next) {}
    Stream(base::Sink& next, char* buffer, std::size_t size)
        : next_(next), begin_(buffer), at_(buffer), end_(buffer + size)
    {
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void write(const unsigned char* begin, const unsigned char* end) override
    {
        write(reinterpret_cast<const char*>(begin), std::size_t(end - begin));
    }
    // Hands the buffered text to the sink, then flushes the sink.
    void flush() override;
    void write(const char* text, std::size_t length)
    {
        // Empty texts go the long way, so the unbuffered stream, whose buffer is null, copies nothing here.
        if (length - 1 < std::size_t(end_ - at_)) {
            std::memcpy(at_, text, length);
            at_ += length;
            return;
        }
        spill(text, length);
    }

    // Room for `length` characters at the end of the buffered text, written in place and kept by advance();
    // nullptr when the stream is unbuffered or its buffer is smaller.
    char* room(std::size_t length);
    void advance(char* end) { at_ = end; }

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
    void spill(const char* text, std::size_t length);
    void drain();

    base::Sink& next_;
    char* const begin_ = nullptr;
    char* at_ = nullptr;
    char* const end_ = nullptr;
};

} // namespace graphics::xml
