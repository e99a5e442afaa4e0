/*
 * Keeps drawn colours as hex text in an ordered cache and turns them, and a fixed palette, into
 * colours and themes. Text enters through addColorToHistory or fromDictionary and becomes a colour
 * again in colorFromHex, the one place that checks and parses it. toDictionary and fromDictionary
 * carry the same state to and from its stored form.
 */
#include "app/model/ColorData.h"

#include "model/storage/library/VoruzaColorTheme.h"
#include "kit/Localization.h"
#include "kit/TWKOrderedCache.h"
#include "platform/foundation/text/Format.h"

#include <cctype>

// The cache exists from construction on because the methods below use colorHistory_ without a null
// check, so setColorHistory must be given a real cache.
ColorData::ColorData() : colorHistory_(createColorHistory()) {}

ColorData::~ColorData() = default;

std::shared_ptr<TWKOrderedCache> ColorData::createColorHistory()
{
    auto history = std::make_shared<TWKOrderedCache>();
    history->setCacheSize(kHistoryCapacity);
    history->setReinsertDuplicateKeysAtBottom(false);
    return history;
}

const std::vector<std::string>& ColorData::colorPalette() const
{
    static const std::vector<std::string> palette = {
        "161616", "404040", "7f7f7f", "bebebe", "fefefe", "00596f", "0096ba", "03c3eb", "6edaf4", "caf2fb",
        "0a0e60", "1021aa", "2632ed", "725af7", "c0b6fd", "500834", "8d1760", "c12f8a", "d17cb0", "e8c4da",
        "671400", "af2a00", "db5120", "e39279", "f3d4ca", "6a3f00", "b76f00", "ea9a00", "eebf70", "f9e6c8",
        "716b00", "bdb401", "e4dc00", "ebe679", "f8f7d1", "3d5300", "6c8f00", "98c12a", "b9d07f", "dfe9c7",
    };
    return palette;
}

void ColorData::addColorToHistory(cg::Color color)
{
    // Truncates instead of rounding: 0.5 * 255 = 127.5 becomes 127, written "7f". Components must
    // lie in 0 to 1, since %02lx sets only a minimum width and a larger value could add a third
    // digit. Alpha is dropped.
    auto byte = [](double component) { return long(component * 255); };
    std::string hex = ns::format("%02lx%02lx%02lx", {byte(color.red), byte(color.green), byte(color.blue)});
    colorHistory_->put(hex, hex);
}

std::optional<cg::Color> ColorData::colorFromHex(const std::string& hex)
{
    if (hex.size() != 6)
        return std::nullopt;
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    // The checks come first because std::stoul accepts a sign or "0x" and throws when it finds no
    // number. "0096ba" gives 0, 150 and 186, so about 0, 0.588 and 0.729.
    unsigned long value = std::stoul(hex, nullptr, 16);
    return cg::Color{((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, 1};
}

std::vector<cg::Color> ColorData::colorHistoryHexValues() const
{
    std::vector<cg::Color> colors;
    // fromDictionary takes in strings without checking them, so a key that does not parse is
    // passed over here.
    for (const std::string& key : colorHistory_->keys())
        if (auto color = colorFromHex(key))
            colors.push_back(*color);
    return colors;
}

std::vector<std::shared_ptr<VoruzaColorTheme>> ColorData::getAppThemes() const
{
    const auto& palette = colorPalette();
    std::string prefix = twk::LocalizeZString("$$$/Pelloc/ColorPanel/DefaultThemeName=Default Theme");
    std::string author = twk::LocalizeZString("$$$/Pelloc/ColorPanel/DefaultThemeAuthor=Voruza");
    std::vector<std::shared_ptr<VoruzaColorTheme>> themes;
    // Five neighbouring entries make one theme, so palette order matters: first runs 0, 5, up to
    // 35, and the names end in 1 to 8.
    for (std::size_t first = 0; first + 5 <= palette.size(); first += 5) {
        std::vector<cg::Color> swatches;
        // The result is dereferenced unchecked, so every palette entry must be six hex digits.
        for (std::size_t i = first; i < first + 5; ++i)
            swatches.push_back(*colorFromHex(palette[i]));
        auto theme = VoruzaColorTheme::initWithUIColors(std::move(swatches));
        theme->setName(ns::format("%@ %li", {prefix, long(first / 5 + 1)}));
        theme->setAuthor(author);
        themes.push_back(theme);
    }
    return themes;
}

ns::DictionaryPtr ColorData::toDictionary() const
{
    auto history = ns::Array::create();
    for (const std::string& key : colorHistory_->keys())
        history->addObject(key);
    auto d = ns::Dictionary::create({{"colorDataType", colorDataType_},
                                     {"colorHistory", history},
                                     {"defaultColorPickerOption", defaultColorPickerOption_},
                                     {"initialPickerType", initialPickerType_}});
    if (defaultLibraryId_)
        d->setObject(*defaultLibraryId_, "defaultLibraryId");
    return d;
}

// A missing key leaves the present value alone, and the stored history is added to what the cache
// already holds.
void ColorData::fromDictionary(const ns::DictionaryPtr& d)
{
    if (!d)
        return;
    if (const auto& v = d->objectForKey("colorDataType"); !v.isNull())
        setColorDataType(v.unsignedValue());
    if (const auto& v = d->objectForKey("defaultColorPickerOption"); !v.isNull())
        setDefaultColorPickerOption(v.unsignedValue());
    if (const auto& v = d->objectForKey("initialPickerType"); !v.isNull())
        setInitialPickerType(v.unsignedValue());
    if (const auto& v = d->objectForKey("defaultLibraryId"); !v.isNull())
        setDefaultLibraryId(v.stringOr());
    if (auto history = d->objectForKey("colorHistory").array()) {
        // Last to first, since every put goes to the top.
        for (auto it = history->values().rbegin(); it != history->values().rend(); ++it)
            if (it->isString())
                colorHistory_->put(*it->string(), *it->string());
    }
}
