#pragma once

#include "color/model/VoruzaColorXMLElement.h"

#include "platform/foundation/archives/XMLParser.h"

#include <string>
#include <vector>

// Builds an element tree from a document. It reports no errors: a document that stops being well formed
// gives the root built up to that point, one without any element gives nil.
class VoruzaColorXMLDocumentParser : public ns::XMLParserDelegate {
public:
    static VoruzaColorXMLElement::Ptr parseInput(ns::XMLParser& parser);
    // nil when the file cannot be read.
    static VoruzaColorXMLElement::Ptr parseFileAtPath(const std::string& path);
    // White space, line breaks and the comma: the separators of a components text.
    static const std::string& whitespaceNewlineAndCommaCharacterSet();

    void parserDidStartElement(ns::XMLParser&, const std::string& elementName, const std::string& namespaceURI,
                               const std::string& qualifiedName,
                               const std::map<std::string, std::string>& attributes) override;
    void parserDidEndElement(ns::XMLParser&, const std::string& elementName, const std::string& namespaceURI,
                             const std::string& qualifiedName) override;
    void parserFoundCharacters(ns::XMLParser&, const std::string& characters) override;

private:
    std::vector<VoruzaColorXMLElement::Ptr> parseStack_;
};
