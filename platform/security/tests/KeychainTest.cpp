/*
 * Tests the keychain against a real Secret Service, with secret-tool as an independent reader and
 * writer of the same items. The tests share one session, started by the first SetUp, and keep
 * apart by using their own name as the service attribute. The case without a bus needs a fresh
 * process, since reach is settled once per process: the executable runs itself again and main
 * takes a separate branch.
 */
#include "platform/security/Keychain.h"

#include "platform/security/testing/SecretServiceSession.h"
#include "platform/foundation/testing/MainLoopWait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ns::testing::shellQuoted;
using sec::testing::SecretServiceSession;

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& session = SecretServiceSession::shared();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the private keyring.
        ASSERT_TRUE(session.isRunning()) << session.problem();
        service_ = std::string("org.pelloc.test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // Clearing by service alone matches every account and group the test stored.
    void TearDown() override { ns::testing::runCommand("secret-tool clear service " + shellQuoted(service_)); }

    sec::GenericPasswordQuery query(const std::string& account, const std::string& group = {}) const
    {
        return {service_, account, group};
    }
    std::string lookup(const std::string& attributes)
    {
        return ns::testing::runCommand("secret-tool lookup service " + shellQuoted(service_) + " " + attributes).output;
    }

    std::string service_;
};

TEST_F(KeychainTest, StoredBytesReadBackHereAndThroughTheSecretServicePeer)
{
    // The two-byte UTF-8 character, the spaces and the quotes would show a value cut short,
    // re-encoded or mangled on the way.
    const std::string value = "tok\xC3\xA9n with spaces & \"quotes\"";
    ASSERT_EQ(sec::Keychain::store(query("AccessToken"), value), sec::errSecSuccess);
    std::string read;
    ASSERT_EQ(sec::Keychain::copyMatching(query("AccessToken"), read), sec::errSecSuccess);
    EXPECT_EQ(read, value);
    EXPECT_EQ(lookup("account AccessToken"), value);

    // A second store replaces the item: one item, the new value.
    ASSERT_EQ(sec::Keychain::store(query("AccessToken"), "second"), sec::errSecSuccess);
    EXPECT_EQ(lookup("account AccessToken"), "second");
    // --all asks for every match rather than the first, and each item is headed by its object path
    // in brackets, so counting "[/" counts items. A store that added instead of replacing would
    // give 2.
    auto search = ns::testing::runCommand("secret-tool search --all service " + shellQuoted(service_) + " 2>&1");
    std::size_t items = 0;
    for (std::size_t at = search.output.find("[/"); at != std::string::npos; at = search.output.find("[/", at + 1))
        ++items;
    EXPECT_EQ(items, 1u);

    // The peer's writes are the same items.
    ns::testing::runCommand("printf peer | secret-tool store --label=x service " + shellQuoted(service_) +
                            " account Peer group ''");
    // The peer had to write an empty group explicitly: the query sends all three attributes, and
    // an item lacking one of them would not match.
    ASSERT_EQ(sec::Keychain::copyMatching(query("Peer"), read), sec::errSecSuccess);
    EXPECT_EQ(read, "peer");
}

TEST_F(KeychainTest, TheAccessGroupSeparatesItemsAndNotFoundIsItsOwnStatus)
{
    ASSERT_EQ(sec::Keychain::store(query("DeviceToken", "group.one"), "in-group"), sec::errSecSuccess);
    std::string read;
    // No group is sent as an empty group, which differs from "group.one", so the grouped item
    // stays hidden.
    EXPECT_EQ(sec::Keychain::copyMatching(query("DeviceToken"), read), sec::errSecItemNotFound);
    EXPECT_EQ(sec::Keychain::copyMatching(query("DeviceToken", "group.two"), read), sec::errSecItemNotFound);
    ASSERT_EQ(sec::Keychain::copyMatching(query("DeviceToken", "group.one"), read), sec::errSecSuccess);
    EXPECT_EQ(read, "in-group");
    // A lookup that leaves the group out matches on the remaining attributes. It is made while
    // only one item has this account, so the result is unambiguous.
    EXPECT_EQ(lookup("account DeviceToken"), "in-group");
    EXPECT_EQ(lookup("account DeviceToken group group.one"), "in-group");

    ASSERT_EQ(sec::Keychain::store(query("DeviceToken"), "own"), sec::errSecSuccess);
    EXPECT_EQ(sec::Keychain::deleteMatching(query("DeviceToken", "group.one")), sec::errSecSuccess);
    // The first delete took the only match, so the second removes nothing and reports that as its
    // own status; the ungrouped item must survive both.
    EXPECT_EQ(sec::Keychain::deleteMatching(query("DeviceToken", "group.one")), sec::errSecItemNotFound);
    ASSERT_EQ(sec::Keychain::copyMatching(query("DeviceToken"), read), sec::errSecSuccess);
    EXPECT_EQ(read, "own");
}

// A termination request must reach the thread that waits for it, never a bus thread started here.
TEST_F(KeychainTest, BusThreadsStartWithTerminationRequestsBlocked)
{
    // A completed store guarantees that the bus connection, and with it GLib's worker threads,
    // exists before the threads are listed.
    ASSERT_EQ(sec::Keychain::store(query("Threads"), "x"), sec::errSecSuccess);
    int busThreads = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        // GLib gives its worker threads these names; other threads may have any mask.
        if (comm != "gmain" && comm != "gdbus")
            continue;
        ++busThreads;
        std::ifstream status(task.path() / "status");
        std::string line;
        unsigned long long blocked = 0;
        while (std::getline(status, line))
            if (line.rfind("SigBlk:", 0) == 0)
                blocked = std::stoull(line.substr(7), nullptr, 16);
        // SigBlk is a hexadecimal mask in which signal n is bit n - 1: SIGTERM, 15, is 0x4000 and
        // SIGINT, 2, is 0x2.
        EXPECT_TRUE(blocked & (1ull << (SIGTERM - 1))) << comm;
        EXPECT_TRUE(blocked & (1ull << (SIGINT - 1))) << comm;
    }
    // Without this the test would pass when no thread matched the names.
    EXPECT_GT(busThreads, 0);
}

TEST_F(KeychainTest, WithoutABusWhatWaitsForAnAnswerRunsEveryCallFailsAndNothingIsWritten)
{
    // The child's home lies inside the session's temporary one and starts empty, so anything the
    // keychain wrote to a file there would show up in the last check.
    const std::string home = SecretServiceSession::shared().home() + "/nobus-home";
    std::filesystem::create_directories(home);
    auto result =
        SecretServiceSession::shared().runSelf("", {{"PELLOC_KEYCHAIN_CHILD", "nobus"},
                                                    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-such-bus"},
                                                    {"HOME", home},
                                                    {"XDG_DATA_HOME", home + "/data"},
                                                    {"XDG_RUNTIME_DIR", home}});
    // The two ones are the block run later and the block run at once; -25291 is
    // errSecNotAvailable, for store, copy and delete.
    EXPECT_EQ(result.output, "1 1 -25291 -25291 -25291\n");
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

} // namespace

int main(int argc, char** argv)
{
    // This comes before the test framework starts, so no shared session replaces the unreachable
    // bus address given in the environment.
    if (const char* child = std::getenv("PELLOC_KEYCHAIN_CHILD"); child && std::strcmp(child, "nobus") == 0) {
        // Asked before any call, the keychain finds out by itself, off the main thread, and answers on the main
        // run loop; asked again, at once.
        bool later = false, atOnce = false;
        sec::Keychain::whenAnswering([&] { later = true; });
        // The block is posted to the main run loop, so that loop has to be run here for it to
        // arrive.
        const bool answered = ns::testing::runMainUntil([&] { return later; });
        sec::Keychain::whenAnswering([&] { atOnce = true; });
        std::printf("%d %d ", answered, atOnce);
        const sec::GenericPasswordQuery query{"org.pelloc.test.nobus", "AccessToken", ""};
        std::string read;
        // The service is already known to be out of reach, so each call returns the remembered
        // status without starting a thread, whichever of the three is evaluated first.
        std::printf("%d %d %d\n", sec::Keychain::store(query, "secret-value"), sec::Keychain::copyMatching(query, read),
                    sec::Keychain::deleteMatching(query));
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
