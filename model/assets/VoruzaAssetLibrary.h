#pragma once

#include "model/assets/VoruzaAssetLibraryItem.h"
#include "model/assets/VoruzaAssetPackage.h"

#include <map>
#include <memory>
#include <string>

class VoruzaDCXComponent;

// A design library in storage as a package: its manifest read into six tables of element records by element id.
// A table holds something once a load found an element of its kind; a load without one leaves it as it was.
class VoruzaAssetLibrary : public VoruzaAssetPackage {
public:
    template <class Item> using Items = std::map<std::string, std::shared_ptr<Item>>;
    using Images = Items<VoruzaAssetLibraryItemImage>;
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
    using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;

    // Use the class operations; public for make_shared and the browser's own libraries.
    VoruzaAssetLibrary() = default;
    static std::shared_ptr<VoruzaAssetLibrary> initWithResourceCollection(const CollectionPtr& collection,
                                                                          const CollectionPtr& parent);

    // Loads the manifest (once until reloaded), then reads its elements; a failed load changes no table.
    void loadMetadata(DoneBlock onCompletion, ErrorBlock onError) override;
    // The elements of the manifest into the tables.
    void readElements(const VoruzaDCXManifest& manifest);

    const Items<VoruzaAssetLibraryItemColor>& colors() const { return colors_; }
    const Items<VoruzaAssetLibraryItemColorTheme>& colorThemes() const { return colorThemes_; }
    const Images& images() const { return images_; }
    const Items<VoruzaAssetLibraryItemBrush>& brushes() const { return brushes_; }
    const Items<VoruzaAssetLibraryItemCharacterStyle>& characterStyles() const { return characterStyles_; }
    const Items<VoruzaAssetLibraryItemLayoutStyle>& layoutStyles() const { return layoutStyles_; }
    // The elements of all six tables.
    unsigned long count() const
    {
        return colors_.size() + colorThemes_.size() + images_.size() + brushes_.size() + characterStyles_.size() +
               layoutStyles_.size();
    }

    // The first child of the node, in manifest order, of the colour, colour theme or character style data type.
    static NodePtr colorNodeForNode(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node);
    static NodePtr colorThemeNodeForNode(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node);
    static NodePtr characterStyleNodeForNode(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node);
    // The first child whose "library#rel" is "rendition".
    static NodePtr colorRenditionNodeForNode(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node);
    // The first component related "primary"; the first related "rendition" of type "image/png".
    static ComponentPtr primaryComponentForNode(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node);
    static ComponentPtr renditionComponentForNode(const VoruzaDCXManifest& manifest, const VoruzaDCXManifestNode& node);

    bool isEqualToLibrary(const VoruzaAssetLibrary& other) const { return isEqualToAsset(other); }
    std::string description() override { return packageDescription(); }

protected:
    std::shared_ptr<VoruzaAsset> newRecord() const override { return std::make_shared<VoruzaAssetLibrary>(); }
    // The file of one component: the library's href with the component id as one more path component, in the
    // library's cloud; none for a component without an id that stays inside the library.
    std::shared_ptr<VoruzaAssetFile> fileForComponent(const ComponentPtr& component, const std::string& type);

    Items<VoruzaAssetLibraryItemColor> colors_;
    Items<VoruzaAssetLibraryItemColorTheme> colorThemes_;
    Images images_;
    Items<VoruzaAssetLibraryItemBrush> brushes_;
    Items<VoruzaAssetLibraryItemCharacterStyle> characterStyles_;
    Items<VoruzaAssetLibraryItemLayoutStyle> layoutStyles_;
};
