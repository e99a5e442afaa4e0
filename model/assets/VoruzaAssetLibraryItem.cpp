/*
 * Builds the element records of a design library from manifest nodes and turns their stored values
 * into display names, colours and hex texts. The base constructor takes id, name and dates from
 * the node, and the derived ones add files, sizes, style data or colour values the caller has
 * already looked up. Colour values are kept as stored and converted on each call, so a setter
 * takes effect at the next read. The helpers at the top do the tolerant reading: odd types become
 * 0 or empty text, and numbers are clamped before use. A theme element passes its tags, rule, mood
 * and colours to a theme record, which may be missing.
 */
#include "model/assets/VoruzaAssetLibraryItem.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetManifestReading.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaLibraryConstants.h"
#include "platform/foundation/text/Format.h"
#include "platform/graphics/HSB.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

using voruza::assets::memberOf;
using voruza::assets::textOf;

// Milliseconds since 1970 as stored; anything that is no number reads as 1970.
VoruzaAssetLibraryItem::Date dateOfMilliseconds(const ns::Value& value)
{
    // Dividing as a double keeps the fraction: 1500 becomes 1.5 seconds. Unlike the colour
    // numbers, a date stored as text is not read.
    const double seconds = value.isNumber() ? value.doubleValue() / 1000 : 0;
    // A time the clock cannot hold (past about the year 2260) is no time either.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9e9)
        return VoruzaAssetLibraryItem::Date{};
    // The limit of 9e9 seconds is 9e18 nanoseconds, just below the 64-bit maximum of about
    // 9.22e18, so this cast cannot overflow even on a clock with nanosecond ticks.
    return VoruzaAssetLibraryItem::Date{} +
           std::chrono::duration_cast<VoruzaAssetLibraryItem::Date::duration>(std::chrono::duration<double>(seconds));
}

// Reads a colour number stored as a number or as text; any other kind of value counts as 0.
double numberOf(const ns::Value& value)
{
    const double v = value.isNumber() || value.isString() ? value.doubleValue() : 0;
    // NaN would pass through std::clamp unchanged, and converting it to an integer is undefined,
    // so it has to end here.
    return std::isfinite(v) ? v : 0;
}

// The integer a hex text shows, clamped to the range the value has, so it keeps its digits.
unsigned clampedInteger(const ns::Value& value, double highest)
{
    // The clamp comes before the conversion because a negative double has no defined unsigned
    // value. Fractions are cut, not rounded: with a highest of 255, 127.9 gives 127, 300 gives 255
    // and -5 gives 0.
    return unsigned(std::trunc(std::clamp(numberOf(value), 0.0, highest)));
}

// The keys are printed in the order given. "%02X" pads to two digits but does not shorten, so
// highest must stay at or below 255 for the text to keep its six digits.
std::optional<std::string> hexOf(const ns::Value& components, const char* a, const char* b, const char* c,
                                 double highest)
{
    if (!components.isDictionary())
        return std::nullopt;
    // A member that is neither number nor text shows as 00; it does not make the whole text
    // missing.
    return ns::format("#%02X%02X%02X", {clampedInteger(memberOf(components, a), highest),
                                        clampedInteger(memberOf(components, b), highest),
                                        clampedInteger(memberOf(components, c), highest)});
}

std::optional<cg::Color> rgbOf(const ns::Value& components)
{
    if (!components.isDictionary())
        return std::nullopt;
    // Values past their range (a manifest's 300) stay within the colour's own.
    const auto channel = [&](const char* key) {
        return std::clamp(numberOf(memberOf(components, key)) / 255, 0.0, 1.0);
    };
    // Channels are stored as 0 to 255 and become fractions: 51 gives 0.2 and 300 gives 1. Opacity
    // is fixed at 1, as stored alpha is not passed in.
    return cg::Color{channel("r"), channel("g"), channel("b"), 1};
}

std::string lowerCased(std::string text)
{
    // Works byte by byte. The cast matters because std::tolower is undefined for negative values,
    // which a plain char can hold.
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A number or text as "%@" prints it; empty for anything else.
std::string printedValue(const ns::Value& value)
{
    if (const std::string* text = value.string())
        return *text;
    // Integers are handled ahead of other numbers so that a size of 12 prints as "12", without
    // decimals.
    if (value.isInteger())
        return std::to_string(value.integerValue());
    if (value.isNumber())
        return value.description();
    return "";
}

} // namespace

// The library is kept as a weak pointer because its tables own the items through shared pointers;
// a strong one here would form a cycle and neither would be freed. An item can therefore outlive
// its library, and library() then returns null.
VoruzaAssetLibraryItem::VoruzaAssetLibraryItem(const VoruzaDCXManifestNode& node, OptString renditionName,
                                               const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : creationDate_(dateOfMilliseconds(node.valueForKey(VoruzaLibraryCompositeCreatedKey))), name_(node.name()),
      itemID_(node.nodeId()), library_(inLibrary),
      modificationDate_(dateOfMilliseconds(node.valueForKey(VoruzaLibraryCompositeModifiedKey))),
      renditionName_(std::move(renditionName))
{
}

std::string VoruzaAssetLibraryItem::nameOrIdForDisplay() const
{
    if (name_)
        return *name_;
    if (renditionName_)
        return *renditionName_;
    // Gives empty text when the element has no name, rendition name or id.
    return itemID_.value_or(std::string());
}

// Called from the constructor bodies of the derived records, since these fields are private to
// this class and its constructor does not take them. File and size are set together here; the
// separate setters do not keep them in step.
void VoruzaAssetLibraryItemRendered::takeRendition(std::shared_ptr<VoruzaAssetFile> rendition, std::uint64_t height,
                                                   std::uint64_t width)
{
    rendition_ = std::move(rendition);
    renditionHeight_ = double(height);
    renditionWidth_ = double(width);
}

// In both size pairs the height comes before the width. All four are plain integers, so the
// compiler does not notice a swap.
VoruzaAssetLibraryItemImage::VoruzaAssetLibraryItemImage(
    const VoruzaDCXManifestNode& node, OptString renditionName, std::shared_ptr<VoruzaAssetFile> withImage,
    std::uint64_t withImageHeight, std::uint64_t withImageWidth, std::shared_ptr<VoruzaAssetFile> withRendition,
    std::uint64_t withRenditionHeight, std::uint64_t withRenditionWidth, OptString withPrimaryComponentType,
    const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : VoruzaAssetLibraryItemRendered(node, std::move(renditionName), inLibrary), image_(std::move(withImage)),
      imageHeight_(double(withImageHeight)), imageWidth_(double(withImageWidth)),
      primaryComponentType_(std::move(withPrimaryComponentType))
{
    takeRendition(std::move(withRendition), withRenditionHeight, withRenditionWidth);
}

// The sizes belong to the rendition; the layout file has none of its own here.
VoruzaAssetLibraryItemLayoutStyle::VoruzaAssetLibraryItemLayoutStyle(
    const VoruzaDCXManifestNode& node, OptString renditionName, std::shared_ptr<VoruzaAssetFile> withLayout,
    std::shared_ptr<VoruzaAssetFile> withRendition, std::uint64_t withRenditionHeight, std::uint64_t withRenditionWidth,
    const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : VoruzaAssetLibraryItemRendered(node, std::move(renditionName), inLibrary), layout_(std::move(withLayout))
{
    takeRendition(std::move(withRendition), withRenditionHeight, withRenditionWidth);
}

// The brush file comes before the rendition file. Both have the same type, so swapped arguments
// would still compile.
VoruzaAssetLibraryItemBrush::VoruzaAssetLibraryItemBrush(const VoruzaDCXManifestNode& node, OptString renditionName,
                                                         std::shared_ptr<VoruzaAssetFile> withBrush,
                                                         std::shared_ptr<VoruzaAssetFile> withRendition,
                                                         std::uint64_t withRenditionHeight,
                                                         std::uint64_t withRenditionWidth,
                                                         const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : VoruzaAssetLibraryItemRendered(node, std::move(renditionName), inLibrary), brush_(std::move(withBrush))
{
    takeRendition(std::move(withRendition), withRenditionHeight, withRenditionWidth);
}

// Skips the rendition name, unlike the base: a brush with only a rendition name and an id shows
// the id.
std::string VoruzaAssetLibraryItemBrush::nameOrIdForDisplay() const
{
    return name() ? *name() : itemID().value_or(std::string());
}

VoruzaAssetLibraryItemCharacterStyle::VoruzaAssetLibraryItemCharacterStyle(
    const VoruzaDCXManifestNode& node, OptString renditionName, ns::Value withStyleData,
    std::shared_ptr<VoruzaAssetFile> withRendition, std::uint64_t withRenditionHeight, std::uint64_t withRenditionWidth,
    const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : VoruzaAssetLibraryItemRendered(node, std::move(renditionName), inLibrary), styleData_(std::move(withStyleData))
{
    takeRendition(std::move(withRendition), withRenditionHeight, withRenditionWidth);
}

std::string VoruzaAssetLibraryItemCharacterStyle::nameOrIdForDisplay() const
{
    const ns::Value& family = memberOf(styleData_, "fontFamily");
    // A font family wins even over a name that is set. Only a null family falls back to the base,
    // so an empty text still counts as a family.
    if (family.isNull())
        return VoruzaAssetLibraryItemRendered::nameOrIdForDisplay();
    const ns::Value& size = memberOf(styleData_, "fontSize");
    // Family "Serif" with size value 12 and type "pt" gives "Serif 12pt". Size parts that are
    // neither text nor number print as nothing.
    return ns::format(
        "%@ %@%@", {printedValue(family), printedValue(memberOf(size, "value")), printedValue(memberOf(size, "type"))});
}

// Colours.

VoruzaAssetLibraryItemColor::VoruzaAssetLibraryItemColor(const VoruzaDCXManifestNode& node, OptString renditionName,
                                                         const Values& color, const Values& rendition,
                                                         const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : VoruzaAssetLibraryItem(node, std::move(renditionName), inLibrary), colorType_(colorTypeForStringType(color.type)),
      colorMode_(colorModeForStringMode(color.mode)), colorComponents_(color.components), colorAlpha_(color.alpha),
      colorProfileName_(color.profileName), renditionType_(colorTypeForStringType(rendition.type)),
      renditionMode_(colorModeForStringMode(rendition.mode)), renditionComponents_(rendition.components),
      renditionAlpha_(rendition.alpha), renditionProfileName_(rendition.profileName)
{
}

unsigned long VoruzaAssetLibraryItemColor::colorTypeForStringType(const OptString& type)
{
    // Comparing two optionals lets a missing type count as unequal, so it needs no check of its
    // own.
    return type == OptString("spot") ? VoruzaAssetLibraryColorTypeSpot : VoruzaAssetLibraryColorTypeProcess;
}

unsigned long VoruzaAssetLibraryItemColor::colorModeForStringMode(const OptString& mode)
{
    // Must come first, as reading an empty optional is undefined. Unknown is a working mode:
    // color() then uses the rendition.
    if (!mode)
        return VoruzaAssetLibraryColorModeUnknown;
    if (*mode == "rgb")
        return VoruzaAssetLibraryColorModeRGB;
    if (*mode == "cmyk")
        return VoruzaAssetLibraryColorModeCMYK;
    if (*mode == "lab")
        return VoruzaAssetLibraryColorModeLab;
    if (*mode == "hsb")
        return VoruzaAssetLibraryColorModeHSB;
    if (*mode == "gray")
        return VoruzaAssetLibraryColorModeGray;
    return VoruzaAssetLibraryColorModeUnknown;
}

// CMYK, Lab and unknown modes all reach the default case. The rendition is no fallback for the
// other modes: an RGB colour whose components are not a dictionary gives none, even with a good
// rendition.
std::optional<cg::Color> VoruzaAssetLibraryItemColor::color() const
{
    switch (colorMode_) {
    case VoruzaAssetLibraryColorModeRGB:
        return rgbColor();
    case VoruzaAssetLibraryColorModeHSB:
        return hsbColor();
    case VoruzaAssetLibraryColorModeGray:
        return grayColor();
    default:
        return rgbRenditionColor();
    }
}

std::optional<cg::Color> VoruzaAssetLibraryItemColor::rgbColor() const
{
    return rgbOf(colorComponents_);
}

std::optional<cg::Color> VoruzaAssetLibraryItemColor::hsbColor() const
{
    if (!colorComponents_.isDictionary())
        return std::nullopt;
    // As stored, unscaled; the colour takes each within 0 to 1.
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    // A stored hue of 0.5 is half the circle, while one given in degrees, such as 180, would be
    // clamped to 1.
    return cg::colorFromHSB({unit(numberOf(memberOf(colorComponents_, "h"))),
                             unit(numberOf(memberOf(colorComponents_, "s"))),
                             unit(numberOf(memberOf(colorComponents_, "b"))), 1});
}

std::optional<cg::Color> VoruzaAssetLibraryItemColor::grayColor() const
{
    // A grey colour is stored as one bare number, not a dictionary; a number held as text gives
    // none.
    if (!colorComponents_.isNumber())
        return std::nullopt;
    // The stored scale runs from 0 for white to 100 for black, so it is turned round: 30 gives
    // 0.7.
    const double white = (100 - std::clamp(numberOf(colorComponents_), 0.0, 100.0)) / 100;
    return cg::Color{white, white, white, 1};
}

// Reads the rendition's "r", "g" and "b" without looking at its mode.
std::optional<cg::Color> VoruzaAssetLibraryItemColor::rgbRenditionColor() const
{
    return rgbOf(renditionComponents_);
}

// Has no rendition fallback, unlike color(): a CMYK colour can have a display colour and still no
// hex here. renditionHex() gives the rendition's text.
VoruzaAssetLibraryItem::OptString VoruzaAssetLibraryItemColor::hex() const
{
    switch (colorMode_) {
    case VoruzaAssetLibraryColorModeRGB:
        return rgbHex();
    case VoruzaAssetLibraryColorModeHSB:
        return hsbHex();
    case VoruzaAssetLibraryColorModeGray:
        return grayHex();
    default:
        return std::nullopt;
    }
}

VoruzaAssetLibraryItem::OptString VoruzaAssetLibraryItemColor::rgbHex() const
{
    // Red 255, green 128.9 and blue 0 give "#FF8000".
    return hexOf(colorComponents_, "r", "g", "b", 255);
}

VoruzaAssetLibraryItem::OptString VoruzaAssetLibraryItemColor::hsbHex() const
{
    return hexOf(colorComponents_, "h", "s", "b", 255);
}

VoruzaAssetLibraryItem::OptString VoruzaAssetLibraryItemColor::grayHex() const
{
    if (!colorComponents_.isNumber())
        return std::nullopt;
    return ns::format("#%02X", {clampedInteger(colorComponents_, 100)});
}

VoruzaAssetLibraryItem::OptString VoruzaAssetLibraryItemColor::renditionHex() const
{
    return hexOf(renditionComponents_, "r", "g", "b", 255);
}

// The hex text comes from the rendition whatever the colour's mode. The result is none when there
// is no name and the rendition's components are not a dictionary.
VoruzaAssetLibraryItem::OptString VoruzaAssetLibraryItemColor::colorNameOrHexValue() const
{
    return name() ? name() : renditionHex();
}

// Colour themes.

VoruzaAssetLibraryItemColorTheme::VoruzaAssetLibraryItemColorTheme(const VoruzaDCXManifestNode& node,
                                                                   std::vector<std::string> withTags,
                                                                   const OptString& withRule, const OptString& withMood,
                                                                   const ns::Value& withSwatches,
                                                                   const std::shared_ptr<VoruzaAssetLibrary>& inLibrary)
    : VoruzaAssetLibraryItem(node, std::nullopt, inLibrary),
      colorTheme_(VoruzaColorTheme::initWithDCXSwatches(withSwatches))
{
    // Without a theme record there is nowhere to keep tags, rule or mood, so they are dropped and
    // the getters return their empty values.
    if (!colorTheme_)
        return;
    colorTheme_->setTags(std::move(withTags));
    // Lower case makes "Triad" and "triad" the same lookup; a missing rule is passed on as
    // missing, not as empty text.
    colorTheme_->setRule(
        VoruzaColorTheme::themeRuleWithString(withRule ? OptString(lowerCased(*withRule)) : std::nullopt));
    colorTheme_->setMood(
        VoruzaColorTheme::themeMoodWithString(withMood ? OptString(lowerCased(*withMood)) : std::nullopt));
    // The name is handed over once. A later setName() on the element does not reach the theme.
    colorTheme_->setName(name().value_or(std::string()));
}

// Returns a copy, so changes must go back through setTags().
std::vector<std::string> VoruzaAssetLibraryItemColorTheme::tags() const
{
    return colorTheme_ ? colorTheme_->tags() : std::vector<std::string>{};
}

// Does nothing without a theme: the tags are not kept for one set later.
void VoruzaAssetLibraryItemColorTheme::setTags(std::vector<std::string> tags)
{
    if (colorTheme_)
        colorTheme_->setTags(std::move(tags));
}

unsigned long VoruzaAssetLibraryItemColorTheme::rule() const
{
    // A 0 can mean a missing theme as well as a theme whose rule is 0; check colorTheme() to tell
    // them apart.
    return colorTheme_ ? colorTheme_->rule() : 0;
}

void VoruzaAssetLibraryItemColorTheme::setRule(unsigned long rule)
{
    if (colorTheme_)
        colorTheme_->setRule(rule);
}

// Like rule(), 0 also stands for a missing theme.
unsigned long VoruzaAssetLibraryItemColorTheme::mood() const
{
    return colorTheme_ ? colorTheme_->mood() : 0;
}

void VoruzaAssetLibraryItemColorTheme::setMood(unsigned long mood)
{
    if (colorTheme_)
        colorTheme_->setMood(mood);
}

std::vector<cg::Color> VoruzaAssetLibraryItemColorTheme::getRGBColors() const
{
    return colorTheme_ ? colorTheme_->colors() : std::vector<cg::Color>{};
}
