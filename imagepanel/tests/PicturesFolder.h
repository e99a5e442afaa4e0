#pragma once

// The desktop photo library of a test: a fresh pictures folder named by user-dirs.dirs under the test's own
// folder roots, filled by a python3 PIL script, and the read-back helpers the picture tests share.
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Image.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace myr::testing {

class PicturesFolder {
public:
    explicit PicturesFolder(const std::string& prefix)
        : dir(std::filesystem::temp_directory_path() /
              (prefix + "-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          pictures(dir / "Pictures")
    {
        std::filesystem::create_directories(dir / "roots" / "config");
        ns::testing::FileRoots::use((dir / "roots").string());
        std::ofstream(dir / "roots" / "config" / "user-dirs.dirs")
            << "# written by the test\nXDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    }
    ~PicturesFolder()
    {
        ns::testing::FileRoots::use("");
        EXPECT_FALSE(ns::testing::removeTree(dir));
    }
    PicturesFolder(const PicturesFolder&) = delete;
    PicturesFolder& operator=(const PicturesFolder&) = delete;

    // Runs the script with the pictures folder, made first, as its one argument.
    void write(const char* script) const
    {
        std::filesystem::create_directories(pictures);
        const auto result = ns::testing::runCommand(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) +
                                                    " " + ns::testing::shellQuoted(pictures.string()) + " 2>&1");
        ASSERT_EQ(result.status, 0) << result.output;
    }

    const std::filesystem::path dir;
    const std::filesystem::path pictures;
};

inline std::vector<std::uint8_t> readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The largest difference between an opaque image and raw RGB rows of the same size (256 when the sizes differ).
inline int difference(const cg::Image& image, const std::vector<std::uint8_t>& rgb)
{
    const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    if (std::size_t(rgba.width()) * rgba.height() * 3 != rgb.size())
        return 256;
    int worst = 0;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(rgba.row(y)[4 * x + c]) -
                                                 int(rgb[(std::size_t(y) * rgba.width() + x) * 3 + c])));
    return worst;
}

} // namespace myr::testing
