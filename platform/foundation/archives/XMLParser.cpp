/*
 * Feeds a document held in memory through expat and turns expat's C callbacks into calls on a
 * delegate. parse() puts a ParseState on its own stack and hands expat its address, so the free
 * functions can reach the parser, the delegate and the nesting depth. The dictionary reader at the
 * end is one such delegate: it keeps a stack of open elements, links each new element into its
 * parent at the start tag and adds the text at the end tag. dictionaryForXMLData() runs both and
 * gives null if the parse fails.
 */
#include "platform/foundation/archives/XMLParser.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace ns {

namespace {

// As deep as the platform's parser goes by default; deeper documents stop with an error, so no reader
// of the events recurses without bound.
constexpr int kXMLParserMaxDepth = 256;

struct ParseState {
    XMLParser* parser;
    std::shared_ptr<XMLParserDelegate> delegate;
    XML_Parser expat = nullptr;
    int depth = 0;
    // Tells a stop made by startElement from expat's own errors, so that parse() can word the
    // message.
    bool tooDeep = false;
    bool inCDATA = false;
};

void startElement(void* user, const XML_Char* name, const XML_Char** attrs)
{
    auto* state = static_cast<ParseState*>(user);
    // The root has depth 1, so an element at depth 257 stops the parse before the delegate hears
    // of it. XML_FALSE makes the stop final, and XML_Parse then returns an error.
    if (++state->depth > kXMLParserMaxDepth) {
        state->tooDeep = true;
        XML_StopParser(state->expat, XML_FALSE);
        return;
    }
    if (!state->delegate)
        return;
    std::map<std::string, std::string> attributes;
    // attrs alternates names and values and ends with a null name, hence the step of two. The map
    // sorts by name, so the attributes' document order is lost.
    for (const XML_Char** a = attrs; a && a[0]; a += 2)
        attributes[a[0]] = a[1];
    state->delegate->parserDidStartElement(*state->parser, name, "", name, attributes);
}

void endElement(void* user, const XML_Char* name)
{
    auto* state = static_cast<ParseState*>(user);
    --state->depth;
    if (state->delegate)
        state->delegate->parserDidEndElement(*state->parser, name, "", name);
}

void characters(void* user, const XML_Char* text, int length)
{
    // The text is not null-terminated, so length must bound the copy. Expat may split one run of
    // text over several calls, so a delegate has to join the pieces.
    auto* state = static_cast<ParseState*>(user);
    // expat hands CDATA to the character handler; the platform's parser reports it apart, and we drop it.
    if (state->delegate && !state->inCDATA)
        state->delegate->parserFoundCharacters(*state->parser, std::string(text, std::size_t(length)));
}

void startCDATA(void* user)
{
    static_cast<ParseState*>(user)->inCDATA = true;
}
void endCDATA(void* user)
{
    static_cast<ParseState*>(user)->inCDATA = false;
}

// Any external entity stays unread.
int refuseExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
{
    // Makes expat fail the whole parse at the reference instead of skipping the entity.
    return XML_STATUS_ERROR;
}

} // namespace

std::unique_ptr<XMLParser> XMLParser::createWithContentsOfFile(const std::string& path)
{
    return std::make_unique<XMLParser>(Data::dataWithContentsOfFile(path).value_or(Data()));
}

bool XMLParser::parse()
{
    error_.clear();
    XML_Parser p = XML_ParserCreate(nullptr);
    if (!p) {
        error_ = "out of memory";
        return false;
    }
    // The delegate is locked once and held here, so it outlives the parse even if its owner lets
    // go of it in a callback.
    ParseState state{this, delegate_.lock(), p};
    XML_SetUserData(p, &state);
    XML_SetElementHandler(p, startElement, endElement);
    XML_SetCharacterDataHandler(p, characters);
    XML_SetCdataSectionHandler(p, startCDATA, endCDATA);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(p, refuseExternalEntity);
    // expat takes an int length: feed large documents in pieces.
    const char* bytes = reinterpret_cast<const char*>(data_.bytes());
    std::size_t left = data_.length();
    bool ok = true;
    constexpr std::size_t kChunk = 1 << 20;
    // The body runs at least once, so empty data still reaches expat as a final piece of length 0
    // and is reported as an error. 2.5 MiB goes in as 1, 1 and 0.5 MiB, with `last` true for the
    // third.
    do {
        std::size_t n = left < kChunk ? left : kChunk;
        bool last = n == left;
        if (XML_Parse(p, bytes, int(n), last) == XML_STATUS_ERROR) {
            XML_Error code = XML_GetErrorCode(p);
            error_ = state.tooDeep ? "the document is nested too deeply" : XML_ErrorString(code);
            ok = false;
            // Text after the root element still reaches the delegate, as the platform's parser hands it
            // over before it stops: up to the next markup.
            if (code == XML_ERROR_JUNK_AFTER_DOC_ELEMENT && state.delegate) {
                std::size_t at = std::size_t(XML_GetCurrentByteIndex(p));
                // The index counts from the start of the document, not of the piece. Expat gives
                // -1 when it has none, which becomes a huge size_t; min() keeps substr from
                // throwing. With the index at the start of `bye now<b/>`, the delegate gets `bye
                // now`.
                std::string_view rest = data_.view().substr(std::min(at, data_.length()));
                rest = rest.substr(0, rest.find('<'));
                if (!rest.empty())
                    state.delegate->parserFoundCharacters(*this, std::string(rest));
            }
            break;
        }
        bytes += n;
        left -= n;
    } while (left > 0);
    XML_ParserFree(p);
    return ok;
}

namespace {

// Builds the nested dictionaries while the parser walks the document.
class DictionaryBuilder : public XMLParserDelegate {
public:
    DictionaryPtr root = Dictionary::create();

    void parserDidStartElement(XMLParser&, const std::string& name, const std::string&, const std::string&,
                               const std::map<std::string, std::string>& attributes) override
    {
        auto element = Dictionary::create();
        for (const auto& [key, value] : attributes)
            element->setObject(value, key);
        Dictionary& parent = stack_.empty() ? *root : *stack_.back().element;
        const Value& existing = parent.objectForKey(name);
        // A name seen once holds the element itself, a second turns it into an array of both, and
        // later ones are appended. An attribute counts as the first: `<r a="1"><a/></r>` gives `a`
        // an array of "1" and an element.
        if (existing.isNull() && !parent.containsKey(name)) {
            parent.setObject(element, name);
        } else if (auto list = existing.array()) {
            list->addObject(element);
        } else {
            parent.setObject(Array::create({existing, Value(element)}), name);
        }
        // The element is already in its parent; later events fill it through this entry.
        stack_.push_back({element, {}});
    }

    void parserDidEndElement(XMLParser&, const std::string&, const std::string&, const std::string&) override
    {
        Open& open = stack_.back();
        // Text around children is joined before trimming: `<a>x<b/>y</a>` gives "xy". Indentation
        // alone trims to nothing and adds no key.
        std::string text = trimmed(open.text);
        if (!text.empty())
            open.element->setObject(text, "text");
        stack_.pop_back();
    }

    void parserFoundCharacters(XMLParser&, const std::string& characters) override
    {
        // parse() can deliver text after the root element has closed, when the stack is empty.
        if (!stack_.empty())
            stack_.back().text += characters;
    }

private:
    struct Open {
        DictionaryPtr element;
        std::string text;
    };

    static std::string trimmed(const std::string& s)
    {
        const char* space = " \t\r\n";
        auto first = s.find_first_not_of(space);
        if (first == std::string::npos)
            return {};
        return s.substr(first, s.find_last_not_of(space) - first + 1);
    }

    std::vector<Open> stack_;
};

} // namespace

DictionaryPtr dictionaryForXMLData(const Data& data)
{
    auto builder = std::make_shared<DictionaryBuilder>();
    XMLParser parser(data);
    // The parser keeps a weak reference only; the local `builder` keeps the delegate alive.
    parser.setDelegate(builder);
    if (!parser.parse() || builder->root->empty())
        return nullptr;
    return builder->root;
}

} // namespace ns
