#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One node of the colour component's small XML tree. The parent owns its children; a child does not know
// its parent.
class VoruzaColorXMLElement {
public:
    using Ptr = std::shared_ptr<VoruzaColorXMLElement>;

    static Ptr xmlElementWithName(std::string name, std::string contents = {});
    static Ptr xmlElementWithName(std::string name, long intContents);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& contents() const { return contents_; }
    void setContents(std::string contents) { contents_ = std::move(contents); }
    void appendContents(const std::string& text) { contents_ += text; }
    // Written in key order.
    const std::map<std::string, std::string>& attributes() const { return attributes_; }
    void setAttributes(std::map<std::string, std::string> attributes) { attributes_ = std::move(attributes); }
    const std::vector<Ptr>& elements() const { return elements_; }
    void setElements(std::vector<Ptr> elements) { elements_ = std::move(elements); }

    // A nil value removes the attribute.
    void addAttribute(const std::string& name, std::optional<std::string> value);
    std::optional<std::string> attributeValue(const std::string& name) const;
    void addChild(Ptr element);
    // The first direct child of that name; grandchildren are not searched.
    Ptr elementWithName(const std::string& name) const;

    std::string trimmedContents() const;
    // Leading white space skipped; 0 when the contents do not start with a number.
    long intContents() const;

private:
    std::string name_;
    std::string contents_;
    std::map<std::string, std::string> attributes_;
    std::vector<Ptr> elements_;
};
