/*
 * Serialises an element tree depth first into a byte buffer owned by the caller. The static entry
 * points wrap that buffer in a short-lived generator, and appendElement and appendElements call
 * each other down the tree. Markup goes straight to appendString, while contents and attribute
 * values pass through appendEscaped first. Names and attribute keys are written unescaped, so they
 * must already be valid XML names.
 */
#include "color/model/VoruzaColorXMLDocumentGenerator.h"

#include "platform/foundation/objects/Error.h"

#include <cstring>

void VoruzaColorXMLDocumentGenerator::generateOutput(ns::Data& data, const VoruzaColorXMLElement& root)
{
    VoruzaColorXMLDocumentGenerator generator(data);
    generator.appendString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    generator.appendElement(root);
}

ns::ErrorPtr VoruzaColorXMLDocumentGenerator::generateOutputToFile(const std::string& path,
                                                                   const VoruzaColorXMLElement& root)
{
    ns::Data data;
    data.mutableVector().reserve(1024);
    generateOutput(data, root);
    // Filled in by writeToFile through the pointer when the write fails.
    ns::ErrorPtr error;
    if (!data.writeToFile(path, false, &error)) {
        return error;
    }
    return nullptr;
}

void VoruzaColorXMLDocumentGenerator::appendElement(const VoruzaColorXMLElement& element)
{
    appendString("<");
    appendString(element.name());
    appendAttributes(element.attributes());
    // Children come before contents: an element that has both is written with its children only,
    // and one with neither closes itself as "/>".
    if (!element.elements().empty()) {
        appendString(">");
        appendElements(element.elements());
        appendString("</");
        appendString(element.name());
        appendString(">");
    } else if (!element.contents().empty()) {
        appendString(">");
        appendEscaped(element.contents(), Escape::Text);
        appendString("</");
        appendString(element.name());
        appendString(">");
    } else {
        appendString("/>");
    }
}

void VoruzaColorXMLDocumentGenerator::appendAttributes(const std::map<std::string, std::string>& attributes)
{
    for (const auto& [key, value] : attributes) {
        appendString(" ");
        appendString(key);
        appendString("=\"");
        appendEscaped(value, Escape::Attribute);
        appendString("\"");
    }
}

void VoruzaColorXMLDocumentGenerator::appendElements(const std::vector<VoruzaColorXMLElement::Ptr>& elements)
{
    for (const auto& child : elements) {
        // The list must hold no null child; addChild leaves such pointers out.
        appendElement(*child);
    }
}

void VoruzaColorXMLDocumentGenerator::appendString(const std::string& text)
{
    // A string ends at its first NUL, as a C string would.
    auto& bytes = data_.mutableVector();
    std::size_t length = std::strlen(text.c_str());
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

// Escapes only what the place calls for: a"b>c becomes a"b&gt;c as text and a&quot;b>c as an
// attribute, whose value stands between double quotes.
void VoruzaColorXMLDocumentGenerator::appendEscaped(const std::string& text, Escape escape)
{
    std::string out;
    std::size_t length = std::strlen(text.c_str());
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>' && escape == Escape::Text) {
            out += "&gt;";
        } else if (c == '"' && escape == Escape::Attribute) {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    appendString(out);
}
