/*
 * Checks job postings, their candidates and the notes about them, from JSON mapping through
 * copying and archiving to the requests sent and the replies read. Tests of mapping feed literal
 * records to the models; tests of calls start an operation, wait for its response and compare what
 * the server recorded. The stored signed-in user affects how a posting's owners are mapped, while
 * the fixture's sign-in state decides whether the gated calls are sent at all. Most call tests
 * install one catch-all reply for a whole table of calls, so replies left from an earlier step
 * have to be cleared before new ones are scripted.
 */
#include "publish/people/VoruzaPublishTalentSearch.h"
#include "publish/people/VoruzaPublishTalentSearchCandidate.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"
#include "platform/net/testing/RecordedRequests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using publish_testing::PortfolioServer;
using Response = PortfolioCallsTest::Response;

// Unparsable text turns into a null value, so a typing mistake in a test record shows up as
// missing fields and not as a parse error.
ns::Value jobJson(const std::string& text)
{
    return ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value());
}

std::string urlText(const std::optional<ns::URL>& url)
{
    return url ? url->absoluteString() : "none";
}

// "none" stands for no array and an empty string for an array without elements. The job table
// relies on this: a record without fields has empty creativeFields but no creativeFieldIDs. An
// element that is not text shows as "?".
std::string texts(const ns::ArrayPtr& array)
{
    if (!array)
        return "none";
    std::string joined;
    for (const auto& value : *array)
        joined += (joined.empty() ? "" : ",") + value.stringOr("?");
    return joined;
}

// Adds to the shared fixture the archive registration and the stored user that postings depend on.
class VoruzaPublishTalentSearchTest : public PortfolioCallsTest {
protected:
    void SetUp() override
    {
        PortfolioCallsTest::SetUp();
        // An archive names its class as text, so the class is registered before a test decodes
        // one.
        VoruzaPublishTalentSearch::registerArchiveClass();
    }
    // The signed-in person, stored as the account keeps it: through the keyed archive.
    void storeSignedInUser(long id)
    {
        // Mapping a posting reads this entry to leave the signed-in person out of the owners. It
        // has to be stored before objectFromJson runs; storing it later does not alter a posting
        // already mapped.
        auto me = VoruzaPublishUser::create();
        me->uniqueID = ns::Value(id);
        auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(me));
        // A failed assertion leaves this helper only, not the calling test, which would then go on
        // without a stored user.
        ASSERT_TRUE(data);
        ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(*data), VoruzaPublishLoggedInUserKey);
    }
};

// Runs each record through the mapping and checks the derived values side by side, so a rule that
// leaks into another field shows up as well.
TEST_F(VoruzaPublishTalentSearchTest, AJobRecordMapsByItsRules)
{
    storeSignedInUser(7);
    // Some rows are picked out by position after the loop: 0 for the ids and 7 for the owners. New
    // rows belong at the end, or those indexes must be changed too.
    const struct {
        const char* record;
        // Matching is exact: "Freelance" gives 2, while "freelance" and a missing type both fall
        // back to 1.
        std::int64_t jobType;
        // Remote work follows from the location being exactly "Anywhere"; "anywhere" does not
        // count. A record without "is_posted" is not public, though a search made without a record
        // is.
        bool remote, publicSearch;
        // 1 goes with a usable "external_url", 0 with everything else. An empty external link
        // falls back to "application_url" and keeps 0, and when both are given the external one
        // wins.
        std::int64_t applicationType;
        // The file: address in the fifth row is not accepted as a link, so that record has neither
        // a URL nor the external type.
        const char* applicationURL;
        // The team's name comes first and the company's is the substitute: "Acme" with team
        // "Studio" gives "Studio", "Acme" alone gives "Acme".
        const char* teamName;
        // Derived from the owners left after the signed-in person is removed: 1 if someone
        // remains, otherwise 0. The owner "7" given as text still matches the stored number 7,
        // which leaves an empty list and visibility 0.
        std::int64_t visibility;
        int collaborators; // -1: none
        // Names and ids are parallel lists taken from one object, so "Illustration" lines up with
        // 108 and "Graphic Design" with 44. An array in place of the object gives neither names
        // nor ids.
        const char *fields, *fieldIDs;
    } rows[] = {
        {R"({"id":5,"type":"Freelance","location":"Anywhere","is_posted":true,"total_candidates":3})", 2, true, true, 0,
         "none", "none", 0, -1, "", "none"},
        {R"({"id":6,"type":"freelance","location":"anywhere"})", 1, false, false, 0, "none", "none", 0, -1, "", "none"},
        {R"({"type":"Internship","external_url":"","application_url":"https://jobs.example/apply"})", 3, false, false,
         0, "https://jobs.example/apply", "none", 0, -1, "", "none"},
        {R"({"external_url":"https://ext.example/j","application_url":"https://jobs.example/apply"})", 1, false, false,
         1, "https://ext.example/j", "none", 0, -1, "", "none"},
        {R"({"external_url":"file:///etc/passwd"})", 1, false, false, 0, "none", "none", 0, -1, "", "none"},
        {R"({"company":"Acme","team":{"id":3,"name":"Studio"}})", 1, false, false, 0, "none", "Studio", 0, -1, "",
         "none"},
        {R"({"company":"Acme"})", 1, false, false, 0, "none", "Acme", 0, -1, "", "none"},
        {R"({"owners":[{"id":7},{"id":8},{"id":7}]})", 1, false, false, 0, "none", "none", 1, 2, "", "none"},
        {R"({"owners":[{"id":"7"}]})", 1, false, false, 0, "none", "none", 0, 0, "", "none"},
        {R"({"owners":[{"id":9}]})", 1, false, false, 0, "none", "none", 1, 1, "", "none"},
        {R"({"fields":{"108":"Illustration","44":"Graphic Design"}})", 1, false, false, 0, "none", "none", 0, -1,
         "Illustration,Graphic Design", "108,44"},
        {R"({"fields":["Illustration"]})", 1, false, false, 0, "none", "none", 0, -1, "", "none"},
    };
    for (const auto& row : rows) {
        auto search = VoruzaPublishTalentSearch::objectFromJson(jobJson(row.record));
        ASSERT_TRUE(search) << row.record;
        EXPECT_EQ(search->jobType, row.jobType) << row.record;
        EXPECT_EQ(search->isRemoteWorkAllowed(), row.remote) << row.record;
        EXPECT_EQ(search->isPublicSearch(), row.publicSearch) << row.record;
        EXPECT_EQ(search->applicationType, row.applicationType) << row.record;
        EXPECT_EQ(urlText(search->applicationURL), row.applicationURL) << row.record;
        EXPECT_EQ(search->teamName.value_or("none"), row.teamName) << row.record;
        EXPECT_EQ(search->visibility, row.visibility) << row.record;
        // The cast to int lets a missing list be written as -1, apart from an empty list, which is
        // 0.
        EXPECT_EQ(search->collaboratingUsers ? int(search->collaboratingUsers->size()) : -1, row.collaborators)
            << row.record;
        EXPECT_EQ(texts(search->creativeFields), row.fields) << row.record;
        EXPECT_EQ(texts(search->creativeFieldIDs), row.fieldIDs) << row.record;
    }
    auto first = VoruzaPublishTalentSearch::objectFromJson(jobJson(rows[0].record));
    EXPECT_EQ(first->searchId, ns::Value(5));
    EXPECT_EQ(first->candidateCount, ns::Value(3));
    auto owners = VoruzaPublishTalentSearch::objectFromJson(jobJson(rows[7].record));
    // The owners 7, 8, 7 become 8, 7: the first match is taken out and the order of the rest is
    // kept.
    EXPECT_EQ(owners->collaboratingUsers->at(0)->uniqueID, ns::Value(8));
    EXPECT_EQ(owners->collaboratingUsers->at(1)->uniqueID, ns::Value(7)) << "only the first of the signed-in goes";

    // Nobody signed in: every owner stays.
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(VoruzaPublishLoggedInUserKey);
    // The same record is mapped again and not reused, because the owners were filtered when the
    // first object was made. Without a stored user the duplicate 7 stays as well.
    EXPECT_EQ(VoruzaPublishTalentSearch::objectFromJson(jobJson(rows[7].record))->collaboratingUsers->size(), 3u);

    // Made without a reply, a search has the defaults a new posting has.
    VoruzaPublishTalentSearch fresh;
    // These defaults differ from those of a record that says nothing: an empty reply gives false
    // for both flags, a fresh object gives true.
    EXPECT_TRUE(fresh.isRemoteWorkAllowed());
    EXPECT_TRUE(fresh.isPublicSearch());
    EXPECT_EQ(fresh.jobType, 1);

    // Names for display, from the kit's table.
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForJobType(1).value_or("-"), "Full Time");
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForJobType(2).value_or("-"), "Freelance");
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForJobType(3).value_or("-"), "Internship");
    // An unknown job type has no name, so callers must handle an empty result. Application types
    // and visibilities return plain text; type 5, which no record above produces, still reads as
    // the external link.
    EXPECT_FALSE(VoruzaPublishTalentSearch::displayNameForJobType(4));
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForApplicationType(0), "Folivo");
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForApplicationType(5), "External Link");
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForVisibility(0), "Only Me");
    EXPECT_EQ(VoruzaPublishTalentSearch::displayNameForVisibility(1), "Specific Members");
    // Only the exact words for types 2 and 3 are recognised. A trailing space, another case and a
    // missing text all give 1, the same as "Full Time".
    const std::pair<std::optional<std::string>, std::int64_t> types[] = {
        {"Freelance", 2}, {"freelance", 1}, {"Internship", 3}, {"Internship ", 1}, {std::nullopt, 1}, {"Full Time", 1}};
    for (const auto& [text, type] : types)
        EXPECT_EQ(VoruzaPublishTalentSearch::stringToJobType(text), type) << text.value_or("nil");
}

// Fills a posting as completely as the record allows, then holds a copy and a decoded archive to
// the same list of expectations.
TEST_F(VoruzaPublishTalentSearchTest, EqualityCopyAndArchiveKeepEverythingButExpiry)
{
    storeSignedInUser(7);
    // Several values are chosen to differ from the defaults, so a field that is not carried over
    // is noticed: "Freelance" gives 2 and not 1, and "Berlin" makes remote work false where a
    // fresh object has true. Of the owners 7 and 8 only 8 is left, with user 7 stored.
    auto search = VoruzaPublishTalentSearch::objectFromJson(jobJson(R"({"id":12,"team":{"id":3,"name":"Studio"},
        "title":"Cover artist","type":"Freelance","location":"Berlin","company":"Acme","created_on":1700000000,
        "tags":["ink"],"owners":[{"id":7},{"id":8}],"is_posted":true,"total_candidates":4,"archived_on":1700000100,
        "description_plain":"Six covers","external_url":"https://ext.example/j","location_country":"Germany",
        "location_country_code":"DE","location_stateprov":"Berlin","location_stateprov_code":"BE",
        "location_city":"Berlin","fields":{"108":"Illustration"},"is_expired":true})"));
    // The flag must be set at the start, or its absence in the copy and the archive would prove
    // nothing.
    ASSERT_TRUE(search->isExpired());

    // Equality looks at the id alone: the other posting shares 12 and differs in its title.
    auto other = VoruzaPublishTalentSearch::objectFromJson(jobJson(R"({"id":12,"title":"Else"})"));
    EXPECT_TRUE(search->isEqual(other.get()));
    EXPECT_FALSE(search->isEqual(VoruzaPublishTalentSearch::objectFromJson(jobJson(R"({"id":13})")).get()));
    auto anonymous = VoruzaPublishTalentSearch::objectFromJson(jobJson("{}"));
    // Without an id a posting equals nothing, not even itself, so a search through a list with
    // isEqual cannot find one that has not been saved yet.
    EXPECT_FALSE(anonymous->isEqual(anonymous.get()));
    EXPECT_FALSE(search->isEqual(VoruzaPublishUser::create().get()));

    // Shared by the copy and the decoded object; the text in the second parameter tells which of
    // them failed. A failed ASSERT returns from the lambda only.
    const auto same = [&](const VoruzaPublishTalentSearch& kept, const char* how) {
        EXPECT_EQ(kept.searchId, ns::Value(12)) << how;
        EXPECT_EQ(kept.teamId, ns::Value(3)) << how;
        EXPECT_EQ(kept.teamName.value_or(""), "Studio") << how;
        EXPECT_EQ(kept.jobTitle.value_or(""), "Cover artist") << how;
        EXPECT_EQ(kept.jobType, 2) << how;
        EXPECT_FALSE(kept.isRemoteWorkAllowed()) << how;
        EXPECT_EQ(kept.country.value_or(""), "Germany") << how;
        EXPECT_EQ(kept.countryCode.value_or(""), "DE") << how;
        EXPECT_EQ(kept.state.value_or(""), "Berlin") << how;
        EXPECT_EQ(kept.stateCode.value_or(""), "BE") << how;
        EXPECT_EQ(kept.city.value_or(""), "Berlin") << how;
        EXPECT_EQ(kept.location.value_or(""), "Berlin") << how;
        EXPECT_EQ(kept.companyName.value_or(""), "Acme") << how;
        // The date is tested for presence before it is dereferenced, so a lost date fails the
        // check instead of reading an empty optional.
        EXPECT_TRUE(kept.createdOn && *kept.createdOn == *search->createdOn) << how;
        EXPECT_EQ(texts(kept.creativeFields), "Illustration") << how;
        EXPECT_EQ(texts(kept.creativeFieldIDs), "108") << how;
        EXPECT_EQ(texts(kept.tags), "ink") << how;
        EXPECT_EQ(kept.jobDescription.value_or(""), "Six covers") << how;
        EXPECT_EQ(kept.visibility, 1) << how;
        ASSERT_TRUE(kept.collaboratingUsers) << how;
        ASSERT_EQ(kept.collaboratingUsers->size(), 1u) << how;
        EXPECT_EQ(kept.collaboratingUsers->at(0)->uniqueID, ns::Value(8)) << how;
        EXPECT_TRUE(kept.isPublicSearch()) << how;
        EXPECT_EQ(kept.applicationType, 1) << how;
        EXPECT_EQ(urlText(kept.applicationURL), "https://ext.example/j") << how;
        EXPECT_EQ(kept.candidateCount, ns::Value(4)) << how;
        EXPECT_TRUE(kept.archivedOn && *kept.archivedOn == *search->archivedOn) << how;
        // Expiry is the one value of the record that neither way of keeping a posting carries
        // over; it has to come from a new reply.
        EXPECT_FALSE(kept.isExpired()) << how;
    };
    // copyObject returns a pointer to a base type, so the cast also checks that the copy has the
    // right class.
    auto copy = std::dynamic_pointer_cast<const VoruzaPublishTalentSearch>(search->copyObject());
    ASSERT_TRUE(copy);
    same(*copy, "copy");

    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(search));
    ASSERT_TRUE(data);
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(decoded);
    auto kept = decoded->objectAs<VoruzaPublishTalentSearch>();
    ASSERT_TRUE(kept);
    same(*kept, "decoded");

    // python's plistlib reads the archive: the 25 keys, the integers and the two flags typed.
    const std::string file = dir + "/search.archive";
    // The stream is a temporary that is destroyed at the end of this statement. That closes the
    // file, so the bytes are on disk before Python opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data->bytes()), std::streamsize(data->length()));
    // The type names matter, not just the values: a flag archived as a number would print int
    // where bool is expected, though it might still decode to the same value here.
    const std::string script = "import plistlib, sys\n"
                               "top = plistlib.load(open(sys.argv[1], 'rb'))['$top']\n"
                               "f = top['$fields']\n"
                               "print(top['$class'], len(f), 'expired' in f)\n"
                               "print(' '.join(type(f[k]).__name__ for k in ('jobType', 'visibility',"
                               " 'applicationType', 'remoteWorkAllowed', 'publicSearch')))\n"
                               "print(f['jobType'], f['visibility'], f['applicationType'], f['publicSearch'])\n";
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                               ns::testing::shellQuoted(file) + " 2>&1"),
              "VoruzaPublishTalentSearch 25 False\nint int int bool bool\n2 1 1 True\n");
}

} // namespace

namespace {

// A reply every talent call takes as successful.
const char* kEveryJobKey = R"({"searches":[{"id":1}],"job":{"id":2},"jobs":[{"id":3},{"id":33}],"status":1,
    "http_code":200,"id":4})";

// Each row is run twice: signed in, to check the request and the result, and again signed out if
// it is gated.
TEST_F(VoruzaPublishTalentSearchTest, EveryCallSendsItsMethodPathAndParameters)
{
    using T = VoruzaPublishTalentSearch;
    // One dictionary is handed to several calls, some of which add parameters of their own. The
    // count checked after the loop proves that they add them to another dictionary.
    auto params = ns::Dictionary::create({{"page", ns::Value(2)}});
    const struct {
        const char* name;
        Start start;
        const char* method;
        // The path is compared in its escaped form. The id "a/b" has to go out as a%2Fb, one
        // segment; in a decoded path it would look like two.
        const char* rawPath;
        const char* parameters; // as python reads the query (GET, DELETE) or the form (POST, PATCH)
        // Marks the calls that need a signed-in person. The others are left out of the signed-out
        // part, as they are not refused there.
        bool gated;
        // Three kinds of result are folded into one value to keep the table flat, for example 2
        // for the posting in "job" or "2 searches" for the list in "jobs".
        ns::Value result; // a search's id, a count of searches, or the outcome
    } rows[] = {
        {"enabled", [](auto c) { T::isTalentSearchEnabledWithCompletion(c); }, "GET", "/v2/jobs", "", false,
         ns::Value(true)},
        {"searches", [&](auto c) { T::searchesWithParams(params, c); }, "GET", "/v2/jobs", "page=2", false,
         ns::Value("1 search")},
        {"create", [&](auto c) { T::createSearchWithParams(params, c); }, "POST", "/v2/jobs", "page=2", false,
         ns::Value(2)},
        {"fetch", [](auto c) { T::searchWithId(ns::Value("a/b"), c); }, "GET", "/v2/jobs/a%2Fb", "", false,
         ns::Value(4)},
        {"edit", [&](auto c) { T::editSearchWithId(ns::Value(4), params, c); }, "PATCH", "/v2/jobs/4", "page=2", false,
         ns::Value(2)},
        {"delete", [](auto c) { T::deleteSearchWithId(ns::Value(4), c); }, "DELETE", "/v2/jobs/4", "", true,
         ns::Value(true)},
        {"archive", [](auto c) { T::archiveSearchWithId(ns::Value(4), c); }, "PATCH", "/v2/jobs/4", "archive=1", true,
         ns::Value(true)},
        {"jobs for a candidate", [&](auto c) { T::getJobsForCandidate(ns::Value(7), "discovered", params, c); }, "GET",
         "/v2/jobs", "candidate_id=7;page=2;source=discovered", true, ns::Value("2 searches")},
        {"update a candidate", [](auto c) { T::updateJobsForCandidate(ns::Value(7), ns::Value(9), nullptr, c); },
         "PATCH", "/v2/jobs/9/candidates/7", "source=discovered", true, ns::Value(true)},
        {"shortlist", [](auto c) { T::addUserToShortlist(ns::Value(4), ns::Value(8), c); }, "POST",
         "/v2/jobs/4/candidates", "source=shortlisted;user_id=8", true, ns::Value(true)},
        {"off the shortlist", [](auto c) { T::removeUserFromShortlist(ns::Value(4), ns::Value(8), c); }, "DELETE",
         "/v2/jobs/4/candidates", "", true, ns::Value(true)},
    };
    // The ids in this shared reply differ by place, so a result also shows where it was read:
    // creating and editing give 2 from "job", fetching gives 4 from the top level, and the
    // candidate's list has the two entries of "jobs".
    server.script("", ".*", {200, kEveryJobKey});
    for (const auto& row : rows) {
        // Taking the log's size before the call gives the index of the request it is about to
        // send.
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        EXPECT_FALSE(response->error) << row.name;
        EXPECT_TRUE(response->operation) << row.name;
        EXPECT_TRUE(response->responseObject.dictionary()) << row.name;
        ns::Value result = response->result.value();
        // A single posting is tried first, then a list. If it is neither, the plain value stays,
        // which for the deleting and shortlist calls is the outcome true.
        if (auto one = response->result.modelAs<VoruzaPublishTalentSearch>())
            result = one->searchId;
        else if (auto many = response->result.models())
            result = ns::Value(std::to_string(many->size()) + (many->size() == 1 ? " search" : " searches"));
        EXPECT_EQ(result, row.result) << row.name;
        expectSent(before, row.method, row.rawPath, row.parameters, row.name);
    }
    EXPECT_EQ(params->count(), 1u) << "the caller's parameters stay as they were";

    // The shortlist DELETE names the user and the source in a form body, and says it is a form.
    const auto removal = ns::testing::lastOf(server.requestsTo("/v2/jobs/4/candidates"));
    // The table row for this call expects no parameters because expectSent reads the query of a
    // DELETE. What the call does send is in the body, so it is checked here on the recorded
    // request.
    ASSERT_EQ(removal.method, "DELETE");
    EXPECT_EQ(publish_testing::formByPython(removal.body), "source=shortlisted;user_id=8");
    EXPECT_EQ(publish_testing::sentType(removal), "application/x-www-form-urlencoded; charset=utf-8");

    // Signed out, the gated calls answer 401 at once and send nothing.
    auth->signOut();
    const std::size_t before = server.requests().size();
    for (const auto& row : rows) {
        if (!row.gated)
            continue;
        std::vector<Response> at;
        // No waiting is involved: the refusal has to arrive inside the call itself, which the size
        // check on the next line relies on.
        row.start([&](const Response& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u) << row.name << ": before the call returns";
        EXPECT_FALSE(at[0]->successful);
        ASSERT_TRUE(at[0]->error) << row.name;
        EXPECT_EQ(at[0]->error->code(), 401) << row.name;
    }
    // Lets work that may have been queued run before the request count is compared.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
}

// Replies arrive with HTTP status 200 in the table, so success or failure there depends on the
// body. The later parts cover short lists and calls that must stop before a request is made.
TEST_F(VoruzaPublishTalentSearchTest, RepliesAreReadByTheirCallsRulesAndMissingArgumentsSendNothing)
{
    using T = VoruzaPublishTalentSearch;
    // What counts as success differs by call. Being enabled needs only the key "searches", even
    // when it is null. Deleting and archiving need a true "status", which may be the text "1".
    // Updating a candidate goes by "http_code" and ignores "status": 200 with 0 succeeds, 201 with
    // 1 does not.
    const struct {
        const char* name;
        Start start;
        const char* reply;
        bool successful;
        // Kept apart from success because the two can differ: creating with a reply that lacks
        // "job" succeeds but brings no posting, as the top-level id 3 is not taken for one.
        bool result; // the outcome, or whether a search came
    } rows[] = {
        {"enabled, empty", [](auto c) { T::isTalentSearchEnabledWithCompletion(c); }, R"({"searches":[]})", true, true},
        {"enabled, null", [](auto c) { T::isTalentSearchEnabledWithCompletion(c); }, R"({"searches":null})", true,
         true},
        {"not enabled", [](auto c) { T::isTalentSearchEnabledWithCompletion(c); }, "{}", false, false},
        {"not enabled, array", [](auto c) { T::isTalentSearchEnabledWithCompletion(c); }, "[]", false, false},
        {"deleted", [](auto c) { T::deleteSearchWithId(ns::Value(4), c); }, R"({"status":1})", true, true},
        {"deleted, text", [](auto c) { T::deleteSearchWithId(ns::Value(4), c); }, R"({"status":"1"})", true, true},
        {"not deleted", [](auto c) { T::deleteSearchWithId(ns::Value(4), c); }, R"({"status":0})", false, false},
        {"no status", [](auto c) { T::archiveSearchWithId(ns::Value(4), c); }, "{}", false, false},
        {"update 200", [](auto c) { T::updateJobsForCandidate(ns::Value(7), ns::Value(9), nullptr, c); },
         R"({"http_code":200,"status":0})", true, true},
        {"update 201", [](auto c) { T::updateJobsForCandidate(ns::Value(7), ns::Value(9), nullptr, c); },
         R"({"http_code":201,"status":1})", false, false},
        {"create without job", [](auto c) { T::createSearchWithParams(nullptr, c); }, R"({"id":3})", true, false},
        {"edit with job", [](auto c) { T::editSearchWithId(ns::Value(3), nullptr, c); }, R"({"job":{"id":3}})", true,
         true},
    };
    for (const auto& row : rows) {
        // The previous row's catch-all would match this request too, so it is removed before the
        // new reply is set.
        server.clearScripts();
        server.script("", ".*", {200, row.reply});
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_EQ(response->successful, row.successful) << row.name;
        // A reply that says no is unsuccessful without being an error. Callers that look at the
        // error alone would miss the refusal.
        EXPECT_FALSE(response->error) << row.name;
        // A posting counts as true. Otherwise the value is read as a flag, and a call that brought
        // nothing gives false.
        const bool result = response->result.model() ? true : response->result.value().boolValue();
        EXPECT_EQ(result, row.result) << row.name;
    }

    // A list reply without its key: successful, with nothing in it.
    server.clearScripts();
    server.script("", ".*", {200, "{}"});
    auto none = answer([](auto c) { T::searchesWithParams(nullptr, c); });
    ASSERT_TRUE(none && none->successful);
    // A missing list and an empty one are both accepted here, so callers should be ready for
    // either.
    EXPECT_FALSE(none->result.models() && !none->result.models()->empty());

    // A page read without the key check keeps the records its "per_page" asked for too.
    server.clearScripts();
    server.script("", ".*", {200, R"({"searches":[{"id":1},{"id":2},{"id":3}]})"});
    auto two = answer([](auto c) { T::searchesWithParams(ns::Dictionary::create({{"per_page", ns::Value(2)}}), c); });
    ASSERT_TRUE(two && two->result.models());
    EXPECT_EQ(two->result.models()->size(), 2u) << "asked for 2, answered with 3";

    // Missing required arguments: one unsuccessful answer at once, and nothing sent.
    const std::size_t before = server.requests().size();
    // Each call leaves out one required argument: the candidate, the source, or the user for the
    // shortlist in both directions.
    const Start missing[] = {
        [](auto c) { T::getJobsForCandidate(ns::Value(), "discovered", nullptr, c); },
        [](auto c) { T::getJobsForCandidate(ns::Value(7), std::nullopt, nullptr, c); },
        [](auto c) { T::addUserToShortlist(ns::Value(4), ns::Value(), c); },
        [](auto c) { T::removeUserFromShortlist(ns::Value(4), ns::Value(), c); },
    };
    for (const auto& start : missing) {
        std::vector<Response> at;
        start([&](const Response& r) { at.push_back(r); });
        ASSERT_EQ(at.size(), 1u);
        EXPECT_FALSE(at[0]->successful);
        // Unlike a refusal by the server, a missing argument does come with an error.
        EXPECT_TRUE(at[0]->error);
    }
    // Ids that are no path segment go nowhere either.
    auto noJob = answer([](auto c) { T::updateJobsForCandidate(ns::Value(7), ns::Value(), nullptr, c); });
    ASSERT_TRUE(noJob);
    EXPECT_FALSE(noJob->successful);
    auto noSearch = answer([](auto c) { T::removeUserFromShortlist(ns::Value(""), ns::Value(8), c); });
    ASSERT_TRUE(noSearch);
    EXPECT_FALSE(noSearch->successful);
    // Covers both groups above, since the count was taken before the first of them.
    EXPECT_EQ(server.requests().size(), before);
}

} // namespace

namespace {

// A candidate is a person with details that belong to one search. The first half shows that these
// details are read from the record but not kept by a copy or an archive; the second half maps
// notes and the objects nested in them.
TEST_F(VoruzaPublishTalentSearchTest, CandidatesAndNotesReadTheirRecordsAndCopyAsPeople)
{
    // The fixture registers the posting class only, so the candidate class is registered here
    // before its archive is decoded.
    VoruzaPublishTalentSearchCandidate::registerArchiveClass();
    // The record mixes forms on purpose: flags come as 1, "true" and true, and the following count
    // comes as text.
    auto candidate = VoruzaPublishTalentSearchCandidate::objectFromJson(
        jobJson(R"({"id":3,"username":"ann","display_name":"","is_shortlisted":1,"has_notes":"true",
        "applied_on":60,"is_recommended":true,"discovered_on":0,"stats":{"following":"12"},
        "images":{"50":"https://cdn.example/a50.png","138":"https://cdn.example/a138.png"}})"));
    EXPECT_EQ(candidate->uniqueID, ns::Value(3));
    EXPECT_EQ(candidate->displayName.value_or("none"), "") << "an empty text is kept";
    EXPECT_TRUE(candidate->isShortlisted());
    EXPECT_TRUE(candidate->hasNotes);
    EXPECT_TRUE(candidate->isRecommended());
    EXPECT_FALSE(candidate->isDiscovered());
    // The date is present but the flag is not set: "applied_on" alone does not make a candidate
    // one who has applied, so the two are to be read separately.
    EXPECT_FALSE(candidate->hasApplied);
    ASSERT_TRUE(candidate->appliedOn);
    EXPECT_EQ(candidate->appliedOn->timeIntervalSince1970(), 60.0);
    // A time of 0 means no date here, not the start of 1970, while 60 above is read as one minute
    // after it.
    EXPECT_FALSE(candidate->discoveredOn);
    EXPECT_FALSE(candidate->discoveredByUser);
    // The count keeps the type it had in the reply: the text "12" is not turned into a number.
    EXPECT_EQ(candidate->numFollowing, ns::Value("12"));
    // Of the two sizes offered, 50 and 138, the avatar is taken from 138.
    EXPECT_EQ(urlText(candidate->avatarURL), "https://cdn.example/a138.png");

    auto copy = std::dynamic_pointer_cast<const VoruzaPublishTalentSearchCandidate>(candidate->copyObject());
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(candidate));
    ASSERT_TRUE(data);
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(decoded);
    // The copy and the decoded object go through the same checks. Both pairs must have the same
    // type for the braced list to compile, which is why the two pointers have to agree in
    // constness.
    for (const auto& [kept, how] :
         {std::pair{copy, "copy"}, std::pair{decoded->objectAs<VoruzaPublishTalentSearchCandidate>(), "decoded"}}) {
        // The class itself survives both ways, even though the details of the search do not.
        ASSERT_TRUE(kept) << how << " is a candidate";
        EXPECT_EQ(kept->uniqueID, ns::Value(3)) << how;
        EXPECT_EQ(kept->uniqueName.value_or(""), "ann") << how;
        // The source had these set for the shortlist, the notes and the recommendation, so false
        // here shows that they were dropped. Code that needs them after a copy has to take them
        // from the original.
        EXPECT_FALSE(kept->isShortlisted() || kept->hasNotes || kept->isRecommended() || kept->isDiscovered()) << how;
        EXPECT_FALSE(kept->appliedOn) << how;
    }

    auto bare = VoruzaPublishTalentSearchNote::objectFromJson(jobJson(R"({"id":9})"));
    EXPECT_EQ(bare->uniqueID, ns::Value(9));
    // A note has its author, user and posting even when the record names none of them; they are
    // empty objects with null ids. Code can therefore follow the pointers, but must test the id to
    // know whether anything was there.
    ASSERT_TRUE(bare->author && bare->user && bare->talentSearch);
    EXPECT_TRUE(bare->author->uniqueID.isNull());
    EXPECT_TRUE(bare->user->uniqueID.isNull());
    EXPECT_TRUE(bare->talentSearch->searchId.isNull());
    EXPECT_EQ(bare->talentSearch->jobType, 1);
    // The note's id is text here and a number in the bare one, and both are kept as they come. The
    // unknown key "extra" does not disturb the mapping.
    auto note = VoruzaPublishTalentSearchNote::objectFromJson(jobJson(R"({"id":"n1","note_text":"Strong inking",
        "created_on":1700000000,"created_by":{"id":1234},"user":{"id":8},"job":{"id":4,"type":"Internship"},
        "extra":"x"})"));
    EXPECT_EQ(note->text.value_or(""), "Strong inking");
    EXPECT_TRUE(note->creationDate);
    EXPECT_EQ(note->author->uniqueID, ns::Value(1234));
    EXPECT_EQ(note->user->uniqueID, ns::Value(8));
    EXPECT_EQ(note->talentSearch->searchId, ns::Value(4));
    // The nested posting goes through the same mapping as one fetched by itself, so "Internship"
    // becomes 3.
    EXPECT_EQ(note->talentSearch->jobType, 3);
}

// Sends each call once against a shared reply, then checks a refusal, an empty deletion and the
// signed-out behaviour, which is not the same for candidates and notes.
TEST_F(VoruzaPublishTalentSearchTest, CandidateAndNoteCallsSendTheirPathsAndParameters)
{
    using C = VoruzaPublishTalentSearchCandidate;
    using N = VoruzaPublishTalentSearchNote;
    // Holds the note's text only. Creating a note adds the user to what is sent, giving
    // note_text=Good;user_id=8, and the count after the loop shows that the caller's dictionary
    // was not touched.
    auto params = ns::Dictionary::create({{"note_text", ns::Value("Good")}});
    const struct {
        const char* name;
        Start start;
        const char* method;
        const char* rawPath;
        const char* parameters;
        ns::Value result; // the first model's id, or the outcome
    } rows[] = {
        {"candidates", [&](auto c) { C::candidatesForTalentSearchWithId(ns::Value(4), params, c); }, "GET",
         "/v2/jobs/4/candidates", "note_text=Good", ns::Value(3)},
        {"remove a candidate", [](auto c) { C::removeCandidateFromSearchWithId(ns::Value(4), ns::Value(7), c); },
         "DELETE", "/v2/jobs/4/candidates/7", "", ns::Value(true)},
        {"notes", [](auto c) { N::notesForTalentSearch(ns::Value(4), c); }, "GET", "/v2/jobs/4/notes", "",
         ns::Value(9)},
        {"notes about one", [](auto c) { N::notesForTalentSearch(ns::Value(4), ns::Value(8), c); }, "GET",
         "/v2/jobs/4/notes", "user_id=8", ns::Value(9)},
        {"create", [](auto c) { N::createNoteForTalentSearch(ns::Value(4), ns::Value(8), nullptr, c); }, "POST",
         "/v2/jobs/4/notes", "user_id=8", ns::Value(10)},
        {"create with text", [&](auto c) { N::createNoteForTalentSearch(ns::Value(4), ns::Value(8), params, c); },
         "POST", "/v2/jobs/4/notes", "note_text=Good;user_id=8", ns::Value(10)},
        {"update", [&](auto c) { N::updateNote(ns::Value(9), ns::Value(4), params, c); }, "PATCH", "/v2/jobs/4/notes/9",
         "note_text=Good", ns::Value(10)},
        {"delete", [](auto c) { N::deleteNoteWithId(ns::Value("n/9"), ns::Value(4), c); }, "DELETE",
         "/v2/jobs/4/notes/n%2F9", "", ns::Value(10)},
    };
    // Each key has its own id, so 3, 9 or 10 in a result tells whether it was read from the
    // candidates, the notes list or the single note.
    server.script("", ".*", {200, R"({"candidates":[{"id":3}],"notes":[{"id":9}],"note":{"id":10},"status":1})"});
    for (const auto& row : rows) {
        const std::size_t before = server.requests().size();
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
        ns::Value result = response->result.value();
        // The value for an unexpected class makes the comparison fail with readable text. The
        // three returns have to be of one type, because the lambda's return type is deduced from
        // them.
        const auto idOf = [](const VoruzaPublishModelPtr& model) {
            if (auto candidate = std::dynamic_pointer_cast<VoruzaPublishTalentSearchCandidate>(model))
                return candidate->uniqueID;
            if (auto note = std::dynamic_pointer_cast<VoruzaPublishTalentSearchNote>(model))
                return note->uniqueID;
            return ns::Value("another class");
        };
        // A single model goes before a list, and of a list the first entry stands for the whole.
        // With neither, the plain outcome is compared, as for the removal of a candidate.
        if (response->result.model())
            result = idOf(response->result.model());
        else if (auto many = response->result.models(); many && !many->empty())
            result = idOf(many->front());
        EXPECT_EQ(result, row.result) << row.name;
        expectSent(before, row.method, row.rawPath, row.parameters, row.name);
    }
    EXPECT_EQ(params->count(), 1u);

    // A removal that the server refuses; a deletion that names no note.
    server.clearScripts();
    server.script("", ".*", {200, R"({"status":0})"});
    auto refused = answer([](auto c) { C::removeCandidateFromSearchWithId(ns::Value(4), ns::Value(7), c); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->successful);
    // The refusal is also given as a value, so the outcome is false and not null.
    EXPECT_EQ(refused->result.value(), ns::Value(false));
    // The same reply with status 0 counts as success here: deleting a note does not go by "status"
    // as removing a candidate does. Without a "note" in the reply there is no model to return.
    auto gone = answer([](auto c) { N::deleteNoteWithId(ns::Value(9), ns::Value(4), c); });
    ASSERT_TRUE(gone && gone->successful);
    EXPECT_FALSE(gone->result.model());

    // Signed out: the removal answers 401 at once; the notes still go, the server decides.
    auth->signOut();
    const std::size_t before = server.requests().size();
    std::vector<Response> at;
    // Started without answer, so that a callback arriving late would leave the list empty at the
    // size check.
    C::removeCandidateFromSearchWithId(ns::Value(4), ns::Value(7), [&](const Response& r) { at.push_back(r); });
    ASSERT_EQ(at.size(), 1u);
    ASSERT_TRUE(at[0]->error);
    EXPECT_EQ(at[0]->error->code(), 401);
    // A note about nobody is refused at once.
    at.clear();
    // The list is emptied first, or the earlier 401 would be counted again. It is the null user
    // that is refused here; the next call shows that notes are sent while signed out.
    N::createNoteForTalentSearch(ns::Value(4), ns::Value(), nullptr, [&](const Response& r) { at.push_back(r); });
    ASSERT_EQ(at.size(), 1u);
    EXPECT_FALSE(at[0]->successful);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), before);
    // Only the sending is checked, by one more request in the log. Whether the reply is a success
    // is left open.
    auto notes = answer([](auto c) { N::notesForTalentSearch(ns::Value(4), c); });
    ASSERT_TRUE(notes);
    EXPECT_EQ(server.requests().size(), before + 1);
}

} // namespace

namespace {

// Scripts no replies and works with the postings the test server has of its own, so the models,
// the calls and the server's data are checked against one another.
TEST_F(VoruzaPublishTalentSearchTest, TheLoopbackNetworkServesPostingsWithTheirCandidatesAndNotes)
{
    // The id must be the one the server uses as an owner. With another person stored, the third
    // posting would keep both owners and this test would no longer show the filtering.
    storeSignedInUser(1234);
    auto list = answer([](auto c) { VoruzaPublishTalentSearch::searchesWithParams(nullptr, c); });
    ASSERT_TRUE(list && list->successful && list->result.models());
    ASSERT_EQ(list->result.models()->size(), 12u);
    // The list holds pointers to the base model. An entry of another class would give a null
    // pointer, which the checks below dereference.
    const auto at = [&](std::size_t i) {
        return std::dynamic_pointer_cast<VoruzaPublishTalentSearch>(list->result.models()->at(i));
    };
    EXPECT_EQ(at(2)->teamName.value_or(""), "Studio 3");
    EXPECT_EQ(at(2)->visibility, 1) << "the signed-in owner is left out, the other stays";
    // No other owner is left for the first posting, so its visibility is 0, in contrast to the
    // third one.
    EXPECT_EQ(at(0)->visibility, 0);
    EXPECT_EQ(at(1)->teamName.value_or(""), "Company 2") << "no team: the company";
    EXPECT_TRUE(at(3)->isRemoteWorkAllowed());
    // An external link in the server's record, by the mapping rule checked earlier, is what gives
    // type 1.
    EXPECT_EQ(at(4)->applicationType, 1);
    EXPECT_EQ(texts(at(0)->creativeFields), "Illustration,Graphic Design");
    EXPECT_EQ(texts(at(0)->creativeFieldIDs), "108,44");

    auto one = answer([](auto c) { VoruzaPublishTalentSearch::searchWithId(ns::Value(5), c); });
    ASSERT_TRUE(one && one->result.modelAs<VoruzaPublishTalentSearch>());
    EXPECT_EQ(one->result.modelAs<VoruzaPublishTalentSearch>()->searchId, ns::Value(5));
    auto candidates = answer(
        [](auto c) { VoruzaPublishTalentSearchCandidate::candidatesForTalentSearchWithId(ns::Value(5), nullptr, c); });
    ASSERT_TRUE(candidates && candidates->result.models());
    ASSERT_EQ(candidates->result.models()->size(), 3u);
    // The third candidate is picked because it is the one expected to have applied; the position
    // depends on the order of the server's list.
    auto applied = std::dynamic_pointer_cast<VoruzaPublishTalentSearchCandidate>(candidates->result.models()->at(2));
    ASSERT_TRUE(applied);
    // Flag and date are both required, since one does not follow from the other.
    EXPECT_TRUE(applied->hasApplied && applied->appliedOn && applied->hasNotes);
    EXPECT_TRUE(applied->displayName);
    auto notes = answer([](auto c) { VoruzaPublishTalentSearchNote::notesForTalentSearch(ns::Value(5), c); });
    ASSERT_TRUE(notes && notes->result.models());
    ASSERT_EQ(notes->result.models()->size(), 2u);
    auto note = std::dynamic_pointer_cast<VoruzaPublishTalentSearchNote>(notes->result.models()->at(0));
    EXPECT_EQ(note->author->uniqueID, ns::Value(1234));
    // The note carries its own posting object, and its id has to match the search that was asked
    // for.
    EXPECT_EQ(note->talentSearch->searchId, ns::Value(5));

    // The calls are made in this order against one server. User 8 is put on the shortlist before
    // being taken off it and is removed from the search near the end; only success is checked, not
    // what the server holds afterwards.
    const struct {
        const char* name;
        Start start;
    } changes[] = {
        {"archive", [](auto c) { VoruzaPublishTalentSearch::archiveSearchWithId(ns::Value(5), c); }},
        {"shortlist", [](auto c) { VoruzaPublishTalentSearch::addUserToShortlist(ns::Value(5), ns::Value(8), c); }},
        {"unshortlist",
         [](auto c) { VoruzaPublishTalentSearch::removeUserFromShortlist(ns::Value(5), ns::Value(8), c); }},
        {"update",
         [](auto c) { VoruzaPublishTalentSearch::updateJobsForCandidate(ns::Value(8), ns::Value(5), nullptr, c); }},
        {"remove",
         [](auto c) {
             VoruzaPublishTalentSearchCandidate::removeCandidateFromSearchWithId(ns::Value(5), ns::Value(8), c);
         }},
        {"enabled", [](auto c) { VoruzaPublishTalentSearch::isTalentSearchEnabledWithCompletion(c); }},
    };
    for (const auto& row : changes) {
        auto response = answer(row.start);
        ASSERT_TRUE(response) << row.name;
        EXPECT_TRUE(response->successful) << row.name;
    }
    // The list above had 12 postings, so 13 asks for one that does not exist. The HTTP status 404
    // reaches the caller as the error's code.
    auto missing = answer([](auto c) { VoruzaPublishTalentSearch::searchWithId(ns::Value(13), c); });
    ASSERT_TRUE(missing && missing->error);
    EXPECT_EQ(missing->error->code(), 404);
}

} // namespace
