#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetFile;
class VoruzaAssetLibrary;
class VoruzaColorTheme;
class VoruzaDCXManifestNode;

// One element of a design library: its node id, name, rendition name, dates and owning library (held weakly).
// Records are equal when both have the same element id.
class VoruzaAssetLibraryItem {
public:
    using Date = std::chrono::system_clock::time_point;
    using OptString = std::optional<std::string>;

    VoruzaAssetLibraryItem() = default;
    // From the element's node: id, name, and the dates of "library#created" and "library#modified" (milliseconds
    // since 1970; none reads as 1970).
    VoruzaAssetLibraryItem(const VoruzaDCXManifestNode& node, OptString renditionName,
                           const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);
    virtual ~VoruzaAssetLibraryItem() = default;

    const Date& creationDate() const { return creationDate_; }
    void setCreationDate(Date v) { creationDate_ = v; }
    const OptString& name() const { return name_; }
    void setName(OptString v) { name_ = std::move(v); }
    const OptString& itemID() const { return itemID_; }
    void setItemID(OptString v) { itemID_ = std::move(v); }
    std::shared_ptr<VoruzaAssetLibrary> library() const { return library_.lock(); }
    void setLibrary(const std::shared_ptr<VoruzaAssetLibrary>& v) { library_ = v; }
    const Date& modificationDate() const { return modificationDate_; }
    void setModificationDate(Date v) { modificationDate_ = v; }
    const OptString& renditionName() const { return renditionName_; }
    void setRenditionName(OptString v) { renditionName_ = std::move(v); }

    bool isEqualToAssetLibraryItem(const VoruzaAssetLibraryItem& other) const
    {
        return itemID_ && other.itemID_ && *itemID_ == *other.itemID_;
    }
    // The name, else the rendition name, else the id; an empty text counts as set.
    virtual std::string nameOrIdForDisplay() const;

private:
    Date creationDate_{};
    OptString name_, itemID_;
    std::weak_ptr<VoruzaAssetLibrary> library_;
    Date modificationDate_{};
    OptString renditionName_;
};

// An element shown by its PNG rendition; sizes are the library's, 0 without a rendition.
class VoruzaAssetLibraryItemRendered : public VoruzaAssetLibraryItem {
public:
    using VoruzaAssetLibraryItem::VoruzaAssetLibraryItem;
    const std::shared_ptr<VoruzaAssetFile>& rendition() const { return rendition_; }
    void setRendition(std::shared_ptr<VoruzaAssetFile> file) { rendition_ = std::move(file); }
    double renditionHeight() const { return renditionHeight_; }
    void setRenditionHeight(double v) { renditionHeight_ = v; }
    double renditionWidth() const { return renditionWidth_; }
    void setRenditionWidth(double v) { renditionWidth_ = v; }

protected:
    void takeRendition(std::shared_ptr<VoruzaAssetFile> rendition, std::uint64_t height, std::uint64_t width);

private:
    std::shared_ptr<VoruzaAssetFile> rendition_;
    double renditionHeight_ = 0, renditionWidth_ = 0;
};

class VoruzaAssetLibraryItemImage : public VoruzaAssetLibraryItemRendered {
public:
    VoruzaAssetLibraryItemImage() = default;
    VoruzaAssetLibraryItemImage(const VoruzaDCXManifestNode& node, OptString renditionName,
                                std::shared_ptr<VoruzaAssetFile> withImage, std::uint64_t withImageHeight,
                                std::uint64_t withImageWidth, std::shared_ptr<VoruzaAssetFile> withRendition,
                                std::uint64_t withRenditionHeight, std::uint64_t withRenditionWidth,
                                OptString withPrimaryComponentType,
                                const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);
    const std::shared_ptr<VoruzaAssetFile>& image() const { return image_; }
    void setImage(std::shared_ptr<VoruzaAssetFile> file) { image_ = std::move(file); }
    double imageHeight() const { return imageHeight_; }
    void setImageHeight(double v) { imageHeight_ = v; }
    double imageWidth() const { return imageWidth_; }
    void setImageWidth(double v) { imageWidth_ = v; }
    const OptString& primaryComponentType() const { return primaryComponentType_; }
    void setPrimaryComponentType(OptString v) { primaryComponentType_ = std::move(v); }

private:
    std::shared_ptr<VoruzaAssetFile> image_;
    double imageHeight_ = 0, imageWidth_ = 0;
    OptString primaryComponentType_;
};

class VoruzaAssetLibraryItemLayoutStyle : public VoruzaAssetLibraryItemRendered {
public:
    VoruzaAssetLibraryItemLayoutStyle() = default;
    VoruzaAssetLibraryItemLayoutStyle(const VoruzaDCXManifestNode& node, OptString renditionName,
                                      std::shared_ptr<VoruzaAssetFile> withLayout,
                                      std::shared_ptr<VoruzaAssetFile> withRendition, std::uint64_t withRenditionHeight,
                                      std::uint64_t withRenditionWidth,
                                      const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);
    const std::shared_ptr<VoruzaAssetFile>& layout() const { return layout_; }
    void setLayout(std::shared_ptr<VoruzaAssetFile> file) { layout_ = std::move(file); }

private:
    std::shared_ptr<VoruzaAssetFile> layout_;
};

class VoruzaAssetLibraryItemBrush : public VoruzaAssetLibraryItemRendered {
public:
    VoruzaAssetLibraryItemBrush() = default;
    VoruzaAssetLibraryItemBrush(const VoruzaDCXManifestNode& node, OptString renditionName,
                                std::shared_ptr<VoruzaAssetFile> withBrush,
                                std::shared_ptr<VoruzaAssetFile> withRendition, std::uint64_t withRenditionHeight,
                                std::uint64_t withRenditionWidth, const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);
    const std::shared_ptr<VoruzaAssetFile>& brush() const { return brush_; }
    void setBrush(std::shared_ptr<VoruzaAssetFile> file) { brush_ = std::move(file); }
    // The name, else the element id.
    std::string nameOrIdForDisplay() const override;

private:
    std::shared_ptr<VoruzaAssetFile> brush_;
};

class VoruzaAssetLibraryItemCharacterStyle : public VoruzaAssetLibraryItemRendered {
public:
    VoruzaAssetLibraryItemCharacterStyle() = default;
    VoruzaAssetLibraryItemCharacterStyle(const VoruzaDCXManifestNode& node, OptString renditionName,
                                         ns::Value withStyleData, std::shared_ptr<VoruzaAssetFile> withRendition,
                                         std::uint64_t withRenditionHeight, std::uint64_t withRenditionWidth,
                                         const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);
    const ns::Value& styleData() const { return styleData_; }
    void setStyleData(ns::Value v) { styleData_ = std::move(v); }
    // "<family> <size><unit>" when the style names a font family, else the base's display name.
    std::string nameOrIdForDisplay() const override;

private:
    ns::Value styleData_;
};

// Colour types and modes as the library names them.
enum VoruzaAssetLibraryColorType : unsigned long {
    VoruzaAssetLibraryColorTypeProcess = 0,
    VoruzaAssetLibraryColorTypeSpot = 1,
};
enum VoruzaAssetLibraryColorMode : unsigned long {
    VoruzaAssetLibraryColorModeUnknown = 0,
    VoruzaAssetLibraryColorModeRGB = 1,
    VoruzaAssetLibraryColorModeCMYK = 2,
    VoruzaAssetLibraryColorModeLab = 3,
    VoruzaAssetLibraryColorModeHSB = 4,
    VoruzaAssetLibraryColorModeGray = 5,
};

// One colour: its values as stored and those of its rendition. The display colour is always opaque.
class VoruzaAssetLibraryItemColor : public VoruzaAssetLibraryItem {
public:
    // What one "color#data" holds.
    struct Values {
        OptString type, mode;
        ns::Value components, alpha;
        OptString profileName;
    };

    VoruzaAssetLibraryItemColor() = default;
    VoruzaAssetLibraryItemColor(const VoruzaDCXManifestNode& node, OptString renditionName, const Values& color,
                                const Values& rendition, const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);

    // "spot" 1, anything else 0.
    static unsigned long colorTypeForStringType(const OptString& type);
    // "rgb" 1, "cmyk" 2, "lab" 3, "hsb" 4, "gray" 5, anything else (other case too) 0.
    static unsigned long colorModeForStringMode(const OptString& mode);

    unsigned long colorType() const { return colorType_; }
    void setColorType(unsigned long v) { colorType_ = v; }
    unsigned long colorMode() const { return colorMode_; }
    void setColorMode(unsigned long v) { colorMode_ = v; }
    const ns::Value& colorComponents() const { return colorComponents_; }
    void setColorComponents(ns::Value v) { colorComponents_ = std::move(v); }
    const ns::Value& colorAlpha() const { return colorAlpha_; }
    void setColorAlpha(ns::Value v) { colorAlpha_ = std::move(v); }
    const OptString& colorProfileName() const { return colorProfileName_; }
    void setColorProfileName(OptString v) { colorProfileName_ = std::move(v); }
    unsigned long renditionType() const { return renditionType_; }
    void setRenditionType(unsigned long v) { renditionType_ = v; }
    unsigned long renditionMode() const { return renditionMode_; }
    void setRenditionMode(unsigned long v) { renditionMode_ = v; }
    const ns::Value& renditionComponents() const { return renditionComponents_; }
    void setRenditionComponents(ns::Value v) { renditionComponents_ = std::move(v); }
    const ns::Value& renditionAlpha() const { return renditionAlpha_; }
    void setRenditionAlpha(ns::Value v) { renditionAlpha_ = std::move(v); }
    const OptString& renditionProfileName() const { return renditionProfileName_; }
    void setRenditionProfileName(OptString v) { renditionProfileName_ = std::move(v); }

    // By mode: RGB, HSB and grey from the colour's own values, any other from the rendition's red, green and blue.
    std::optional<cg::Color> color() const;
    std::optional<cg::Color> rgbColor() const;
    std::optional<cg::Color> hsbColor() const;
    std::optional<cg::Color> grayColor() const;
    std::optional<cg::Color> rgbRenditionColor() const;
    // "#RRGGBB" (or "#GG" for grey) of the values clamped to their ranges; none for the modes without one.
    OptString hex() const;
    OptString rgbHex() const;
    OptString hsbHex() const;
    OptString grayHex() const;
    OptString renditionHex() const;
    // The name, else the rendition's hex text.
    OptString colorNameOrHexValue() const;

private:
    unsigned long colorType_ = 0, colorMode_ = 0;
    ns::Value colorComponents_, colorAlpha_;
    OptString colorProfileName_;
    unsigned long renditionType_ = 0, renditionMode_ = 0;
    ns::Value renditionComponents_, renditionAlpha_;
    OptString renditionProfileName_;
};

// A colour theme: its colours, tags, harmony rule, mood and name live in the theme record.
class VoruzaAssetLibraryItemColorTheme : public VoruzaAssetLibraryItem {
public:
    VoruzaAssetLibraryItemColorTheme() = default;
    // The rule and mood are read in lower case; the theme takes the element's name.
    VoruzaAssetLibraryItemColorTheme(const VoruzaDCXManifestNode& node, std::vector<std::string> withTags,
                                     const OptString& withRule, const OptString& withMood,
                                     const ns::Value& withSwatches,
                                     const std::shared_ptr<VoruzaAssetLibrary>& inLibrary);

    const std::shared_ptr<VoruzaColorTheme>& colorTheme() const { return colorTheme_; }
    void setColorTheme(std::shared_ptr<VoruzaColorTheme> v) { colorTheme_ = std::move(v); }
    // Handed to the theme by the reader, which leaves this empty.
    const ns::Value& swatches() const { return swatches_; }
    void setSwatches(ns::Value v) { swatches_ = std::move(v); }
    std::vector<std::string> tags() const;
    void setTags(std::vector<std::string> tags);
    unsigned long rule() const;
    void setRule(unsigned long rule);
    unsigned long mood() const;
    void setMood(unsigned long mood);
    // The theme's colours; none without a theme.
    std::vector<cg::Color> getRGBColors() const;

private:
    std::shared_ptr<VoruzaColorTheme> colorTheme_;
    ns::Value swatches_;
};
