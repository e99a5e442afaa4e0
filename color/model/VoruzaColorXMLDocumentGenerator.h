#pragma once

#include "color/model/VoruzaColorXMLElement.h"

#include "platform/foundation/text/Data.h"

#include <string>

// Writes an element tree as a UTF-8 document: the header line, then the tree with no indentation and no
// final line feed. Text and attribute values are escaped where the document would otherwise say something
// else; text without markup characters is written byte for byte.
class VoruzaColorXMLDocumentGenerator {
public:
    // Appends the whole document after what `data` already holds.
    static void generateOutput(ns::Data& data, const VoruzaColorXMLElement& root);
    // nullptr on success, the write error otherwise.
    [[nodiscard]] static ns::ErrorPtr generateOutputToFile(const std::string& path, const VoruzaColorXMLElement& root);

private:
    explicit VoruzaColorXMLDocumentGenerator(ns::Data& data) : data_(data) {}
    void appendElement(const VoruzaColorXMLElement& element);
    void appendAttributes(const std::map<std::string, std::string>& attributes);
    void appendElements(const std::vector<VoruzaColorXMLElement::Ptr>& elements);
    void appendString(const std::string& text);
    enum class Escape { Text, Attribute };
    void appendEscaped(const std::string& text, Escape escape);

    ns::Data& data_;
};
