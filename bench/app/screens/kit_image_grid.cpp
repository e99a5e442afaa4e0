// 60 kit image views given the addresses of covers that are all in the image download cache's memory store, as
// a ratio to the same 60 views given the decoded images with setImage, in one run. Prints each run and the
// median; the goal is 1.5 or less.
#include "platform/graphics/Image.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/images/GXImageView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kViews = 60;
constexpr int kRounds = 300;
constexpr int kRuns = 7;

cg::Image cover(long id)
{
    auto image = cg::Image::create(218, 170, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < 218 * 170; ++i)
        p[3 * i] = std::uint8_t(id * 53), p[3 * i + 1] = std::uint8_t(id * 97), p[3 * i + 2] = std::uint8_t(id * 31);
    return image;
}

} // namespace

int main()
{
    ui::testing::ApplicationScope scope;
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    std::vector<std::shared_ptr<GXImageView>> views;
    std::vector<std::string> urls;
    std::vector<cg::Image> images;
    for (int i = 0; i < kViews; ++i) {
        auto view = GXImageView::create({double(i % 6) * 170, double(i / 6) * 76, 160, 70});
        view->setLoadingColor({0.94, 0.94, 0.94, 1});
        window->addSubview(view);
        views.push_back(view);
        urls.push_back("http://127.0.0.1:9/covers/" + std::to_string(i + 1) + "_202.png");
        images.push_back(cover(i + 1));
        ns::ImageDownloadCache::storeImageInMemory(urls.back(), images.back());
    }
    // Each grid starts empty with the last one's fades run out, as a screen that comes back does.
    auto clear = [&] {
        for (auto& view : views)
            view->setUrlPath(std::nullopt);
        scope.advance(0.5);
    };
    // Each round moves every view on by one cover, as a grid scrolled by a row shows other pictures in the same
    // views: no view is given the address it had the round before.
    int shift = 0;
    auto byAddress = [&] {
        for (int i = 0; i < kViews; ++i)
            views[std::size_t(i)]->setUrlPath(urls[std::size_t((i + shift) % kViews)]);
    };
    auto byImage = [&] {
        for (int i = 0; i < kViews; ++i)
            views[std::size_t(i)]->setImage(images[std::size_t((i + shift) % kViews)]);
    };
    auto timed = [](auto&& fill) {
        const auto start = Clock::now();
        fill();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        // The two sides take turns round by round, so a busy moment of the machine falls on both.
        double cached = 0, direct = 0;
        for (int round = 0; round < kRounds; ++round) {
            clear();
            cached += timed(byAddress);
            for (const auto& view : views)
                if (!view->image()) {
                    std::fprintf(stderr, "a view shows nothing\n");
                    return 1;
                }
            clear();
            direct += timed(byImage);
            ++shift;
        }
        ratios.push_back(cached / direct);
        std::printf("run %d: addresses %.3f ms, images %.3f ms a grid, ratio %.2f\n", run + 1, cached * 1000 / kRounds,
                    direct * 1000 / kRounds, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.2f (goal 1.5 or less)\n", ratios[ratios.size() / 2]);
    return 0;
}
