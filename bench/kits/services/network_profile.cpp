// The profile session's cached profile, which launch blocks on: warm (memory level) and cold (the file read,
// unarchived and promoted), against reading and unarchiving the same profile archive directly.
#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/testing/FileRoots.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Times one lookup of a signed-in user's cached profile in three ways that share a single World.
// Building the World installs the fake auth and identity services, obtains the session, stores a
// made-up profile in the shared cache under the user's hashed ID, and notes which file holds it.
// The benchmarks then ask the session with the memory level filled, ask it again after emptying
// that level, or read and decode the file by hand. The shared instances are process-wide, so the
// World is built once and its set-up order matters.
constexpr const char* kUser = "BENCH0000@VoruzaID";

// A signed-in user, without the identity subsystem.
class BenchAuth : public VoruzaUXAuthManager, public VoruzaAuthKeychain {
public:
    std::int64_t endpoint() override { return 1; }
    bool isAuthenticated() override { return true; }
    bool isVoruzaApplication() override { return true; }
    bool hasValidAccessToken() override { return true; }
    std::optional<std::string> accessToken() override { return "token"; }
    std::optional<std::string> voruzaID() override { return kUser; }
    std::string clientID() override { return "bench"; }
    bool reauthenticate() override { return true; }
    void setupReauthenticateTimer(double) override {}
    std::optional<std::string> hashedVoruzaID() override { return hashOfVoruzaID(kUser); }
};

// Fixed answers held in memory, so no benchmark here waits for a real identity service.
class BenchIdentity : public VoruzaAuthIdentityManagementService {
public:
    std::optional<std::string> accessToken() override { return "token"; }
    std::optional<std::string> clientID() override { return "bench"; }
    std::int64_t environment() override { return 4; }
};

// Builds a profile with eight cloud endpoints, cloud0 to cloud7. The index drives the differences:
// cloud0 has no leading comma and is the one with "private" false, and the other seven are
// private. The text must stay valid JSON, or World stops the program.
std::string profileText()
{
    std::string endpoints;
    for (int i = 0; i < 8; ++i) {
        endpoints +=
            std::string(i ? "," : "") + R"({"id":"cloud)" + std::to_string(i) + R"(","etag":"1","name":"Cloud)" +
            std::to_string(i) + R"(","status":"ONLINE","private":)" + (i ? "true" : "false") +
            R"(,"parameters":{"quota":true},"features":{"files":{"storage":{"uri":"https://s.invalid/f/"},"archive":{"uri":"https://s.invalid/a/"}},"assets":{"storage":{"uri":"https://s.invalid/as/"}},"libraries":{"storage":{"uri":"https://s.invalid/l/"}},"imageservices":{"service":{"uri":"https://i.invalid/"}}}})";
    }
    return R"({"userId":"u","name":"Bench","email":"b@b.invalid","emailVerified":true,"preferred_languages":["en"],"endpoints":[)" +
           endpoints + "]}";
}

struct World {
    World()
    {
        // Writable because mkdtemp() fills in the X's; dir then takes its own copy of the path.
        char tmpl[] = "/tmp/pelloc-profile-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        // File roots, bundle path, auth and identity are all in place before the session and the
        // cache are first asked for here, so whatever those pick up on creation comes from the
        // bench. Keep new set-up steps above sharedSession().
        ns::testing::FileRoots::use(dir);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // One object serves as both auth manager and keychain, so the two cannot disagree about
        // the user.
        auto auth = std::make_shared<BenchAuth>();
        VoruzaUXAuthManager::setSharedManager(auth);
        VoruzaAuthKeychain::setSharedKeychain(auth);
        VoruzaAuthIdentityManagementService::setSharedService(std::make_shared<BenchIdentity>());
        session = VoruzaViverorezevUession::sharedSession();
        auto parsed = ns::JSONSerialization::JSONObjectWithData(profileText());
        // Two failures are caught together: text that does not parse, and JSON whose top level is
        // not an object. Either would leave nothing to cache.
        if (!parsed || !parsed->isDictionary()) {
            std::fprintf(stderr, "the bench profile is not JSON\n");
            std::abort();
        }
        profile = parsed->dictionary();
        // The start-up scrub freezes every cache while it runs; a write meanwhile would be dropped.
        VoruzaCommonCache::sharedCache()->waitUntilIdle();
        ns::ErrorPtr error;
        // Stored under the user's hashed ID and the key "profile". The same two names make up the
        // file path below, so changing one means changing the other.
        if (!VoruzaCommonCache::sharedCache()->addDictionary(profile, *auth->hashedVoruzaID(), std::string("profile"),
                                                             3, VoruzaViverorezevUessionCacheID, &error)) {
            std::fprintf(stderr, "the profile cache is missing\n");
            std::abort();
        }
        // Kept so that the cold benchmark can empty this cache's memory level without touching the
        // other caches.
        instance = VoruzaCommonCache::sharedCache()->cacheInstance(VoruzaViverorezevUessionCacheID);
        // The peer reads the cache's own file.
        file = instance->cacheDir() + "/" + *auth->hashedVoruzaID() + "/profile";
        session->userProfileFromCache(); // the cloud manager learns the clouds once
    }
    ~World()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir, file;
    std::shared_ptr<VoruzaViverorezevUession> session;
    std::shared_ptr<VoruzaCommonCacheInstance> instance;
    ns::DictionaryPtr profile;
};

// The first benchmark to run pays for the set-up, before its timed loop begins; later ones get the
// same World, with the cache as the previous benchmark left it.
World& world()
{
    static auto* w = new World; // the session's workers may outlive main()
    return *w;
}

void BM_ProfileFromCacheWarm(benchmark::State& state)
{
    // Nothing is cleared here: World has already stored the profile and read it once, so the first
    // timed call also finds a filled cache.
    auto& w = world();
    for (auto _ : state) {
        auto profile = w.session->userProfileFromCache();
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_ProfileFromCacheWarm)->Unit(benchmark::kMicrosecond);

void BM_ProfileFromCacheCold(benchmark::State& state)
{
    auto& w = world();
    for (auto _ : state) {
        // Clearing is needed before every read, because a cold read puts the profile back into
        // memory and the next one would be warm. The pause keeps the clearing itself out of the
        // measured time.
        state.PauseTiming();
        w.instance->clearMemCache();
        state.ResumeTiming();
        auto profile = w.session->userProfileFromCache();
        benchmark::DoNotOptimize(profile);
    }
}
BENCHMARK(BM_ProfileFromCacheCold)->Unit(benchmark::kMicrosecond);

// The floor: read() the same file and unarchive it, with nothing else.
void BM_ReadAndUnarchiveProfileFile(benchmark::State& state)
{
    auto& w = world();
    // Sized once from the file, so a single read() can take all of it and no allocation for the
    // raw bytes falls inside the loop. The file must keep this size during the run, and
    // file_size() throws if it does not exist.
    std::vector<std::uint8_t> buffer(std::filesystem::file_size(w.file));
    for (auto _ : state) {
        int fd = ::open(w.file.c_str(), O_RDONLY | O_CLOEXEC);
        // The count returned here, not the buffer size, sets how many bytes are decoded.
        const auto n = ::read(fd, buffer.data(), buffer.size());
        ::close(fd);
        // Decoding makes a new object graph in each iteration, so the figure includes building and
        // releasing it.
        auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(buffer.data(), std::size_t(n)));
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_ReadAndUnarchiveProfileFile)->Unit(benchmark::kMicrosecond);

} // namespace
