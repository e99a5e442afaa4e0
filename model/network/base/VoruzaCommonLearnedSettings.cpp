/*
 * Each getter reads its setting from the standard user defaults on every call, so no copy held
 * here can go stale. Writes pass through store, which sets the value and then flushes it. Numbers
 * are read by integerOr and texts by stringOf, which treat a value of the wrong kind as absent,
 * while flags go straight to boolForKey. Two settings are packed first: the popover size as text
 * and the index path as a pair of integers.
 */
#include "model/network/base/VoruzaCommonLearnedSettings.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"

#include <charconv>
#include <cmath>

namespace {

// Values from earlier launches lie under these exact strings, so changing one orphans the setting
// saved under it.
constexpr const char kVisualLayout[] = "VisualLayout";
constexpr const char kLastSortType[] = "lastSortType";
constexpr const char kLastPhotoSortType[] = "lastPhotoSortType";
constexpr const char kIsShowingDesignLibrary[] = "keyIsShowingDesignLibrary";
constexpr const char kLastDataSourceType[] = "keyLastAssetBrowserDataSourceType";
constexpr const char kPopoverSize[] = "keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize";
constexpr const char kHideAllButtons[] = "keyStorageContainerHideAllNavigationBarButtons";
constexpr const char kHideOneUpInfoButton[] = "keyStorageContainerHideOneUpInfoNavigationBarButton";
constexpr const char kExtensionHacks[] = "keyEnableAllExtensionHacks";
constexpr const char kSelectedItemGUID[] = "lastUserSelectedItemGUID";
constexpr const char kSelectedIndexPath[] = "lastUserSelectedItemIndexPath";
constexpr const char kCanExtractLayers[] = "canExtractAssetLayers";
constexpr const char kSuppressExtractionInstructions[] = "suppressAssetLayerExtractionInstructions";
constexpr const char kMultiplePSDLayers[] = "keyPSDMultipleLayerSelectionEnabled";
constexpr const char kSuppressMarketInstructions[] = "suppressAddMarketAssetToDesignLibraryInstructions";
constexpr const char kFilesSource[] = "VoruzaAssetDataSourceFiles";

std::shared_ptr<ns::UserDefaults> defaults()
{
    return ns::UserDefaults::standardUserDefaults();
}

void synchronize()
{
    // A failed write is only logged; the setters return nothing, so their callers never learn of
    // it.
    if (!defaults()->synchronize())
        ns::logWarning("the browsers' settings are kept but the defaults could not be written");
}

void store(const ns::Value& value, const char* key)
{
    defaults()->setObject(value, key);
    synchronize();
}

// A stored 0 comes back as 0; `absent` is used only for a missing key or a value that is not a
// number. The layout reads 2 with nothing stored and 1 with 1 stored.
long integerOr(const char* key, long absent)
{
    const ns::Value value = defaults()->objectForKey(key);
    return value.isNumber() ? long(value.integerValue()) : absent;
}

// Tells a stored default from no value, which integerOr cannot: after setLastVisualLayout(2) the
// layout still reads 2, but this turns true.
bool isStored(const char* key)
{
    return !defaults()->objectForKey(key).isNull();
}

std::optional<std::string> stringOf(const char* key)
{
    const ns::Value value = defaults()->objectForKey(key);
    if (const std::string* text = value.string())
        return *text;
    return std::nullopt;
}

// Only nullopt clears the key; an empty string is still a text and is stored as one.
void storeOrRemove(const std::optional<std::string>& text, const char* key)
{
    store(text ? ns::Value(*text) : ns::Value(), key);
}

// One number of a size's text, with the spaces around it; false when there is none.
bool readNumber(const char*& at, const char* end, double& number)
{
    // from_chars does not skip leading blanks itself, and the text made by stringFromSize has one
    // after the comma.
    while (at < end && *at == ' ')
        ++at;
    const auto [next, ec] = std::from_chars(at, end, number);
    // from_chars also accepts "inf" and "nan", so a successful parse still has to be checked for a
    // finite number.
    if (ec != std::errc() || !std::isfinite(number))
        return false;
    // Digits and trailing blanks are passed only on success, which leaves the caller's comma or
    // brace directly under `at`.
    at = next;
    while (at < end && *at == ' ')
        ++at;
    return true;
}

} // namespace

long VoruzaCommonLearnedSettings::lastVisualLayout()
{
    return integerOr(kVisualLayout, 2);
}

void VoruzaCommonLearnedSettings::setLastVisualLayout(long layout)
{
    store(ns::Value(layout), kVisualLayout);
}

bool VoruzaCommonLearnedSettings::lastVisualLayoutSetByUser()
{
    return isStored(kVisualLayout);
}

long VoruzaCommonLearnedSettings::lastFilesSortType()
{
    return integerOr(kLastSortType, 0);
}

void VoruzaCommonLearnedSettings::setLastFilesSortType(long sortType)
{
    store(ns::Value(sortType), kLastSortType);
}

bool VoruzaCommonLearnedSettings::lastFilesSortTypeSetByUser()
{
    return isStored(kLastSortType);
}

long VoruzaCommonLearnedSettings::lastPhotosSortType()
{
    return integerOr(kLastPhotoSortType, 1);
}

void VoruzaCommonLearnedSettings::setLastPhotosSortType(long sortType)
{
    store(ns::Value(sortType), kLastPhotoSortType);
}

bool VoruzaCommonLearnedSettings::lastPhotosSortTypeSetByUser()
{
    return isStored(kLastPhotoSortType);
}

bool VoruzaCommonLearnedSettings::IsShowingDesignLibrary()
{
    return defaults()->boolForKey(kIsShowingDesignLibrary);
}

void VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(bool showing)
{
    store(ns::Value(showing), kIsShowingDesignLibrary);
}

std::string VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType()
{
    // value_or replaces only an absent text, so a stored empty string is returned as it is.
    return stringOf(kLastDataSourceType).value_or(kFilesSource);
}

void VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(const std::optional<std::string>& type)
{
    storeOrRemove(type, kLastDataSourceType);
}

cg::Size VoruzaCommonLearnedSettings::lastCalculatedPopoverSize()
{
    const auto text = stringOf(kPopoverSize);
    return text ? sizeFromString(*text) : cg::Size{};
}

void VoruzaCommonLearnedSettings::setLastCalculatedPopoverSize(cg::Size size)
{
    store(ns::Value(stringFromSize(size)), kPopoverSize);
}

bool VoruzaCommonLearnedSettings::shouldHideAllNavigationBarButtonsInAssetBrowser()
{
    return defaults()->boolForKey(kHideAllButtons);
}

void VoruzaCommonLearnedSettings::setShouldHideAllNavigationBarButtonsInAssetBrowser(bool hide)
{
    store(ns::Value(hide), kHideAllButtons);
}

bool VoruzaCommonLearnedSettings::shouldHideNavigationBarInfoButtonInAssetBrowserOneUpView()
{
    return defaults()->boolForKey(kHideOneUpInfoButton);
}

void VoruzaCommonLearnedSettings::setShouldHideNavigationBarInfoButtonInAssetBrowserOneUpView(bool hide)
{
    store(ns::Value(hide), kHideOneUpInfoButton);
}

bool VoruzaCommonLearnedSettings::shouldEnableAllExtensionHacks()
{
    return defaults()->boolForKey(kExtensionHacks);
}

void VoruzaCommonLearnedSettings::setEnableAllExtensionHacks(bool enable)
{
    store(ns::Value(enable), kExtensionHacks);
}

std::optional<std::string> VoruzaCommonLearnedSettings::lastSelectedItemGUID()
{
    return stringOf(kSelectedItemGUID);
}

void VoruzaCommonLearnedSettings::setLastSelectedItemGUID(const std::optional<std::string>& guid)
{
    storeOrRemove(guid, kSelectedItemGUID);
}

std::optional<ns::IndexPath> VoruzaCommonLearnedSettings::lastSelectedIndexPath()
{
    const ns::ArrayPtr stored = defaults()->objectForKey(kSelectedIndexPath).array();
    // The count is checked before the two reads, so neither index can be out of range.
    if (!stored || stored->count() != 2)
        return std::nullopt;
    const ns::Value& row = stored->objectAtIndex(0);
    const ns::Value& section = stored->objectAtIndex(1);
    // Stricter than integerOr, which takes any number: a fraction is refused here. The sign is not
    // checked.
    if (!row.isInteger() || !section.isInteger())
        return std::nullopt;
    return ns::IndexPath::indexPathForRow(long(row.integerValue()), long(section.integerValue()));
}

void VoruzaCommonLearnedSettings::setLastSelectedIndexPath(const std::optional<ns::IndexPath>& path)
{
    if (!path) {
        store(ns::Value(), kSelectedIndexPath);
        return;
    }
    // Row first, then section, the order the getter reads: row 4 of section 1 is stored as [4, 1].
    // Swapping the two on one side would raise no error, because both are integers.
    auto pair = ns::Array::create();
    pair->addObject(ns::Value(path->row()));
    pair->addObject(ns::Value(path->section));
    store(ns::Value(pair), kSelectedIndexPath);
}

bool VoruzaCommonLearnedSettings::canExtractAssetLayers()
{
    return defaults()->boolForKey(kCanExtractLayers);
}

void VoruzaCommonLearnedSettings::setCanExtractAssetLayers(bool can)
{
    store(ns::Value(can), kCanExtractLayers);
}

bool VoruzaCommonLearnedSettings::suppressAssetLayerExtractionInstructions()
{
    return defaults()->boolForKey(kSuppressExtractionInstructions);
}

void VoruzaCommonLearnedSettings::setSuppressAssetLayerExtractionInstructions(bool suppress)
{
    store(ns::Value(suppress), kSuppressExtractionInstructions);
}

bool VoruzaCommonLearnedSettings::enableMultiplePSDLayerSelection()
{
    return defaults()->boolForKey(kMultiplePSDLayers);
}

void VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(bool enable)
{
    store(ns::Value(enable), kMultiplePSDLayers);
}

bool VoruzaCommonLearnedSettings::suppressAddMarketAssetToDesignLibraryInstructions()
{
    return defaults()->boolForKey(kSuppressMarketInstructions);
}

void VoruzaCommonLearnedSettings::setSuppressAddMarketAssetToDesignLibraryInstructions(bool suppress)
{
    store(ns::Value(suppress), kSuppressMarketInstructions);
}

const std::vector<std::string>& VoruzaCommonLearnedSettings::sdkUserSettingKeys()
{
    // Built on first use and then shared by reference. The photo sort type, the index path, the
    // multiple layer switch and the market instructions flag are not listed, so a reset leaves
    // them as they are. A new key is reset only if it is added here.
    static const std::vector<std::string> keys = {kVisualLayout,
                                                  kLastSortType,
                                                  kSelectedItemGUID,
                                                  kCanExtractLayers,
                                                  kSuppressExtractionInstructions,
                                                  kPopoverSize,
                                                  kLastDataSourceType,
                                                  kIsShowingDesignLibrary,
                                                  kHideAllButtons,
                                                  kHideOneUpInfoButton,
                                                  kExtensionHacks,
                                                  "ShouldTeaseToolbar"};
    return keys;
}

void VoruzaCommonLearnedSettings::resetAllSDKUserSettings()
{
    // The keys are removed directly and not through store, which would flush the defaults once per
    // key.
    auto stored = defaults();
    for (const auto& key : sdkUserSettingKeys())
        stored->removeObjectForKey(key);
    if (!stored->synchronize())
        ns::logWarning("the browsers' settings were removed but the defaults could not be written");
}

std::string VoruzaCommonLearnedSettings::stringFromSize(cg::Size size)
{
    // Shortest round-tripping digits, whatever the process locale: 320 stays "320", 0.5 "0.5".
    auto number = [](double value) {
        // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars
        // adds no terminating zero, hence the string built from the range.
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        return ec == std::errc() ? std::string(text, end) : std::string("0");
    };
    // A size of 320 by 480.5 becomes "{320, 480.5}". An infinite side is written as "inf", which
    // the reader refuses, so that size reads back as zero.
    return "{" + number(size.width) + ", " + number(size.height) + "}";
}

cg::Size VoruzaCommonLearnedSettings::sizeFromString(const std::string& text)
{
    const char* at = text.data();
    const char* end = at + text.size();
    double width = 0, height = 0;
    // Each character is read only after at == end has been ruled out, so a cut-off text ends the
    // chain without reading past the end. "{320, 480.5}" passes every test; "{320}" fails at the
    // comma and "{320, 480}x" at the last test. Nothing may stand before the opening brace, and a
    // width alone is never returned.
    if (at == end || *at++ != '{' || !readNumber(at, end, width) || at == end || *at++ != ',' ||
        !readNumber(at, end, height) || at == end || *at++ != '}' || at != end)
        return {};
    return {width, height};
}
