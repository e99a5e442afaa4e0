/*
 * Finds the handler that turns a stroke shading into CSS or back: by the shading's runtime type
 * when writing, by its "stroke-shading" name when reading. Both maps live in one Impl behind a
 * shared pointer, so a handler defined through one copy of a schema is seen through its other
 * copies. An empty shading, or one with no handler, gives neutral results instead of an error. The
 * mutex here guards only the table of named schemas, not the handler maps, so definitions have to
 * be finished before other threads look anything up.
 */
#include "engine/graphics/documents/GraphicsSVGSchema.h"

#include "engine/graphics/xml/XMLCSS.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ConstantShading.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace graphics {

using xml::CSSProducer;
using xml::CSSValue;

namespace {

// The handler a new schema starts with. It ignores the shading it is given, so constant shadings
// all share the class "default".
class ConstantShadingCSS : public GraphicsSVGSchema::ShadingCSS {
public:
    int numberOfClasses() const override { return 1; }
    std::string cssForClass(int, CSSProducer& css) const override
    {
        css << std::pair<const char*, const char*>("stroke-linecap", "round")
            << std::pair<const char*, const char*>("stroke-linejoin", "round")
            << std::pair<const char*, int>("stroke-miterlimit", 10);
        return "default";
    }
    std::string classForShading(const shapes::Shading&) const override { return "default"; }
    const shapes::BlendModeDefinition* defaultBlendMode(const shapes::Shading&) const override
    {
        return shapes::BlendModeNormal::get();
    }
    void cssForShading(const shapes::Shading&, CSSProducer& css) const override
    {
        // This value has to equal the name the handler is registered under, because the schema's
        // shadingForCSS looks it up in byName.
        css << std::pair<const char*, const char*>("stroke-shading", "constant");
    }
    shapes::Shading shadingForCSS(GraphicsFactory&, const CSSValue&) const override
    {
        return shapes::ConstantShading();
    }
};

} // namespace

class GraphicsSVGSchema::Impl {
public:
    Impl() { define(typeid(shapes::ConstantShading), "constant", std::make_unique<ConstantShadingCSS>()); }

    // Redefining a type or name only redirects the map entries. The replaced handler stays in
    // owned, so a pointer obtained from handlerFor remains valid as long as the Impl lives.
    void define(const std::type_info& type, const std::string& name, std::unique_ptr<ShadingCSS> handler)
    {
        // The plain pointers are taken before the move below empties handler.
        byType[std::type_index(type)] = handler.get();
        byName[name] = handler.get();
        owned.push_back(std::move(handler));
    }

    std::vector<std::unique_ptr<ShadingCSS>> owned;
    std::unordered_map<std::type_index, const ShadingCSS*> byType;
    std::unordered_map<std::string, const ShadingCSS*> byName;
};

GraphicsSVGSchema::GraphicsSVGSchema() : impl_(std::make_shared<Impl>()) {}

// The copy returned shares its Impl with the stored schema, so definitions made through it reach
// later callers that ask for the same name.
GraphicsSVGSchema GraphicsSVGSchema::instance(const std::string& name)
{
    static std::mutex mutex;
    // Never deleted, so it can still be used while other static objects are being destroyed.
    static auto* registry = new std::unordered_map<std::string, GraphicsSVGSchema>();
    std::lock_guard lock(mutex);
    auto it = registry->find(name);
    if (it == registry->end()) {
        it = registry->emplace(name, GraphicsSVGSchema()).first;
    }
    return it->second;
}

void GraphicsSVGSchema::defineShadingCSS(const std::type_info& type, const std::string& name,
                                         std::unique_ptr<ShadingCSS> handler)
{
    impl_->define(type, name, std::move(handler));
}

// If A is defined for type T as "x" and then B for T as "y", B is visited first, through its type,
// and A second, since "x" still leads to it. A handler that neither map reaches any more is
// skipped.
void GraphicsSVGSchema::visitShadingCSS(ShadingCSS::Visitor& visitor) const
{
    // In registration order, so that the first handler giving a class name is always the same one.
    std::unordered_set<const ShadingCSS*> inTypes, inNames;
    for (const auto& [type, h] : impl_->byType)
        inTypes.insert(h);
    for (const auto& [name, h] : impl_->byName)
        inNames.insert(h);
    for (const auto& h : impl_->owned) {
        if (inTypes.count(h.get())) {
            visitor(*h);
        }
    }
    for (const auto& h : impl_->owned) {
        if (inNames.count(h.get()) && !inTypes.count(h.get())) {
            visitor(*h);
        }
    }
}

// Matches the exact type the value reports; no base type is tried.
const GraphicsSVGSchema::ShadingCSS* GraphicsSVGSchema::handlerFor(const shapes::Shading& shading) const
{
    const shapes::AnyShading* value = shading.value();
    if (!value) {
        return nullptr;
    }
    const auto it = impl_->byType.find(std::type_index(value->shadingType()));
    return it == impl_->byType.end() ? nullptr : it->second;
}

std::string GraphicsSVGSchema::classForShading(const shapes::Shading& shading) const
{
    const auto* h = handlerFor(shading);
    return h ? h->classForShading(shading) : std::string();
}

const shapes::BlendModeDefinition* GraphicsSVGSchema::defaultBlendMode(const shapes::Shading& shading) const
{
    const auto* h = handlerFor(shading);
    return h ? h->defaultBlendMode(shading) : shapes::BlendModeNormal::get();
}

void GraphicsSVGSchema::cssForShading(const shapes::Shading& shading, CSSProducer& css) const
{
    if (const auto* h = handlerFor(shading)) {
        h->cssForShading(shading, css);
    }
}

// The handler may still throw, as the ribbon one does when its GUID is missing.
shapes::Shading GraphicsSVGSchema::shadingForCSS(GraphicsFactory& factory, const CSSValue& css) const
{
    const char* name = css.get("stroke-shading");
    if (!name) {
        return {};
    }
    const auto it = impl_->byName.find(name);
    return it == impl_->byName.end() ? shapes::Shading() : it->second->shadingForCSS(factory, css);
}

// Compares addresses, so a mode is recognised only as the very object its get() returns; whatever
// matches none of the three is written as "normal".
const char* GraphicsSVGSchema::nameForBlendMode(const shapes::BlendModeDefinition* mode)
{
    if (mode == shapes::BlendModeErase::get())
        return "erase";
    if (mode == shapes::BlendModePigment::get())
        return "pigment";
    if (mode == shapes::BlendModeMinMul::get())
        return "minmul";
    return "normal";
}

// The reverse of nameForBlendMode, case-sensitive. A null or unknown name reads as the normal
// mode, without an error.
const shapes::BlendModeDefinition* GraphicsSVGSchema::blendModeForName(const char* name)
{
    if (name) {
        if (std::strcmp(name, "erase") == 0)
            return shapes::BlendModeErase::get();
        if (std::strcmp(name, "pigment") == 0)
            return shapes::BlendModePigment::get();
        if (std::strcmp(name, "minmul") == 0)
            return shapes::BlendModeMinMul::get();
    }
    return shapes::BlendModeNormal::get();
}

} // namespace graphics
