/*
 * Reads the elements of a design library out of its manifest into one table per kind, keyed by
 * node id. Loading the package metadata comes first; its completion runs readElements, which walks
 * the manifest's nodes, finds the child node or component that holds each element's data, and
 * builds the items. Files named by components become file records below the library's href,
 * without a download here. The tables are replaced after the walk and before the caller's
 * completion block, so that block sees the new elements.
 */
#include "model/assets/VoruzaAssetLibrary.h"

#include "model/assets/VoruzaAssetManifestReading.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/urls/URL.h"

namespace {

using voruza::assets::memberOf;
using voruza::assets::textOf;

// The three data types are matched exactly against the "type" value of an element's child nodes.
// With no match the data counts as missing and the element is read with empty values.
constexpr const char kColorDataType[] = "application/vnd.voruza.color+json";
constexpr const char kColorThemeDataType[] = "application/vnd.voruza.colortheme+json";
constexpr const char kCharacterStyleDataType[] = "application/vnd.voruza.characterstyle+json";
constexpr const char kPNG[] = "image/png";

// A pixel size as the library states it; what is no size (negative, not a number) is 0.
std::uint64_t pixelsOf(const ns::Value& value)
{
    // A size may be a number or text. An absent value is neither and gives 0 without a conversion.
    if (!value.isNumber() && !value.isString())
        return 0;
    const std::int64_t n = value.integerValue();
    // The sign is tested before the cast: -5 cast straight to unsigned would be
    // 18446744073709551611.
    return n > 0 ? std::uint64_t(n) : 0;
}

VoruzaAssetLibrary::NodePtr firstChild(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node,
                                       const char* key, const char* value)
{
    // The first match in child order wins. A null child is given an empty value, which holds no
    // string and so never matches.
    for (auto& child : manifest.childrenOf(node)) {
        const ns::Value found = child ? child->valueForKey(key) : ns::Value();
        if (found.string() && *found.string() == value)
            return child;
    }
    return nullptr;
}

VoruzaAssetLibraryItemColor::Values colorValues(const VoruzaAssetLibrary::NodePtr& node)
{
    // Callers pass the result of a lookup as it is, so a node that was not found gives empty
    // values.
    if (!node)
        return {};
    const ns::Value& data = node->valueForKey("color#data");
    return {textOf(memberOf(data, "type")), textOf(memberOf(data, "mode")), memberOf(data, "value"),
            memberOf(data, "alpha"), textOf(memberOf(data, "profileName"))};
}

std::vector<std::string> stringsOf(const ns::Value& value)
{
    std::vector<std::string> strings;
    // A value that is no array gives an empty list, and entries that are not text are skipped:
    // "warm", 3, "sea" yields "warm" and "sea".
    if (auto array = value.array())
        for (const auto& entry : *array)
            if (const std::string* text = entry.string())
                strings.push_back(*text);
    return strings;
}

} // namespace

std::shared_ptr<VoruzaAssetLibrary> VoruzaAssetLibrary::initWithResourceCollection(const CollectionPtr& collection,
                                                                                   const CollectionPtr& parent)
{
    return recordFromCollection<VoruzaAssetLibrary>(collection, parent);
}

void VoruzaAssetLibrary::loadMetadata(DoneBlock onCompletion, ErrorBlock onError)
{
    auto weak = weakSelf<VoruzaAssetLibrary>();
    VoruzaAssetPackage::loadMetadata(
        [weak, onCompletion] {
            // If the library has been released by now nothing is read, but the caller still gets
            // its completion.
            if (auto self = weak.lock())
                if (auto manifest = self->manifest())
                    self->readElements(*manifest);
            if (onCompletion)
                onCompletion();
        },
        std::move(onError));
}

VoruzaAssetLibrary::NodePtr VoruzaAssetLibrary::colorNodeForNode(const VoruzaDCXManifest& manifest,
                                                                 const VoruzaDCXManifestNode& node)
{
    return firstChild(manifest, node, "type", kColorDataType);
}

VoruzaAssetLibrary::NodePtr VoruzaAssetLibrary::colorThemeNodeForNode(const VoruzaDCXManifest& manifest,
                                                                      const VoruzaDCXManifestNode& node)
{
    return firstChild(manifest, node, "type", kColorThemeDataType);
}

VoruzaAssetLibrary::NodePtr VoruzaAssetLibrary::characterStyleNodeForNode(const VoruzaDCXManifest& manifest,
                                                                          const VoruzaDCXManifestNode& node)
{
    return firstChild(manifest, node, "type", kCharacterStyleDataType);
}

VoruzaAssetLibrary::NodePtr VoruzaAssetLibrary::colorRenditionNodeForNode(const VoruzaDCXManifest& manifest,
                                                                          const VoruzaDCXManifestNode& node)
{
    // A colour's rendition is a child node, not a component as for brushes or images, and is found
    // by its relationship instead of its type.
    return firstChild(manifest, node, VoruzaLibraryCompositeRepresentationRelationshipKey,
                      VoruzaLibraryRepresenationRelationshipTypeRendition);
}

VoruzaAssetLibrary::ComponentPtr VoruzaAssetLibrary::primaryComponentForNode(const VoruzaDCXManifest& manifest,
                                                                             const VoruzaDCXManifestNode& node)
{
    // If several components are marked primary, the first is used.
    for (auto& component : manifest.componentsOfChild(node))
        if (component && component->relationship() == VoruzaLibraryRepresenationRelationshipTypePrimary)
            return component;
    return nullptr;
}

VoruzaAssetLibrary::ComponentPtr VoruzaAssetLibrary::renditionComponentForNode(const VoruzaDCXManifest& manifest,
                                                                               const VoruzaDCXManifestNode& node)
{
    for (auto& component : manifest.componentsOfChild(node))
        if (component && component->relationship() == VoruzaLibraryRepresenationRelationshipTypeRendition &&
            component->type() == kPNG)
            return component;
    return nullptr;
}

std::shared_ptr<VoruzaAssetFile> VoruzaAssetLibrary::fileForComponent(const ComponentPtr& component,
                                                                      const std::string& type)
{
    // The id comes from the manifest: it names one file of this library, never a path elsewhere in storage.
    const auto segment = component ? VoruzaAssetPackagePages::pageSegment(component->componentId()) : std::nullopt;
    // With no component, or an id that pageSegment does not accept, there is no file; the element
    // itself is still built, with a null file.
    if (!segment)
        return nullptr;
    auto item = VoruzaStorageResourceItem::resourceFromHref(
        ns::path::appendingComponent(href().value_or(std::string()), *segment));
    // The path keeps the segment as it is, while the name shown is its decoded form. If decoding
    // fails, the raw segment serves as the name.
    item->setName(ns::percentDecode(*segment).value_or(*segment));
    item->setType(type);
    auto file = VoruzaAssetFile::initWithResourceItem(item, resourceCollection());
    file->setCloud(cloud());
    return file;
}

void VoruzaAssetLibrary::readElements(const VoruzaDCXManifest& manifest)
{
    // The library must be owned by a shared_ptr, as the record factories make it; otherwise
    // shared_from_this() throws. Each item built below is handed this pointer.
    auto self = std::static_pointer_cast<VoruzaAssetLibrary>(shared_from_this());
    // Elements are collected in local tables, so the members are not touched until the whole
    // manifest has been walked.
    Items<VoruzaAssetLibraryItemBrush> brushes;
    Items<VoruzaAssetLibraryItemCharacterStyle> characterStyles;
    Items<VoruzaAssetLibraryItemColor> colors;
    Items<VoruzaAssetLibraryItemColorTheme> colorThemes;
    Images images;
    Items<VoruzaAssetLibraryItemLayoutStyle> layoutStyles;

    struct Rendition {
        std::optional<std::string> name;
        std::shared_ptr<VoruzaAssetFile> file;
        std::uint64_t height = 0, width = 0;
    };
    const auto renditionOf = [&](const VoruzaDCXManifestNode& node) {
        // Without a PNG rendition the result stays as declared: no name, no file and a size of 0
        // by 0.
        Rendition rendition;
        if (auto component = renditionComponentForNode(manifest, node)) {
            rendition.name = component->name();
            rendition.file = fileForComponent(component, kPNG);
            rendition.height = pixelsOf(component->valueForKey("height"));
            rendition.width = pixelsOf(component->valueForKey("width"));
        }
        return rendition;
    };

    for (const auto& node : voruza::assets::childrenByAbsoluteIndex(manifest)) {
        const auto type = node->type();
        const auto id = node->nodeId();
        // The id is the table key and the type picks the table, so a node lacking either cannot be
        // placed. A type that none of the branches names is ignored as well.
        if (!type || !id)
            continue;
        if (*type == VoruzaDesignLibraryBrushElementType) {
            const auto rendition = renditionOf(*node);
            // Assigning by key means that if two nodes of a kind share an id, the later one in the
            // walk replaces the earlier.
            brushes[*id] = std::make_shared<VoruzaAssetLibraryItemBrush>(
                *node, rendition.name, fileForComponent(primaryComponentForNode(manifest, *node), *type),
                rendition.file, rendition.height, rendition.width, self);
        } else if (*type == VoruzaDesignLibraryCharacterStyleElementType) {
            const auto rendition = renditionOf(*node);
            // The style data sits in a child node, not in a component, so this item has a
            // rendition file but no primary file.
            auto data = characterStyleNodeForNode(manifest, *node);
            characterStyles[*id] = std::make_shared<VoruzaAssetLibraryItemCharacterStyle>(
                *node, rendition.name, data ? data->valueForKey("characterstyle#data") : ns::Value(), rendition.file,
                rendition.height, rendition.width, self);
        } else if (*type == VoruzaDesignLibraryColorElementType) {
            auto renditionNode = colorRenditionNodeForNode(manifest, *node);
            // The name comes from the rendition node, while values are read from both the data
            // node and the rendition node. Either may be missing.
            auto colour = std::make_shared<VoruzaAssetLibraryItemColor>(
                *node, renditionNode ? renditionNode->name() : std::nullopt,
                colorValues(colorNodeForNode(manifest, *node)), colorValues(renditionNode), self);
            // A colour is kept only if it ended up with a usable color(); the other kinds are
            // stored even when their data is missing.
            if (colour->color())
                colors[*id] = std::move(colour);
        } else if (*type == VoruzaDesignLibraryColorThemeElementType) {
            auto data = colorThemeNodeForNode(manifest, *node);
            // Without a data node the theme is empty, so tags, rule, mood and swatches are empty
            // too, and the theme is still listed.
            const ns::Value theme = data ? data->valueForKey("colortheme#data") : ns::Value();
            colorThemes[*id] = std::make_shared<VoruzaAssetLibraryItemColorTheme>(
                *node, stringsOf(memberOf(theme, "tags")), textOf(memberOf(theme, "rule")),
                textOf(memberOf(theme, "mood")), memberOf(theme, "swatches"), self);
        } else if (*type == VoruzaDesignLibraryImageElementType) {
            const auto rendition = renditionOf(*node);
            auto primary = primaryComponentForNode(manifest, *node);
            // An image carries two sizes, that of its primary component and that of its PNG
            // rendition. If there is no primary, its size is 0 by 0 and its type is none, while
            // the rendition may still be there.
            images[*id] = std::make_shared<VoruzaAssetLibraryItemImage>(
                *node, rendition.name, fileForComponent(primary, *type),
                primary ? pixelsOf(primary->valueForKey("height")) : 0,
                primary ? pixelsOf(primary->valueForKey("width")) : 0, rendition.file, rendition.height,
                rendition.width, primary ? primary->type() : std::nullopt, self);
        } else if (*type == VoruzaDesignLibraryLayerStyleElementType) {
            const auto rendition = renditionOf(*node);
            // Elements of the layer style type are what fills the layout styles table.
            layoutStyles[*id] = std::make_shared<VoruzaAssetLibraryItemLayoutStyle>(
                *node, rendition.name, fileForComponent(primaryComponentForNode(manifest, *node), *type),
                rendition.file, rendition.height, rendition.width, self);
        }
    }
    // A kind the manifest has none of keeps what it had.
    const auto replace = [](auto& table, auto& read) {
        // A table is replaced whole, not merged. With three brushes held and two read, two remain;
        // with none read, the three stay.
        if (!read.empty())
            table = std::move(read);
    };
    replace(brushes_, brushes);
    replace(characterStyles_, characterStyles);
    replace(colors_, colors);
    replace(colorThemes_, colorThemes);
    replace(images_, images);
    replace(layoutStyles_, layoutStyles);
}
