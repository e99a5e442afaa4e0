#pragma once

#include "model/network/testing/KitTestSupport.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace psdtest {

using kittest::TempDir;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The details text an error carries, or its description when it has none.
inline std::string detailsOf(const ns::ErrorPtr& error)
{
    if (!error)
        return {};
    if (error->userInfo())
        if (auto text = error->userInfo()->objectForKey(VoruzaErrorDetailsStringKey).string())
            return *text;
    return error->description();
}

// A value one completion hands over, from whichever thread. The promise is shared with the completion, so a test
// that stopped waiting leaves nothing behind for it to write into.
template <class T> class Handed {
public:
    // The completion's side: hands the value over, once.
    std::function<void(T)> hand() const
    {
        return [promise = promise_](T value) { promise->set_value(std::move(value)); };
    }
    bool isHanded() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
    // The value, or none (with a failure said) when it did not come within 20 s of wall clock: a liveness bound,
    // far above the expected.
    std::optional<T> take()
    {
        if (future_.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within 20 s";
            return std::nullopt;
        }
        return future_.get();
    }

private:
    std::shared_ptr<std::promise<T>> promise_ = std::make_shared<std::promise<T>>();
    std::future<T> future_ = promise_->get_future();
};

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// An opaque RGBA PNG of that size in one colour.
inline std::string writePNG(const std::string& path, int width, int height, std::uint8_t red, std::uint8_t green,
                            std::uint8_t blue)
{
    cg::Image image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < width * height; ++i) {
        p[4 * i] = red;
        p[4 * i + 1] = green;
        p[4 * i + 2] = blue;
        p[4 * i + 3] = 255;
    }
    cg::writeImageFile(image, path, cg::ImageType::PNG);
    return path;
}

inline std::string toolsDir()
{
    return std::string(PELLOC_SOURCE_DIR) + "/tools/psd";
}

// Runs a python3 script of the test with its arguments; the output with standard error.
inline std::string python(const TempDir& dir, const std::string& script, const std::string& args = {},
                          int* status = nullptr)
{
    std::string file = dir.write("check.py", script);
    return ns::testing::run(ns::testing::python3() + " '" + file + "' " + args + " 2>&1", status);
}

// Runs one of the tools/psd scripts.
inline std::string tool(const std::string& name, const std::string& args, int* status = nullptr)
{
    return ns::testing::run(ns::testing::python3() + " '" + toolsDir() + "/" + name + "' " + args + " 2>&1", status);
}

} // namespace psdtest
