#pragma once

// The module list opened by the facade over the loopback network, headless, with the touch driver on the
// manual clock.
#include "publish/tests/FacadeTest.h"

#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/VoruzaPublishProjectTableItem.h"
#include "publish/project/VoruzaPublishProjectTableViewCell.h"
#include "publish/project/VoruzaPublishProjectViewController.h"

#include <filesystem>
#include <string>
#include <vector>

namespace project_testing {

// A page of flat grey with a red square in its top-left corner, so a turn shows where the corner went.
inline cg::Image markedPage(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool mark = x < width / 4 && y < height / 4;
            std::uint8_t* px = p + 3 * (y * width + x);
            px[0] = mark ? 230 : 128;
            px[1] = mark ? 20 : 128;
            px[2] = mark ? 20 : 128;
        }
    return image;
}

class ProjectEditorTest : public facade_testing::FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        VoruzaPublishRegisterProjectScreens();
        locale_ = ns::Locale::currentLocaleIdentifier();
        ns::Locale::setCurrentLocaleIdentifier("en_US");
    }
    void TearDown() override
    {
        ns::Locale::setCurrentLocaleIdentifier(locale_);
        for (const char* name :
             {VoruzaPublishProjectCoverViewControllerClass, VoruzaPublishProjectInfoViewControllerClass})
            VoruzaPublishScreens::registerMaker(name, nullptr);
        FacadeTest::TearDown();
    }
    // The editor as the host opens it over the presenter, with these pages.
    std::shared_ptr<VoruzaPublishProjectViewController>
    open(const std::vector<cg::Image>& pages, std::int64_t editingOptions = 14, std::int64_t resourceOptions = 15)
    {
        auto specs = VoruzaPublishProjectSpecs::create();
        specs->setImages(pages);
        specs->setEditingOptions(editingOptions);
        specs->setResourceOptions(resourceOptions);
        VoruzaPublish::sharedInstance().continueShowingProjectEditorWithSpecs(specs, presenter, host);
        scope.advance(1);
        return editor();
    }
    std::shared_ptr<VoruzaPublishProjectViewController> editor() const
    {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
        if (!navigation || navigation->viewControllers().empty())
            return nullptr;
        return std::dynamic_pointer_cast<VoruzaPublishProjectViewController>(navigation->viewControllers().front());
    }
    std::shared_ptr<VoruzaPublishProjectTableViewCell> cellAt(VoruzaPublishProjectViewController& screen, long row)
    {
        screen.tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<VoruzaPublishProjectTableViewCell>(
            screen.tableView()->cellForRowAtIndexPath({0, row}));
    }
    // The titles of the right bar items, "space" for the fixed space.
    static std::vector<std::string> rightItems(VoruzaPublishProjectViewController& screen)
    {
        std::vector<std::string> out;
        for (const auto& item : screen.navigationItem()->rightBarButtonItems())
            out.push_back(item->isSpace() ? std::string("space") : item->title().value_or("custom"));
        return out;
    }
    // The toolbar's buttons by their accessibility labels.
    static std::vector<std::string> toolbarButtons(VoruzaPublishProjectViewController& screen)
    {
        std::vector<std::string> out;
        for (const auto& holder : screen.toolbarView()->subviews())
            for (const auto& button : holder->subviews())
                if (auto b = std::dynamic_pointer_cast<ui::Button>(button))
                    out.push_back(b->accessibilityLabel().value_or(""));
        return out;
    }
    ui::Point middleOf(const ui::View& view) const
    {
        const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
    }
    void tap(const ui::View& view)
    {
        touches.tap(middleOf(view));
        scope.advance(0.5);
    }
    // The window as the screen shows it, into $PELLOC_TEST_PNG_DIR.
    void png(const std::string& name)
    {
        window->layoutIfNeeded();
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ui::Application::sharedApplication()->compositeVisibleWindows(window->frame(), 1),
                               (std::filesystem::path(out) / (name + ".png")).string(), cg::ImageType::PNG);
    }
    // python3 with PIL on a file: its size and the colour near each corner, "w h tl tr bl br" (r for red).
    std::string corners(const std::string& path) const
    {
        const std::string script = "import sys\nfrom PIL import Image\n"
                                   "im = Image.open(sys.argv[1]).convert('RGB')\n"
                                   "w, h = im.size\n"
                                   "def c(x, y):\n"
                                   "    r, g, b = im.getpixel((x, y))\n"
                                   "    return 'r' if r > 180 and g < 90 else '.'\n"
                                   "print(w, h, c(2, 2), c(w - 3, 2), c(2, h - 3), c(w - 3, h - 3))\n";
        return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " + path);
    }

    ui::testing::TouchDriver touches{window};

private:
    std::string locale_;
};

} // namespace project_testing
