#include "publish/people/VoruzaPublishNotification.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/testing/Command.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioCallsTest.h"
#include "publish/base/testing/PortfolioNotifications.h"
#include "publish/people/VoruzaPublishTalentSearch.h"
#include "publish/people/VoruzaPublishThread.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace notice_tests {

using Notice = VoruzaPublishNotification;

std::shared_ptr<Notice> notice(const std::string& text)
{
    return Notice::objectFromJson(
        ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value()));
}

std::string urlText(const std::optional<ns::URL>& url)
{
    return url ? url->absoluteString() : "nil";
}

std::string sizeText(const cg::Size& size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::shared_ptr<Notice> roundTrip(const std::shared_ptr<const ns::Coding>& object, ns::Data* archive = nullptr)
{
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(object));
    if (!data)
        return nullptr;
    if (archive)
        *archive = *data;
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    return back ? std::const_pointer_cast<Notice>(back->objectAs<Notice>()) : nullptr;
}

class VoruzaPublishNotificationTest : public PortfolioCallsTest {
protected:
    void SetUp() override
    {
        PortfolioCallsTest::SetUp();
        Notice::registerArchiveClass();
    }
};

TEST_F(VoruzaPublishNotificationTest, TheTypeTablesOverEveryNumber)
{
    // -1, 0 to 15 and 16: the category and the name of each.
    const struct {
        std::int64_t type;
        const char* category;
        const char* name;
    } rows[] = {
        {-1, "unknown", "VoruzaPublishNotificationActionTypeOther"},
        {0, "project", "VoruzaPublishNotificationActionTypeProject"},
        {1, "wip", "VoruzaPublishNotificationActionTypeWIP"},
        {2, "followuser", "VoruzaPublishNotificationActionTypeFollowed"},
        {3, "appreciate", "VoruzaPublishNotificationActionTypeAppreciated"},
        {4, "projectcomment", "VoruzaPublishNotificationActionTypeCommentedProject"},
        {5, "wipcomment", "VoruzaPublishNotificationActionTypeCommentedWIP"},
        {6, "projectaddedtocollection", "VoruzaPublishNotificationActionTypeOther"},
        {7, "unknown", "VoruzaPublishNotificationActionTypeOther"},
        {8, "jobshared", "VoruzaPublishNotificationActionTypeTalentSearchShareSearch"},
        {9, "jobapplicationcreated", "VoruzaPublishNotificationActionTypeTalentSearchNewCandidate"},
        {10, "addtodiscovered", "VoruzaPublishNotificationActionTypeTalentSearchAddToSearch"},
        {11, "notecreated", "VoruzaPublishNotificationActionTypeOther"},
        {12, "addtoshortlist", "VoruzaPublishNotificationActionTypeOther"},
        {13, "jobrecommendationsreceived", "VoruzaPublishNotificationActionTypeOther"},
        {14, "unknown", "VoruzaPublishNotificationActionTypeOther"},
        {15, "unknown", "VoruzaPublishNotificationActionTypeOther"},
        {16, "unknown", "VoruzaPublishNotificationActionTypeOther"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Notice::categoryForActionType(row.type), row.category) << row.type;
        EXPECT_EQ(Notice::nameForActionType(row.type), row.name) << row.type;
    }
    // The action keys: the categories but for 0, 1 and 7; nothing gives 14.
    const char* const keys[] = {"projectpublish",
                                "wippublish",
                                "followuser",
                                "appreciate",
                                "projectcomment",
                                "wipcomment",
                                "projectaddedtocollection",
                                "inboxthreadmessage",
                                "jobshared",
                                "jobapplicationcreated",
                                "addtodiscovered",
                                "notecreated",
                                "addtoshortlist",
                                "jobrecommendationsreceived"};
    for (std::int64_t type = 0; type < 14; ++type)
        EXPECT_EQ(Notice::actionTypeForCategory(std::string(keys[type])), type) << keys[type];
    for (const char* other : {"project", "wip", "unknown", "ProjectPublish", ""})
        EXPECT_EQ(Notice::actionTypeForCategory(std::string(other)), 15) << other;
    EXPECT_EQ(Notice::actionTypeForCategory(std::nullopt), 15);
}

TEST_F(VoruzaPublishNotificationTest, ReadsItsTypeActorAndDates)
{
    for (const char* record : {R"({})", R"({"action_key":7})", R"({"action_key":"inboxthread"})"})
        EXPECT_EQ(notice(record)->actionType, 15) << record;
    auto inbox = notice(R"({"id":"81","action_key":"inboxthreadmessage","created_on":1700000000,"read_on":0})");
    EXPECT_EQ(inbox->actionType, 7);
    EXPECT_EQ(Notice::categoryForActionType(inbox->actionType), "unknown");
    EXPECT_EQ(inbox->notificationId, ns::Value("81")) << "a string id passes through";
    ASSERT_TRUE(inbox->creationDate);
    EXPECT_EQ(inbox->creationDate->timeIntervalSince1970(), 1700000000.0);
    EXPECT_FALSE(inbox->readDate) << "a zero time is no date";

    // The largest avatar wins; keys of 0 or no number give none.
    const struct {
        const char* images;
        const char* avatar;
    } avatars[] = {
        {R"({"50":"https://a.example/A","138":"https://a.example/B"})", "https://a.example/B"},
        {R"({"138":"https://a.example/B","50":"https://a.example/A"})", "https://a.example/B"},
        {R"({"0":"https://a.example/A"})", "nil"},
        {R"({"large":"https://a.example/A","x1":"https://a.example/C"})", "nil"},
        {R"({})", "nil"},
    };
    for (const auto& row : avatars) {
        auto n = notice(std::string(R"({"data":{"actor":{"id":3,"display_name":"Ana","username":"ana",)"
                                    R"("location":"Lisboa","images":)") +
                        row.images + "}}}");
        EXPECT_EQ(urlText(n->userAvatarURL), row.avatar) << row.images;
        EXPECT_EQ(n->userId, ns::Value(3));
        EXPECT_EQ(n->userDisplayName.value_or("-"), "Ana");
        EXPECT_EQ(n->username.value_or("-"), "ana");
        EXPECT_EQ(n->userLocation.value_or("-"), "Lisboa");
        EXPECT_FALSE(n->talentSearchCandidate) << "only a new candidate's actor is the candidate";
    }

    // A new candidate is the actor, unless the reply names the user apart.
    auto actorOnly = notice(R"({"action_key":"jobapplicationcreated","data":{"actor":{"id":3,"username":"ana"}}})");
    ASSERT_TRUE(actorOnly->talentSearchCandidate);
    EXPECT_EQ(actorOnly->talentSearchCandidate->uniqueName.value_or("-"), "ana");
    auto both = notice(R"({"action_key":"jobapplicationcreated","data":{"actor":{"id":3,"username":"ana"},)"
                       R"("user":{"id":4,"username":"bea"}}})");
    ASSERT_TRUE(both->talentSearchCandidate);
    EXPECT_EQ(both->talentSearchCandidate->uniqueName.value_or("-"), "bea");
    EXPECT_EQ(both->userId, ns::Value(3)) << "the actor stays the actor";
}

TEST_F(VoruzaPublishNotificationTest, ReadsTheContentAndItsCover)
{
    const struct {
        const char* data;
        const char* title;
        const char* url;
        const char* size;
    } rows[] = {
        {R"({})", "", "nil", "0.000000x0.000000"},
        {R"({"project":{"id":5}})", "nil", "nil", "115.000000x90.000000"},
        {R"({"project":{"id":5,"name":"P","covers":{"202":"https://c.example/202"}}})", "P", "https://c.example/202",
         "202.000000x158.000000"},
        {R"({"project":{"name":"P","covers":{"115":"https://c.example/115","404":"https://c.example/404"}}})", "P",
         "https://c.example/404", "404.000000x316.000000"},
        {R"({"project":{"name":"P","covers":{"115":"https://c.example/115","230":7}}})", "P", "https://c.example/115",
         "115.000000x90.000000"},
        // A work in progress: its first revision's thumbnail, sized in single precision.
        {R"({"wip":{"id":6,"title":"W","revisions":{"60":{"images":{"thumbnail":{"url":"https://c.example/t",)"
         R"("width":115.3,"height":"86"}}}}}})",
         "W", "https://c.example/t", "115.300003x86.000000"},
        {R"({"wip":{"title":"W","revisions":{}}})", "W", "nil", "0.000000x0.000000"},
        {R"({"wip":{"title":"W","revisions":{"60":{"images":{"thumbnail":{"url":"https://c.example/t",)"
         R"("width":115}}}}}})",
         "W", "https://c.example/t", "0.000000x0.000000"},
        // A revision's own cover replaces the work in progress's, even with none.
        {R"({"wip":{"title":"W","revisions":{"60":{"images":{"thumbnail":{"url":"https://c.example/t","width":1,)"
         R"("height":2}}}}},"revision":{"id":61,"images":{"thumbnail":{"url":"https://c.example/r","width":3,)"
         R"("height":4}}}})",
         "W", "https://c.example/r", "3.000000x4.000000"},
        {R"({"wip":{"title":"W","revisions":{"60":{"images":{"thumbnail":{"url":"https://c.example/t","width":1,)"
         R"("height":2}}}}},"revision":{"id":61}})",
         "W", "nil", "1.000000x2.000000"},
    };
    for (const auto& row : rows) {
        auto n = notice(std::string(R"({"data":)") + row.data + "}");
        EXPECT_EQ(n->contentTitle.value_or("nil"), row.title) << row.data;
        EXPECT_EQ(urlText(n->contentCoverURL), row.url) << row.data;
        EXPECT_EQ(sizeText(n->contentCoverSize), row.size) << row.data;
    }

    auto revision = notice(R"({"data":{"revision":{"id":"61","number":"2"},"comment":{"comment":"Nice\nline"},)"
                           R"("note":{"id":9,"note_text":"Keep"},"collection":{"id":4,"title":"Picks"}}})");
    EXPECT_EQ(revision->contentRevisionId, ns::Value("61"));
    EXPECT_EQ(revision->contentSubtitle.value_or("-"), "Revision #2");
    EXPECT_EQ(revision->contentText.value_or("-"), "Nice\nline");
    EXPECT_EQ(revision->noteId, ns::Value(9));
    EXPECT_EQ(revision->noteText.value_or("-"), "Keep");
    ASSERT_TRUE(revision->collection);
    EXPECT_EQ(revision->collection->collectionTitle.value_or("-"), "Picks");
    EXPECT_FALSE(notice(R"({"data":{"revision":{"id":61}}})")->contentSubtitle);

    // A thread reads only with its message.
    auto lone = notice(R"({"data":{"thread":{"id":"t1"}}})");
    EXPECT_FALSE(lone->thread);
    EXPECT_FALSE(lone->message);
    EXPECT_FALSE(notice(R"({"data":{"message":{"message_id":"m1"}}})")->message);
    auto pair = notice(R"({"data":{"thread":{"id":"t1"},"message":{"message_id":"m1","message":"Hi"}}})");
    ASSERT_TRUE(pair->thread && pair->message);
    EXPECT_EQ(pair->thread->threadId.value_or("-"), "t1");
    EXPECT_EQ(pair->message->messageText.value_or("-"), "Hi");

    EXPECT_FALSE(notice(R"({"data":{}})")->talentSearchRecommendations);
    auto recommended = notice(R"({"data":{"recommendations":[{"id":1},{"id":2}]}})");
    ASSERT_TRUE(recommended->talentSearchRecommendations);
    EXPECT_EQ(recommended->talentSearchRecommendations->size(), 2u);
}

TEST_F(VoruzaPublishNotificationTest, ReadsTheServersFortyNotifications)
{
    auto reply = ns::JSONSerialization::JSONObjectWithData(
        std::string_view(publish_testing::notificationList(server.baseURL())));
    ASSERT_TRUE(reply);
    auto list =
        VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<Notice>(), *reply, std::string("notifications"));
    ASSERT_TRUE(list.models());
    ASSERT_EQ(list.models()->size(), 40u);
    std::set<std::int64_t> types;
    int candidates = 0, threads = 0, covers = 0;
    for (const auto& model : *list.models()) {
        auto n = std::dynamic_pointer_cast<Notice>(model);
        ASSERT_TRUE(n);
        types.insert(n->actionType);
        candidates += n->talentSearchCandidate != nullptr;
        threads += n->thread && n->message;
        covers += n->contentCoverURL.has_value();
        EXPECT_TRUE(n->userAvatarURL) << n->description();
    }
    EXPECT_EQ(types, (std::set<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}));
    EXPECT_EQ(candidates, 6);
    EXPECT_EQ(threads, 3);
    EXPECT_GT(covers, 10);
}

TEST_F(VoruzaPublishNotificationTest, PushTextsOfTheShippedTable)
{
    auto n = notice(R"({"action_key":"projectpublish","data":{"actor":{"display_name":"50%@off"},)"
                    R"("project":{"name":"\"Ink\" & 日本"},"collection":{"title":"Picks"}}})");
    const struct {
        std::int64_t type;
        const char* title;
        const char* body;
    } rows[] = {
        {0, "NEW PROJECT", "50%@off published a new project: \"\"Ink\" & 日本\""},
        {1, "NEW WORK IN PROGRESS", "50%@off published a new work in progress: \"\"Ink\" & 日本\""},
        {2, "NEW FOLLOWER", "50%@off Followed You"},
        {3, "APPRECIATION", "50%@off appreciated your project: \"\"Ink\" & 日本\""},
        {4, "NEW COMMENT", "50%@off commented on your project: \"\"Ink\" & 日本\""},
        {5, "NEW COMMENT", "50%@off commented on your work in progress: \"\"Ink\" & 日本\""},
        {6, "ADDED TO COLLECTION", "50%@off added your project to the collection: \"Picks\""},
        {7, "NEW MESSAGE", ": "},
    };
    for (const auto& row : rows) {
        n->actionType = row.type;
        EXPECT_EQ(n->pushNotificationTitle().value_or("nil"), row.title) << row.type;
        EXPECT_EQ(n->pushNotificationBody().value_or("nil"), row.body) << row.type;
    }
    for (std::int64_t type : {-1, 8, 9, 13, 14, 15, 16}) {
        n->actionType = type;
        EXPECT_FALSE(n->pushNotificationTitle()) << type;
        EXPECT_FALSE(n->pushNotificationBody()) << type;
    }

    // The inbox names the message's sender and text; a missing title leaves its slot empty.
    auto inbox = notice(R"({"action_key":"inboxthreadmessage","data":{"actor":{"display_name":"Actor"},)"
                        R"("thread":{"id":"t1"},"message":{"message":"See %d %@","sender":{"display_name":"Bea"}}}})");
    EXPECT_EQ(inbox->pushNotificationBody().value_or("nil"), "Bea: See %d %@");
    auto untitled = notice(R"({"action_key":"appreciate","data":{"actor":{"display_name":"Ana"},"project":{}}})");
    EXPECT_EQ(untitled->pushNotificationBody().value_or("nil"), "Ana appreciated your project: \"\"");
    EXPECT_EQ(Notice::pushNotificationBodyForNotificationWithType(2, {}).value_or("nil"), " Followed You");
    EXPECT_EQ(Notice::pushNotificationBodyForNotificationWithType(7, {ns::Value("a"), ns::Value("b"), ns::Value("c")})
                  .value_or("nil"),
              "a: b");
}

TEST_F(VoruzaPublishNotificationTest, PushTextsOfTheHostsOwnTable)
{
    // A host table: reordered arguments, a format that does not fit (the English one stands in) and a missing
    // title (its key shows).
    const std::string bundle = dir + "/host";
    std::filesystem::create_directories(bundle + "/en.lproj");
    std::ofstream(bundle + "/en.lproj/Localizable.strings")
        << "\"IDS_FOLIVO_PUSH_NOTIFICATION_FOLLOWING_TITLE\" = \"Follower\";\n"
           "\"FOLLOWING_FORMAT\" = \"%1$@ follows you\";\n"
           "\"PROJECT_PUBLISHED_FORMAT_CUSTOM\" = \"\\u00ab%2$@\\u00bb by %1$@\";\n"
           "\"APPRECIATION_FORMAT\" = \"%d likes\";\n";
    ns::Bundle::setMainBundlePath(bundle);
    const std::vector<ns::Value> args = {ns::Value("Ana"), ns::Value("Ink")};
    EXPECT_EQ(Notice::pushNotificationTitleForNotificationWithType(2).value_or("nil"), "Follower");
    EXPECT_EQ(Notice::pushNotificationBodyForNotificationWithType(2, args).value_or("nil"), "Ana follows you");
    EXPECT_EQ(Notice::pushNotificationBodyForNotificationWithType(0, args).value_or("nil"), "\u00abInk\u00bb by Ana");
    EXPECT_EQ(Notice::pushNotificationBodyForNotificationWithType(3, args).value_or("nil"),
              "Ana appreciated your project: \"Ink\"");
    EXPECT_EQ(Notice::pushNotificationTitleForNotificationWithType(3).value_or("nil"),
              "IDS_FOLIVO_PUSH_NOTIFICATION_APPRECIATION_TITLE");
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
}

TEST_F(VoruzaPublishNotificationTest, ArchivesAndCopiesAllButTheThread)
{
    VoruzaPublishNotificationRouting::registerTargetClass("InboxScreen");
    VoruzaPublishNotificationRouting::registerAction("openThread:");
    auto n = notice(R"({"id":12,"action_key":"inboxthreadmessage","created_on":1700000000,"read_on":1700000100,
        "data":{"actor":{"id":3,"display_name":"Ana","username":"ana","images":{"50":"https://a.example/a.png"}},
        "project":{"id":5,"name":"Ink","covers":{"202":"https://c.example/p.png"}},"comment":{"comment":"Yes"},
        "collection":{"id":4,"title":"Picks"},"job":{"id":8,"title":"Inker"},"user":{"id":9,"username":"cy"},
        "note":{"id":2,"note_text":"Hm"},"recommendations":[{"id":20}],"revision":{"id":77,"number":3,
        "images":{"thumbnail":{"url":"https://c.example/c.png","width":202,"height":158}}},
        "thread":{"id":"t1"},"message":{"message_id":"m1"}}})");
    n->URL = ns::URL::URLWithString("https://net.example/n/12");
    n->addTargetClass(std::string("InboxScreen"), std::string("openThread:"));
    ASSERT_TRUE(n->thread && n->message);
    EXPECT_EQ(n->targetClass.value_or("nil"), "InboxScreen");

    ns::Data archive;
    auto back = roundTrip(n, &archive);
    ASSERT_TRUE(back);
    auto copy = std::dynamic_pointer_cast<const Notice>(n->copyObject());
    for (const Notice* kept : {static_cast<const Notice*>(back.get()), copy.get()}) {
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->notificationId, ns::Value(12));
        EXPECT_EQ(kept->actionType, 7);
        EXPECT_EQ(kept->readDate->timeIntervalSince1970(), 1700000100.0);
        EXPECT_EQ(urlText(kept->userAvatarURL), "https://a.example/a.png");
        EXPECT_EQ(urlText(kept->contentCoverURL), "https://c.example/c.png");
        EXPECT_EQ(sizeText(kept->contentCoverSize), "202.000000x158.000000");
        EXPECT_EQ(kept->contentTitle.value_or("-"), "Ink");
        EXPECT_EQ(kept->contentSubtitle.value_or("-"), "Revision #3");
        EXPECT_EQ(kept->contentText.value_or("-"), "Yes");
        EXPECT_TRUE(kept->collection && kept->talentSearch && kept->talentSearchCandidate);
        EXPECT_EQ(kept->noteText.value_or("-"), "Hm");
        ASSERT_TRUE(kept->talentSearchRecommendations);
        EXPECT_EQ(kept->talentSearchRecommendations->size(), 1u);
        EXPECT_EQ(urlText(kept->URL), "https://net.example/n/12");
        EXPECT_EQ(kept->targetClass.value_or("nil"), "InboxScreen");
        EXPECT_EQ(kept->action.value_or("nil"), "openThread:");
        EXPECT_FALSE(kept->thread) << "the thread is neither archived nor copied";
        EXPECT_FALSE(kept->message);
    }
    EXPECT_EQ(back->description(), "<VoruzaPublishNotification notification:'12', readDate:'" +
                                       ns::Value(*back->readDate).description() +
                                       "', actionType:'VoruzaPublishNotificationActionTypeOther'>");

    // python's plistlib reads the archive's keys.
    const std::string file = dir + "/notice.archive";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.bytes()), std::streamsize(archive.length()));
    const std::string script = "import plistlib, sys\n"
                               "top = plistlib.load(open(sys.argv[1], 'rb'))['$top']\n"
                               "f = top['$fields']\n"
                               "print(top['$class'], ' '.join(sorted(f)))\n"
                               "print(f['userAvatarUrl'], f['contentCoverUrl'], f['contentCoverSize'], f['target'],"
                               " f['action'], f['actionType'])\n";
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                               ns::testing::shellQuoted(file) + " 2>&1"),
              "VoruzaPublishNotification URL action actionType collection contentCoverSize contentCoverUrl contentId "
              "contentSubtitle contentText contentTitle creationDate noteId noteText notificationId readDate "
              "talentSearch talentSearchCandidate talentSearchRecommendations target userAvatarUrl userDisplayName "
              "userId username\n"
              "https://a.example/a.png https://c.example/c.png {202, 158} InboxScreen openThread: 7\n");
}

// An archive written by another program: its own target and action, and neither a type nor a title.
class ForeignNotice : public Notice {
public:
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        coder.encodeObject(ns::Value(12), "notificationId");
        coder.encodeObject(ns::Value("NSFileManager"), "target");
        coder.encodeObject(ns::Value("removeItemAtPath:"), "action");
    }
};

TEST_F(VoruzaPublishNotificationTest, DecodingResolvesOnlyRegisteredNamesAndSkipsInitsDefaults)
{
    auto back = roundTrip(std::make_shared<ForeignNotice>());
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->targetClass) << "a name the host never registered routes nowhere";
    EXPECT_FALSE(back->action);
    EXPECT_EQ(back->actionType, 0) << "not init's 15";
    EXPECT_FALSE(back->contentTitle) << "not init's empty title";
    Notice fresh;
    EXPECT_EQ(fresh.actionType, 15);
    EXPECT_EQ(fresh.contentTitle.value_or("nil"), "");

    fresh.addTargetClass(std::string("NSFileManager"), std::string("removeItemAtPath:"));
    EXPECT_FALSE(fresh.targetClass);
    EXPECT_FALSE(fresh.action);
}

} // namespace notice_tests
