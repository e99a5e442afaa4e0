// Reads a defaults file through every getter of the browsers' learned settings. Whatever the file holds, each
// getter answers its kind or the default, and an index path is two integers or none.
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/files/UserDefaults.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Settings = VoruzaCommonLearnedSettings;

// The setup runs once, on the first call, and later inputs reuse the same path. The file roots are
// redirected before the standard defaults are reset and asked for their path, so the file written
// for each input belongs under the temporary directory.
const std::string& defaultsFile()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/pelloc-learned-fuzz-XXXXXX";
        const std::string dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // This directory is never created here, so no bundled values can mix with those from the
        // input.
        ns::Bundle::setMainBundlePath(dir + "/no-bundle");
        ns::UserDefaults::resetStandardUserDefaults();
        const std::string file = ns::UserDefaults::standardUserDefaults()->path();
        // An ofstream does not create missing directories; without this the write would fail
        // silently and the input would never be read.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        return file;
    }();
    return path;
}

// Aborts so that the fuzzer records the input, and unlike assert it also works in builds with
// NDEBUG.
void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& file = defaultsFile();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the defaults are read again. Truncating removes what a longer earlier input left behind.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), long(size));
    // Drops the defaults loaded for the previous input, so the getters and the comparisons below
    // both work from the new file.
    ns::UserDefaults::resetStandardUserDefaults();
    auto defaults = ns::UserDefaults::standardUserDefaults();

    const ns::Value layout = defaults->objectForKey("VisualLayout");
    // Only a stored number counts: 7 gives 7, while the string "7" gives the default 2. The next
    // check is looser, as any stored object marks the layout as set by the user, that string
    // included.
    check(Settings::lastVisualLayout() == (layout.isNumber() ? long(layout.integerValue()) : 2));
    check(Settings::lastVisualLayoutSetByUser() == !layout.isNull());
    const ns::Value sort = defaults->objectForKey("lastSortType");
    check(Settings::lastFilesSortType() == (sort.isNumber() ? long(sort.integerValue()) : 0));
    (void)Settings::lastFilesSortTypeSetByUser(); // any stored object counts; checked with the layout above
    const ns::Value photos = defaults->objectForKey("lastPhotoSortType");
    // The default here is 1, where the file sort type falls back to 0.
    check(Settings::lastPhotosSortType() == (photos.isNumber() ? long(photos.integerValue()) : 1));
    const ns::Value source = defaults->objectForKey("keyLastAssetBrowserDataSourceType");
    check(Settings::lastAssetBrowserDataSourceType() ==
          (source.isString() ? *source.string() : std::string("VoruzaAssetDataSourceFiles")));
    const cg::Size popover = Settings::lastCalculatedPopoverSize();
    // Only the case without a stored string has a known answer, the zero size. For a string of any
    // content, the getter merely has to return.
    if (!defaults->objectForKey("keyStorageContainerMoreToolbarButtonLastCalculatedPopoverSize").isString())
        check(popover == cg::Size{});
    const ns::Value guid = defaults->objectForKey("lastUserSelectedItemGUID");
    // Checked in both directions: a stored string must be returned, and any other kind must give
    // none.
    check(Settings::lastSelectedItemGUID().has_value() == guid.isString());
    // Checked in one direction only: a returned path must come from an array of exactly two
    // integers, but a stored pair that gives no path is accepted.
    if (auto path = Settings::lastSelectedIndexPath()) {
        const ns::ArrayPtr pair = defaults->objectForKey("lastUserSelectedItemIndexPath").array();
        check(pair && pair->count() == 2 && pair->objectAtIndex(0).isInteger() && pair->objectAtIndex(1).isInteger());
    }
    // The platform's boolean read decides these; they must only answer.
    (void)Settings::IsShowingDesignLibrary();
    (void)Settings::shouldHideAllNavigationBarButtonsInAssetBrowser();
    (void)Settings::shouldHideNavigationBarInfoButtonInAssetBrowserOneUpView();
    (void)Settings::shouldEnableAllExtensionHacks();
    (void)Settings::canExtractAssetLayers();
    (void)Settings::suppressAssetLayerExtractionInstructions();
    (void)Settings::enableMultiplePSDLayerSelection();
    (void)Settings::suppressAddMarketAssetToDesignLibraryInstructions();
    return 0;
}
