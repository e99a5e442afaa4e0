#pragma once

#include "model/assets/VoruzaAssetMimeTypes.h"
#include "platform/graphics/BitmapContext.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VoruzaAssetFile;
class VoruzaPhotoAsset;

// What the asset browser hands back for each thing the user chose; each kind says what its selected item is.
class VoruzaSelection {
public:
    virtual ~VoruzaSelection() = default;
};

// A file of the user's cloud storage.
class VoruzaSelectionAssetFile : public VoruzaSelection {
public:
    explicit VoruzaSelectionAssetFile(std::shared_ptr<VoruzaAssetFile> file) : selectedItem_(std::move(file)) {}
    const std::shared_ptr<VoruzaAssetFile>& selectedItem() const { return selectedItem_; }

private:
    std::shared_ptr<VoruzaAssetFile> selectedItem_;
};

// The kinds of design-library item a browser filter names.
inline constexpr const char VoruzaAssetDesignLibraryItemColors[] = "kVoruzaAssetDesignLibraryItemColors";
inline constexpr const char VoruzaAssetDesignLibraryItemColorThemes[] = "kVoruzaAssetDesignLibraryItemColorThemes";
inline constexpr const char VoruzaAssetDesignLibraryItemImages[] = "kVoruzaAssetDesignLibraryItemImages";
inline constexpr const char VoruzaAssetDesignLibraryItemBrushes[] = "kVoruzaAssetDesignLibraryItemBrushes";
inline constexpr const char VoruzaAssetDesignLibraryItemCharacterStyles[] =
    "kVoruzaAssetDesignLibraryItemCharacterStyles";
inline constexpr const char VoruzaAssetDesignLibraryItemLayoutStyles[] = "kVoruzaAssetDesignLibraryItemLayoutStyles";

// One item of a design library as the browser shows it.
class VoruzaAssetLibraryItem {
public:
    virtual ~VoruzaAssetLibraryItem() = default;
    std::string name, renditionName, itemId;
    // The name, else the rendition's name, else the id.
    const std::string& nameOrIdForDisplay() const
    {
        return !name.empty() ? name : !renditionName.empty() ? renditionName : itemId;
    }
};

class VoruzaAssetLibraryItemColor : public VoruzaAssetLibraryItem {
public:
    cg::Color color{1, 1, 1, 1};
    // The name, else the colour as "#RRGGBB".
    std::string colorNameOrHexValue() const;
};

class VoruzaAssetLibraryItemColorTheme : public VoruzaAssetLibraryItem {
public:
    std::vector<cg::Color> colors;
};

// An item shown by a rendered picture; widths and heights are 0 when the library gives none.
class VoruzaAssetLibraryItemRendered : public VoruzaAssetLibraryItem {
public:
    const std::shared_ptr<VoruzaAssetFile>& rendition() const { return rendition_; }
    void setRendition(std::shared_ptr<VoruzaAssetFile> file) { rendition_ = std::move(file); }
    double renditionWidth = 0, renditionHeight = 0;

private:
    std::shared_ptr<VoruzaAssetFile> rendition_;
};

// An image element of a design library: its rendition when it has one, and its image file.
class VoruzaAssetLibraryItemImage : public VoruzaAssetLibraryItemRendered {
public:
    VoruzaAssetLibraryItemImage() = default;
    VoruzaAssetLibraryItemImage(std::shared_ptr<VoruzaAssetFile> renditionFile, std::shared_ptr<VoruzaAssetFile> file)
        : image_(std::move(file))
    {
        setRendition(std::move(renditionFile));
    }
    const std::shared_ptr<VoruzaAssetFile>& image() const { return image_; }
    void setImage(std::shared_ptr<VoruzaAssetFile> file) { image_ = std::move(file); }
    std::string primaryComponentType;
    double imageWidth = 0, imageHeight = 0;

private:
    std::shared_ptr<VoruzaAssetFile> image_;
};

class VoruzaAssetLibraryItemBrush : public VoruzaAssetLibraryItemRendered {};
class VoruzaAssetLibraryItemCharacterStyle : public VoruzaAssetLibraryItemRendered {};
class VoruzaAssetLibraryItemLayoutStyle : public VoruzaAssetLibraryItemRendered {};

// A design library as the browser shows it: its items by kind, each by id.
class VoruzaAssetLibrary {
public:
    template <class Item> using Items = std::map<std::string, std::shared_ptr<Item>>;
    using Images = Items<VoruzaAssetLibraryItemImage>;
    VoruzaAssetLibrary() = default;
    explicit VoruzaAssetLibrary(Images images) : images_(std::move(images)) {}
    virtual ~VoruzaAssetLibrary() = default;

    const std::string& name() const { return name_; }
    const Items<VoruzaAssetLibraryItemColor>& colors() const { return colors_; }
    const Items<VoruzaAssetLibraryItemColorTheme>& colorThemes() const { return colorThemes_; }
    const Images& images() const { return images_; }
    const Items<VoruzaAssetLibraryItemBrush>& brushes() const { return brushes_; }
    const Items<VoruzaAssetLibraryItemCharacterStyle>& characterStyles() const { return characterStyles_; }
    const Items<VoruzaAssetLibraryItemLayoutStyle>& layoutStyles() const { return layoutStyles_; }
    // The items of all six kinds.
    unsigned long count() const
    {
        return colors_.size() + colorThemes_.size() + images_.size() + brushes_.size() + characterStyles_.size() +
               layoutStyles_.size();
    }
    bool isMetadataLoaded() const { return metadataLoaded_; }
    void setMetadataLoaded(bool loaded) { metadataLoaded_ = loaded; }
    // Reads the contents again unless they are marked loaded; one block runs on the main queue. Here the
    // contents are what the library was made with.
    virtual void loadMetadata(std::function<void()> onSuccess, std::function<void(const std::string&)> onError);

protected:
    std::string name_;
    Items<VoruzaAssetLibraryItemColor> colors_;
    Items<VoruzaAssetLibraryItemColorTheme> colorThemes_;
    Images images_;
    Items<VoruzaAssetLibraryItemBrush> brushes_;
    Items<VoruzaAssetLibraryItemCharacterStyle> characterStyles_;
    Items<VoruzaAssetLibraryItemLayoutStyle> layoutStyles_;
    bool metadataLoaded_ = true;
};

// Elements chosen in one design library.
class VoruzaSelectionLibraryAsset : public VoruzaSelection {
public:
    VoruzaSelectionLibraryAsset(std::shared_ptr<VoruzaAssetLibrary> library, std::vector<std::string> imageIDs)
        : selectedItem_(std::move(library)), selectedImageIDs_(std::move(imageIDs))
    {
    }
    const std::shared_ptr<VoruzaAssetLibrary>& selectedItem() const { return selectedItem_; }
    const std::vector<std::string>& selectedImageIDs() const { return selectedImageIDs_; }

private:
    std::shared_ptr<VoruzaAssetLibrary> selectedItem_;
    std::vector<std::string> selectedImageIDs_;
};

// A photo of the photo service.
class VoruzaSelectionPhotoAsset : public VoruzaSelection {
public:
    explicit VoruzaSelectionPhotoAsset(std::shared_ptr<VoruzaPhotoAsset> photo) : selectedItem_(std::move(photo)) {}
    const std::shared_ptr<VoruzaPhotoAsset>& selectedItem() const { return selectedItem_; }

private:
    std::shared_ptr<VoruzaPhotoAsset> selectedItem_;
};

// A drawing package: its pages as files.
class VoruzaAssetPackage {
public:
    using Pages = std::vector<std::shared_ptr<VoruzaAssetFile>>;
    explicit VoruzaAssetPackage(Pages pages) : pages_(std::move(pages)) {}
    const Pages& pages() const { return pages_; }

private:
    Pages pages_;
};

// One page of a drawing package; the three package kinds differ only in their application.
class VoruzaSelectionPackageAsset : public VoruzaSelection {
public:
    VoruzaSelectionPackageAsset(std::shared_ptr<VoruzaAssetPackage> package, long pageIndex)
        : selectedItem_(std::move(package)), selectedPageIndex_(pageIndex)
    {
    }
    const std::shared_ptr<VoruzaAssetPackage>& selectedItem() const { return selectedItem_; }
    long selectedPageIndex() const { return selectedPageIndex_; }

private:
    std::shared_ptr<VoruzaAssetPackage> selectedItem_;
    long selectedPageIndex_;
};

class VoruzaSelectionVexelAsset : public VoruzaSelectionPackageAsset {
public:
    using VoruzaSelectionPackageAsset::VoruzaSelectionPackageAsset;
};
class VoruzaSelectionStreloAsset : public VoruzaSelectionPackageAsset {
public:
    using VoruzaSelectionPackageAsset::VoruzaSelectionPackageAsset;
};
class VoruzaSelectionPellocAsset : public VoruzaSelectionPackageAsset {
public:
    using VoruzaSelectionPackageAsset::VoruzaSelectionPackageAsset;
};

// Which kinds of design-library element the browser offers; filter type 1 keeps only the kinds named.
class VoruzaAssetDesignLibraryItemFilter {
public:
    VoruzaAssetDesignLibraryItemFilter(std::vector<std::string> items, int filterType)
        : items_(std::move(items)), filterType_(filterType)
    {
    }
    const std::vector<std::string>& designLibraryItems() const { return items_; }
    int filterType() const { return filterType_; }
    // Type 1 names the kinds to keep; any other names the kinds to leave out.
    bool isInclusive() const { return filterType_ == 1; }

private:
    std::vector<std::string> items_;
    int filterType_;
};
