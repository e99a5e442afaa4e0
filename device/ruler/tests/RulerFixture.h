#pragma once

#include "device/pen/testing/TemporaryDefaults.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenView.h"
#include "device/ruler/testing/StravenShapeDoubles.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace ruler_testing {

// The log lines of a test.
struct Logged {
    std::vector<std::string> lines;
    ns::LogCapture capture{[this](ns::LogLevel, std::string_view text) { lines.emplace_back(text); }};
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
};

// A recogniser that holds its touches and never decides.
class Holder : public ui::GestureRecognizer {
public:
    static std::shared_ptr<Holder> create() { return std::shared_ptr<Holder>(new Holder()); }

protected:
    Holder() = default;
};

// Keeps the desktop's model identifier for the test: no model matches, so the ruler is 480 long.
class ModelScope {
public:
    explicit ModelScope(std::string model) : saved_(ns::Device::modelIdentifier())
    {
        ns::Device::setModelIdentifier(std::move(model));
    }
    ~ModelScope() { ns::Device::setModelIdentifier(saved_); }

private:
    std::string saved_;
};

// Two fingers `apart` points apart about a centre, at an angle.
inline std::vector<ui::Point> pair(ui::Point centre, double apart, double angle = 0)
{
    const double dx = std::cos(angle) * apart / 2, dy = std::sin(angle) * apart / 2;
    return {{centre.x - dx, centre.y - dy}, {centre.x + dx, centre.y + dy}};
}

// A window with one full-size view, the manual clock and temporary user defaults.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        canvas = ui::View::create({0, 0, 1024, 768});
        window->addSubview(canvas);
        driver = std::make_unique<ui::testing::TouchDriver>(window);
    }
    void advance(double seconds) { driver->advance(seconds); }

    device_testing::TemporaryDefaults defaults;
    ModelScope model{"x86_64"};
    ui::testing::ApplicationScope app;
    Logged logged;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> canvas;
    std::unique_ptr<ui::testing::TouchDriver> driver;
};

} // namespace ruler_testing
