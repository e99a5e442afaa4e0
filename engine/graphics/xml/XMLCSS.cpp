#include "engine/graphics/xml/XMLCSS.h"

#include "engine/base/streams/Sink.h"
#include "engine/graphics/xml/XMLNumbers.h"
#include "engine/graphics/xml/XMLStream.h"

#include <algorithm>
#include <cstring>

namespace graphics::xml {

namespace {

class StringSink : public base::Sink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    void write(const unsigned char* begin, const unsigned char* end) override
    {
        text_.append(reinterpret_cast<const char*>(begin), std::size_t(end - begin));
    }
    void flush() override {}

private:
    std::string& text_;
};

template <class T> void declare(std::string& text, const char* name, const T& value)
{
    StringSink sink(text);
    Stream stream(sink);
    stream << name << ":" << value << ";";
}

// Texts and floats, most of a figure's declarations, are appended straight, in the same characters.
void declare(std::string& text, const char* name, const char* value)
{
    text.append(name).append(1, ':').append(value).append(1, ';');
}

void declare(std::string& text, const char* name, float value)
{
    char number[32];
    const std::size_t length = formatFloat(number, value);
    text.append(name).append(1, ':').append(number, length).append(1, ';');
}

} // namespace

CSSProducer& CSSProducer::operator<<(const std::pair<const char*, const char*>& d)
{
    declare(text_, d.first, d.second);
    return *this;
}

CSSProducer& CSSProducer::operator<<(const std::pair<const char*, int>& d)
{
    declare(text_, d.first, d.second);
    return *this;
}

CSSProducer& CSSProducer::operator<<(const std::pair<const char*, float>& d)
{
    declare(text_, d.first, d.second);
    return *this;
}

CSSProducer& CSSProducer::operator<<(const std::pair<const char*, color>& d)
{
    declare(text_, d.first, d.second);
    return *this;
}

namespace {
// White space as the "C" locale has it.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

CSSValue::CSSValue(const char* text) : Attrs(nullptr)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    char* kept = inline_;
    if (length >= kInlineText) {
        long_.resize(length);
        kept = long_.data();
    }
    // One pass: blanks dropped, and the kept text cut at every ":" and ";" (up to the most pieces); the pieces
    // point into it.
    std::size_t n = 0;
    std::size_t starts[kMaxPieces + 1] = {0};
    std::size_t count = 1;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (isBlank(c)) {
            continue;
        }
        if ((c == ':' || c == ';') && count <= kMaxPieces) {
            kept[n++] = '\0';
            starts[count++] = n;
        } else {
            kept[n++] = c;
        }
    }
    kept[n] = '\0';
    count = std::min(count, kMaxPieces);
    // Pieces pair up; a last name without a value is dropped.
    std::size_t filled = 0;
    for (std::size_t k = 0; k + 1 < count; k += 2) {
        pieces_[filled++] = kept + starts[k];
        pieces_[filled++] = kept + starts[k + 1];
    }
    pieces_[filled++] = nullptr;
    pieces_[filled] = nullptr;
    static_cast<Attrs&>(*this) = Attrs(pieces_);
}

} // namespace graphics::xml
