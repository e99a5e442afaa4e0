#pragma once

#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace base {
class Progress;
}

struct _xmlParserCtxt;

namespace graphics::xml {

// Lookups by exact name in a null-terminated list of name and value strings. Absent names leave the target alone.
class Attrs {
public:
    explicit Attrs(const char* const* list) : list_(list) {}

    const char* get(const char* name) const;
    bool getBool(const char* name, bool& target) const;
    bool getInt(const char* name, int& target) const;
    bool getFloat(const char* name, float& target) const;
    bool getUInt64(const char* name, std::uint64_t& target) const;
    // Only "#" and hexadecimal digits; red, green and blue become 0..1, alpha is left alone.
    bool getColor(const char* name, geom::Vector<4, float>& target) const;
    // "x y width height".
    bool getBox(const char* name, geom::Box<float>& target) const;
    // "matrix(a b c d e f" with SVG's meaning of the six entries.
    bool getMatrix(const char* name, const char* prefix, geom::Affinity<float>& target) const;

    const char* const* list() const { return list_; }

private:
    const char* const* list_;
};

// Handles one element; children that it does not claim are skipped with their subtrees.
class ElementParser {
public:
    virtual ~ElementParser() = default;
    virtual void start(const Attrs&) {}
    virtual void finish() {}
    // The child's path relative to this parser's element ("/name", deeper for skipped subtrees).
    virtual std::unique_ptr<ElementParser> startElement(const std::string& path, const Attrs& attrs);
    virtual void endElement(const std::string&) {}
};

// A document vocabulary.
class Grammar {
public:
    virtual ~Grammar() = default;
    virtual std::unique_ptr<ElementParser> rootParser() = 0;
};

// Reads one file once through a stack of element parsers. Outside files keep libxml2's default limits: no
// external DTD, no entity substitution, no network, and a bounded element depth.
class Parser {
public:
    static constexpr std::size_t kMaxDepth = 256;

    Parser(Grammar& grammar, const base::Progress& progress);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // True when the whole file was read without error and without a cancellation. A reference the factory
    // could not resolve stops the read and is thrown from here, after the element parsers have gone.
    bool parse(const std::string& path);
    bool status() const { return status_; }
    bool cancelled() const { return cancelled_; }

private:
    friend struct ParserCallbacks;

    void startElement(const char* name, const char* const* attrs);
    void endElement(const char* name);
    void fail();

    const base::Progress& progress_;
    bool status_ = true;
    bool cancelled_ = false;
    std::exception_ptr unresolved_;
    _xmlParserCtxt* context_ = nullptr;
    std::vector<std::unique_ptr<ElementParser>> parsers_;
    std::vector<std::string> paths_;
    std::size_t depth_ = 0;
};

} // namespace graphics::xml
