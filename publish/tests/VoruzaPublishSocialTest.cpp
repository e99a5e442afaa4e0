// The two social posts at the loopback networks, their forms read by python's urllib.parse: the tweet's text and
// its cut, the host's own words, the address's closing "-", and where the account's token may go.
#include "SharingTest.h"

#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/ui/system/SocialRequest.h"
#include "publish/VoruzaPublishReplies.h"
#include "publish/base/content/VoruzaPublishContent.h"

using sharing_testing::SharingTest;

namespace social_tests {

using Post = publish_testing::SocialPostServer::Post;

// These path names serve both to pick a post out of the server's log and to build or script the
// addresses in the redirect test.
constexpr const char* kTwitter = publish_testing::SocialPostServer::kTwitterPath;
constexpr const char* kFacebook = publish_testing::SocialPostServer::kFacebookPath;

// A host that writes its own tweets (or none) and records what it was handed.
class WordingHost : public publish_testing::RecordingPublishDelegate {
public:
    // Off, the tweet takes the default text and the host is not asked for words; on, what the host
    // answers decides the tweet.
    bool implementsWipPublishStringForExternalAccount() const override { return writes; }
    std::optional<std::string> wipPublishStringForExternalAccount(std::int64_t accountType,
                                                                  const std::optional<ns::URL>& url,
                                                                  const std::string& text) override
    {
        handed.push_back(std::to_string(accountType) + " " + (url ? url->absoluteString() : "-") + " " + text);
        return answer;
    }
    bool writes = false;
    // Empty while `writes` is on means the host declines, and then no tweet is posted at all.
    std::optional<std::string> answer;
    std::vector<std::string> handed;
};

std::string repeated(char c, std::size_t n)
{
    return std::string(n, c);
}

// Shares a work in progress through the facade and reads back what the loopback server received.
// The server's log grows through the whole test, so `before` marks how far earlier steps have
// already read it.
class SocialTest : public SharingTest {
protected:
    void SetUp() override
    {
        // The base goes first because the account store filled on the next lines is its own.
        SharingTest::SetUp();
        twitter = accounts->addAccount(ui::kAccountTypeIdentifierTwitter, "ana");
        facebook = accounts->addAccount(ui::kAccountTypeIdentifierFacebook, "ana.fb");
    }
    // A new work in progress of that title and address, shared as the switches say.
    void publish(const std::string& title, const std::string& address, bool onTwitter, bool onFacebook,
                 const std::shared_ptr<WordingHost>& host, bool withTwitterAccount = true)
    {
        // The switches and accounts live in the shared specs, which shareWIP is not handed, so
        // they have to be set before the call. All four are written every time, leaving nothing
        // over from the row before.
        auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
        specs->setSharingOnTwitter(onTwitter);
        // Without an account the Twitter switch still stays as asked, which is how a row can have
        // sharing switched on and nobody to tweet as.
        specs->setTwitterAccount(withTwitterAccount ? twitter : nullptr);
        specs->setSharingOnFacebook(onFacebook);
        specs->setFacebookAccount(facebook);
        auto wip = std::make_shared<VoruzaPublishWorkInProgress>();
        wip->workInProgressId = ns::Value(5);
        wip->title = title;
        wip->url = ns::URL::URLWithString(address);
        VoruzaPublish::shareWIP(wip, presenter, host);
    }
    // Waits for that many posts, then for a marker post made after them, so a post that should not be is seen.
    std::vector<Post> postsAfterMarker(std::size_t expected)
    {
        // The expected count is a floor, not an exact number: surplus posts pass here and are left
        // for the caller's own size check.
        EXPECT_TRUE(until([&] { return social.posts().size() >= before + expected; })) << expected;
        // Markers of earlier calls remain in the log, so the wait further down looks for one more
        // than this count instead of for any marker.
        const std::size_t markers = social.postsTo("/marker").size();
        ui::SocialRequest marker(ui::SocialServiceType::Twitter, ui::SocialRequestMethod::POST,
                                 *ns::URL::URLWithString(social.baseURL() + "/marker"), {});
        // The reply itself is of no interest; the handler just wakes the main loop so that the
        // wait below looks again.
        marker.performRequestWithHandler([](const ns::Data&, const std::optional<ns::HTTPURLResponse>&,
                                            const ns::ErrorPtr&) { ns::testing::wakeMain(); });
        EXPECT_TRUE(until([&] { return social.postsTo("/marker").size() > markers; }));
        // One snapshot serves both the loop and the new value of `before`. Reading the log a
        // second time could step over a post that arrived in between.
        auto all = social.posts();
        std::vector<Post> out;
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i].path != "/marker")
                out.push_back(all[i]);
        // The next call starts after everything seen here, the marker included.
        before = all.size();
        return out;
    }
    // Gives the decoded fields as "name=value" lines, each ended by a newline, which is why the
    // expected strings in the rows end in one.
    std::string form(const Post& post) const { return publish_testing::formByPython(post.body, dir); }
    // Finds the first post to that path, or null. The pointer leads into the caller's vector, so
    // the vector must outlive it and must not be reassigned while the pointer is in use.
    static const Post* to(const std::vector<Post>& posts, const char* path)
    {
        for (const Post& post : posts)
            if (post.path == path)
                return &post;
        return nullptr;
    }

    ui::AccountPtr twitter, facebook;
    // Index in the server's log of the first post that postsAfterMarker has not yet returned.
    std::size_t before = 0;
};

TEST_F(SocialTest, TheTweetCarriesTheCutTitleAndTheAddressTheHostsWordsAsGivenAndTheLinkItsAddress)
{
    const std::string emoji = "\xF0\x9F\x8C\x8A"; // one character in two UTF-16 units
    // With 48 units in front, the emoji takes units 49 and 50. Cutting at 49 would leave half a
    // pair, so the expected text drops back to 48 units and the ellipsis. With 47 in front the
    // pair ends exactly at 49 and is kept.
    const std::string fourtyEight = repeated('a', 48);
    struct Row {
        std::string name;
        std::string title;
        std::string address;
        // `writes` and `answer` set up the host. When `writes` is false the answer is not
        // consulted, and `handed` is expected to be empty.
        bool writes;
        std::optional<std::string> answer;
        bool withTwitterAccount;
        std::optional<std::string> status; // none: no tweet
        std::string link;
        std::string handed;
    };
    const std::string web = "https://folivo.pelloc.invalid/wip/5";
    // Builds the expected form of a default tweet after decoding, so quotes, spaces and the
    // ellipsis stand in it unescaped.
    const auto format = [](const std::string& text, const std::string& url) {
        return "status=Check out new work on my @Folivo portfolio: \"" + text + "\" " + url + "\n";
    };
    // The limit is 50 UTF-16 units. A title of 50 goes whole; one of 51 becomes 49 units plus the
    // one-unit ellipsis, 50 again. The host's own words are not cut: the 80 letters of one row
    // arrive complete, though the title handed to the host was shortened first.
    const std::vector<Row> rows = {
        {"51 units are cut to 49 and an ellipsis",
         repeated('b', 51),
         web,
         false,
         {},
         true,
         format(repeated('b', 49) + "\u2026", web),
         "link=" + web + "\n",
         ""},
        {"50 units stay whole",
         repeated('c', 50),
         web,
         false,
         {},
         true,
         format(repeated('c', 50), web),
         "link=" + web + "\n",
         ""},
        {"a pair at units 49 and 50 is never split",
         fourtyEight + emoji + "tail",
         web,
         false,
         {},
         true,
         format(fourtyEight + "\u2026", web),
         "link=" + web + "\n",
         ""},
        {"a pair that fits stays",
         repeated('d', 47) + emoji + "tail",
         web,
         false,
         {},
         true,
         format(repeated('d', 47) + emoji + "\u2026", web),
         "link=" + web + "\n",
         ""},
        {"the host's own words go as given", "Harbour", web, true,
         std::string("Mine: " + repeated('e', 80) + " & more"), true, "status=Mine: " + repeated('e', 80) + " & more\n",
         "link=" + web + "\n", "4 " + web + " Harbour"},
        {"the host is handed the cut text", repeated('f', 60), web, true, std::string("ok"), true, "status=ok\n",
         "link=" + web + "\n", "4 " + web + " " + repeated('f', 49) + "\u2026"},
        {"no answer posts no tweet", "Harbour", web, true, std::nullopt, true, std::nullopt, "link=" + web + "\n",
         "4 " + web + " Harbour"},
        {"a closing dash gets a slash everywhere", "Harbour", web + "/harbour-", true, std::string("ok"), true,
         "status=ok\n", "link=" + web + "/harbour-/\n", "4 " + web + "/harbour-/ Harbour"},
        {"the default text gets the slash too",
         "Harbour",
         web + "/harbour-",
         false,
         {},
         true,
         format("Harbour", web + "/harbour-/"),
         "link=" + web + "/harbour-/\n",
         ""},
        {"no Twitter account: no tweet, the link still goes",
         "Harbour",
         web,
         false,
         {},
         false,
         std::nullopt,
         "link=" + web + "\n",
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh host per row, so `handed` holds this row's calls and no others.
        auto host = std::make_shared<WordingHost>();
        host->writes = row.writes;
        host->answer = row.answer;
        publish(row.title, row.address, true, true, host, row.withTwitterAccount);
        // A row without a tweet waits for the link alone; a tweet sent by mistake would then show
        // in the size check below.
        const auto posts = postsAfterMarker(row.status ? 2 : 1);
        const Post* tweet = to(posts, kTwitter);
        const Post* link = to(posts, kFacebook);
        EXPECT_EQ(posts.size(), row.status ? 2u : 1u);
        // Checks both directions, a tweet that is missing and one that should not exist, and stops
        // before the null pointer could be used.
        ASSERT_EQ(tweet != nullptr, row.status.has_value());
        if (tweet) {
            EXPECT_EQ(form(*tweet), *row.status);
            EXPECT_EQ(tweet->method, "POST");
            EXPECT_EQ(tweet->headers.at("Content-Type"), "application/x-www-form-urlencoded");
        }
        ASSERT_TRUE(link);
        EXPECT_EQ(form(*link), row.link);
        // Comparing the whole list also catches a host that is asked twice for one tweet.
        EXPECT_EQ(host->handed, row.handed.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.handed});
        clearFacade();
    }
    // With both switches off nothing is posted.
    publish("Harbour", web, false, false, std::make_shared<WordingHost>());
    // Zero expected posts satisfy the first wait at once, so here the marker's round trip is what
    // gives a wrong post time to arrive.
    EXPECT_TRUE(postsAfterMarker(0).empty());
}

TEST_F(SocialTest, EachAccountsTokenGoesToItsOwnNetworkOnlyAndNeverOnARedirectElsewhere)
{
    publish("Harbour", "https://folivo.pelloc.invalid/wip/5", true, true, std::make_shared<WordingHost>());
    auto posts = postsAfterMarker(2);
    // Both posts must be there before their headers are read, since `to` gives null for a missing
    // one.
    ASSERT_TRUE(to(posts, kTwitter) && to(posts, kFacebook));
    EXPECT_EQ(to(posts, kTwitter)->headers.at("Authorization"), "Bearer token-of-ana");
    EXPECT_EQ(to(posts, kFacebook)->headers.at("Authorization"), "Bearer token-of-ana.fb");

    // An address off the network's own host carries no token, nor does a redirect from the own host elsewhere.
    publish_testing::SocialPostServer elsewhere;
    // Made directly, not through the facade, to keep the Twitter service and path while changing
    // the host to the second server. Nothing but the host can then account for the missing token.
    ui::SocialRequest off(ui::SocialServiceType::Twitter, ui::SocialRequestMethod::POST,
                          *ns::URL::URLWithString(elsewhere.baseURL() + kTwitter), {{"status", "x"}});
    off.setAccount(twitter);
    // Looked at once on the prepared request and again below on what the second server received,
    // so a header added while sending would show as well.
    EXPECT_FALSE(off.preparedURLRequest().valueForHTTPHeaderField("Authorization"));
    off.performRequestWithHandler(nullptr);
    // The facade's link goes to its usual address, and this scripted reply sends it on to the
    // second server.
    social.script(kFacebook, {200, "", elsewhere.baseURL() + "/landing"});
    VoruzaPublish::postToFacebookWithParameters({{"link", "https://folivo.pelloc.invalid/wip/5"}}, facebook);
    // Two arrivals are due there: the tweet sent straight to it and the link that was redirected.
    ASSERT_TRUE(until([&] { return elsewhere.posts().size() >= 2; }));
    for (const Post& post : elsewhere.posts())
        EXPECT_EQ(post.headers.count("Authorization"), 0u) << post.path;
    // One post is expected on the network's own server, the link before its redirect; the tweet
    // above went elsewhere. It must still carry the token, which shows that the redirect dropped
    // it and that it was not left off from the start.
    posts = postsAfterMarker(1);
    ASSERT_TRUE(to(posts, kFacebook));
    EXPECT_EQ(to(posts, kFacebook)->headers.at("Authorization"), "Bearer token-of-ana.fb");
}

TEST(FacebookReply, OnlyJSONWithinTheLimitIsReadAndOnlyItsErrorMessage)
{
    const auto replies = publish_testing::SocialPostServer::graphErrorReplies();
    EXPECT_EQ(VoruzaPublishFacebookReplyErrorMessage(replies[1]),
              std::optional<std::string>("Duplicate status message"));
    // A reply without an error, one that is not JSON and one whose error is a plain string instead
    // of an object all give no message, not an empty one.
    EXPECT_EQ(VoruzaPublishFacebookReplyErrorMessage(R"({"id":"1_2"})"), std::nullopt);
    EXPECT_EQ(VoruzaPublishFacebookReplyErrorMessage("<html>error</html>"), std::nullopt);
    EXPECT_EQ(VoruzaPublishFacebookReplyErrorMessage(R"({"error":"flat"})"), std::nullopt);
    // The padding alone is as long as the limit, so the whole reply exceeds it. It is otherwise
    // well-formed JSON with a readable message, so its length is the one reason left to refuse it.
    const std::string padded =
        R"({"error":{"message":"big"},"pad":")" + std::string(kVoruzaPublishFacebookReplyMaximumLength, 'x') + "\"}";
    EXPECT_EQ(VoruzaPublishFacebookReplyErrorMessage(padded), std::nullopt);
}

} // namespace social_tests
