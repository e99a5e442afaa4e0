/*
 * Formats numbers, colours, boxes, matrices and escaped attributes as XML text, gathering it in a
 * buffer in front of the next sink. Text waits between begin_ and at_ until drain hands it on, and
 * whatever bypasses the buffer drains it first, so the output keeps its order. A caller may also
 * format straight into the buffer by asking for room and then advancing past what it wrote.
 */
#include "engine/graphics/xml/XMLStream.h"

#include "engine/graphics/xml/XMLNumbers.h"

#include <charconv>
#include <cstring>

namespace graphics::xml {

namespace {
constexpr std::size_t kNumberBuffer = 100;
}

// An empty buffer causes no call to the next sink.
void Stream::drain()
{
    if (at_ != begin_) {
        next_.write(reinterpret_cast<const unsigned char*>(begin_), reinterpret_cast<const unsigned char*>(at_));
        at_ = begin_;
    }
}

void Stream::spill(const char* text, std::size_t length)
{
    drain();
    // The comparison is strict, so text as long as the whole buffer or longer goes straight to the
    // sink. A stream without a buffer sends everything that way.
    if (length < std::size_t(end_ - at_)) {
        std::memcpy(at_, text, length);
        at_ += length;
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    next_.write(p, p + length);
}

void Stream::flush()
{
    // Must come first, or the sink would be flushed while text still waits here.
    drain();
    next_.flush();
}

char* Stream::room(std::size_t length)
{
    // Null tells the caller that even an emptied buffer could not hold the length. Otherwise the
    // position is returned unmoved; nothing counts as written until the caller advances.
    if (length > std::size_t(end_ - begin_))
        return nullptr;
    if (length > std::size_t(end_ - at_))
        drain();
    return at_;
}

Stream& Stream::operator<<(const char* text)
{
    write(text, std::strlen(text));
    return *this;
}

Stream& Stream::operator<<(bool value)
{
    return *this << (value ? "true" : "false");
}

// to_chars writes whole numbers as printf's "%d" and "%llu" do, without a format to interpret.
Stream& Stream::operator<<(int value)
{
    char buffer[kNumberBuffer];
    // to_chars leaves no terminator, so the length comes from its end pointer.
    write(buffer, std::size_t(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
    return *this;
}

Stream& Stream::operator<<(unsigned long long value)
{
    char buffer[kNumberBuffer];
    write(buffer, std::size_t(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
    return *this;
}

Stream& Stream::operator<<(float value)
{
    char buffer[kNumberBuffer];
    write(buffer, formatFloat(buffer, value));
    return *this;
}

// "#%06X" of the packed 24 bits.
Stream& Stream::operator<<(color value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char buffer[7] = {'#'};
    for (int i = 0; i < 6; ++i) {
        // Fills from the right, lowest four bits last: 0x00FF7F gives "#00FF7F". Bits above the 24
        // are ignored, and the array has no terminator.
        buffer[6 - i] = kHex[(value.value >> (4 * i)) & 0xf];
    }
    write(buffer, sizeof buffer);
    return *this;
}

Stream& Stream::operator<<(const geom::Box<float>& box)
{
    // An empty box has no meaningful edges to subtract, so it is written as zeros. Otherwise edges
    // 1 and 4 give the width 3.
    if (box.isEmpty()) {
        return *this << "0 0 0 0";
    }
    return *this << box.xmin << " " << box.ymin << " " << (box.xmax - box.xmin) << " " << (box.ymax - box.ymin);
}

Stream& Stream::operator<<(const geom::Affinity<float>& m)
{
    // c goes before b; exchanging them would transpose the linear part for a reader of SVG order.
    return *this << m.a << " " << m.c << " " << m.b << " " << m.d << " " << m.tx << " " << m.ty;
}

// Leaves the attribute open: the caller writes the value and the closing quote. The name is
// written as it stands, without escaping.
void Stream::beginAttribute(const char* name)
{
    // The blank, the name and the opening quote in one write; a name too long for the buffer goes in three.
    char buffer[64];
    const std::size_t length = std::strlen(name);
    // The 3 are the blank, the equals sign and the quote, so names of up to 61 characters take the
    // single write.
    if (length + 3 > sizeof buffer) {
        *this << " " << name << "=\"";
        return;
    }
    buffer[0] = ' ';
    std::memcpy(buffer + 1, name, length);
    buffer[length + 1] = '=';
    buffer[length + 2] = '"';
    write(buffer, length + 3);
}

void Stream::writeEscaped(const char* text)
{
    // The characters written as references; the runs without them are found many characters at a time.
    constexpr const char* kEscaped = "&<>\"\n\r\t";
    const char* run = text;
    // strcspn also stops at the terminator, which ends the loop. For "a<b" the loop writes "a" and
    // the reference, and the last run writes "b".
    for (const char* p = text + std::strcspn(text, kEscaped); *p; p += 1 + std::strcspn(p + 1, kEscaped)) {
        const char* ref = nullptr;
        switch (*p) {
        case '&':
            ref = "&amp;";
            break;
        case '<':
            ref = "&lt;";
            break;
        case '>':
            ref = "&gt;";
            break;
        case '"':
            ref = "&quot;";
            break;
        // Line breaks and tabs go out as references because an XML reader turns literal ones in
        // attribute values into blanks.
        case '\n':
            ref = "&#10;";
            break;
        case '\r':
            ref = "&#13;";
            break;
        case '\t':
            ref = "&#9;";
            break;
        default:
            continue;
        }
        write(run, std::size_t(p - run));
        *this << ref;
        run = p + 1;
    }
    *this << run;
}

Stream& Stream::operator<<(const std::pair<const char*, const char*>& a)
{
    beginAttribute(a.first);
    writeEscaped(a.second);
    return *this << "\"";
}

// Numbers contain none of the escaped characters, so they skip writeEscaped.
Stream& Stream::operator<<(const std::pair<const char*, float>& a)
{
    beginAttribute(a.first);
    return *this << a.second << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, int>& a)
{
    beginAttribute(a.first);
    return *this << a.second << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, unsigned long long>& a)
{
    beginAttribute(a.first);
    return *this << a.second << "\"";
}

// A type distinct from unsigned long long even where both have 64 bits, hence its own overload.
Stream& Stream::operator<<(const std::pair<const char*, unsigned long>& a)
{
    beginAttribute(a.first);
    return *this << a.second << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, bool>& a)
{
    beginAttribute(a.first);
    return *this << a.second << "\"";
}

Stream& Stream::operator<<(const std::pair<const char*, geom::Box<float>>& a)
{
    beginAttribute(a.first);
    return *this << a.second << "\"";
}

} // namespace graphics::xml
