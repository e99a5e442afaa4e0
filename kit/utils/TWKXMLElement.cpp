#include "kit/utils/TWKXMLElement.h"

#include "platform/foundation/archives/XMLParser.h"

#include <algorithm>
#include <climits>

TWKXMLElementPtr TWKXMLElement::xmlElementWithName(std::string name, std::string contents)
{
    return std::make_shared<TWKXMLElement>(std::move(name), std::move(contents));
}

TWKXMLElementPtr TWKXMLElement::xmlElementWithNameIntContents(std::string name, std::int64_t contents)
{
    return std::make_shared<TWKXMLElement>(std::move(name), std::to_string(contents));
}

void TWKXMLElement::addAttribute(const std::string& name, std::optional<std::string> value)
{
    auto it = std::find_if(attributes_.begin(), attributes_.end(), [&](const auto& a) { return a.first == name; });
    if (!value) {
        if (it != attributes_.end())
            attributes_.erase(it);
    } else if (it != attributes_.end()) {
        it->second = std::move(*value);
    } else {
        attributes_.emplace_back(name, std::move(*value));
    }
}

std::optional<std::string> TWKXMLElement::attributeValue(const std::string& name) const
{
    for (const auto& [key, value] : attributes_)
        if (key == name)
            return value;
    return std::nullopt;
}

void TWKXMLElement::addChild(TWKXMLElementPtr element)
{
    if (element)
        elements_.push_back(std::move(element));
}

TWKXMLElementPtr TWKXMLElement::elementWithName(const std::string& name) const
{
    for (const auto& child : elements_)
        if (child->name() == name)
            return child;
    return nullptr;
}

namespace {

// The platform's white space and line breaks, ASCII and Unicode.
bool isWhitespaceOrNewline(char32_t c)
{
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Decodes the UTF-8 character that starts at i (or ends just before i, backwards); a bad byte counts as one.
char32_t decodeAt(const std::string& s, std::size_t i, std::size_t* length)
{
    unsigned char b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + std::size_t(n) > s.size())
        n = 1;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
    *length = std::size_t(n);
    return c;
}

} // namespace

std::string TWKXMLElement::trimmedContents() const
{
    const std::string& s = contents_;
    std::size_t begin = 0, length = 0;
    while (begin < s.size() && isWhitespaceOrNewline(decodeAt(s, begin, &length)))
        begin += length;
    std::size_t end = s.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
            --start;
        if (!isWhitespaceOrNewline(decodeAt(s, start, &length)))
            break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

std::int64_t TWKXMLElement::intContents() const
{
    // The platform's intValue: leading white space, an optional sign, then digits, clamped to 32 bits.
    std::size_t i = 0;
    while (i < contents_.size() &&
           (contents_[i] == ' ' || contents_[i] == '\t' || contents_[i] == '\n' || contents_[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < contents_.size() && (contents_[i] == '-' || contents_[i] == '+'))
        negative = contents_[i++] == '-';
    long long value = 0;
    for (; i < contents_.size() && contents_[i] >= '0' && contents_[i] <= '9'; ++i) {
        value = value * 10 + (contents_[i] - '0');
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

void TWKXMLDocumentGenerator::generateOutput(ns::Data& data, const TWKXMLElement& root)
{
    TWKXMLDocumentGenerator generator(data);
    generator.appendString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    generator.appendElement(root);
}

ns::ErrorPtr TWKXMLDocumentGenerator::generateOutputToFile(const std::string& path, const TWKXMLElement& root)
{
    ns::Data data;
    data.mutableVector().reserve(1024);
    generateOutput(data, root);
    ns::ErrorPtr error;
    if (!data.writeToFile(path, false, &error))
        return error;
    return nullptr;
}

void TWKXMLDocumentGenerator::appendElement(const TWKXMLElement& element)
{
    appendString("<" + element.name());
    appendAttributes(element.attributes());
    if (!element.elements().empty()) {
        appendString(">");
        appendElements(element.elements());
        appendString("</" + element.name() + ">");
    } else if (!element.contents().empty()) {
        appendString(">" + element.contents() + "</" + element.name() + ">");
    } else {
        appendString("/>");
    }
}

void TWKXMLDocumentGenerator::appendAttributes(const TWKXMLElement::Attributes& attributes)
{
    for (const auto& [key, value] : attributes)
        appendString(" " + key + "=\"" + value + "\"");
}

void TWKXMLDocumentGenerator::appendElements(const std::vector<TWKXMLElementPtr>& elements)
{
    for (const auto& child : elements)
        appendElement(*child);
}

void TWKXMLDocumentGenerator::appendString(const std::string& text)
{
    auto& bytes = data_.mutableVector();
    bytes.insert(bytes.end(), text.begin(), text.end());
}

namespace {

class TreeBuilder : public ns::XMLParserDelegate {
public:
    std::vector<TWKXMLElementPtr> stack;

    TreeBuilder() { stack.reserve(5); }

    void parserDidStartElement(ns::XMLParser&, const std::string&, const std::string&, const std::string& qualifiedName,
                               const std::map<std::string, std::string>& attributes) override
    {
        auto element = TWKXMLElement::xmlElementWithName(qualifiedName);
        for (const auto& [key, value] : attributes)
            element->attributes().emplace_back(key, value);
        if (!stack.empty())
            stack.back()->addChild(element);
        stack.push_back(std::move(element));
    }

    void parserDidEndElement(ns::XMLParser&, const std::string&, const std::string&, const std::string&) override
    {
        // The root stays at the bottom.
        if (stack.size() > 1)
            stack.pop_back();
    }

    void parserFoundCharacters(ns::XMLParser&, const std::string& characters) override
    {
        if (!stack.empty())
            stack.back()->setContents(stack.back()->contents() + characters);
    }
};

} // namespace

TWKXMLElementPtr TWKXMLDocumentParser::parseInput(ns::XMLParser& parser)
{
    auto builder = std::make_shared<TreeBuilder>();
    parser.setDelegate(builder);
    parser.parse();
    parser.setDelegate({});
    return builder->stack.empty() ? nullptr : builder->stack.front();
}

TWKXMLElementPtr TWKXMLDocumentParser::parseFileAtPath(const std::string& path)
{
    auto parser = ns::XMLParser::createWithContentsOfFile(path);
    return parseInput(*parser);
}

bool TWKXMLDocumentParser::CharacterSet::contains(char32_t c) const
{
    return c == U',' || isWhitespaceOrNewline(c);
}

const TWKXMLDocumentParser::CharacterSet& TWKXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet()
{
    static const CharacterSet set;
    return set;
}
