/*
 * Builds the surroundings of a pen menu test: defaults, application scope, hub, pen, window and
 * touch driver, plus a delegate that logs what the ring asks and reports. SetUp joins them from
 * the pen outwards. TearDown lets go in the opposite direction, so nothing is left holding a part
 * that has gone.
 */
#pragma once

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/testing/ConnectedPen.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ui/VoruzaDevicePenMenuView.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the ring tells its controller, in order, with the answer it gives about content.
class RecordingMenuDelegate : public VoruzaDevicePenMenuViewDelegate {
public:
    bool hasPopoverContentForNodeType(VoruzaDevicePenMenuNodeType type) override
    {
        // The type is logged as its number, so type 2 gives "has 2". The question itself is
        // logged, whatever the answer.
        calls.push_back("has " + std::to_string(type));
        return type != withoutContent;
    }
    void presentPopoverInRect(const ui::Rect& rect, VoruzaDevicePenMenuNodeType type) override
    {
        calls.push_back("present " + std::to_string(type));
        presentedRect = rect;
    }
    void nodeDidTouchDownInsideForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point) override
    {
        calls.push_back("down " + std::to_string(type));
    }
    void nodeTouchMovedForNodeType(VoruzaDevicePenMenuNodeType type, ui::Point) override
    {
        calls.push_back("moved " + std::to_string(type));
    }
    void nodeDidTouchUpInsideForNodeType(VoruzaDevicePenMenuNodeType type) override
    {
        calls.push_back("up " + std::to_string(type));
    }

    std::vector<std::string> calls;
    // Content is reported for every type but this one; a test sets it to a real type to get a no.
    VoruzaDevicePenMenuNodeType withoutContent = 99;
    ui::Rect presentedRect;
};

// A 1024 x 768 window on the manual clock, the kit's hub with a pen manager whose scripted pen a test connects.
class PenMenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is shared by the whole process, so values set on a proxy in one test would
        // otherwise be replayed in the next.
        ui::AppearanceRecorder::shared().reset();
        pen = std::make_unique<device_testing::ConnectedPen>();
        hub.setPenManager(pen->manager);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.97, 0.96, 0.93, 1});
        window->makeKeyAndVisible();
        fingers.emplace(window);
    }
    void TearDown() override
    {
        // The driver was built on the window, so it goes first.
        fingers.reset();
        window.reset();
        // The hub drops the pen's manager before the pen is destroyed.
        hub.setPenManager(nullptr);
        pen.reset();
        ui::AppearanceRecorder::shared().reset();
    }
    void writePng(const std::string& name)
    {
        // Without the variable nothing is rendered or written. At scale 1 the picture has one
        // pixel for each point.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    // Declared first, so it is constructed before the application scope, hub and pen, and
    // destroyed after them.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    std::unique_ptr<device_testing::ConnectedPen> pen;
    std::shared_ptr<ui::Window> window;
    // Optional because the driver needs the window, which exists only once SetUp has run.
    std::optional<ui::testing::TouchDriver> fingers;
};
