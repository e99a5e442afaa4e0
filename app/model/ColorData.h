#pragma once

#include "platform/foundation/objects/Object.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TWKOrderedCache;
class VoruzaColorTheme;

// The colour part of the application state: the history of drawn colours (six lower-case hex digits,
// most recent first), the default palette and what the colour panel remembers.
class ColorData : public ns::Object {
public:
    static constexpr std::size_t kHistoryCapacity = 60;

    ColorData();
    ~ColorData() override;
    static std::shared_ptr<ColorData> create() { return std::make_shared<ColorData>(); }
    static std::shared_ptr<TWKOrderedCache> createColorHistory();

    std::uint64_t colorDataType() const { return colorDataType_; }
    void setColorDataType(std::uint64_t v) { setObservedValue("colorDataType", colorDataType_, v); }
    std::uint64_t defaultColorPickerOption() const { return defaultColorPickerOption_; }
    void setDefaultColorPickerOption(std::uint64_t v)
    {
        setObservedValue("defaultColorPickerOption", defaultColorPickerOption_, v);
    }
    std::uint64_t initialPickerType() const { return initialPickerType_; }
    void setInitialPickerType(std::uint64_t v) { setObservedValue("initialPickerType", initialPickerType_, v); }
    // None is kept apart from the empty text: none is not stored at all.
    const std::optional<std::string>& defaultLibraryId() const { return defaultLibraryId_; }
    void setDefaultLibraryId(std::optional<std::string> v)
    {
        setObservedValue("defaultLibraryId", defaultLibraryId_, std::move(v));
    }
    const std::shared_ptr<TWKOrderedCache>& colorHistory() const { return colorHistory_; }
    void setColorHistory(std::shared_ptr<TWKOrderedCache> v)
    {
        setObservedValue("colorHistory", colorHistory_, std::move(v));
    }
    const std::vector<std::string>& colorPalette() const;

    void addColorToHistory(cg::Color color);
    // The history as colours (alpha 1), most recent first.
    std::vector<cg::Color> colorHistoryHexValues() const;
    // The eight default themes, five palette colours each.
    std::vector<std::shared_ptr<VoruzaColorTheme>> getAppThemes() const;

    ns::DictionaryPtr toDictionary() const;
    void fromDictionary(const ns::DictionaryPtr& dictionary);

    // "rrggbb" as a colour; none for text that is not six hexadecimal digits.
    static std::optional<cg::Color> colorFromHex(const std::string& hex);

private:
    std::uint64_t colorDataType_ = 1;
    std::uint64_t defaultColorPickerOption_ = 0;
    std::uint64_t initialPickerType_ = 0;
    std::optional<std::string> defaultLibraryId_ = std::string();
    std::shared_ptr<TWKOrderedCache> colorHistory_;
};
