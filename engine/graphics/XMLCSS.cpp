/*
 * Writes and reads style text made of "name:value;" declarations. The producer's operators append
 * to text_ through a short-lived Stream, while CSSValue cuts such text into names and values and
 * hands them to its Attrs base as a pointer list.
 */
#include "engine/graphics/XMLCSS.h"

#include "engine/base/Sink.h"
#include "engine/graphics/XMLStream.h"

#include <cctype>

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

CSSValue::CSSValue(const char* text) : Attrs(nullptr)
{
    if (text) {
        for (const char* p = text; *p; ++p) {
            // Blanks inside a value go too: "a: b c" becomes "a:bc". The cast keeps isspace
            // defined for bytes above 127.
            if (!std::isspace(static_cast<unsigned char>(*p))) {
                text_ += *p;
            }
        }
    }
    // Cut in place at every ":" and ";"; the pieces point into text_.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text_.size() && starts.size() <= kMaxPieces; ++i) {
        if (text_[i] == ':' || text_[i] == ';') {
            text_[i] = '\0';
            starts.push_back(i + 1);
        }
    }
    // The loop may record one start past the limit, so that the last kept piece is also ended by
    // its separator; the surplus start goes here.
    if (starts.size() > kMaxPieces) {
        starts.resize(kMaxPieces);
    }
    // Pieces pair up; a last name without a value is dropped.
    for (std::size_t k = 0; k + 1 < starts.size(); k += 2) {
        // "fill:red;x" has starts 0, 5 and 9 and yields one pair, fill and red. From here on text_
        // must not change, or these pointers would dangle.
        pieces_.push_back(text_.c_str() + starts[k]);
        pieces_.push_back(text_.c_str() + starts[k + 1]);
    }
    pieces_.push_back(nullptr);
    pieces_.push_back(nullptr);
    static_cast<Attrs&>(*this) = Attrs(pieces_.data());
}

} // namespace graphics::xml
