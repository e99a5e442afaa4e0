/*
 * Keeps one table of loader functions, keyed by bundle path and name, and runs them to make
 * objects. A nib has to be registered before it is looked up, because a lookup of a missing pair
 * throws. A nib that was found runs its loader afresh on each instantiation, then wakes the
 * results.
 */
#include "platform/ui/kernel/Nib.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/ui/kernel/Responder.h"

#include <map>
#include <utility>

namespace ui {

namespace {

// A null bundle and the main bundle give the same key, so a nib registered with one is found with
// the other.
std::string bundleKey(const std::shared_ptr<ns::Bundle>& bundle)
{
    auto b = bundle ? bundle : ns::Bundle::mainBundle();
    return b ? b->bundlePath() : std::string();
}

std::map<std::pair<std::string, std::string>, Nib::Loader>& nibs()
{
    static std::map<std::pair<std::string, std::string>, Nib::Loader> registry;
    return registry;
}

} // namespace

void Nib::registerNib(const std::string& name, Loader loader, const std::shared_ptr<ns::Bundle>& bundle)
{
    // Registering the same pair again replaces the loader; nibs already handed out keep their own
    // copy.
    nibs()[{bundleKey(bundle), name}] = std::move(loader);
}

std::shared_ptr<Nib> Nib::nibWithNibName(const std::string& name, const std::shared_ptr<ns::Bundle>& bundle)
{
    auto it = nibs().find({bundleKey(bundle), name});
    if (it == nibs().end()) {
        throw ns::InvalidArgumentException("Could not load NIB in bundle: '" + bundleKey(bundle) + "' with name '" +
                                           name + "'");
    }
    return std::shared_ptr<Nib>(new Nib(name, it->second));
}

std::vector<std::shared_ptr<ns::Object>> Nib::loadNibNamed(const std::string& name, ns::Object* owner,
                                                           const std::shared_ptr<ns::Bundle>& bundle)
{
    return nibWithNibName(name, bundle)->instantiateWithOwner(owner);
}

std::vector<std::shared_ptr<ns::Object>> Nib::instantiateWithOwner(ns::Object* owner) const
{
    // An empty loader gives no objects, since calling an empty std::function would throw.
    auto objects = loader_ ? loader_(owner) : std::vector<std::shared_ptr<ns::Object>>{};
    // Outlets are all set by now.
    for (const auto& object : objects) {
        if (auto* responder = dynamic_cast<Responder*>(object.get())) {
            responder->awakeFromNib();
        }
    }
    return objects;
}

} // namespace ui
