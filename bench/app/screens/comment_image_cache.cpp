// 300 thumbnail requests for 150 avatars of the loopback portfolio network (each avatar asked twice, the second
// round while the first still waits) through the comment widgets' image cache, as a ratio to the same 150 avatars
// fetched and decoded one after another through the platform's synchronous requests, in one run. Every run asks
// avatars of its own, so nothing is answered from an earlier run's cache. Prints each run and the median; the goal
// is 1.2 or less.
#include "publish/comments/VoruzaPublishImageCache.h"

#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SynchronousRequest.h"
#include "publish/base/testing/PortfolioServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAvatars = 150;
constexpr int kRuns = 7;
constexpr int kChunk = 50;

struct Avatar : VoruzaPublishImageAssetProtocol {
    explicit Avatar(const std::string& url) : url(ns::URL::URLWithString(url)) {}
    std::optional<std::string> assetId() const override { return std::nullopt; }
    std::int32_t imageAssetType() const override { return 2; }
    std::optional<ns::URL> thumbURL() const override { return url; }
    std::optional<ns::URL> previewURL() const override { return std::nullopt; }
    std::optional<ns::URL> url;
};

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main()
{
    publish_testing::PortfolioServer server;
    auto& cache = VoruzaPublishImageCache::instance();
    std::vector<double> ratios;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<std::shared_ptr<Avatar>> avatars;
        std::vector<std::string> direct;
        for (int i = 0; i < kAvatars; ++i) {
            avatars.push_back(std::make_shared<Avatar>(server.avatarURL(1000 * (run + 1) + i, 138)));
            direct.push_back(server.avatarURL(1000 * (run + 1) + 500 + i, 138));
        }

        int answered = 0;
        const auto started = Clock::now();
        // In chunks that the request queue of 100 holds whole, as a list asks for the rows it shows: each chunk
        // asked twice over, the second time while the first still waits.
        for (int first = 0; first < kAvatars; first += kChunk) {
            if (!ns::testing::runMainUntil([&] { return cache.queueForThumbs().count() + kChunk <= 100; }))
                return 1;
            for (int round = 0; round < 2; ++round)
                for (int i = first; i < std::min(kAvatars, first + kChunk); ++i)
                    cache.getThumbnailImage(avatars[i], {},
                                            [&](const VoruzaPublishImageAssetPtr&, const cg::Image& image,
                                                const std::any&) { answered += image ? 1 : 0; });
        }
        if (!ns::testing::runMainUntil([&] { return answered == 2 * kAvatars; }, std::chrono::seconds(120))) {
            std::fprintf(stderr, "only %d of %d answered (queued %d, loading %ld, served %zu)\n", answered,
                         2 * kAvatars, int(cache.queueForThumbs().count()),
                         cache.operationQueueForThumbs()->operationCount(), server.requests().size());
            return 1;
        }
        const double cached = seconds(Clock::now() - started);

        const auto peerStarted = Clock::now();
        int decoded = 0;
        for (const auto& url : direct) {
            auto answer = ns::sendSynchronousRequest(ns::URLRequest(*ns::URL::URLWithString(url)));
            decoded += cg::decodeImage(answer.body.bytes(), answer.body.length()) ? 1 : 0;
        }
        const double peer = seconds(Clock::now() - peerStarted);
        if (decoded != kAvatars)
            return 1;
        ratios.push_back(cached / peer);
        std::printf("run %d: cache %.1f ms for %d answers, one after another %.1f ms, ratio %.2f\n", run + 1,
                    cached * 1000, 2 * kAvatars, peer * 1000, ratios.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("median ratio %.2f (goal 1.2 or less)\n", ratios[ratios.size() / 2]);
    return 0;
}
