#include "platform/graphics/Blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace cg {

namespace {

// Taps beyond `limit` would only ever meet the transparent outside, so they are left out; the weights keep the
// normalisation of the whole kernel.
std::vector<float> gaussianKernel(double sigma, int limit)
{
    double reach = std::ceil(3 * sigma);
    int half = int(std::min<double>(reach, limit));
    double sum = 0;
    if (reach <= 1e6) {
        for (int i = -int(reach); i <= int(reach); ++i)
            sum += std::exp(-double(i) * i / (2 * sigma * sigma));
    } else {
        sum = sigma * std::sqrt(2 * M_PI);
    }
    std::vector<float> k(std::size_t(2 * half + 1));
    for (int i = -half; i <= half; ++i)
        k[std::size_t(i + half)] = float(std::exp(-double(i) * i / (2 * sigma * sigma)) / sum);
    return k;
}

// Along each row; samples beyond the ends count as zero.
void convolveRows(const std::vector<float>& in, std::vector<float>& out, int lines, int length, std::size_t lineStep,
                  std::size_t sampleStep, const std::vector<float>& kernel)
{
    int half = int(kernel.size() / 2);
    for (int line = 0; line < lines; ++line) {
        const float* src = in.data() + line * lineStep;
        float* dst = out.data() + line * lineStep;
        for (int i = 0; i < length; ++i) {
            int from = std::max(0, i - half), to = std::min(length - 1, i + half);
            float acc[4] = {0, 0, 0, 0};
            for (int j = from; j <= to; ++j) {
                float w = kernel[std::size_t(j - i + half)];
                const float* s = src + j * sampleStep;
                acc[0] += w * s[0], acc[1] += w * s[1], acc[2] += w * s[2], acc[3] += w * s[3];
            }
            float* d = dst + i * sampleStep;
            d[0] = acc[0], d[1] = acc[1], d[2] = acc[2], d[3] = acc[3];
        }
    }
}

} // namespace

Image gaussianBlur(const Image& image, double radius)
{
    if (image.isNull())
        return image;
    // Premultiplied pixels blur correctly channel by channel, whatever the channel order.
    PixelFormat format = hasAlpha(image.format()) ? image.format() : PixelFormat::RGBA8Premultiplied;
    Image source = image.converted(format);
    if (!(radius > 0) || !std::isfinite(radius))
        return source;
    const int w = source.width(), h = source.height();
    std::vector<float> a(std::size_t(w) * h * 4), b(a.size());
    for (int y = 0; y < h; ++y)
        std::copy(source.row(y), source.row(y) + std::size_t(w) * 4, a.begin() + std::size_t(y) * w * 4);
    std::vector<float> kernel = gaussianKernel(radius, std::max(w, h));
    convolveRows(a, b, h, w, std::size_t(w) * 4, 4, kernel);
    // Down the columns a whole row at a time, which keeps to memory order.
    const int half = int(kernel.size() / 2);
    const std::size_t rowFloats = std::size_t(w) * 4;
    std::fill(a.begin(), a.end(), 0.0f);
    for (int y = 0; y < h; ++y) {
        float* dst = a.data() + y * rowFloats;
        for (int j = std::max(0, y - half); j <= std::min(h - 1, y + half); ++j) {
            const float weight = kernel[std::size_t(j - y + half)];
            const float* src = b.data() + j * rowFloats;
            for (std::size_t i = 0; i < rowFloats; ++i)
                dst[i] += weight * src[i];
        }
    }
    std::vector<std::uint8_t> pixels(a.size());
    for (std::size_t i = 0; i < a.size(); i += 4) {
        float alpha = std::clamp(a[i + 3], 0.0f, 255.0f);
        pixels[i + 3] = std::uint8_t(std::lround(alpha));
        for (int c = 0; c < 3; ++c) // premultiplied colour never exceeds its alpha
            pixels[i + c] = std::uint8_t(std::lround(std::clamp(a[i + c], 0.0f, float(pixels[i + 3]))));
    }
    return Image::create(w, h, format, std::move(pixels)).withScale(image.scale(), image.orientation());
}

} // namespace cg
