#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"

#include <map>
#include <memory>
#include <string>

namespace ns {

class XMLParser;

// The event parser's delegate; every callback is optional.
class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    // Names are qualified as written (no namespace processing), so the namespace URI is always empty.
    virtual void parserDidStartElement(XMLParser&, const std::string& /*elementName*/,
                                       const std::string& /*namespaceURI*/, const std::string& /*qualifiedName*/,
                                       const std::map<std::string, std::string>& /*attributes*/)
    {
    }
    virtual void parserDidEndElement(XMLParser&, const std::string& /*elementName*/,
                                     const std::string& /*namespaceURI*/, const std::string& /*qualifiedName*/)
    {
    }
    virtual void parserFoundCharacters(XMLParser&, const std::string& /*characters*/) {}
};

// An event-driven XML parser over bytes held in memory (expat). It loads no external DTD or entity and
// uses no network; CDATA sections, comments and processing instructions reach no callback. Like the
// platform's parser it stops, with an error, at an element nested more than 256 deep.
class XMLParser {
public:
    explicit XMLParser(Data data) : data_(std::move(data)) {}
    // A file that cannot be read parses as an empty document (which fails).
    static std::unique_ptr<XMLParser> createWithContentsOfFile(const std::string& path);

    void setDelegate(std::weak_ptr<XMLParserDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<XMLParserDelegate> delegate() const { return delegate_.lock(); }

    // Runs the whole parse on the caller's thread; false when the document is not well-formed. The
    // callbacks up to the fault have been made either way.
    bool parse();
    const std::string& errorDescription() const { return error_; }

private:
    Data data_;
    std::weak_ptr<XMLParserDelegate> delegate_;
    std::string error_;
};

// A document as nested dictionaries: the root element's name is the only key; an element holds its
// attributes and its child elements by name (children of one name become an array in document order) and
// its text, trimmed, under "text". Nothing for a document that does not parse.
DictionaryPtr dictionaryForXMLData(const Data& data);

} // namespace ns
