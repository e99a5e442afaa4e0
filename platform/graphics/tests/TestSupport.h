/*
 * Provides scratch folders and small images for the graphics tests, with makeImage turning a byte
 * list into an image and pixelBytes turning an image back into one for comparison.
 */
#pragma once

#include "platform/graphics/Image.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace cgtest {

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, and pattern then holds
        // the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "cgtest.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// An image built from a list of pixel bytes, tightly packed.
inline cg::Image makeImage(int w, int h, cg::PixelFormat f, std::initializer_list<int> bytes)
{
    std::vector<std::uint8_t> v;
    for (int b : bytes)
        v.push_back(std::uint8_t(b));
    return cg::Image::create(w, h, f, std::move(v));
}

inline std::vector<int> pixelBytes(const cg::Image& image)
{
    std::vector<int> out;
    int bpp = cg::bytesPerPixel(image.format());
    // Going row by row leaves out any stride padding.
    for (int y = 0; y < image.height(); ++y)
        for (int i = 0; i < image.width() * bpp; ++i)
            out.push_back(image.row(y)[i]);
    return out;
}

} // namespace cgtest
