#pragma once

#include "engine/geom/Vector.h"
#include "engine/graphics/xml/XMLParser.h"
#include "engine/graphics/xml/XMLStream.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace graphics::xml {

// One CSS declaration list being written: "name:value;" with no blanks. Nothing is dropped: a list longer
// than the older 199-character buffer is kept whole.
class CSSProducer {
public:
    CSSProducer& operator<<(const std::pair<const char*, const char*>& declaration);
    CSSProducer& operator<<(const std::pair<const char*, std::string>& declaration)
    {
        return *this << std::pair<const char*, const char*>(declaration.first, declaration.second.c_str());
    }
    CSSProducer& operator<<(const std::pair<const char*, int>& declaration);
    CSSProducer& operator<<(const std::pair<const char*, float>& declaration);
    CSSProducer& operator<<(const std::pair<const char*, color>& declaration);

    bool empty() const { return text_.empty(); }
    const char* data() const { return text_.c_str(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A parsed declaration list: white space removed, cut at ":" and ";" into at most ten name and value pairs.
class CSSValue : public Attrs {
public:
    static constexpr std::size_t kMaxPieces = 20;

    explicit CSSValue(const char* text);
    CSSValue(const CSSValue&) = delete;
    CSSValue& operator=(const CSSValue&) = delete;

private:
    // Declarations up to this long are cut in place here; longer ones in `long_`.
    static constexpr std::size_t kInlineText = 192;

    char inline_[kInlineText];
    std::string long_;
    const char* pieces_[kMaxPieces + 2];
};

} // namespace graphics::xml
