#pragma once

#include "platform/foundation/objects/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

namespace ui {

// A nib is a name in a bundle whose loader makes its top-level objects and sets the owner's outlets, in
// code; there is no file. After the loader each top-level responder is sent awakeFromNib.
class Nib : public ns::Object {
public:
    using Loader = std::function<std::vector<std::shared_ptr<ns::Object>>(ns::Object* owner)>;

    // A null bundle is the main bundle. Each screen registers its own nibs.
    static void registerNib(const std::string& name, Loader loader,
                            const std::shared_ptr<ns::Bundle>& bundle = nullptr);
    // Throws ns::InvalidArgumentException for a name no bundle registered.
    static std::shared_ptr<Nib> nibWithNibName(const std::string& name, const std::shared_ptr<ns::Bundle>& bundle);
    // The bundle's loadNibNamed:owner:options:.
    static std::vector<std::shared_ptr<ns::Object>> loadNibNamed(const std::string& name, ns::Object* owner,
                                                                 const std::shared_ptr<ns::Bundle>& bundle = nullptr);

    const std::string& name() const { return name_; }
    std::vector<std::shared_ptr<ns::Object>> instantiateWithOwner(ns::Object* owner) const;
    // The first top-level object of that class (a list's cell nib); null when there is none.
    template <class T> std::shared_ptr<T> instantiateFirstOf(ns::Object* owner) const
    {
        for (const auto& object : instantiateWithOwner(owner)) {
            if (auto found = std::dynamic_pointer_cast<T>(object)) {
                return found;
            }
        }
        return nullptr;
    }

private:
    Nib(std::string name, Loader loader) : name_(std::move(name)), loader_(std::move(loader)) {}
    std::string name_;
    Loader loader_;
};

} // namespace ui
