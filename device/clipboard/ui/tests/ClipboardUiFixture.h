/*
 * Gives the clipboard UI tests a common ground: a fixture that sets up resources, fonts and screen
 * scale, helpers that turn a view into a picture or file, and a data source for plain cells. Tests
 * derive from the fixture and use the rest as needed.
 */
#pragma once

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCell.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace clipui_testing {

// The kit's resources and fonts, the manual clock and a scale-2 screen.
class ClipboardUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ui::Screen::mainScreen()->setScale(2);
        VoruzaDeviceFont::loadVoruzaFonts();
    }
    void TearDown() override { ns::Bundle::setMainBundlePath(""); }

    // As a member it is built before SetUp() runs and destroyed after TearDown(), so both can rely
    // on it.
    ui::testing::ApplicationScope app;
};

inline cg::Image clipuiRender(ui::View& view, double scale = 2)
{
    return ca::Compositor::renderImage(*view.layer(), scale);
}

inline void clipuiWritePng(const cg::Image& image, const std::string& name)
{
    // Without the variable nothing is written, and tests behave the same either way.
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(image, std::string(dir) + "/" + name + ".png", cg::ImageType::PNG);
}

// A list of `count` items, each shown by a plain clipboard cell that `configure` may dress.
class ClipuiCellSource : public ui::CollectionViewDataSource {
public:
    long count = 0;
    std::function<void(VoruzaDeviceClipboardCollectionViewCell&, long)> configure;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        // The cast is unchecked: the view must have this cell class registered under "clip".
        auto cell = std::static_pointer_cast<VoruzaDeviceClipboardCollectionViewCell>(
            view.dequeueReusableCellWithReuseIdentifier("clip", path));
        // Runs for reused cells too, so configure has to reset whatever it sets for some items
        // only.
        if (configure)
            configure(*cell, path.item);
        return cell;
    }
};

} // namespace clipui_testing
