/*
 * Feeds a document through libxml2 and turns its element events into calls on a stack of element
 * parsers, which read their attributes through the typed getters. Two stacks move together: each
 * parser has a path naming the open elements below the one that created it, and an empty path
 * means that its own element is the innermost. Exceptions must not cross the C parser's frames, so
 * the callbacks turn them into flags or a stored exception, stop the parser, and leave parse to
 * report the outcome.
 */
#include "engine/graphics/xml/XMLParser.h"

#include "engine/base/jobs/Progress.h"
#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/xml/XMLNumbers.h"
#include "engine/graphics/xml/XMLPushParser.h"

#include <libxml/parser.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace graphics::xml {

// The list alternates names and values up to a null name. A null value reads as "", so null means
// the name is absent; with duplicates the first wins.
const char* Attrs::get(const char* name) const
{
    if (list_) {
        // The first character settles most misses without a call.
        const char first = name[0];
        for (const char* const* p = list_; p[0]; p += 2) {
            if (p[0][0] == first && std::strcmp(p[0], name) == 0) {
                return p[1] ? p[1] : "";
            }
        }
    }
    return nullptr;
}

// Any present value other than exactly "true" stores false; an absent one leaves the target as it
// was. The result tells presence, not the value.
bool Attrs::getBool(const char* name, bool& target) const
{
    const char* v = get(name);
    if (v) {
        target = std::strcmp(v, "true") == 0;
    }
    return v;
}

// Text without a leading number stores 0 and still answers true, since only presence is reported.
bool Attrs::getInt(const char* name, int& target) const
{
    const char* v = get(name);
    if (v) {
        target = int(std::strtol(v, nullptr, 10));
    }
    return v;
}

bool Attrs::getFloat(const char* name, float& target) const
{
    const char* v = get(name);
    if (v) {
        target = parseFloat(v, nullptr);
    }
    return v;
}

bool Attrs::getUInt64(const char* name, std::uint64_t& target) const
{
    const char* v = get(name);
    if (v) {
        target = base::parseDecimalUInt64(v);
    }
    return v;
}

// Writes the first three components and leaves the fourth to the caller: 0xff8000 gives 1, 128/255
// and 0.
bool Attrs::getColor(const char* name, geom::Vector<4, float>& target) const
{
    const char* v = get(name);
    if (!v || v[0] != '#') {
        return false;
    }
    const unsigned long rgb = base::parseHexadecimal(v + 1);
    target[0] = float((rgb >> 16) & 0xff) / 255;
    target[1] = float((rgb >> 8) & 0xff) / 255;
    target[2] = float(rgb & 0xff) / 255;
    return true;
}

namespace {

// Reads n floats; false when one is missing.
bool readFloats(const char* text, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        out[i] = parseFloat(text, &end);
        // An end that has not moved means no number was found; otherwise the next read starts
        // where this one stopped.
        if (end == text) {
            return false;
        }
        text = end;
    }
    return true;
}

} // namespace

bool Attrs::getBox(const char* name, geom::Box<float>& target) const
{
    const char* v = get(name);
    float f[4];
    if (!v || !readFloats(v, f, 4)) {
        return false;
    }
    // The text holds x, y, width and height: "10 20 30 40" becomes {10, 40, 20, 60}. The target is
    // untouched unless all four were read.
    target = {f[0], f[0] + f[2], f[1], f[1] + f[3]};
    return true;
}

bool Attrs::getMatrix(const char* name, const char* prefix, geom::Affinity<float>& target) const
{
    const char* v = get(name);
    const std::size_t n = std::strlen(prefix);
    float f[6];
    if (!v || std::strlen(v) <= n || std::strncmp(v, prefix, n) != 0 || !readFloats(v + n, f, 6)) {
        return false;
    }
    // The second and third numbers change places: "1 2 3 4 5 6" is stored as {1, 3, 2, 4, 5, 6}.
    target = {f[0], f[2], f[1], f[3], f[4], f[5]};
    return true;
}

namespace {

// Whether the value holds an "&#38;". Values are mostly long path data without any "&": a search for the one
// character skips them fastest.
bool holdsReference(const char* value)
{
    for (const char* c = std::strchr(value, '&'); c; c = std::strchr(c + 1, '&')) {
        if (std::strncmp(c, "&#38;", 5) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

// Null, the default, keeps the element with the current parser, which sees it as a longer path.
std::unique_ptr<ElementParser> ElementParser::startElement(const std::string&, const Attrs&)
{
    return nullptr;
}

struct ParserCallbacks {
    static Parser& self(void* context)
    {
        return *static_cast<Parser*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }
    static void startElement(void* context, const xmlChar* name, const xmlChar** attrs)
    {
        self(context).startElement(reinterpret_cast<const char*>(name), reinterpret_cast<const char* const*>(attrs));
    }
    static void endElement(void* context, const xmlChar* name)
    {
        self(context).endElement(reinterpret_cast<const char*>(name));
    }
    // The text itself is ignored; the callback only lets a cancel take effect between element
    // events.
    static void characters(void* context, const xmlChar*, int)
    {
        Parser& parser = self(context);
        try {
            parser.progress_.throwIfCancelled();
        } catch (const base::Progress::Cancel&) {
            // Thrown through the C parser it would be lost: the flag reports it once the parser stops.
            parser.cancelled_ = true;
            xmlStopParser(parser.context_);
        }
    }
    static void error(void* context, const char*, ...) { self(context).status_ = false; }
};

// The root parser and its empty path are never popped, so back() is valid on both stacks
// throughout.
Parser::Parser(Grammar& grammar, const base::Progress& progress) : progress_(progress)
{
    parsers_.push_back(grammar.rootParser());
    paths_.emplace_back();
}

Parser::~Parser() = default;

// Needs context_, so it may be called only while parse is feeding.
void Parser::fail()
{
    status_ = false;
    xmlStopParser(context_);
}

void Parser::startElement(const char* name, const char* const* attrs)
{
    try {
        progress_.throwIfCancelled();
        if (++depth_ > kMaxDepth) {
            fail();
            return;
        }
        std::string path = paths_.back() + "/" + name;
        // Without entity substitution libxml2 hands an "&" that came from a reference on as "&#38;".
        std::vector<std::string> decoded;
        std::vector<const char*> pointers;
        bool escaped = false;
        // The usual list without references is passed on uncopied. The test of p covers an element
        // without attributes, whose list may be null.
        for (const char* const* p = attrs; p && p[0] && !escaped; p += 2) {
            escaped = p[1] && holdsReference(p[1]);
        }
        if (escaped) {
            for (const char* const* p = attrs; p[0]; p += 2) {
                std::string v;
                // "a&#38;b" becomes "a&b": the "&" is copied, then four characters are skipped
                // here and the loop steps on.
                for (const char* c = p[1] ? p[1] : ""; *c; ++c) {
                    v += *c;
                    if (*c == '&' && std::strncmp(c, "&#38;", 5) == 0) {
                        c += 4;
                    }
                }
                decoded.push_back(p[0]);
                decoded.push_back(std::move(v));
            }
            // Pointers are taken only once decoded is complete, because its growth moves the
            // strings and would leave earlier pointers dangling.
            for (const auto& d : decoded) {
                pointers.push_back(d.c_str());
            }
            pointers.push_back(nullptr);
            attrs = pointers.data();
        }
        const Attrs list(attrs);
        // The list may point into the local strings above, so a parser must copy whatever text it
        // keeps beyond this call.
        auto child = parsers_.back()->startElement(path, list);
        if (child) {
            parsers_.push_back(std::move(child));
            // The parent's path stays without the child's element, which is how endElement later
            // tells whose element closes.
            paths_.emplace_back();
            parsers_.back()->start(list);
        } else {
            paths_.back() = std::move(path);
        }
    } catch (const base::Progress::Cancel&) {
        // Thrown through the C parser it would be lost: the flag reports it once the parser stops.
        cancelled_ = true;
        xmlStopParser(context_);
    } catch (const UnresolvedReference&) {
        unresolved_ = std::current_exception();
        fail();
    } catch (...) {
        // Any other failure of an element parser is a malformed document: the caller reports it as such.
        fail();
    }
}

void Parser::endElement(const char* name)
{
    try {
        progress_.throwIfCancelled();
        --depth_;
        std::string& path = paths_.back();
        // The parser sees the full path before it is cut: closing "b" in "/a/b" leaves 4 - 1 - 1 =
        // 2 characters, "/a".
        if (!path.empty()) {
            parsers_.back()->endElement(path);
            path.resize(path.size() - std::strlen(name) - 1);
        } else if (parsers_.size() > 1) {
            // The child finishes while its parent is still on the stack beneath it.
            parsers_.back()->finish();
            parsers_.pop_back();
            paths_.pop_back();
        }
    } catch (const base::Progress::Cancel&) {
        // Thrown through the C parser it would be lost: the flag reports it once the parser stops.
        cancelled_ = true;
        xmlStopParser(context_);
    } catch (const UnresolvedReference&) {
        unresolved_ = std::current_exception();
        fail();
    } catch (...) {
        // Any other failure of an element parser is a malformed document: the caller reports it as such.
        fail();
    }
}

bool Parser::parse(const std::string& path)
{
    PushParser::Callbacks callbacks;
    callbacks.startElement = ParserCallbacks::startElement;
    callbacks.endElement = ParserCallbacks::endElement;
    callbacks.characters = ParserCallbacks::characters;
    callbacks.error = ParserCallbacks::error;
    PushParser input(path, callbacks, this);
    if (!input.isOpen()) {
        status_ = false;
        return false;
    }
    context_ = input.context();
    const bool read = input.feed(65536, [this](int chunkStatus) {
        // Once cancelled, a chunk's status no longer counts as an error of the document.
        if (chunkStatus != 0 && !cancelled_) {
            status_ = false;
        }
        return status_ && !cancelled_;
    });
    if (!read || (!context_->wellFormed && !cancelled_)) {
        status_ = false;
    }
    context_ = nullptr;
    // Parsers left by a stop go now, innermost first.
    while (parsers_.size() > 1) {
        parsers_.pop_back();
    }
    if (unresolved_) {
        // Rethrown only here, with the C parser's frames gone and the child parsers destroyed; the
        // exchange empties the member first.
        std::rethrow_exception(std::exchange(unresolved_, nullptr));
    }
    return status_ && !cancelled_;
}

} // namespace graphics::xml
