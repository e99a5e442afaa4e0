/*
 * Reads the JSON dialect by recursive descent over a character range, storing values straight into
 * the caller's Object. The methods of Impl share the position p_, and each leaves it on the next
 * character that is not white space, so the following one can test it with peek() at once.
 * parseValue() picks the form from the first character and recurses through parseArray() and
 * parseObject(). Each parse() call makes its own Impl, so no position outlasts a call.
 */
#include "engine/base/text/JSONParser.h"

#include "engine/base/text/Numbers.h"

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace base::JSON {

namespace {

// Deeper texts are refused instead of exhausting the stack of the reading thread.
constexpr int kMaxDepth = 256;

bool isSpace(char c)
{
    // The cast matters: std::isspace is undefined for negative values, which a plain char above
    // 0x7f can have.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Letters and digits only, so a bare key ends at "_" or "-" and needs quotes to contain them.
bool isSymbolChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || std::isdigit(u);
}

[[noreturn]] void fail(const char* message)
{
    throw std::invalid_argument(message);
}

} // namespace

class Parser::Impl {
public:
    Impl(bool relaxed, const char* begin, const char* end) : relaxed_(relaxed), p_(begin), end_(end) {}

    void parseTop(Object& result)
    {
        // Empty or blank text is no error and leaves the result as it was.
        skipSpace();
        if (p_ == end_) {
            return;
        }
        parseObject(result, 0);
    }

private:
    bool atEnd() const { return p_ == end_; }
    bool peek(char c) const { return p_ != end_ && *p_ == c; }

    void skipSpace()
    {
        while (p_ != end_ && isSpace(*p_)) {
            ++p_;
        }
    }

    void expect(char c, const char* message)
    {
        if (!peek(c)) {
            fail(message);
        }
        ++p_;
        skipSpace();
    }

    void parseObject(Object& result, int depth)
    {
        expect('{', "Expected {");
        // Only an empty object may close right away. After a comma another pair is required, so
        // {"a":1,} throws.
        if (!peek('}')) {
            for (;;) {
                parsePair(result, depth);
                if (!peek(',')) {
                    break;
                }
                ++p_;
                skipSpace();
            }
        }
        expect('}', "Expected }");
    }

    void parsePair(Object& result, int depth)
    {
        std::string key = relaxed_ && !peek('"') ? parseSymbol() : parseString();
        expect(':', "Expected :");
        // The pair is stored once its value has been read in full, and a repeated key replaces the
        // earlier value. Moving the key is fine because parseValue() calls `store` no more than
        // once.
        parseValue(depth, [&](auto&& value) { result.insert_or_assign(std::move(key), std::move(value)); });
    }

    // Hands the value to `store` as a float, string, Array or Object, so containers are built in place
    // rather than copied into their parent.
    template <class Store> void parseValue(int depth, Store&& store)
    {
        if (atEnd()) {
            fail("Expected <value>");
        }
        char c = *p_;
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            store(parseNumber());
            return;
        }
        if (c == '"') {
            store(parseString());
            return;
        }
        if (c != '[' && c != '{') {
            fail("Expected <value>");
        }
        // The top object has depth 0, so the deepest container allowed has depth 255, which makes
        // 256 levels in all. The test stands before the two branches so that arrays and objects
        // count alike.
        if (depth + 1 >= kMaxDepth) {
            fail("Nesting too deep");
        }
        if (c == '[') {
            store(parseArray(depth + 1));
            return;
        }
        Object object;
        parseObject(object, depth + 1);
        store(std::move(object));
    }

    float parseNumber()
    {
        if (atEnd() || !(*p_ == '-' || std::isdigit(static_cast<unsigned char>(*p_)))) {
            fail("Expected <number>");
        }
        float value = 0;
        // The accepted forms are those of parseFloat, so "1." and "0x10" are read too. A lone "-"
        // passes the first test but makes it return its start, which is the failure caught below.
        const char* stop = base::parseFloat(p_, end_, value);
        if (stop == p_) {
            fail("Expected <number>");
        }
        p_ = stop;
        skipSpace();
        return value;
    }

    std::string parseString()
    {
        if (!peek('"')) {
            fail("Expected \"");
        }
        const char* first = p_ + 1;
        // The next quote ends the string whatever precedes it: a backslash is an ordinary
        // character and is kept. The search is bounded by end_, so an unclosed string fails
        // instead of running on.
        const char* last = static_cast<const char*>(std::memchr(first, '"', static_cast<std::size_t>(end_ - first)));
        if (!last) {
            fail("Expected \"");
        }
        p_ = last + 1;
        skipSpace();
        return std::string(first, last);
    }

    // May return an empty string, when the first character is something like "}"; the check for
    // ":" in parsePair() then rejects the text.
    std::string parseSymbol()
    {
        if (!atEnd() && isSpace(*p_)) {
            fail("Expected symbol");
        }
        const char* first = p_;
        while (p_ != end_ && isSymbolChar(*p_)) {
            ++p_;
        }
        std::string symbol(first, p_);
        skipSpace();
        return symbol;
    }

    Array parseArray(int depth)
    {
        expect('[', "Expected [");
        Array values;
        if (!peek(']')) {
            for (;;) {
                parseValue(depth, [&](auto&& value) { values.emplace_back(std::move(value)); });
                if (!peek(',')) {
                    break;
                }
                ++p_;
                skipSpace();
            }
        }
        expect(']', "Expected ]");
        return values;
    }

    bool relaxed_;
    const char* p_;
    const char* end_;
};

void Parser::parse(const char* text, Object& result) const
{
    // The text must be non-null and end in a NUL. The range form needs no terminator.
    parse(text, text + std::strlen(text), result);
}

void Parser::parse(const char* begin, const char* end, Object& result) const
{
    Impl(relaxed_, begin, end).parseTop(result);
}

} // namespace base::JSON
