/*
 * Builds the tree from parser callbacks with a stack of open elements. A start tag links a new
 * element to the top of the stack and pushes it, text goes to the top, and an end tag pops. The
 * bottom entry is never popped, so parseInput finds the root there once parsing ends, whether or
 * not it succeeded.
 */
#include "color/model/VoruzaColorXMLDocumentParser.h"

#include "platform/foundation/text/Data.h"

VoruzaColorXMLElement::Ptr VoruzaColorXMLDocumentParser::parseInput(ns::XMLParser& parser)
{
    auto delegate = std::make_shared<VoruzaColorXMLDocumentParser>();
    // Capacity only; deeper nesting grows the stack.
    delegate->parseStack_.reserve(5);
    parser.setDelegate(delegate);
    // A document that breaks off still gives what was read before the fault.
    (void)parser.parse();
    // The parser belongs to the caller and outlives this call, so it is detached from the
    // delegate.
    parser.setDelegate({});
    if (delegate->parseStack_.empty()) {
        return nullptr;
    }
    return delegate->parseStack_.front();
}

VoruzaColorXMLElement::Ptr VoruzaColorXMLDocumentParser::parseFileAtPath(const std::string& path)
{
    auto data = ns::Data::dataWithContentsOfFile(path);
    if (!data) {
        return nullptr;
    }
    ns::XMLParser parser(std::move(*data));
    return parseInput(parser);
}

const std::string& VoruzaColorXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet()
{
    static const std::string set = " \t\n\r\v\f,";
    return set;
}

void VoruzaColorXMLDocumentParser::parserDidStartElement(ns::XMLParser&, const std::string& elementName,
                                                         const std::string&, const std::string&,
                                                         const std::map<std::string, std::string>& attributes)
{
    auto element = VoruzaColorXMLElement::xmlElementWithName(elementName);
    element->setAttributes(attributes);
    if (!parseStack_.empty()) {
        // Linked before the push, while the top is still the parent; the first element has none
        // and becomes the root.
        parseStack_.back()->addChild(element);
    }
    parseStack_.push_back(std::move(element));
}

void VoruzaColorXMLDocumentParser::parserDidEndElement(ns::XMLParser&, const std::string&, const std::string&,
                                                       const std::string&)
{
    // The root stays at the bottom so the result is there at the end.
    if (parseStack_.size() > 1) {
        parseStack_.pop_back();
    }
}

void VoruzaColorXMLDocumentParser::parserFoundCharacters(ns::XMLParser&, const std::string& characters)
{
    if (!parseStack_.empty()) {
        // Appending keeps text that arrives in several pieces, such as around child elements.
        parseStack_.back()->appendContents(characters);
    }
}
