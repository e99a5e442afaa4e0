/*
 * Drives the shared Dld and its downloader against a local HTTP server and judges the outcome by
 * bundle lookups, the storage folder and the recorded check date. The fixture gives each of its
 * tests a temporary root, a small English bundle, fresh user defaults and a server steered by
 * status, hold, cut and body. A test typically sets those fields, calls check() to run one round
 * to its end, then takes the requests the server noted. The escape test at the end calls a static
 * function and needs no fixture.
 */
#include "app/languagepacks/Dld.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/URLError.h"
#include "platform/ui/kernel/Application.h"

#include "platform/net/testing/TestServer.h"
#include "platform/net/testing/URLConnections.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/FileRoots.h"

namespace {

// One moment in two forms, the header's and the file date's: 9084 days of 86400 seconds make
// 784857600, and 12:45:26 adds 45926, which gives 784903526.
constexpr const char kLastModified[] = "Tue, 15 Nov 1994 12:45:26 GMT";
constexpr double kLastModifiedSeconds = 784903526;

// A pack maps context names, whose last part after "||" is the table, to keys and texts. The texts
// hold their escapes unresolved: "one\\Ntwo" in C++ is a backslash and an N in the pack, and the
// path holds two backslashes before "new".
ns::DictionaryPtr samplePack()
{
    return ns::Dictionary::create({
        {"en_us||osxstring||Localizable.strings", ns::Dictionary::create({{"$$$/Test/Greeting", "Hello from the pack"},
                                                                          {"$$$/Test/Lines", "one\\Ntwo"},
                                                                          {"$$$/Test/Path", "C:\\\\new"}})},
    });
}

std::string xmlOf(const ns::DictionaryPtr& pack)
{
    return ns::PropertyListSerialization::dataWithPropertyList(pack, ns::PropertyListFormat::XML)->toString();
}

// The shared Dld, the main bundle path, the preferred languages, the user defaults and the file
// roots belong to the whole process, so SetUp replaces them and TearDown puts them back; a setting
// missed there would leak into the next test.
class DldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-dld-XXXXXX";
        root_ = mkdtemp(pattern);
        ns::testing::FileRoots::use(root_ + "/home");
        ns::UserDefaults::resetStandardUserDefaults();
        std::filesystem::create_directories(root_ + "/bundle/en.lproj");
        // The greeting differs from the pack's and the second key is missing from the pack, so a
        // lookup's answer shows which of the two it came from.
        std::ofstream(root_ + "/bundle/en.lproj/Localizable.strings")
            << "\"$$$/Test/Greeting\" = \"Hello from the bundle\";\n\"$$$/Test/Other\" = \"Bundle only\";\n";
        std::ofstream(root_ + "/bundle/en.lproj/Panel.strings") << "\"k\" = \"Bundle panel\";\n";
        ns::Bundle::setMainBundlePath(root_ + "/bundle");
        ns::Bundle::setPreferredLanguages({"en"});
        // The stored locale differs from the bundle's language, so a request for fr_FR shows that
        // this setting picked the pack.
        ns::UserDefaults::standardUserDefaults()->setObject("fr_FR", "dldLocale");

        // httplib matches the decoded path, so the pattern has a plain space where the client
        // sends "%20". The captured group is the locale.
        server.server.Get(R"(/public/v1/1\.0/Voruza Zintel/current/(.+)\.plist)", [this](const httplib::Request& req,
                                                                                         httplib::Response& res) {
            // The handler runs on a thread of the server, so the list is shared under the mutex
            // with takeRequests().
            std::lock_guard lock(mutex);
            // An entry is the locale, a space and the date asked about. Without the header the
            // date part is empty, and the entry reads "fr_FR " with its trailing space.
            requests.push_back(req.matches[1].str() + " " + req.get_header_value("If-Modified-Since"));
            // The mutex is still locked while the answer is held back, so a test has to call
            // server.release() before takeRequests().
            if (hold)
                server.hold();
            res.status = status;
            // The length declared is that of the whole body, so the client can tell that the half
            // it gets is short.
            if (status == 200 && cut) {
                // Half the pack, then the connection closes.
                res.set_content_provider(
                    body.size(), "application/x-plist",
                    [half = body.substr(0, body.size() / 2)](size_t offset, size_t, httplib::DataSink& sink) {
                        // Returning false from the provider makes httplib give up the answer and
                        // close the connection.
                        if (offset > 0)
                            return false;
                        sink.write(half.data(), half.size());
                        return true;
                    });
            } else if (status == 200) {
                res.set_header("Last-Modified", kLastModified);
                res.set_content(body, "application/x-plist");
            } else if (status != 304) {
                res.set_content("error", "text/plain");
            }
        });
        // The same server under an address that is not the loopback name: plain http there is refused.
        server.server.Get("/moved", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://[::ffff:127.0.0.1]:" + std::to_string(server.port) +
                             "/public/v1/1.0/Voruza%20Zintel/current/fr_FR.plist");
        });
        server.start();
        // Dropping the shared object makes shared() build a new one, without the pack or the
        // settings an earlier test left in it.
        Dld::setShared(nullptr);
        dld = Dld::shared();
        dld->configure(server.url("/"), false, "1.0");
        body = xmlOf(samplePack());
    }
    void TearDown() override
    {
        // The server stops first and the connections settle next, so that no late callback reaches
        // a Dld that is being replaced. The temporary tree goes last, once the bundle path and the
        // file roots no longer point into it.
        server.stop();
        ns::testing::settleURLConnections();
        Dld::setShared(nullptr);
        dld = nullptr;
        ns::Bundle::setMainBundlePath("");
        ns::Bundle::setPreferredLanguages({});
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(root_);
    }
    // Runs one check to its end on the main run loop. When Dld decides not to ask the server, the
    // downloader is idle from the start and the wait ends at once, so a test can also use this to
    // show that no request was made.
    void check()
    {
        dld->downloadResources();
        ns::RunLoop::main().runUntil([this] { return !dld->downloader()->isDownloading(); });
        ns::testing::settleURLConnections();
    }
    // Taking the list empties it, so a count covers the requests since the previous call.
    std::vector<std::string> takeRequests()
    {
        std::lock_guard lock(mutex);
        return std::exchange(requests, {});
    }
    std::string packPath(const std::string& locale = "fr_FR") const
    {
        return dld->defaultStoragePath() + "/" + locale + ".plist";
    }
    // A key that is found nowhere comes back as itself, as "k2" does in a test below.
    static std::string text(const std::string& key, const std::string& table = "")
    {
        return ns::Bundle::mainBundle()->localizedString(key, "", table);
    }

    // Declared first, so it is constructed before the server and the Dld and destroyed after them.
    ns::testing::ManualClockScope clock;
    std::string root_;
    TestServer server;
    std::shared_ptr<Dld> dld;
    std::mutex mutex;
    std::vector<std::string> requests;
    int status = 200;
    bool hold = false;
    bool cut = false;
    std::string body;
};

TEST_F(DldTest, ADownloadInstallsThePackAndLaterChecksAskWhetherItChanged)
{
    EXPECT_EQ(dld->url(), server.url("/public/v1/1.0/Voruza%20Zintel/current"));
    EXPECT_EQ(text("$$$/Test/Greeting"), "Hello from the bundle"); // nothing loaded yet

    check();
    // The trailing space means that no date was sent: there is no stored copy to name yet.
    EXPECT_EQ(takeRequests(), std::vector<std::string>{"fr_FR "});
    auto files = ns::FileManager::defaultManager();
    ASSERT_TRUE(files->fileExistsAtPath(packPath()));
    EXPECT_FALSE(files->fileExistsAtPath(dld->defaultStoragePath() + "/fr_FR.tmp.plist"));
    // The installed file carries the server's date and not the time of the download; the next
    // request sends this date back.
    EXPECT_EQ(files->attributesOfItemAtPath(packPath())->modificationDate.timeIntervalSince1970(),
              kLastModifiedSeconds);
    // An outside reader parses the stored file as well, so the check does not rest on the
    // program's own property list code. It needs plistutil on the machine.
    EXPECT_EQ(std::system(("plistutil -i '" + packPath() + "' -o /dev/null").c_str()), 0);
    EXPECT_TRUE(dld->lastCheckDate());

    // Lookups answer from the pack, else from the bundle; escapes are resolved once, in one pass.
    EXPECT_EQ(text("$$$/Test/Greeting"), "Hello from the pack");
    EXPECT_EQ(text("$$$/Test/Other"), "Bundle only");
    EXPECT_EQ(text("$$$/Test/Lines"), "one\ntwo");
    EXPECT_EQ(text("$$$/Test/Path"), "C:\\new");

    // A forced check names the stored copy's date; the server says it has not changed.
    status = 304;
    // Clearing the date ends the quiet period; otherwise check() would send nothing and the 304
    // would go untested.
    dld->setLastCheckDate(std::nullopt);
    check();
    EXPECT_EQ(takeRequests(), std::vector<std::string>{std::string("fr_FR ") + kLastModified});
    EXPECT_TRUE(dld->lastCheckDate());
    EXPECT_EQ(text("$$$/Test/Greeting"), "Hello from the pack");

    // An error answer is recorded as a check too, so the next call waits for the quiet period.
    status = 404;
    dld->setLastCheckDate(std::nullopt);
    check();
    EXPECT_EQ(takeRequests().size(), 1u);
    EXPECT_TRUE(dld->lastCheckDate());
    EXPECT_TRUE(files->fileExistsAtPath(packPath()));
    // The date is not cleared this time, so the one recorded for the 404 holds the request back.
    check();
    EXPECT_TRUE(takeRequests().empty());
}

TEST_F(DldTest, QuietPeriodHoldsChecksBackUntilThePacksAreDeleted)
{
    // An hour ago, 3600 seconds, still lies inside the quiet period.
    ns::UserDefaults::standardUserDefaults()->setObject(ns::Date::now().dateByAddingTimeInterval(-3600),
                                                        "dld_lastCheckDate");
    check();
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_FALSE(dld->canUpdate());
    dld->deleteAllLanguagePacks();
    // Deleting the packs clears the check date too; with the date kept, the next check would be
    // held back and no pack would come in.
    EXPECT_FALSE(dld->lastCheckDate());
    EXPECT_TRUE(dld->canUpdate());
    check();
    EXPECT_EQ(takeRequests().size(), 1u);
}

TEST_F(DldTest, EnteringTheBackgroundCancelsWithoutRecordingACheck)
{
    hold = true;
    dld->downloadResources();
    // Waits until the request has reached the server, so that the cancel meets one that is truly
    // under way.
    server.waitUntilHeld();
    ASSERT_TRUE(dld->downloader()->isDownloading());
    ns::NotificationCenter::defaultCenter().postNotificationName(ui::ApplicationDidEnterBackgroundNotification);
    // No run loop turn lies between the notification and this line: the cancel has to take effect
    // within the post itself.
    EXPECT_FALSE(dld->downloader()->isDownloading());
    // The held answer is let go after the cancel and given time to arrive, so the lines below
    // would catch a pack stored late.
    server.release();
    ns::testing::settleURLConnections();
    EXPECT_FALSE(dld->lastCheckDate());
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(packPath()));
    hold = false;
    // Discards the cancelled request's entry, so the count of one below belongs to the new check.
    // That check is sent because the cancelled one recorded no date.
    takeRequests();
    check();
    EXPECT_EQ(takeRequests().size(), 1u);
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(packPath()));
}

TEST_F(DldTest, LocaleNamesNeverReachTheAddressOrThePathUnchecked)
{
    // Letters with "_" or "-" pass. The refused names would change the path or the address: "../x"
    // climbs a folder, "fr%2F" hides an encoded slash, and "x?y=1" would start a query.
    struct Case {
        const char* locale;
        bool valid;
    } cases[] = {{"fr_FR", true},  {"pt-BR", true},  {"en", true}, {"", false},    {"../x", false}, {"a/b", false},
                 {"fr FR", false}, {"fr%2F", false}, {"é", false}, {"a.b", false}, {"x?y=1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Dld::isValidLocale(c.locale), c.valid) << c.locale;

    // Both sources of the locale are bad here, so the answer falls back to "en". With a valid
    // preferred language it becomes "de-AT", although the stored setting is still bad.
    ns::UserDefaults::standardUserDefaults()->setObject("../../outside", "dldLocale");
    ns::Bundle::setPreferredLanguages({"de/../../x"});
    EXPECT_EQ(dld->getDefaultLocale(), "en");
    ns::Bundle::setPreferredLanguages({"de-AT"});
    EXPECT_EQ(dld->getDefaultLocale(), "de-AT");

    // A bad name set directly is stopped as well: the check neither sends a request nor writes a
    // file.
    dld->setLocale("../../outside");
    check();
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(dld->defaultStoragePath()));
}

TEST_F(DldTest, OversizedPacksAreRefused)
{
    // A well-formed pack that would install but for its size.
    auto pack = samplePack();
    // This one text is as long as the limit, 16777216 characters, so with the markup around it the
    // body is certain to be over.
    pack->objectForKey("en_us||osxstring||Localizable.strings")
        .dictionary()
        ->setObject(std::string(DldDownloader::kMaximumPackSize, 'x'), "$$$/Test/Huge");
    body = xmlOf(pack);
    check();
    EXPECT_EQ(takeRequests().size(), 1u);
    // The refusal counts as a check, so the same oversized pack is not asked for again until the
    // quiet period is over.
    EXPECT_TRUE(dld->lastCheckDate());
    EXPECT_TRUE(std::filesystem::is_empty(dld->defaultStoragePath()));
}

TEST_F(DldTest, APackCutOffHalfWayIsNeitherStoredNorUsed)
{
    // The answer still has status 200, so the status alone would let it through.
    cut = true;
    check();
    EXPECT_EQ(takeRequests().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(dld->defaultStoragePath()));
    EXPECT_EQ(text("$$$/Test/Greeting"), "Hello from the bundle");
}

TEST_F(DldTest, DownloaderRefusesPlainHttpBadAddressesAndASecondRequest)
{
    auto downloader = dld->downloader();
    ns::ErrorPtr error;
    // Names under ".invalid" do not resolve, and none is looked up: the address is refused before
    // a connection is made, with code 102 for plain http.
    EXPECT_FALSE(downloader->download("http://packs.pelloc.invalid/fr.plist", root_ + "/x", std::nullopt, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), "com.voruza.globalization.dld.downloader");
    EXPECT_EQ(error->code(), 102);
    EXPECT_EQ(error->localizedDescription(),
              "Could not create URL request from string http://packs.pelloc.invalid/fr.plist");
    EXPECT_FALSE(downloader->download("not a url", root_ + "/x", std::nullopt, &error));
    EXPECT_EQ(error->code(), 101);

    // The first answer is held back so that the second call surely meets a running request.
    hold = true;
    ASSERT_TRUE(downloader->download(server.url("/public/v1/1.0/Voruza%20Zintel/current/fr.plist"), root_ + "/x",
                                     std::nullopt, &error));
    EXPECT_FALSE(downloader->download(server.url("/other.plist"), root_ + "/y", std::nullopt, &error));
    EXPECT_EQ(error->code(), 100);
    EXPECT_EQ(error->localizedDescription(), "Another download in progress");
    server.release();
    ns::RunLoop::main().runUntil([&] { return !downloader->isDownloading(); });
    // The refused second call did not disturb the first request, which ends with its own status
    // and date.
    EXPECT_EQ(downloader->lastStatusCode(), 200);
    EXPECT_EQ(downloader->lastModifiedServer()->timeIntervalSince1970(), kLastModifiedSeconds);
}

TEST_F(DldTest, ARedirectOffTLSIsRefused)
{
    auto downloader = dld->downloader();
    ns::ErrorPtr error;
    ASSERT_TRUE(downloader->download(server.url("/moved"), root_ + "/moved.plist", std::nullopt, &error));
    ns::RunLoop::main().runUntil([&] { return !downloader->isDownloading(); });
    ns::testing::settleURLConnections();
    // The one request noted is the redirect's target, which would have served a good pack. The
    // downloader refuses it when the response arrives, because its address is plain http on a host
    // that isLoopback() does not list.
    EXPECT_EQ(takeRequests().size(), 1u) << "the redirect was followed";
    EXPECT_TRUE(std::filesystem::is_empty(dld->defaultStoragePath())) << "nothing installed";
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(root_ + "/moved.plist"));
    EXPECT_TRUE(dld->lastCheckDate()) << "reported as a failed check";
}

TEST_F(DldTest, TableLookupsTakeTheFirstContextThatHasTheKey)
{
    // The "de" entry lacks "other" and the "fr" entry lacks "k", so finding both shows that the
    // search goes on past a context without the key. "Exact" is a table name with no context
    // parts.
    auto pack = ns::Dictionary::create({
        {"de||ios||Panel.strings", ns::Dictionary::create({{"k", "Deutsch"}})},
        {"fr||ios||Panel.strings", ns::Dictionary::create({{"other", "Autre"}})},
        {"Exact", ns::Dictionary::create({{"k", "Exact"}})},
    });
    // Written straight into the storage folder, so this test needs no download.
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(pack, packPath(), ns::PropertyListFormat::XML));
    dld->loadResources(false);
    EXPECT_EQ(dld->dictionary(), nullptr); // nothing waits and not forced
    dld->loadResources(true);
    ASSERT_NE(dld->dictionary(), nullptr);
    EXPECT_EQ(dld->getResourceByTable("Panel", "k"), std::optional<std::string>("Deutsch"));
    EXPECT_EQ(dld->getResourceByTable("Panel", "other"), std::optional<std::string>("Autre"));
    EXPECT_EQ(dld->getResourceByTable("Exact", "k"), std::optional<std::string>("Exact"));
    EXPECT_EQ(dld->getResourceByTable("Panel", "none"), std::nullopt);
    EXPECT_EQ(text("k", "Panel"), "Deutsch");
    EXPECT_EQ(text("$$$/Test/Greeting"), "Hello from the bundle"); // no default context in this pack

    // An unreadable pack is deleted when loaded; the loaded one stays.
    std::ofstream(packPath()) << "not a property list";
    dld->loadResources(true);
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(packPath()));
    EXPECT_EQ(text("k", "Panel"), "Deutsch");
    // The file is already gone by now, and deleting a pack that is not there still counts as
    // success.
    EXPECT_TRUE(dld->deleteLanguagePack("fr_FR"));
}

TEST_F(DldTest, APackThatCannotBeStoredLeavesTheInstalledOne)
{
    check();
    ASSERT_EQ(text("$$$/Test/Greeting"), "Hello from the pack");
    // The bytes are kept to compare with the file after the refused download, as a lookup alone
    // would not show a changed file.
    const auto installed = ns::Data::dataWithContentsOfFile(packPath());
    ASSERT_TRUE(installed);

    // Text that is not UTF-8 is refused at reading, before anything is replaced.
    body = "<plist><dict><key>en_us||osxstring||Localizable.strings</key><dict><key>$$$/Test/Greeting</key>"
           "<string>\xff\xfe</string></dict></dict></plist>";
    dld->setLastCheckDate(std::nullopt);
    check();
    // Two, because the request of the first check was not taken from the list.
    EXPECT_EQ(takeRequests().size(), 2u);
    EXPECT_EQ(ns::Data::dataWithContentsOfFile(packPath()), installed);
    EXPECT_EQ(text("$$$/Test/Greeting"), "Hello from the pack");
    EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(dld->defaultStoragePath() + "/fr_FR.tmp.plist"));

    // Escapes that unescape to control characters XML cannot carry are still installed.
    body = xmlOf(ns::Dictionary::create(
        {{"en_us||osxstring||Localizable.strings", ns::Dictionary::create({{"$$$/Test/Greeting", "bell\\bend"}})}}));
    // The served text holds a backslash and a "b", which is valid XML; the backspace appears when
    // the escape is resolved.
    dld->setLastCheckDate(std::nullopt);
    check();
    EXPECT_EQ(text("$$$/Test/Greeting"), "bell\bend");
    // The first lookup may answer from memory. Loading again reads the stored file and shows that
    // it kept the text too.
    dld->loadResources(true);
    EXPECT_EQ(text("$$$/Test/Greeting"), "bell\bend");
}

TEST_F(DldTest, ALookupNamingLocalizableIsALookupByTable)
{
    auto pack = ns::Dictionary::create({
        {"en_us||osxstring||Localizable.strings", ns::Dictionary::create({{"k", "Default context"}})},
        {"fr||ios||Localizable.strings", ns::Dictionary::create({{"k2", "Par table"}})},
    });
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(pack, packPath(), ns::PropertyListFormat::XML));
    dld->loadResources(true);
    // Without a table name the default context alone is searched; naming "Localizable" searches
    // the contexts that hold that table, which is how "k2" is found under "fr".
    EXPECT_EQ(text("k"), "Default context");
    EXPECT_EQ(text("k2"), "k2"); // the default context has no such key
    EXPECT_EQ(text("k2", "Localizable"), "Par table");
}

TEST(DldUnescapeTest, EscapesResolveInOnePass)
{
    // Replacing one kind of escape after another would fail the fourth case: two backslashes and
    // an "n" must become one backslash and an "n", not a newline. Three backslashes and an "n"
    // give a backslash and a newline. An unknown escape such as "\x" and a lone backslash at the
    // end stay as they are.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\nb", "a\nb"},          {"a\\Nb", "a\nb"},   {"\\t\\T\\v\\f\\b", "\t\t\v\f\b"},
        {"\\\\n", "\\n"},           {"\\\\\\n", "\\\n"}, {"\\'\\\"\\?", "'\"?"},
        {"\\x stays", "\\x stays"}, {"end\\", "end\\"},  {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dld::unescape(c.in), c.out) << c.in;
}

} // namespace
