#include "model/network/VoruzaURLCache.h"

#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

namespace {

TEST(VoruzaURLCacheTest, StoresOnlyGETAnswersWithStatus200)
{
    ns::testing::ManualClockScope clock;
    auto inner = std::make_shared<ns::URLCache>(4 * 1024 * 1024);
    auto cache = VoruzaURLCache::initWithCache(inner);
    EXPECT_EQ(cache->memoryCapacity(), 4u * 1024 * 1024);
    struct {
        const char* method;
        long status;
        bool stored;
    } cases[] = {
        {"GET", 200, true}, {"get", 200, true}, {"POST", 200, false}, {"GET", 404, false}, {"GET", 304, false}};
    int n = 0;
    for (const auto& c : cases) {
        std::string url = "http://h/" + std::to_string(n++);
        ns::URLRequest request(*ns::URL::URLWithString(url));
        request.setHTTPMethod(c.method);
        cache->storeCachedResponse(
            std::make_shared<ns::CachedURLResponse>(ns::HTTPURLResponse(*ns::URL::URLWithString(url), c.status, {}),
                                                    ns::Data::fromString("body")),
            request);
        ns::URLRequest lookup(*ns::URL::URLWithString(url));
        EXPECT_EQ(inner->cachedResponseForRequest(lookup) != nullptr, c.stored) << c.method << " " << c.status;
        EXPECT_EQ(cache->cachedResponseForRequest(lookup) != nullptr, c.stored) << "lookups pass through";
    }
}

} // namespace
