/*
 * Checks how the notification center picks observers by name and poster, and how registrations
 * end. The handlers append to a shared list, so its contents show who was called and in what
 * order. Registrations end by observer address, by token or through a connection object.
 */
#include "platform/foundation/objects/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ns;

TEST(NotificationCenterTest, MatchesNameAndPosterAndSurvivesRemovalDuringPost)
{
    NotificationCenter center;
    // These integers serve only as distinct addresses for posters and observers; their values are
    // never read.
    int a = 0, b = 0, observerA = 0, observerB = 0;
    std::vector<std::string> seen;
    center.addObserver(&observerA, "Changed", &a, [&](const Notification& n) { seen.push_back("a:" + n.name); });
    center.addObserver(&observerA, "", nullptr, [&](const Notification& n) {
        seen.push_back("any:" + n.name);
        center.removeObserver(&observerB); // removed while the post is under way: must not be called
    });
    // Registered last, so its turn in the first post comes after the handler that removes it.
    center.addObserver(&observerB, "Changed", nullptr, [&](const Notification&) { seen.push_back("b"); });

    center.postNotificationName("Changed", &b);
    EXPECT_EQ(seen, (std::vector<std::string>{"any:Changed"}));

    seen.clear();
    center.postNotificationName("Changed", &a, Dictionary::create({{"k", 1}}));
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Changed", "any:Changed"}));

    seen.clear();
    // Removes just the registration under this name; the same observer's nameless one stays and
    // still sees each later post.
    center.removeObserver(&observerA, "Changed");
    const void* token = center.addObserverForName(
        "Other", nullptr, [&](const Notification& n) { seen.push_back(n.userInfo ? "info" : "none"); });
    center.postNotificationName("Changed", &a);
    // An empty dictionary is still a user info, so the handler records "info" and not "none".
    center.postNotificationName("Other", nullptr, Dictionary::create());
    center.removeObserver(token);
    center.postNotificationName("Other");
    EXPECT_EQ(seen, (std::vector<std::string>{"any:Changed", "any:Other", "info", "any:Other"}));
}

// A connection's end removes its own observer and no other on the same name.
TEST(NotificationCenterTest, AConnectionObservesUntilItEnds)
{
    NotificationCenter center;
    std::vector<std::string> seen;
    auto kept = center.addObserver("Changed", nullptr, [&](const Notification&) { seen.push_back("kept"); });
    {
        auto scoped = center.addObserver("Changed", nullptr, [&](const Notification&) { seen.push_back("scoped"); });
        center.postNotificationName("Changed");
    }
    center.postNotificationName("Changed");
    kept.disconnect();
    center.postNotificationName("Changed");
    // The first post reaches both, the second only the one whose connection still exists, and the
    // third neither.
    EXPECT_EQ(seen, (std::vector<std::string>{"kept", "scoped", "kept"}));
}
