#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ns {
class XMLParser;
}

class TWKXMLElement;
using TWKXMLElementPtr = std::shared_ptr<TWKXMLElement>;

// One element of a small XML tree: name (qualified as written), text contents, attributes and children.
class TWKXMLElement {
public:
    // Attributes keep the order they were first set in, which is the order they are written in.
    using Attributes = std::vector<std::pair<std::string, std::string>>;

    explicit TWKXMLElement(std::string name, std::string contents = {})
        : name_(std::move(name)), contents_(std::move(contents))
    {
    }
    static TWKXMLElementPtr xmlElementWithName(std::string name, std::string contents = {});
    // Contents are the integer's decimal form.
    static TWKXMLElementPtr xmlElementWithNameIntContents(std::string name, std::int64_t contents);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& contents() const { return contents_; }
    void setContents(std::string contents) { contents_ = std::move(contents); }
    const Attributes& attributes() const { return attributes_; }
    Attributes& attributes() { return attributes_; }
    const std::vector<TWKXMLElementPtr>& elements() const { return elements_; }
    std::vector<TWKXMLElementPtr>& elements() { return elements_; }

    // A missing value removes the attribute. Values are stored as given: a caller that needs markup
    // characters in them stores them already escaped.
    void addAttribute(const std::string& name, std::optional<std::string> value);
    std::optional<std::string> attributeValue(const std::string& name) const;
    void addChild(TWKXMLElementPtr element);
    // The first direct child of that exact name.
    TWKXMLElementPtr elementWithName(const std::string& name) const;
    // Without white space and line breaks at either end.
    std::string trimmedContents() const;
    // The leading decimal digits (32-bit range), 0 when there are none.
    std::int64_t intContents() const;

private:
    std::string name_;
    std::string contents_;
    Attributes attributes_;
    std::vector<TWKXMLElementPtr> elements_;
};

// Writes a tree as one line after the XML declaration, nothing escaped.
class TWKXMLDocumentGenerator {
public:
    static void generateOutput(ns::Data& data, const TWKXMLElement& root);
    // One plain (not atomic) write; the write's error, or none.
    [[nodiscard]] static ns::ErrorPtr generateOutputToFile(const std::string& path, const TWKXMLElement& root);

    explicit TWKXMLDocumentGenerator(ns::Data& data) : data_(data) {}
    ns::Data& data() { return data_; }
    void appendElement(const TWKXMLElement& element);
    void appendAttributes(const TWKXMLElement::Attributes& attributes);
    void appendElements(const std::vector<TWKXMLElementPtr>& elements);
    void appendString(const std::string& text);

private:
    ns::Data& data_;
};

// Builds a tree from the event parser. Malformed input gives the tree up to where the parser stopped.
class TWKXMLDocumentParser {
public:
    // The root element, or none when no element started.
    static TWKXMLElementPtr parseInput(ns::XMLParser& parser);
    static TWKXMLElementPtr parseFileAtPath(const std::string& path);

    // White space, line breaks and ",".
    struct CharacterSet {
        bool contains(char32_t c) const;
    };
    static const CharacterSet& whitespaceNewlineAndCommaCharacterSet();
};
