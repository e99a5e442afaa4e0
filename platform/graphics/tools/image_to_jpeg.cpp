/*
 * Converts an image file to JPEG from the command line, flattening transparency onto white; it
 * exits with 2 for wrong usage and 1 when decoding, converting or writing throws.
 */
#include "platform/graphics/ImageIO.h"

#include <exception>
#include <iostream>

// image_to_jpeg <image file> <jpeg file>
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: image_to_jpeg <image file> <jpeg file>\n";
        return 2;
    }
    try {
        cg::Image image = cg::decodeImageFile(argv[1]);
        // JPEG has no alpha: a picture drawn on transparency goes onto white.
        if (cg::hasAlpha(image.format())) {
            cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
            std::uint8_t* p = rgba.mutableData();
            for (int y = 0; y < rgba.height(); ++y) {
                std::uint8_t* row = p + std::size_t(y) * rgba.bytesPerRow();
                for (int x = 0; x < rgba.width(); ++x) {
                    const int a = row[4 * x + 3];
                    // Premultiplied colour already includes its alpha, so white adds just the
                    // uncovered share: 64 at alpha 128 becomes 64 + 127 = 191. Since a
                    // premultiplied colour is at most its alpha, the sum stays within 255.
                    for (int c = 0; c < 3; ++c)
                        row[4 * x + c] = std::uint8_t(row[4 * x + c] + (255 - a));
                    row[4 * x + 3] = 255;
                }
            }
            image = rgba.converted(cg::PixelFormat::RGB8);
        }
        cg::writeImageFile(image, argv[2], cg::ImageType::JPEG, cg::ImageWriteOptions{0.9});
    } catch (const std::exception& e) {
        std::cerr << "image_to_jpeg: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
