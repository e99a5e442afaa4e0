/*
 * Implements the tree node as plain storage: a name, text, a sorted attribute map and an ordered
 * child list. Nodes are made through the factories and shared by pointer, so a child handed out by
 * elementWithName is the one in the tree, and changing it changes the tree.
 */
#include "color/model/VoruzaColorXMLElement.h"

#include "platform/foundation/text/Scanner.h"

VoruzaColorXMLElement::Ptr VoruzaColorXMLElement::xmlElementWithName(std::string name, std::string contents)
{
    auto element = std::make_shared<VoruzaColorXMLElement>();
    element->name_ = std::move(name);
    element->contents_ = std::move(contents);
    return element;
}

VoruzaColorXMLElement::Ptr VoruzaColorXMLElement::xmlElementWithName(std::string name, long intContents)
{
    // The number is kept as decimal text, so intContents has to read it back from there.
    return xmlElementWithName(std::move(name), std::to_string(intContents));
}

void VoruzaColorXMLElement::addAttribute(const std::string& name, std::optional<std::string> value)
{
    if (value) {
        // An attribute already present under this name is overwritten.
        attributes_[name] = std::move(*value);
    } else {
        attributes_.erase(name);
    }
}

std::optional<std::string> VoruzaColorXMLElement::attributeValue(const std::string& name) const
{
    auto found = attributes_.find(name);
    if (found == attributes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void VoruzaColorXMLElement::addChild(Ptr element)
{
    if (element) {
        elements_.push_back(std::move(element));
    }
}

VoruzaColorXMLElement::Ptr VoruzaColorXMLElement::elementWithName(const std::string& name) const
{
    for (const auto& child : elements_) {
        if (child->name() == name) {
            return child;
        }
    }
    return nullptr;
}

std::string VoruzaColorXMLElement::trimmedContents() const
{
    static constexpr const char* kSpace = " \t\n\r\v\f";
    auto first = contents_.find_first_not_of(kSpace);
    // Empty or all-blank contents end here, so find_last_not_of below must find something: "  ab "
    // gives first 2, last 3 and length 2.
    if (first == std::string::npos) {
        return {};
    }
    auto last = contents_.find_last_not_of(kSpace);
    return contents_.substr(first, last - first + 1);
}

long VoruzaColorXMLElement::intContents() const
{
    return static_cast<long>(ns::stringLongLongValue(contents_));
}
