#pragma once

// The fixture of the kit's screen tests: the manual clock and a fresh application, the resources' bundle and
// fonts, and a window on screen; appearance records and a changed interface idiom go with the test.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Appearance.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace kit_testing {

class KitScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        idiom_ = ns::Device::userInterfaceIdiom();
    }
    void TearDown() override
    {
        ui::AppearanceRecorder::shared().reset();
        ns::Device::setUserInterfaceIdiom(idiom_);
    }
    // The controller as the window's root, a second of the clock on.
    void show(const std::shared_ptr<ui::ViewController>& root)
    {
        window->setRootViewController(root);
        scope.advance(1);
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<ui::Window> window;

private:
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
};

} // namespace kit_testing
