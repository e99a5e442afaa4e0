/*
 * Checks how invitations are read from JSON, archived, copied, put into words and answered over
 * the network. Small helpers turn a JSON string into an invitation and carry one through an
 * archive and back, so the model tests are mostly tables of records and expected fields. The
 * network tests use the shared fixture, where answer runs a call and the server's log shows what
 * was sent. The last test works on the invitations the server itself holds, and its steps depend
 * on their order, because answering one takes it off the list.
 */
#include "publish/people/VoruzaPublishInvitation.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using publish_testing::PortfolioServer;
using Response = std::shared_ptr<VoruzaPublishNetworkResponse>;

// Text that does not parse becomes a default Value, so a mistake in a record shows up as missing
// fields and not as a parse failure.
ns::Value invitationJson(const std::string& text)
{
    return ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value());
}

std::shared_ptr<VoruzaPublishInvitation> invitation(const std::string& text)
{
    return VoruzaPublishInvitation::objectFromJson(invitationJson(text));
}

// Gives null if either writing or reading the archive yields nothing, so callers must assert the
// result before they use it.
std::shared_ptr<VoruzaPublishInvitation> invitationRoundTrip(const ns::Archivable& root)
{
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(root);
    if (!data)
        return nullptr;
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    // The unarchiver hands out a pointer to const. The cast only removes that const so that the
    // result fits the helper's return type.
    return back ? std::const_pointer_cast<VoruzaPublishInvitation>(back->objectAs<VoruzaPublishInvitation>()) : nullptr;
}

// An archive of an invitation written before the type was kept.
class UntypedInvitation : public VoruzaPublishInvitation {
public:
    // Leaves out the call to the base class, so the id is the only field in the archive and the
    // others are missing keys when it is read back.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(uniqueID, "uniqueID"); }
};

class VoruzaPublishInvitationTest : public PortfolioCallsTest {
protected:
    // Overriding SetUp replaces the base version, so it has to be called by hand or the server,
    // client and sign-in of the shared fixture would not be prepared. The registration runs before
    // each test and so may happen many times in one process.
    void SetUp() override
    {
        PortfolioCallsTest::SetUp();
        VoruzaPublishInvitation::registerArchiveClass();
    }
};

TEST_F(VoruzaPublishInvitationTest, TypesMapByExactKey)
{
    // Only the exact lower-case text picks one of the types 0 to 4. Anything else becomes 5:
    // "Team_To_Member" fails on its capitals, and the number 3 is not taken as type 3 even though
    // that type exists. The key for 5 is "unknown", so an unrecognised key is not kept and can't
    // be written back as it came.
    const struct {
        const char* record;
        std::int64_t type;
        const char* name;
        const char* key;
    } rows[] = {
        {R"({"type":"project_owner"})", 0, "VoruzaPublishInvitationTypeProjectOwner", "project_owner"},
        {R"({"type":"collection_owner"})", 1, "VoruzaPublishInvitationTypeCollectionOwner", "collection_owner"},
        {R"({"type":"member_to_team"})", 2, "VoruzaPublishInvitationTypeMemberToTeam", "member_to_team"},
        {R"({"type":"team_to_member"})", 3, "VoruzaPublishInvitationTypeTeamToMember", "team_to_member"},
        {R"({"type":"project_to_team"})", 4, "VoruzaPublishInvitationTypeProjectToTeam", "project_to_team"},
        {R"({"type":"Team_To_Member"})", 5, "VoruzaPublishInvitationTypeOther", "unknown"},
        {R"({"type":3})", 5, "VoruzaPublishInvitationTypeOther", "unknown"},
        {R"({"type":null})", 5, "VoruzaPublishInvitationTypeOther", "unknown"},
        {R"({})", 5, "VoruzaPublishInvitationTypeOther", "unknown"},
    };
    for (const auto& row : rows) {
        auto inv = invitation(row.record);
        EXPECT_EQ(inv->type, row.type) << row.record;
        EXPECT_EQ(VoruzaPublishInvitation::nameForInvitationType(inv->type), row.name) << row.record;
        EXPECT_EQ(VoruzaPublishInvitation::keyForInvitationType(inv->type), row.key) << row.record;
    }
    // Numbers outside the known range also get the name of the other kind, so a stray value can
    // still be printed.
    EXPECT_EQ(VoruzaPublishInvitation::nameForInvitationType(17), "VoruzaPublishInvitationTypeOther");
    EXPECT_EQ(VoruzaPublishInvitation::invitationTypeForKey(std::nullopt), 5);
    EXPECT_EQ(VoruzaPublishInvitation().type, 5) << "a new invitation is of the other kind";
}

TEST_F(VoruzaPublishInvitationTest, ReadsItsFieldsAndRelatedObjects)
{
    // Keys and fields do not all share a name: other_user_id fills userID, a project's name
    // becomes its title, and a collection's title becomes collectionTitle.
    auto inv = invitation(R"({"id":41,"subject":"Own it","message":"Please","created_on":1400000000,
        "type":"project_to_team","other_user_id":9,"other_user":{"id":9,"display_name":"Ana"},
        "team":{"id":3,"display_name":"Studio"},"project":{"id":5,"name":"Cover"},
        "collection":{"id":6,"title":"Picks"}})");
    EXPECT_EQ(inv->uniqueID, ns::Value(41));
    EXPECT_EQ(inv->subject.value_or("-"), "Own it");
    EXPECT_EQ(inv->message.value_or("-"), "Please");
    ASSERT_TRUE(inv->creationDate);
    // Comparing doubles for equality is sound here, because a whole number of seconds of this size
    // is held exactly.
    EXPECT_EQ(inv->creationDate->timeIntervalSince1970(), 1400000000.0);
    EXPECT_EQ(inv->userID, ns::Value(9));
    // Each pointer is asserted before it is followed, since a related object that was not read
    // stays null.
    ASSERT_TRUE(inv->user && inv->team && inv->project && inv->collection);
    EXPECT_EQ(inv->user->uniqueID, ns::Value(9));
    EXPECT_EQ(inv->team->displayName.value_or("-"), "Studio");
    EXPECT_EQ(inv->project->title.value_or("-"), "Cover");
    EXPECT_EQ(inv->collection->collectionTitle.value_or("-"), "Picks");

    // A person given as text is no person, while the id still reads.
    auto text = invitation(R"({"other_user":"ana","other_user_id":9,"team":[1],"project":"5"})");
    // Text or an array where an object belongs leaves the field null. A message's sender behaves
    // differently: given as text, it still yields a user, one without an id.
    EXPECT_FALSE(text->user);
    EXPECT_FALSE(text->team);
    EXPECT_FALSE(text->project);
    EXPECT_EQ(text->userID, ns::Value(9));
    EXPECT_TRUE(invitation("{}")->uniqueID.isNull());
}

TEST_F(VoruzaPublishInvitationTest, ArchiveCopyAndDescription)
{
    auto inv = invitation(R"({"id":41,"subject":"Join","message":"Hi","created_on":1400000000,"type":"member_to_team",
        "other_user_id":9,"other_user":{"id":9},"team":{"id":3,"display_name":"Studio"},"project":{"id":5},
        "collection":{"id":6,"title":"Picks"}})");
    // The archive must carry the type, the date and the nested objects as well as the plain
    // fields. Type 2 below is the number for member_to_team.
    auto back = invitationRoundTrip(ns::Archivable(inv));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type, 2);
    EXPECT_EQ(back->uniqueID, ns::Value(41));
    EXPECT_EQ(back->subject.value_or("-"), "Join");
    EXPECT_EQ(back->message.value_or("-"), "Hi");
    EXPECT_EQ(back->userID, ns::Value(9));
    ASSERT_TRUE(back->creationDate);
    EXPECT_EQ(back->creationDate->timeIntervalSince1970(), 1400000000.0);
    ASSERT_TRUE(back->team && back->project && back->user);
    EXPECT_EQ(back->team->displayName.value_or("-"), "Studio");
    EXPECT_EQ(back->project->projectId, ns::Value(5));
    // A collection archives nothing of its own and reads back empty, the invitation around it whole.
    ASSERT_TRUE(back->collection);
    EXPECT_FALSE(back->collection->collectionTitle);

    // An archive without the type reads as 0, the integer of a missing key, not as the other kind.
    auto untyped = std::make_shared<UntypedInvitation>();
    // Set so that the check after the round trip can tell an archive that was read from one that
    // merely gave a new, empty invitation.
    untyped->uniqueID = ns::Value(7);
    auto old = invitationRoundTrip(ns::Archivable(untyped));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->uniqueID, ns::Value(7));
    // JSON without a type gives 5 instead, so the two ways of reading differ. As 0 is also the
    // number of project_owner, an archive like this one can't be told apart from a real project
    // invitation by its type.
    EXPECT_EQ(old->type, 0);

    // copyObject returns a more general type, so the cast checks that the copy is still an
    // invitation.
    auto copy = std::dynamic_pointer_cast<const VoruzaPublishInvitation>(inv->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), inv.get());
    EXPECT_EQ(copy->type, 2);
    EXPECT_EQ(copy->uniqueID, ns::Value(41));
    EXPECT_EQ(copy->subject, inv->subject);
    EXPECT_EQ(copy->message, inv->message);
    EXPECT_EQ(copy->userID, ns::Value(9));
    EXPECT_EQ(copy->creationDate->timeIntervalSince1970(), 1400000000.0);
    // The copy is shallow. The pointers are equal, so a change made to the team through the copy
    // is seen through the original too.
    EXPECT_EQ(copy->team, inv->team) << "related objects are shared";
    EXPECT_EQ(copy->project, inv->project);
    EXPECT_EQ(copy->user, inv->user);

    const std::string text = inv->description();
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // start and the end are checked separately, which leaves the printed form of the date between
    // them open.
    EXPECT_EQ(text.rfind("<VoruzaPublishInvitation invitation:'41', creationDate:'", 0), 0u) << text;
    EXPECT_NE(text.find("', invitationType:'VoruzaPublishInvitationTypeMemberToTeam'>"), std::string::npos) << text;
    // An unset id and an unset date both print as (null), so describing an empty invitation works.
    EXPECT_EQ(VoruzaPublishInvitation().description(),
              "<VoruzaPublishInvitation invitation:'(null)', creationDate:'(null)', "
              "invitationType:'VoruzaPublishInvitationTypeOther'>");
}

TEST_F(VoruzaPublishInvitationTest, SentencesComeFromTheKitTable)
{
    // A piece of a JSON object without its braces. The loop puts the type in front and closes it,
    // giving {"type":"member_to_team","subject":"S",...}.
    const std::string related = R"("subject":"S","message":"M","project":{"id":5,"name":"Cover"},
        "collection":{"id":6,"title":"Picks"},"team":{"id":3,"display_name":"Studio"})";
    const struct {
        const char* type;
        const char* sentence;
    } rows[] = {
        {"project_owner", "Invitation to own the project \u201cCover\u201d"},
        {"collection_owner", "Invitation to own the collection \u201cPicks\u201d"},
        {"member_to_team", "Request to join team \u201cStudio\u201d"},
        {"team_to_member", "Invitation to join team \u201cStudio\u201d"},
        {"project_to_team", "Request to add the project \u201cCover\u201d to team \u201cStudio\u201d"},
        {"something_else", "Unknown invitation"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(invitation(std::string(R"({"type":")") + row.type + "\"," + related + "}")->localizedSubject(),
                  row.sentence)
            << row.type;

    // Missing objects or names leave their slots empty; network text prints as written.
    EXPECT_EQ(invitation(R"({"type":"project_to_team","team":{"id":3}})")->localizedSubject(),
              "Request to add the project \u201c\u201d to team \u201c\u201d");
    EXPECT_EQ(invitation(R"({"type":"collection_owner"})")->localizedSubject(),
              "Invitation to own the collection \u201c\u201d");
    // The name contains %@ and %d, which are format placeholders. They must come out untouched; if
    // the name were ever read as a format itself, they would be replaced or would read arguments
    // that do not exist.
    EXPECT_EQ(invitation(R"({"type":"project_owner","project":{"id":5,"name":"50%@ off %d"}})")->localizedSubject(),
              "Invitation to own the project \u201c50%@ off %d\u201d");
    EXPECT_EQ(invitation(R"({"type":"team_to_member","team":{"id":3,"display_name":"スタジオ"}})")->localizedSubject(),
              "Invitation to join team \u201cスタジオ\u201d");
}

TEST_F(VoruzaPublishInvitationTest, CallsSendTheirMethodAndPath)
{
    // The list holds two types with names in different scripts, so parsing and wording can be
    // checked on a real reply as well as on records built in the test.
    server.script("GET", "/v2/notifications/invitations",
                  {200, R"({"invitations":[{"id":1,"type":"project_owner","project":{"id":5,"name":"Πορτρέτο"}},
                      {"id":2,"type":"team_to_member","team":{"id":3,"display_name":"فريق"}}]})"});
    server.script("PUT", "/v2/notifications/invitations/41", {200, R"({"http_code":200})"});
    server.script("DELETE", "/v2/notifications/invitations/42", {200, R"({"http_code":200})"});

    auto listed = answer([](auto done) { VoruzaPublishInvitation::invitationsWithCompletion(done); });
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->successful);
    const auto* models = listed->result.models();
    ASSERT_TRUE(models);
    ASSERT_EQ(models->size(), 2u);
    auto second = std::dynamic_pointer_cast<VoruzaPublishInvitation>(models->at(1));
    // The cast gives null if the list holds something other than invitations, which the next line
    // must not dereference.
    ASSERT_TRUE(second);
    EXPECT_EQ(second->localizedSubject(), "Invitation to join team \u201cفريق\u201d");

    auto accepted = answer([](auto done) { VoruzaPublishInvitation::acceptInvitationWithId(ns::Value(41), done); });
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->successful);
    // Accepting is a plain status call, so it succeeds without a model in its result.
    EXPECT_FALSE(accepted->result.model());
    // The id is given as text here and as a number above. Both must end up in the path in the same
    // way, as 42 and 41.
    auto declined = answer([](auto done) { VoruzaPublishInvitation::declineInvitationWithId(ns::Value("42"), done); });
    ASSERT_TRUE(declined);
    EXPECT_TRUE(declined->successful);

    // Each request is boiled down to one line, with " body" added if it sent any. Comparing the
    // full list also catches extra requests, a wrong order, and a body on the PUT or DELETE.
    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        sent.push_back(request.method + " " + request.path + (request.body.empty() ? "" : " body"));
    EXPECT_EQ(sent,
              (std::vector<std::string>{"GET /v2/notifications/invitations", "PUT /v2/notifications/invitations/41",
                                        "DELETE /v2/notifications/invitations/42"}));
}

// Three failures that a caller sees differently: a reply without its key has no error, an HTTP 500
// has one, and a signed-out call has a 401 before it even returns.
TEST_F(VoruzaPublishInvitationTest, FailuresAnswerOnce)
{
    // A list without its key fails once, keeping the reply.
    server.script("GET", "/v2/notifications/invitations", {200, R"({"notifications":[]})"});
    auto missing = answer([](auto done) { VoruzaPublishInvitation::invitationsWithCompletion(done); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    // The HTTP exchange went well, so no error is set. A caller has to look at successful, and can
    // find the reason in the kept reply.
    EXPECT_FALSE(missing->error);
    EXPECT_TRUE(missing->responseObject.dictionary());

    server.script("PUT", "/v2/notifications/invitations/41", {500, R"({"http_code":500})"});
    auto failed = answer([](auto done) { VoruzaPublishInvitation::acceptInvitationWithId(ns::Value(41), done); });
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->successful);
    EXPECT_TRUE(failed->error);
    // Taken after the two calls above and before signing out, so that only the signed-out calls
    // can change the count.
    const size_t sentBefore = server.requests().size();

    // Signed out: 401 at once, on this thread, for each call, and nothing sent.
    auth->signOut();
    // Three separate lambdas have three separate types. std::function gives them one type, so that
    // they fit in an array and share the same checks.
    const std::function<void(VoruzaPublishCompletion)> calls[] = {
        [](auto done) { VoruzaPublishInvitation::invitationsWithCompletion(done); },
        [](auto done) { VoruzaPublishInvitation::acceptInvitationWithId(ns::Value(41), done); },
        [](auto done) { VoruzaPublishInvitation::declineInvitationWithId(ns::Value(41), done); },
    };
    for (const auto& call : calls) {
        std::vector<Response> got;
        // Called without answer, so that the count on the next line is made before the run loop
        // turns and a late 401 would fail.
        call([&](const Response& r) { got.push_back(r); });
        ASSERT_EQ(got.size(), 1u);
        EXPECT_FALSE(got[0]->successful);
        ASSERT_TRUE(got[0]->error);
        EXPECT_EQ(got[0]->error->code(), 401);
        EXPECT_EQ(got[0]->error->domain(), VoruzaPublishErrorDomain);
    }
    // Lets queued operations and then main-thread work finish, so a request sent late would still
    // be in the log when it is compared.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), sentBefore);
}

TEST_F(VoruzaPublishInvitationTest, TheStandingListIsWordedAndAnswered)
{
    // Asks the server for the list anew on each call, so the second use below shows the effect of
    // the answers in between.
    const auto sentences = [this] {
        std::vector<std::string> out;
        auto listed = answer([](auto done) { VoruzaPublishInvitation::invitationsWithCompletion(done); });
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // lambda that returns a list. The test therefore goes on after a failure, and the next
        // line has to cope with a null response.
        EXPECT_TRUE(listed && listed->successful);
        if (const auto* models = listed ? listed->result.models() : nullptr)
            for (const auto& model : *models)
                if (auto inv = std::dynamic_pointer_cast<VoruzaPublishInvitation>(model))
                    out.push_back(inv->uniqueID.description() + " " + inv->localizedSubject());
        return out;
    };
    // Each line is the id, a space and the sentence, so one comparison covers the order, the
    // wording and the names in several scripts. Invitations 6 and 7 have no sentence of their own
    // and fall back to the unknown one, but they are still listed.
    EXPECT_EQ(
        sentences(),
        (std::vector<std::string>{
            "1 Invitation to own the project \u201c\u03a0\u03bf\u03c1\u03c4\u03c1\u03ad\u03c4\u03bf \u03c4\u03b7\u03c2 "
            "\u0395\u03bb\u03ad\u03bd\u03b7\u03c2\u201d",
            "2 Invitation to own the collection \u201c\u30b3\u30ec\u30af\u30b7\u30e7\u30f3\u201d",
            "3 Request to join team \u201c\u0641\u0631\u064a\u0642 \u0627\u0644\u062a\u0635\u0645\u064a\u0645\u201d",
            "4 Invitation to join team \u201c\u05e6\u05d5\u05d5\u05ea \u05d0\u05d3\u05d5\u05dd\u201d",
            "5 Request to add the project \u201c\u5c71\u6c34\u753b\u201d to team "
            "\u201c\u0641\u0631\u064a\u0642 \u0627\u0644\u062a\u0635\u0645\u064a\u0645\u201d",
            "6 Unknown invitation",
            "7 Unknown invitation",
        }));

    // An accepted or declined invitation leaves the list; answering it again is refused.
    auto accepted = answer([](auto done) { VoruzaPublishInvitation::acceptInvitationWithId(ns::Value(1), done); });
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(accepted->successful);
    auto declined = answer([](auto done) { VoruzaPublishInvitation::declineInvitationWithId(ns::Value(5), done); });
    ASSERT_TRUE(declined);
    EXPECT_TRUE(declined->successful);
    const auto left = sentences();
    // Seven were listed and two were answered, 1 accepted and 5 declined, which leaves 2, 3, 4, 6
    // and 7.
    ASSERT_EQ(left.size(), 5u);
    // The space belongs to the comparison: it ends the id, so an id such as 20 would not pass for
    // 2.
    EXPECT_EQ(left.front().substr(0, 2), "2 ");
    auto again = answer([](auto done) { VoruzaPublishInvitation::declineInvitationWithId(ns::Value(1), done); });
    ASSERT_TRUE(again);
    // Invitation 1 was accepted before, so declining it now is refused as well: once answered, it
    // can't be answered the other way. The refusal comes with an error, not just as an
    // unsuccessful status.
    EXPECT_FALSE(again->successful);
    ASSERT_TRUE(again->error);
}

} // namespace
