// What one answer costs in memory, against its bytes: the market listing asked for 20 assets and answered with 55 MB
// (and with 15 MB, inside a listing's bound), 220,000 photo catalogs (and 60,000, inside the bound), and a 200 MB
// listing with and without a declared length, each read by its client from a loopback server in another process
// (bench/peers/answer_server.py), so the peak is the client's alone. The peak is the process's highest resident set
// during the answer above where it stood before (the kernel's high-water mark, reset for each case); the goal is at
// most 4 times the answer's bytes.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "ui/market/VoruzaMarketAsset.h"
#include "ui/market/VoruzaMarketSession.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <malloc.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/self/status, in kB.
long statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

struct Cost {
    double peakMB = 0, seconds = 0;
    std::string outcome;
};

// Runs one answer from a settled process: freed memory handed back, the high-water mark reset to where it stands.
template <class Ask> Cost measure(Ask ask)
{
    (void)malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKilobytes("VmRSS");
    const auto start = Clock::now();
    Cost cost;
    cost.outcome = ask();
    cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    cost.peakMB = double(statusKilobytes("VmHWM") - before) / 1024.0;
    return cost;
}

void report(const char* name, double answerMB, const Cost& cost)
{
    std::printf("%-44s %8.1f MB answer %8.1f MB peak %6.2f x %7.2f s  %s\n", name, answerMB, cost.peakMB,
                cost.peakMB / answerMB, cost.seconds, cost.outcome.c_str());
    std::fflush(stdout);
}

} // namespace

int main()
{
    char pattern[] = "/tmp/pelloc-answer-memory-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    // The server lives as long as its standard input: the pipe closes with this process.
    const std::string portFile = dir + "/port";
    FILE* server = ::popen((ns::testing::python3() + " " PELLOC_SOURCE_DIR "/bench/peers/answer_server.py " +
                            ns::testing::shellQuoted(dir) + " " + ns::testing::shellQuoted(portFile))
                               .c_str(),
                           "w");
    if (!server) {
        std::fprintf(stderr, "no answer server\n");
        return 1;
    }
    std::string port;
    for (int i = 0; i < 1200 && port.empty(); ++i) { // the server writes 340 MB of answers first
        std::ifstream(portFile) >> port;
        if (port.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (port.empty()) {
        std::fprintf(stderr, "the answer server did not start\n");
        return 1;
    }
    const std::string base = "http://127.0.0.1:" + port + "/";

    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::testing::FileRoots::use(dir + "/roots");
    auto config = ns::Dictionary::create({{VoruzaMarketSession::kProductionURLSetting, ns::Value(base)},
                                          {VoruzaPhotoSession::kProductionURLSetting, ns::Value(base)}});
    if (!ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                          ns::PropertyListFormat::XML)) {
        std::fprintf(stderr, "no settings file\n");
        return 1;
    }
    ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
    {
        voruza::testing::AuthScope auth;
        auth.signIn("bench@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        VoruzaMarketSession::registerSessionClass();
        VoruzaPhotoSession::registerSessionClass();
        auto cloud = VoruzaCloud::create();
        auto manager = std::make_shared<kittest::VoruzaCloudManagerDouble>(
            kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
            kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
        manager->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);

        // The listing the market's next request gets, and its size in MB.
        const auto choose = [&](const std::string& answer, bool chunked) {
            const std::string reply = ns::testing::run("curl -s '" + base + "choose?answer=" + answer +
                                                       "&chunked=" + (chunked ? "1" : "0") + "'");
            return double(std::atol(reply.substr(reply.find(':') + 1).c_str())) / 1e6;
        };
        const auto marketPage = [&] {
            bool done = false;
            std::string outcome;
            VoruzaMarketAsset::assetsForNextPage(
                std::nullopt, 0, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt, {}, {}, cloud,
                nullptr,
                [&](const VoruzaMarketAsset::Assets& assets, const VoruzaMarketAsset::Text&) {
                    outcome = std::to_string(assets.size()) + " assets";
                    done = true;
                },
                nullptr,
                [&](const ns::ErrorPtr& error) {
                    outcome = "refused: " + (error ? error->description() : std::string("no error"));
                    done = true;
                });
            if (!ns::testing::runMainUntil([&] { return done; }, std::chrono::seconds(600)))
                return std::string("no answer");
            return outcome;
        };

        struct Case {
            const char* name;
            const char* answer;
            bool chunked;
        };
        for (const Case& c : {Case{"market listing of 55 MB asked for 20", "market-55", false},
                              Case{"market listing of 15 MB asked for 20", "market-15", false},
                              Case{"market listing of 200 MB, declared length", "market-200", false},
                              Case{"market listing of 200 MB, chunked", "market-200", true}}) {
            const double answerMB = choose(c.answer, c.chunked);
            report(c.name, answerMB, measure(marketPage));
        }

        const auto catalogsListing = [&] {
            std::mutex mutex; // guards the outcome, set on the handler queue
            bool done = false;
            std::string outcome;
            (void)VoruzaPhotoSession::sessionOf(cloud)->listCatalogsOfType(
                0, cloud, 0, ns::OperationQueue::mainQueue(),
                [&](const std::vector<VoruzaPhotoCatalog::Ptr>& catalogs, const ns::ErrorPtr& error) {
                    std::lock_guard lock(mutex);
                    outcome =
                        error ? "refused: " + error->description() : std::to_string(catalogs.size()) + " catalogs";
                    done = true;
                });
            if (!ns::testing::runMainUntil(
                    [&] {
                        std::lock_guard lock(mutex);
                        return done;
                    },
                    std::chrono::seconds(600)))
                return std::string("no answer");
            std::lock_guard lock(mutex);
            return outcome;
        };
        for (const Case& c :
             {Case{"220,000 photo catalogs", "catalogs", false}, Case{"60,000 photo catalogs", "catalogs-60", false}}) {
            const double answerMB = choose(c.answer, c.chunked);
            report(c.name, answerMB, measure(catalogsListing));
        }
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
    }
    ::pclose(server);
    ns::testing::ConfigurationFile::use("");
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(dir);
    return 0;
}
