// What one answer costs in memory, against its bytes: the market listing asked for 20 assets and answered with 55 MB
// (and with 15 MB, inside a listing's bound), 220,000 photo catalogs (and 60,000, inside the bound), and a 200 MB
// listing with and without a declared length; then one page of each other client answered with far more records
// than it asked for (a storage folder of 60,000 children asked for 20, a portfolio page of 65,000 collections asked
// for 12, the app catalogue's 80,000 entries and its lookup's 70,000 results for 200 ids) and a photo's rendition and
// master into memory (30 and 40 MB). Each is read by its client from a loopback server in another process
// (bench/peers/answer_server.py), so the peak is the client's alone. The peak is the process's highest resident set
// during the answer above where it stood before (the kernel's high-water mark, reset for each case); the goal is at
// most 4 times the answer's bytes.
#include "model/assets/VoruzaAppLibrarySession.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoAssetRendition.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageSession.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketSession.h"

#include <algorithm>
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
    // The colon ends the name, so a field is matched whole and not as the start of a longer one.
    const std::string key = std::string(field) + ":";
    // For a line such as "VmRSS:   20480 kB", atol skips the blanks after the colon and stops at
    // the space before the unit, giving 20480.
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + key.size());
    // Reached when the file can't be read or has no such field. No real size is negative, so -1
    // can't be mistaken for one.
    return -1;
}

// What measure() hands to report(). The peak is a rise over the resident set at the start of the
// case, not the size of the process, and the outcome is the text the case returned, so a refusal
// can be told from a listing.
struct Cost {
    double peakMB = 0, seconds = 0;
    std::string outcome;
};

// Runs one answer from a settled process: freed memory handed back, the high-water mark reset to where it stands.
template <class Ask> Cost measure(Ask ask)
{
    (void)malloc_trim(0);
    // Without this reset, a small case run after a large one would show the large one's peak. The
    // stream is a temporary, so it is flushed and closed at the end of this statement, before the
    // memory is read below.
    std::ofstream("/proc/self/clear_refs") << "5";
    // Read after the trim and the reset, so whatever earlier cases left resident is subtracted and
    // not charged to this one.
    const long before = statusKilobytes("VmRSS");
    const auto start = Clock::now();
    Cost cost;
    // The call has to block until the answer is complete, because the clock and the peak are read
    // straight after it.
    cost.outcome = ask();
    cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The high-water mark stays up after memory is freed, so it still shows what was held inside
    // the call. From 20480 kB before to a mark of 225280 kB is a rise of 204800 kB, printed as 200
    // MB.
    cost.peakMB = double(statusKilobytes("VmHWM") - before) / 1024.0;
    return cost;
}

void report(const char* name, double answerMB, const Cost& cost)
{
    // The column marked x is the number the goal of 4 is set against: a 55 MB answer with a peak
    // of 110 MB prints 2.00.
    std::printf("%-52s %8.1f MB answer %8.1f MB peak %6.2f x %7.2f s  %s\n", name, answerMB, cost.peakMB,
                cost.peakMB / answerMB, cost.seconds, cost.outcome.c_str());
    // Output to a pipe or a file is buffered in blocks, so each line is pushed out now and isn't
    // lost if a later case ends the process early.
    std::fflush(stdout);
}

// What one answer came to, told by its blocks and waited for on the main loop (a handler on another queue tells it
// under the lock).
class Outcome {
public:
    // The text is stored before the flag is set, both under one lock, so a waiter that sees the
    // flag also sees the text. A second call would replace the first text.
    void tell(std::string outcome)
    {
        std::lock_guard lock(mutex_);
        outcome_ = std::move(outcome);
        done_ = true;
    }
    // An error ends the wait just as a result does, so a refused case is reported at once and
    // doesn't run into the time limit.
    void refuse(const ns::ErrorPtr& error)
    {
        tell("refused: " + (error ? error->description() : std::string("no error")));
    }
    std::string wait()
    {
        // Turns the main loop while it waits, so blocks queued to the main thread can run; it
        // belongs on the main thread. The lock is held only for each look at the flag, which lets
        // a handler on another queue get in between. After 600 seconds the outcome is "no answer".
        const bool done = ns::testing::runMainUntil(
            [&] {
                std::lock_guard lock(mutex_);
                return done_;
            },
            std::chrono::seconds(600));
        std::lock_guard lock(mutex_);
        return done ? outcome_ : std::string("no answer");
    }

private:
    std::mutex mutex_; // guards the two below
    bool done_ = false;
    std::string outcome_;
};

} // namespace

int main()
{
    // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/pelloc-answer-memory-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    // The server lives as long as its standard input: the pipe closes with this process.
    const std::string portFile = dir + "/port";
    // popen starts a shell, so a script that fails to run still gives a stream here. Such a
    // failure shows only as a port that never appears in the loop below.
    FILE* server = ::popen((ns::testing::python3() + " " PELLOC_SOURCE_DIR "/bench/peers/answer_server.py " +
                            ns::testing::shellQuoted(dir) + " " + ns::testing::shellQuoted(portFile))
                               .c_str(),
                           "w");
    if (!server) {
        std::fprintf(stderr, "no answer server\n");
        return 1;
    }
    std::string port;
    // 1200 turns of 100 ms give the server about two minutes.
    for (int i = 0; i < 1200 && port.empty(); ++i) { // the server writes 340 MB of answers first
        // The file is opened afresh on each turn; while it is missing or empty the port stays
        // empty and the loop goes on.
        std::ifstream(portFile) >> port;
        if (port.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (port.empty()) {
        std::fprintf(stderr, "the answer server did not start\n");
        return 1;
    }
    // Ends in a slash, so the paths below are appended without one.
    const std::string base = "http://127.0.0.1:" + port + "/";

    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // The file roots sit inside the scratch folder, so removing that folder at the end removes
    // them too.
    ns::testing::FileRoots::use(dir + "/roots");
    // The clients are pointed at the loopback server through their ordinary settings, so their own
    // request code runs unchanged. The file is written and put in use before any session is made.
    auto config = ns::Dictionary::create({{VoruzaMarketSession::kProductionURLSetting, ns::Value(base)},
                                          {VoruzaPhotoSession::kProductionURLSetting, ns::Value(base)},
                                          {ns::AppConfiguration::kFolivoGatewayProductionURL, ns::Value(base)},
                                          {VoruzaAppStoreLookupURLSetting, ns::Value(base)}});
    if (!ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir + "/Configuration.plist",
                                                          ns::PropertyListFormat::XML)) {
        std::fprintf(stderr, "no settings file\n");
        return 1;
    }
    ns::testing::ConfigurationFile::use(dir + "/Configuration.plist");
    {
        // The locals from here to the end of the block, such as the sign-in double, the cloud and
        // the sessions, are released before the server is closed and its folder removed.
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
            // curl runs as a process of its own, so this request adds nothing to the memory being
            // measured. The single quotes keep the shell from reading the & as the end of a
            // command.
            const std::string reply = ns::testing::run("curl -s '" + base + "choose?answer=" + answer +
                                                       "&chunked=" + (chunked ? "1" : "0") + "'");
            // The number after the first colon is the size in bytes: 55000000 becomes 55.0. With
            // no colon, find gives npos, adding 1 wraps round to 0, and the reply is read from its
            // start.
            return double(std::atol(reply.substr(reply.find(':') + 1).c_str())) / 1e6;
        };
        // The request is the same for each market case; which listing comes back was settled by
        // the last call of choose. Each call has an Outcome of its own, so no result carries over
        // from the case before.
        const auto marketPage = [&] {
            Outcome outcome;
            VoruzaMarketAsset::assetsForNextPage(
                std::nullopt, 0, std::nullopt, VoruzaMarketAssetSortType::Featured, std::nullopt, {}, {}, cloud,
                nullptr,
                [&](const VoruzaMarketAsset::Assets& assets, const VoruzaMarketAsset::Text&) {
                    outcome.tell(std::to_string(assets.size()) + " assets");
                },
                nullptr, [&](const ns::ErrorPtr& error) { outcome.refuse(error); });
            return outcome.wait();
        };

        struct Case {
            const char* name;
            const char* answer;
            bool chunked;
        };
        // The last two cases ask for the same listing and differ only in the flag, which sets a
        // declared length against none.
        for (const Case& c : {Case{"market listing of 55 MB asked for 20", "market-55", false},
                              Case{"market listing of 15 MB asked for 20", "market-15", false},
                              Case{"market listing of 200 MB, declared length", "market-200", false},
                              Case{"market listing of 200 MB, chunked", "market-200", true}}) {
            // choose has to come first, because it decides what the measured request is answered
            // with. As two arguments of report they could run in either order, so the size is
            // taken in a statement of its own.
            const double answerMB = choose(c.answer, c.chunked);
            report(c.name, answerMB, measure(marketPage));
        }

        // One handler takes both results and failures, and it is asked for on the main queue,
        // which wait() keeps turning.
        const auto catalogsListing = [&] {
            Outcome outcome;
            (void)VoruzaPhotoSession::sessionOf(cloud)->listCatalogsOfType(
                0, cloud, 0, ns::OperationQueue::mainQueue(),
                [&](const std::vector<VoruzaPhotoCatalog::Ptr>& catalogs, const ns::ErrorPtr& error) {
                    if (error)
                        outcome.refuse(error);
                    else
                        outcome.tell(std::to_string(catalogs.size()) + " catalogs");
                });
            return outcome.wait();
        };
        for (const Case& c :
             {Case{"220,000 photo catalogs", "catalogs", false}, Case{"60,000 photo catalogs", "catalogs-60", false}}) {
            const double answerMB = choose(c.answer, c.chunked);
            report(c.name, answerMB, measure(catalogsListing));
        }

        // The bytes of one of the server's fixed answers, in MB.
        const auto sizeOf = [&](const char* answer) {
            const std::string reply = ns::testing::run("curl -s '" + base + "size?answer=" + answer + "'");
            return double(std::atol(reply.substr(reply.find(':') + 1).c_str())) / 1e6;
        };
        // Runs an answer's blocking form off the main thread, as its callers do.
        const auto offMain = [](auto ask) {
            std::string outcome;
            // The join comes at once, so the reference to the outcome stays valid and the text is
            // complete when it is read. The main thread is blocked meanwhile, so the work handed
            // in must not depend on the main loop turning.
            std::thread([&] { outcome = ask(); }).join();
            return outcome;
        };

        auto endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // Each of the four schemas gets the same address, so a request made through any of them
        // reaches the loopback server.
        for (const char* schema : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(schema, ns::URL::URLWithString(base));
        auto storage = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
        // The size and the measurement are arguments of one call and may run in either order. They
        // never overlap, so the size request stays outside the measured span, and here neither
        // depends on the other.
        report("storage folder of 60,000 children asked for 20", sizeOf("storage"), measure([&] {
                   return offMain([&] {
                       auto folder = VoruzaStorageSession::collectionForSyncGroup("bench");
                       // This is the 20 that the folder of 60,000 is asked for; the count printed
                       // shows how many children the client kept.
                       folder->setLimit(20);
                       ns::ErrorPtr error;
                       auto listed = storage->getAssetsInSyncGroup(folder, VoruzaStoragePagingModeFirstPage, 0, &error);
                       if (!listed)
                           return "refused: " + (error ? error->description() : std::string("no error"));
                       // A listing without a children array counts as 0 children and is not
                       // reported as refused.
                       return std::to_string(listed->children() ? listed->children()->size() : 0) + " children";
                   });
               }));
        storage->stopOngoingConnectionTimer();

        auto portfolio = VoruzaPublishAPIClient::installShared();
        report("portfolio page of 65,000 collections asked for 12", sizeOf("portfolio"), measure([&] {
                   Outcome outcome;
                   VoruzaPublishUser::collectionsForUserWithIdentifier(
                       ns::Value(7), ns::Dictionary::create({{"page", ns::Value(1)}, {"per_page", ns::Value(12)}}),
                       [&](const std::shared_ptr<VoruzaPublishNetworkResponse>& page) {
                           // A page that succeeded but holds no models goes to the refusal branch,
                           // where a null error prints as "no error".
                           if (page->successful && page->result.models())
                               outcome.tell(std::to_string(page->result.models()->size()) + " collections");
                           else
                               outcome.refuse(page->error);
                       });
                   return outcome.wait();
               }));
        // Work still on the client's queue is finished here, so it can't add to the peak of the
        // next case.
        portfolio->operationQueue()->waitUntilAllOperationsAreFinished();

        // This case reads two answers but is held against the larger one, not their sum: sizes of
        // 12 and 30 MB would give a divisor of 30.
        report("app catalogue of 80,000 entries and its lookup", std::max(sizeOf("catalogue"), sizeOf("lookup")),
               measure([&] {
                   Outcome outcome;
                   VoruzaAppLibrarySession::sharedSession()->appLibraryItemsFromPath(
                       base + "resources/appLibrary.json", 0,
                       [&](const ns::DictionaryPtr& result) {
                           // A missing result, or one with no array under "results", counts as 0
                           // applications.
                           auto merged = result ? result->objectForKey("results").array() : nullptr;
                           outcome.tell(std::to_string(merged ? merged->count() : 0) + " applications");
                       },
                       [&](const ns::ErrorPtr& error) { outcome.refuse(error); });
                   return outcome.wait();
               }));

        auto photos = VoruzaPhotoSession::sessionOf(cloud);
        // The download hands its data back as a return value, so it runs through offMain and needs
        // no Outcome. The name is the last part of the path the server is asked for.
        const auto rendition = [&](const char* name) {
            return offMain([&] {
                auto picture = VoruzaPhotoAssetRendition::initWithPath(*ns::URL::URLWithString(base + "photo/" + name),
                                                                       VoruzaPhotoAssetRenditionType::ImageFullSize);
                ns::ErrorPtr error;
                auto data = photos->downloadRendition(picture, nullptr, 0, &error);
                // Whole millions of bytes, rounded down: 39,999,999 bytes print as 39 MB.
                return data ? std::to_string(data->length() / 1000000) + " MB"
                            : "refused: " + (error ? error->description() : std::string("no error"));
            });
        };
        report("photo rendition of 30 MB", sizeOf("rendition-30"), measure([&] { return rendition("rendition-30"); }));
        // The master case below fetches the same bytes, so the two lines compare the client's two
        // ways to one answer.
        report("photo rendition of 40 MB (over a picture's bound)", sizeOf("rendition-40"),
               measure([&] { return rendition("rendition-40"); }));
        report("photo master of 40 MB", sizeOf("rendition-40"), measure([&] {
                   return offMain([&] {
                       // The asset starts with a name only; the dictionary below gives it the link
                       // under "/rels/master" that points at the 40 MB answer, so it has to be
                       // applied before the download.
                       auto asset = VoruzaPhotoAsset::initWithName(std::string("bench.jpg"), std::nullopt, nullptr);
                       ns::ErrorPtr error;
                       (void)asset->updateFromDictionary(
                           ns::Dictionary::create(
                               {{"links",
                                 ns::Value(ns::Dictionary::create(
                                     {{"/rels/master", ns::Value(ns::Dictionary::create(
                                                           {{"href", ns::Value(base + "photo/rendition-40")}}))}}))}}),
                           nullptr, &error);
                       auto data = photos->downloadMasterDataForAsset(asset, 0, &error);
                       return data ? std::to_string(data->length() / 1000000) + " MB"
                                   : "refused: " + (error ? error->description() : std::string("no error"));
                   });
               }));
        // Undoes the set near the top of the block while the double still exists.
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
    }
    ::pclose(server);
    ns::testing::ConfigurationFile::use("");
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(dir);
    // A refused case or a ratio over the goal doesn't change the exit status; only a failed setup
    // returns 1. The result is in the printed lines.
    return 0;
}
