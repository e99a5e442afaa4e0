/*
 * Reads JSON text into an Object by recursive descent over a pair of pointers. Parser::parse
 * builds a temporary Impl for the range, and parseTop reads one outermost object, whose values may
 * be numbers, strings, arrays or further objects. Each reader starts on the first character of its
 * token and leaves p_ past the token and the white space after it, so the next choice needs just
 * one character. Errors leave as std::invalid_argument, and pairs stored before the error stay in
 * the result.
 */
#include "engine/base/JSONParser.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace base::JSON {

namespace {

// Deeper texts are refused instead of exhausting the stack of the reading thread.
constexpr int kMaxDepth = 256;

bool isSpace(char c)
{
    // The cast matters: a negative char, as in UTF-8 text, is outside the range that std::isspace
    // accepts.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isSymbolChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || std::isdigit(u);
}

// Every character that strtof could take as part of a number (decimal, hexadecimal, inf and nan forms).
bool isNumberChar(char c, char decimalPoint)
{
    unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '+' || c == '-' || c == '.' || c == '(' || c == ')' || c == '_' ||
           c == decimalPoint;
}

[[noreturn]] void fail(const char* message)
{
    throw std::invalid_argument(message);
}

} // namespace

class Parser::Impl {
public:
    Impl(bool relaxed, const char* begin, const char* end) : relaxed_(relaxed), p_(begin), end_(end) {}

    // Blank text leaves the result as it was. The result is not cleared first, so new pairs join
    // those already in it, and reading ends with the outermost object: what follows its closing
    // brace is not looked at.
    void parseTop(Object& result)
    {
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
        if (!peek('}')) {
            for (;;) {
                // A comma must be followed by another pair, so {"a":1,} fails: the closing brace
                // is neither a quoted key nor, in relaxed mode, a symbol with a colon after it.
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
        // Relaxed mode also takes bare keys made of letters and digits; a key that starts with a
        // quote is read as a string in both modes.
        std::string key = relaxed_ && !peek('"') ? parseSymbol() : parseString();
        expect(':', "Expected :");
        Value value = parseValue(depth);
        // The last of several equal keys wins: {"a":1,"a":2} leaves 2.
        result.insert_or_assign(std::move(key), value);
    }

    Value parseValue(int depth)
    {
        if (atEnd()) {
            fail("Expected <value>");
        }
        char c = *p_;
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            return Value(parseNumber());
        }
        if (c == '"') {
            return Value(parseString());
        }
        if (c != '[' && c != '{') {
            fail("Expected <value>");
        }
        // The outermost object has depth 0. A container at depth 255 is still read and one inside
        // it is refused, so 256 levels are the limit.
        if (depth + 1 >= kMaxDepth) {
            fail("Nesting too deep");
        }
        if (c == '[') {
            return Value(parseArray(depth + 1));
        }
        Object object;
        parseObject(object, depth + 1);
        return Value(object);
    }

    float parseNumber()
    {
        if (atEnd() || !(*p_ == '-' || std::isdigit(static_cast<unsigned char>(*p_)))) {
            fail("Expected <number>");
        }
        // strtof needs a terminated text; copy the longest run it could read.
        const char decimalPoint = *std::localeconv()->decimal_point;
        // The run may be longer than the number. For "1-2" all three characters are copied, strtof
        // stops after the 1, and p_ advances by one; the caller then meets the minus sign where it
        // expects a comma or a closing bracket.
        const char* run = p_;
        while (run != end_ && isNumberChar(*run, decimalPoint)) {
            ++run;
        }
        std::string text(p_, run);
        char* stop = nullptr;
        float value = std::strtof(text.c_str(), &stop);
        // A lone minus sign gets this far, but strtof reads nothing from it.
        if (stop == text.c_str()) {
            fail("Expected <number>");
        }
        p_ += stop - text.c_str();
        skipSpace();
        return value;
    }

    std::string parseString()
    {
        if (!peek('"')) {
            fail("Expected \"");
        }
        // The successful peek proves that p_ is before end_, so the length given to memchr is at
        // least zero.
        const char* first = p_ + 1;
        const char* last = static_cast<const char*>(std::memchr(first, '"', static_cast<std::size_t>(end_ - first)));
        if (!last) {
            fail("Expected \"");
        }
        // Move past the closing quote; first and last still point into the source text, so the
        // string can be built afterwards.
        p_ = last + 1;
        skipSpace();
        return std::string(first, last);
    }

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
                values.push_back(parseValue(depth));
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
    // The next unread character. The text is borrowed, so it must stay alive and unchanged until
    // parseTop returns.
    const char* p_;
    const char* end_;
};

void Parser::parse(const char* text, Object& result) const
{
    parse(text, text + std::strlen(text), result);
}

void Parser::parse(const char* begin, const char* end, Object& result) const
{
    Impl(relaxed_, begin, end).parseTop(result);
}

} // namespace base::JSON
