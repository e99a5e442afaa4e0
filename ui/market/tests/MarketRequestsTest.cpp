/*
 * Runs the market session's operations against a test server and checks both directions: the exact
 * request that arrives, and the block, thread and error that an answer leads to. Most tests are
 * tables, in which a row holds a lambda that starts one operation on the session and hands it the
 * blocks of an Outcome. The loop lets that Outcome settle and only then reads the server's last
 * request or the result, so operations run one after another. Answers prepared on the server
 * belong to a path and stay until they are replaced or cleared, which makes the order of rows and
 * calls matter.
 */
#include "MarketTestSupport.h"

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

using namespace markettest;
using voruza::testing::MarketAnswer;
using voruza::testing::MarketRequest;
using Session = VoruzaMarketSession;
using Sort = VoruzaMarketAssetSortType;

namespace {

// The request of an operation that has been answered.
MarketRequest sent(const voruza::testing::MarketServer& server)
{
    // The last request in the log, so it is the right one only while operations are settled one by
    // one. With an empty log it gives a blank request, which fails the caller's comparison instead
    // of reading from an empty list.
    auto requests = server.requests();
    return requests.empty() ? MarketRequest{} : requests.back();
}

// The query's name and value pairs as python reads them.
nlohmann::json parsedQueries(const std::vector<std::string>& queries, const std::string& dir)
{
    const std::string input = dir + "/queries.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before python opens it.
    std::ofstream(input) << nlohmann::json(queries).dump();
    // Gives one list of pairs per query, in the order sent: "page=1&query=x" becomes
    // [["page","1"],["query","x"]]. Blank values are kept, because a parameter without a value
    // would otherwise vanish unnoticed.
    const std::string script = "import json,sys,urllib.parse;"
                               "print(json.dumps([urllib.parse.parse_qsl(q, keep_blank_values=True) "
                               "for q in json.load(open(sys.argv[1]))]))";
    // Starts as a failure, so a command that never sets it does not pass as a success.
    int status = -1;
    // Both arguments are quoted for the shell, since the script contains brackets, semicolons and
    // blanks.
    std::string output = ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                              ns::testing::shellQuoted(input),
                                          &status);
    EXPECT_EQ(status, 0) << output;
    // Parsing without exceptions: output that is no JSON gives a discarded value, which the
    // caller's is_array() check refuses.
    return nlohmann::json::parse(output, nullptr, false);
}

using Operation = std::function<Session::RequestPtr(Session&, Outcome&)>;

} // namespace

// What each operation sends: its path and query as they arrive, and the headers of its own.
TEST_F(MarketTest, RequestsArriveAsTheOperationsBuildThem)
{
    // Made signed out, the service holds no token of its own: what "Authorization" carries is the session's.
    auth.signOut();
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // Has to come after the session is made. The token therefore reaches a request through the
    // session, not through something the service picked up at its creation.
    auth.signIn("user@VoruzaID", "identity-token");
    // A row that leaves out the last two fields expects no "Authorization" header and the default
    // "Accept".
    struct Case {
        const char* name;
        Operation operation;
        std::string target;
        bool authorized = false;
        std::optional<std::string> accept = std::nullopt;
    };
    const std::string download = dir + "/download.bin";
    // Targets are compared as whole strings, so the order of parameters, their escaping and even a
    // bare "?" at the end are part of what is checked.
    const Case cases[] = {
        {"listing with categories",
         [](Session& s, Outcome& o) {
             // A list becomes one pair per element under the same name, in the order given, not
             // one value joined with commas.
             return s.getAssets(0, 2, 20, noText, Sort::Featured, noText, noText, {}, {"c1", "c2"}, {}, nullptr,
                                o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets?page=2&size=20&sort=featured&category_id=c1&category_id=c2"},
        {"listing of nothing",
         [](Session& s, Outcome& o) {
             // A missing page is sent as page 1, while a missing size is left out. The Downloaded
             // order sends no sort parameter at all.
             return s.getAssets(0, none, none, noText, Sort::Downloaded, noText, noText, {}, {}, {}, nullptr,
                                o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets?page=1"},
        {"listing with every filter",
         [](Session& s, Outcome& o) {
             // A blank in a value is sent as %20 and the slash of a type as %2F. Recent goes out
             // as "date", and the two sub-categories are again two pairs.
             return s.getAssets(0, 3, 5, std::string("a b"), Sort::Recent, std::string("o1"), std::string("c9"),
                                {"image/png"}, {"icons"}, {"icons_glyph", "icons_filled"}, nullptr, o.onDictionary(),
                                o.onError());
         },
         "/api/v1/market/assets?page=3&size=5&query=a%20b&sort=date&owner_id=o1&creator_id=c9&type=image%2Fpng&"
         "category_id=icons&sub_category_id=icons_glyph&sub_category_id=icons_filled"},
        {"search",
         [](Session& s, Outcome& o) {
             // The community given here does not appear in the request. A search also puts the
             // query before the size, where the listing above has the size first.
             return s.searchAssetsWithQuery(std::string("x"), std::string("market"), none, 10, Sort::Recent, noText,
                                            noText, {}, {}, {}, 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets?page=1&query=x&size=10&sort=date"},
        {"search by relevance",
         [](Session& s, Outcome& o) {
             // The category passed to a search is sent under the same name as in a listing.
             return s.searchAssetsWithQuery(std::string("x y"), noText, 2, 10, Sort::Relevance, noText, noText, {},
                                            {"brushes"}, {}, 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets?page=2&query=x%20y&size=10&sort=relevance&category_id=brushes"},
        {"next page as given",
         [](Session& s, Outcome& o) {
             // The link comes from an earlier answer and is already escaped, so it has to pass
             // through untouched: "a+b" must not turn into "a%2Bb" or "a%20b".
             return s.getAssetsForLink("/api/v1/market/assets?page=3&size=20&x=a+b", 0, nullptr, o.onDictionary(),
                                       o.onError());
         },
         "/api/v1/market/assets?page=3&size=20&x=a+b"},
        {"categories without sub-categories",
         [](Session& s, Outcome& o) {
             // Here too the community is accepted but leaves no trace in the request. The choice
             // about sub-categories is always written out, as false in this row and true in the
             // next.
             return s.getAvailableCategoriesForCommunity(std::string("market"), VoruzaMarketSubCategories::Excluded, 0,
                                                         nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/categories?sub_categories=false"},
        {"one category",
         [](Session& s, Outcome& o) {
             return s.getInfoAboutCategory("icons", VoruzaMarketSubCategories::Included, 0, nullptr, o.onDictionary(),
                                           o.onError());
         },
         "/api/v1/market/categories/icons?sub_categories=true"},
        {"sub-categories",
         [](Session& s, Outcome& o) {
             // Operations without parameters still end their path with "?", here and in the rows
             // for types, communities, creator and asset.
             return s.getAvailableSubCategoriesForCategory("icons", 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/categories/icons/subcategories?"},
        {"types",
         [](Session& s, Outcome& o) {
             return s.getSupportedTypesForCommunity(noText, 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/types?"},
        {"communities",
         [](Session& s, Outcome& o) {
             return s.getAvailableCommunitiesWithRequestPriority(0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/communities?"},
        {"one community",
         [](Session& s, Outcome& o) {
             return s.getDetailedInfoForCommunity("market", 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/communities/market?"},
        {"creator",
         [](Session& s, Outcome& o) {
             return s.getInfoAboutCreator("creator-1", 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/creators/creator-1?"},
        {"asset",
         [](Session& s, Outcome& o) {
             return s.getInfoAboutAsset("asset-3", 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets/asset-3?"},
        {"downloads without a page",
         [](Session& s, Outcome& o) {
             // Without a page the query starts with "&", because the size is appended with its own
             // separator. The next row shows the same operation with page 2 in front of it.
             return s.getDownLoadedAssetsForPage(none, 20, 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/downloads?&size=20", true},
        {"downloads of a page",
         [](Session& s, Outcome& o) {
             return s.getDownLoadedAssetsForPage(2, 20, 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/downloads?page=2&size=20", true},
        {"thumbnail with a size",
         [](Session& s, Outcome& o) {
             // The link already ends in "?" when side and size are appended, which gives
             // "?&dimension=width&size=256".
             return s.getThumbnailForAsset("/api/v1/market/assets/asset-1/renditions/thumb",
                                           VoruzaMarketRenditionDimension::Width, 256, 0, nullptr, o.onData(),
                                           o.onError());
         },
         "/api/v1/market/assets/asset-1/renditions/thumb?&dimension=width&size=256"},
        {"thumbnail without a size",
         [](Session& s, Outcome& o) {
             // Without a size the side is dropped too: Height is passed in and does not show in
             // the target.
             return s.getThumbnailForAsset("/api/v1/market/assets/asset-1/renditions/thumb",
                                           VoruzaMarketRenditionDimension::Height, std::nullopt, 0, nullptr, o.onData(),
                                           o.onError());
         },
         "/api/v1/market/assets/asset-1/renditions/thumb?"},
        {"preview without a size",
         [](Session& s, Outcome& o) {
             // The preview adds its query and the "?" together, so without a size neither is
             // there. The thumbnail above keeps its "?" in the same situation.
             return s.getPreviewForAsset("asset-1", VoruzaMarketRenditionDimension::Width, std::nullopt, 0, nullptr,
                                         o.onData(), o.onError());
         },
         "/api/v1/market/assets/asset-1/preview"},
        {"preview by height",
         [](Session& s, Outcome& o) {
             return s.getPreviewForAsset("asset-1", VoruzaMarketRenditionDimension::Height, 300, 0, nullptr, o.onData(),
                                         o.onError());
         },
         "/api/v1/market/assets/asset-1/preview?dimension=height&size=300"},
        {"content into memory",
         [](Session& s, Outcome& o) {
             // The type asked for travels in the "Accept" header, not in the query.
             return s.getContentForAsset("asset-2", std::string("image/png"), 0, nullptr, o.onData(), o.onError());
         },
         "/api/v1/market/assets/asset-2/download?", true, std::string("image/png")},
        {"content into a file",
         [download](Session& s, Outcome& o) {
             // The path is captured by copy, and the target has no "?" at the end, unlike the row
             // that loads the same content into memory.
             return s.contentForAsset("asset-2", download, std::string("image/png"), 0, nullptr, o.onDone(),
                                      o.onError());
         },
         "/api/v1/market/assets/asset-2/download", true, std::string("image/png")},
        {"copy",
         [](Session& s, Outcome& o) {
             // The priority of -4 concerns the sending side and changes nothing in the request.
             return s.copyAssetContent("asset-2", -4, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets/asset-2/copy?", true},
        {"copy state",
         [](Session& s, Outcome& o) {
             // Two ids in one path: the asset comes first and the ticket last.
             return s.getCopyStatusForAsset("A", "T", 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets/A/copy/status/T?", true},
        {"add to a library",
         [](Session& s, Outcome& o) { return s.addAsset("asset-2", "lib-1", 0, nullptr, o.onDone(), o.onError()); },
         "/api/v1/market/assets/asset-2/addtolibrary/lib-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        EXPECT_TRUE(c.operation(*session, outcome));
        ASSERT_TRUE(outcome.settle());
        EXPECT_EQ(outcome.callCount(), 1);
        EXPECT_TRUE(outcome.completed) << (outcome.error ? outcome.error->description() : "");
        // Read after the outcome has settled, when this row's request is the newest in the log.
        MarketRequest request = sent(server);
        EXPECT_EQ(request.target(), c.target);
        EXPECT_EQ(request.method, "GET");
        // The token is sent as it is, with no scheme word before it. In the other rows the header
        // has to be absent, although a user is signed in and a token could have been added.
        EXPECT_EQ(request.header("authorization"),
                  c.authorized ? std::optional<std::string>("identity-token") : std::nullopt);
        // The transfer library's own "Accept" where the operation sets none.
        EXPECT_EQ(request.header("accept"), c.accept.value_or("*/*"));
    }
}

// Search text and ids never reshape a request: each value stays one value, each id one segment, and an id that
// would step along the path sends nothing.
TEST_F(MarketTest, OutsideTextStaysOneValueOrOneSegment)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // The path is compared as it arrived, still escaped, while the pairs are compared after
    // decoding. Together they show that the text was escaped on the way and is whole again at the
    // other end.
    struct Case {
        const char* name;
        Operation operation;
        std::string path;
        std::vector<std::pair<std::string, std::string>> pairs; // as python reads the query
    };
    const Case cases[] = {
        {"an ampersand and an equals sign",
         [](Session& s, Outcome& o) {
             // Unescaped, this text would end at the ampersand: query would be "a", and a
             // creator_id of "x" would filter the listing.
             return s.getAssets(0, none, none, std::string("a&creator_id=x"), Sort::Downloaded, noText, noText, {}, {},
                                {}, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets",
         {{"page", "1"}, {"query", "a&creator_id=x"}}},
        {"a hash",
         [](Session& s, Outcome& o) {
             // A bare hash would start the fragment, so the server would see a query of "C" and
             // neither the size nor the sort order.
             return s.searchAssetsWithQuery(std::string("C#"), noText, none, 10, Sort::Featured, noText, noText, {}, {},
                                            {}, 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/assets",
         {{"page", "1"}, {"query", "C#"}, {"size", "10"}, {"sort", "featured"}}},
        {"a plus and a blank",
         [](Session& s, Outcome& o) {
             // A plus in a query is read as a blank, so an unescaped "1+1 = 2" would arrive as "1
             // 1 = 2". The creator and category ids carry special characters too, to show that
             // they are escaped like the search text.
             return s.searchAssetsWithQuery(std::string("1+1 = 2"), noText, none, none, Sort::Downloaded, noText,
                                            std::string("c&d"), {}, {"x#y"}, {}, 0, nullptr, o.onDictionary(),
                                            o.onError());
         },
         "/api/v1/market/assets",
         {{"page", "1"}, {"query", "1+1 = 2"}, {"creator_id", "c&d"}, {"category_id", "x#y"}}},
        {"a path in a user id",
         [](Session& s, Outcome& o) {
             // The slash is escaped and the dots stay, so "../users" remains one segment below
             // users and does not climb out of it.
             return s.getInfoAboutUser("../users", 0, nullptr, o.onDictionary(), o.onError());
         },
         "/api/v1/market/users/..%2Fusers",
         {}},
        {"a query in an asset id",
         [](Session& s, Outcome& o) {
             // The question mark and the hash would otherwise cut the path off before "/download".
             // No type is given either, so the query stays empty.
             return s.getContentForAsset("a?b#c", noText, 0, nullptr, o.onData(), o.onError());
         },
         "/api/v1/market/assets/a%3Fb%23c/download",
         {}},
    };
    std::vector<std::string> queries;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        EXPECT_TRUE(c.operation(*session, outcome));
        ASSERT_TRUE(outcome.settle());
        MarketRequest request = sent(server);
        EXPECT_EQ(request.path, c.path);
        // Gathered in the order of the table, so one python run serves all rows and result i
        // belongs to row i. A row without a query adds an empty string, which reads back as an
        // empty list.
        queries.push_back(request.rawQuery);
    }
    nlohmann::json parsed = parsedQueries(queries, dir);
    ASSERT_TRUE(parsed.is_array());
    // Protects the indexing below: a shorter result would otherwise be read past its end.
    ASSERT_EQ(parsed.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& pair : parsed[i])
            got.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        EXPECT_EQ(got, cases[i].pairs);
    }

    // Taken before the calls that must send nothing and compared at the very end, after two calls
    // for each of the three ids and one with a broken link.
    const std::size_t before = server.requests().size();
    for (const char* id : {".", "..", ""}) {
        SCOPED_TRACE(id);
        Outcome outcome;
        // The null return says that there is no request to follow, but the failure still has to
        // arrive through the error block.
        EXPECT_FALSE(session->getInfoAboutAsset(id, 0, nullptr, outcome.onDictionary(), outcome.onError()));
        ASSERT_TRUE(outcome.settle());
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), VoruzaNetworkErrorDomain);
        EXPECT_EQ(outcome.error->code(), 0);
        // This early failure is reported on the thread that made the call, the same one on which
        // ordinary answers are delivered.
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
        Outcome second;
        // The bad id now stands in the last place of the path, behind a good one, so the check has
        // to cover more than the first id of an operation.
        EXPECT_FALSE(
            session->getCopyStatusForAsset("asset-1", id, 0, nullptr, second.onDictionary(), second.onError()));
        ASSERT_TRUE(second.settle());
        EXPECT_TRUE(second.error);
    }
    // A link an answer gave that is no URL fails at once, saying which.
    Outcome unlinked;
    // The blank in the host makes this no URL. The message quotes the link with "?" already
    // appended, so the text was extended before it was tried as a URL.
    EXPECT_FALSE(
        session->copyAssetContentForLink("http://a b", 0, nullptr, unlinked.onDictionary(), unlinked.onError()));
    ASSERT_TRUE(unlinked.settle());
    ASSERT_TRUE(unlinked.error);
    EXPECT_EQ(unlinked.error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(unlinked.error->code(), 0);
    EXPECT_EQ(detailsOf(unlinked.error), "The market link \"http://a b?\" is not a URL.");
    EXPECT_EQ(server.requests().size(), before) << "nothing was sent";
}

// How each answer ends an operation: the block called, and the error's domain, code and details.
TEST_F(MarketTest, AnswersBecomeResultsOrTheKitsErrors)
{
    // Stands for the operation a row calls. Each kind has its path in the map below and its case
    // in the switch.
    enum class Kind { Listing, Thumbnail, Copy, Add };
    // An empty details field is still compared, so a failing row without it expects an error with
    // no details. An empty description is not compared.
    struct Case {
        const char* name;
        Kind kind;
        MarketAnswer answer;
        std::string domain; // empty: the operation succeeds
        long code = 0;
        std::string details = {};
        std::string description = {};
    };
    using Body = MarketAnswer::Body;
    const std::string nonJSON = "<html>market</html>";
    // The expected domain and code for a body that is no JSON are taken from the parser itself, so
    // the table does not have to repeat the parser's numbers.
    ns::ErrorPtr parserError;
    (void)VoruzaStorageUtils::JSONObjectWithData(ns::Data(nonJSON.data(), nonJSON.size()), &parserError);
    // The table below reads from this error while it is being built, so the test has to stop here
    // if there is none.
    ASSERT_TRUE(parserError);
    // Which statuses count as success depends on the operation: a copy takes 200 and 202 but not
    // 201, while an add takes 202 and refuses 200. A missing body also differs: listing and add
    // report code 11, whereas the thumbnail reports code 2 with a message. The texts are expected
    // exactly as the session gives them, including "Get Category" for an add. A 400 ends with code
    // 0 and its body is not passed on in the description.
    const Case cases[] = {
        {"400 whatever its body", Kind::Listing, MarketAnswer::of(400, Body::Text, R"({"message": "too many"})"),
         VoruzaNetworkErrorDomain, 0, "", "status code 400"},
        {"404", Kind::Listing, MarketAnswer::of(404, Body::Text, R"({"reason": "gone"})"), VoruzaAssetErrorDomain, 2,
         "", "The market answered with status 404."},
        {"200 with an array", Kind::Listing, MarketAnswer::of(200, Body::JSONArray), VoruzaAssetErrorDomain, 2,
         "Get Assets does not return a valid JSON object."},
        {"200 without a body", Kind::Listing, MarketAnswer::of(200, Body::Absent), VoruzaAssetErrorDomain, 11},
        {"200 with no JSON", Kind::Listing, MarketAnswer::of(200, Body::NonJSON), parserError->domain(),
         parserError->code()},
        {"an image", Kind::Thumbnail, MarketAnswer::of(200), ""},
        {"an image without a body", Kind::Thumbnail, MarketAnswer::of(200, Body::Absent), VoruzaAssetErrorDomain, 2,
         "Get Thumbnail does not return a valid JSON object."},
        {"copy answered 200", Kind::Copy, MarketAnswer::of(200), ""},
        {"copy answered 202", Kind::Copy, MarketAnswer::of(202), ""},
        {"copy answered 201", Kind::Copy, MarketAnswer::of(201), VoruzaAssetErrorDomain, 2},
        {"copy answered with an array", Kind::Copy, MarketAnswer::of(202, Body::JSONArray), VoruzaAssetErrorDomain, 2,
         "Copy Asset Content does not return a valid JSON object."},
        {"add answered 202", Kind::Add, MarketAnswer::of(202), ""},
        {"add answered 200", Kind::Add, MarketAnswer::of(200), VoruzaAssetErrorDomain, 2},
        {"add answered with an array", Kind::Add, MarketAnswer::of(202, Body::JSONArray), VoruzaAssetErrorDomain, 2,
         "Get Category does not return a valid JSON object."},
        {"add answered without a body", Kind::Add, MarketAnswer::of(202, Body::Absent), VoruzaAssetErrorDomain, 11},
        // Last: a 401 leaves the service waiting for a sign-in that the double never gives.
        {"401", Kind::Listing, MarketAnswer::of(401, Body::Text, R"({"reason": "token"})"), VoruzaNetworkErrorDomain, 5,
         "", "The market did not accept the sign-in."},
    };
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // The answers are set by path alone, without the query that the operation adds.
    const std::map<Kind, std::string> paths = {{Kind::Listing, "/api/v1/market/assets"},
                                               {Kind::Thumbnail, "/api/v1/market/assets/asset-1/renditions/thumb"},
                                               {Kind::Copy, "/api/v1/market/assets/asset-1/copy"},
                                               {Kind::Add, "/api/v1/market/assets/asset-1/addtolibrary/lib-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's answer first. Rows of different kinds use different paths, so
        // it would otherwise stay in place beside the new one.
        server.clearAnswers();
        server.setAnswer(paths.at(c.kind), c.answer);
        Outcome outcome;
        switch (c.kind) {
        case Kind::Listing:
            (void)session->getAssetsForLink("/api/v1/market/assets?page=1", 0, nullptr, outcome.onDictionary(),
                                            outcome.onError());
            break;
        case Kind::Thumbnail:
            (void)session->getThumbnailForAssetWithLink(paths.at(c.kind), 0, nullptr, outcome.onData(),
                                                        outcome.onError());
            break;
        case Kind::Copy:
            (void)session->copyAssetContent("asset-1", 0, nullptr, outcome.onDictionary(), outcome.onError());
            break;
        case Kind::Add:
            (void)session->addAsset("asset-1", "lib-1", 0, nullptr, outcome.onDone(), outcome.onError());
            break;
        }
        ASSERT_TRUE(outcome.settle());
        EXPECT_EQ(outcome.callCount(), 1);
        // Results and errors alike have to come on the thread that runs this test.
        EXPECT_EQ(outcome.thread, std::this_thread::get_id());
        if (c.domain.empty()) {
            EXPECT_TRUE(outcome.completed) << (outcome.error ? outcome.error->description() : "");
            // Both accepted statuses must deliver the ticket, since it is what a caller needs to
            // ask for the state of the copy.
            if (c.kind == Kind::Copy) {
                EXPECT_EQ(outcome.dictionary ? outcome.dictionary->objectForKey("ticket").stringOr() : "",
                          "ticket-asset-1");
            }
            // Compared byte for byte with the picture the server draws for this asset, so a body
            // changed on the way would fail.
            if (c.kind == Kind::Thumbnail) {
                EXPECT_EQ(outcome.data ? outcome.data->toString() : "",
                          voruza::testing::MarketServer::png("asset-1", "thumb"));
            }
            // A successful row ends here. What follows reads the error, which it does not have.
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        EXPECT_EQ(outcome.error->code(), c.code);
        EXPECT_EQ(detailsOf(outcome.error), c.details);
        if (!c.description.empty()) {
            EXPECT_EQ(outcome.error->localizedDescription(), c.description);
        }
        // Picks the rows refused for their status, namely 404, a copy with 201 and an add with
        // 200. The rows refused for the shape of their body have code 2 as well, but they carry a
        // message in their details.
        if (c.code == 2 && c.details.empty()) {
            // Through the storage mapping: the answer's status and body go with the error.
            auto info = outcome.error->userInfo();
            ASSERT_TRUE(info);
            EXPECT_EQ(info->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), c.answer.status);
            // Just the rows with a text of their own can compare it. For the others the server
            // makes up the body.
            if (c.answer.body == Body::Text) {
                EXPECT_EQ(info->objectForKey(VoruzaNetworkResponseDataKey).stringOr(), c.answer.text);
            }
        }
    }
}

// A dropped connection fails with the kit's network code for it; a held answer completes once let go.
TEST_F(MarketTest, DroppedAndHeldAnswers)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    MarketAnswer dropped;
    dropped.dropped = true;
    server.setAnswer("/api/v1/market/assets", dropped);
    Outcome lost;
    (void)session->getAssetsForLink("/api/v1/market/assets?page=1", 0, nullptr, lost.onDictionary(), lost.onError());
    ASSERT_TRUE(lost.settle());
    ASSERT_TRUE(lost.error);
    EXPECT_EQ(lost.error->domain(), VoruzaNetworkErrorDomain) << lost.error->description();
    // The code says that the connection failed while the machine was online, which sets it apart
    // from the plain code 0 used for requests that cannot be made.
    EXPECT_EQ(lost.error->code(), VoruzaNetworkErrorNetworkErrorWhileOnline) << lost.error->description();

    MarketAnswer held;
    held.held = true;
    server.setAnswer("/api/v1/market/categories", held);
    Outcome waiting;
    (void)session->getAvailableCategoriesForCommunity(noText, VoruzaMarketSubCategories::Included, 0, nullptr,
                                                      waiting.onDictionary(), waiting.onError());
    // Makes sure the request has reached the server. Without this the count of zero below could
    // merely mean that nothing had been sent yet.
    ASSERT_TRUE(server.waitUntilHeld());
    // Runs whatever is already queued on the main loop, so a block called too early would be
    // counted by now.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(waiting.callCount(), 0);
    // Has to come before settle(), which would otherwise wait for an answer that is still being
    // held.
    server.release();
    ASSERT_TRUE(waiting.settle());
    EXPECT_TRUE(waiting.completed);
    EXPECT_EQ(waiting.callCount(), 1);
}

// An answer over its kind's bound is refused, and the error says so, with the transport's cause as its reason.
TEST_F(MarketTest, AnAnswerRefusedForItsSizeSaysWhatFailed)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    auto service = session->service();
    ASSERT_TRUE(service);
    // Kept so that the service can be given back its own limits. The change is made on the service
    // of a session that already exists, and it has to hold for the next request.
    const ns::URLSessionTransferLimits before = service->transferLimits();
    ns::URLSessionTransferLimits limits = before;
    // 1024 bytes, far less than the listing page set as the answer below. The bound for listings
    // is the one lowered, and the other limits keep their values.
    limits.maximumListingLength = 1024;
    service->setTransferLimits(limits);
    server.setAnswer("/api/v1/market/assets",
                     MarketAnswer::of(200, MarketAnswer::Body::Text, server.assetsPage(1, 45, {}, {}, {})));
    Outcome refused;
    (void)session->getAssetsForLink("/api/v1/market/assets?page=1", 0, nullptr, refused.onDictionary(),
                                    refused.onError());
    ASSERT_TRUE(refused.settle());
    // Put back before the error is examined, so that a failed ASSERT further down cannot skip it.
    service->setTransferLimits(before);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), VoruzaNetworkErrorDomain);
    // The code alone does not reveal the cause. A caller that wants to know that size was the
    // trouble has to look at the underlying error.
    EXPECT_EQ(refused.error->code(), 0);
    EXPECT_EQ(refused.error->localizedDescription(), "The market's answer was too large to take.");
    EXPECT_EQ(refused.error->localizedFailureReason(), "The resource exceeds the maximum size.");
    // Checked before it is read in the next line.
    ASSERT_TRUE(refused.error->underlyingError());
    EXPECT_EQ(refused.error->underlyingError()->code(), ns::kURLErrorDataLengthExceedsMaximum);
}

// Every block runs on the main thread, except the completions of the sub-category and term information, which run
// on the answer's thread; their errors still come on the main thread.
TEST_F(MarketTest, BlocksRunOnTheMainThreadButTwo)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // The flag is compared with whether the completion ran on a thread other than the test's own.
    struct Case {
        const char* name;
        Operation operation;
        bool onAnswerThread;
    };
    const Case cases[] = {
        {"sub-category",
         [](Session& s, Outcome& o) {
             // The sub-category comes first and its category second.
             return s.getInfoAboutSubCategory("icons_glyph", "icons", 0, nullptr, o.onDictionary(), o.onError());
         },
         true},
        {"term",
         [](Session& s, Outcome& o) { return s.getInfoAboutTerm("free", 0, nullptr, o.onDictionary(), o.onError()); },
         true},
        {"terms",
         [](Session& s, Outcome& o) {
             return s.getAvailableTermsForCommunity(noText, 0, nullptr, o.onDictionary(), o.onError());
         },
         false},
        {"user",
         [](Session& s, Outcome& o) { return s.getInfoAboutUser("u1", 0, nullptr, o.onDictionary(), o.onError()); },
         false},
        {"avatar",
         [this](Session& s, Outcome& o) {
             // The avatar is asked for by a full address, built from the server's own, which is
             // why this lambda captures the test. The rendition below is given a path and is
             // completed by the session.
             return s.getAvatarForCreator(server.url("/api/v1/market/creators/creator-1/avatar"), 0, nullptr,
                                          o.onData(), o.onError());
         },
         false},
        {"rendition",
         [](Session& s, Outcome& o) {
             return s.getRenditionForAssetWithLink("/api/v1/market/assets/asset-4/rendition?size=512", 0, nullptr,
                                                   o.onData(), o.onError());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        EXPECT_TRUE(c.operation(*session, outcome));
        ASSERT_TRUE(outcome.settle());
        EXPECT_TRUE(outcome.completed);
        EXPECT_EQ(outcome.callCount(), 1);
        // Holds in both directions: the first two rows fail if their completion is moved to the
        // main thread, and the other four fail if theirs leaves it.
        EXPECT_EQ(outcome.thread != std::this_thread::get_id(), c.onAnswerThread);
    }
    // Set after the loop, because the "term" row asks for the same path and needs the server's
    // ordinary answer.
    server.setAnswer("/api/v1/market/terms/free", MarketAnswer::of(200, MarketAnswer::Body::JSONArray));
    Outcome failed;
    (void)session->getInfoAboutTerm("free", 0, nullptr, failed.onDictionary(), failed.onError());
    ASSERT_TRUE(failed.settle());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(detailsOf(failed.error), "Get Term does not return a valid JSON object.");
    // The same operation whose completion ran elsewhere in the loop now reports its error on the
    // main thread. Code that handles both blocks cannot assume one thread for them.
    EXPECT_EQ(failed.thread, std::this_thread::get_id());
}

// A download into a file streams the body to the path; a failure names the path; a cancel mid-body is a
// cancellation.
TEST_F(MarketTest, ContentIntoAFile)
{
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // 20 MiB, large enough that the body arrives in many pieces and the file has to be put
    // together in the right order.
    std::string big(20 * 1024 * 1024, '\0');
    // A fixed start gives the same bytes in each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (char& c : big) {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. The
        // top byte is used because the low bits of such a sequence repeat after a short period.
        // The first step gives 3554416254, whose top byte is 211.
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    server.setContent("asset-7", big);
    const std::string served = dir + "/served.bin";
    // A second copy on disk to compare with. The temporary stream closes at the end of the
    // statement, so the file is complete when it is summed.
    std::ofstream(served, std::ios::binary).write(big.data(), std::streamsize(big.size()));
    // The server and the file have their content by now, so the text in memory is no longer
    // needed.
    big.clear();
    const std::string path = dir + "/asset-7.bin";
    Outcome whole;
    EXPECT_TRUE(session->contentForAsset("asset-7", path, std::string("application/octet-stream"), 0, nullptr,
                                         whole.onDone(), whole.onError()));
    ASSERT_TRUE(whole.settle());
    EXPECT_TRUE(whole.completed) << (whole.error ? whole.error->description() : "");
    // Two sums are printed, one per file. After the names are cut off, uniq joins equal
    // neighbours, so the count is 1 for equal files and 2 for different ones. Comparing sums also
    // keeps 20 MiB of bytes out of a failure message.
    const std::string sums = ns::testing::run("sha256sum " + ns::testing::shellQuoted(served) + " " +
                                              ns::testing::shellQuoted(path) + " | cut -d' ' -f1 | uniq | wc -l");
    EXPECT_EQ(sums, "1\n") << "the file holds what the server sent";

    server.setAnswer("/api/v1/market/assets/asset-8/download",
                     MarketAnswer::of(404, MarketAnswer::Body::Text, R"({"reason":"gone"})"));
    Outcome missing;
    (void)session->contentForAsset("asset-8", dir + "/asset-8.bin", noText, 0, nullptr, missing.onDone(),
                                   missing.onError());
    ASSERT_TRUE(missing.settle());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(missing.error->code(), 2);
    // The path is added to the error beside the status, so a caller with several downloads can
    // tell which file was not written.
    EXPECT_EQ(missing.error->userInfo()->objectForKey(VoruzaErrorPathKey).stringOr(), dir + "/asset-8.bin");
    EXPECT_EQ(missing.error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 404);

    MarketAnswer stalls;
    // The server begins the body and then stops, so the cancel below falls into a running transfer
    // and not before its start.
    stalls.heldMidBody = true;
    server.setContent("asset-9", std::string(4 * 1024 * 1024, 'x'));
    server.setAnswer("/api/v1/market/assets/asset-9/download", stalls);
    Outcome cancelled;
    // The request is kept, unlike in the call above, because its progress object is what cancels
    // it.
    auto request = session->contentForAsset("asset-9", dir + "/asset-9.bin", noText, 0, nullptr, cancelled.onDone(),
                                            cancelled.onError());
    ASSERT_TRUE(request);
    // Without this wait the cancel could come before a byte of the body had been sent.
    ASSERT_TRUE(server.waitUntilHeld());
    request->progress()->cancel();
    // Settles while the server is still holding the rest: a cancel must not need the other side to
    // go on. The server is released afterwards.
    ASSERT_TRUE(cancelled.settle());
    server.release();
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->domain(), VoruzaNetworkErrorDomain) << cancelled.error->description();
    // These operations have no block for a cancellation. It arrives as an error, and this code is
    // how a caller tells it from a failure.
    EXPECT_EQ(cancelled.error->code(), VoruzaNetworkErrorCancelled);
    EXPECT_EQ(cancelled.callCount(), 1);
}

// The server's images tell items and kinds apart by colour and size, as libpng reads them back.
TEST_F(MarketTest, ImagesArriveAsTheServerDrewThem)
{
    using voruza::testing::MarketServer;
    auto session = Session::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    // The id and kind are used three times: for the file's name, for the expected size and, with
    // the id alone, for the expected colour.
    struct Case {
        std::string id;
        std::string kind;
        Operation operation;
    };
    const Case cases[] = {
        {"asset-1", "thumb",
         [](Session& s, Outcome& o) {
             return s.getThumbnailForAssetWithLink("/api/v1/market/assets/asset-1/renditions/thumb", 0, nullptr,
                                                   o.onData(), o.onError());
         }},
        {"asset-2", "thumb",
         [](Session& s, Outcome& o) {
             // The width of 64 is sent but has no part in the expected size, which follows from
             // the id and kind.
             return s.getThumbnailForAsset("/api/v1/market/assets/asset-2/renditions/thumb",
                                           VoruzaMarketRenditionDimension::Width, 64, 0, nullptr, o.onData(),
                                           o.onError());
         }},
        {"asset-1", "preview",
         [](Session& s, Outcome& o) {
             return s.getPreviewForAssetWithLink("/api/v1/market/assets/asset-1/preview", 0, nullptr, o.onData(),
                                                 o.onError());
         }},
        {"creator-2", "avatar",
         [this](Session& s, Outcome& o) {
             return s.getAvatarForCreator(server.url("/api/v1/market/creators/creator-2/avatar"), 0, nullptr,
                                          o.onData(), o.onError());
         }},
    };
    // If this variable is set, the pictures are written to that directory and can be looked at
    // after the run. Otherwise they go to the test's own.
    const char* pngDir = std::getenv("PELLOC_TEST_PNG_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.kind);
        Outcome outcome;
        (void)c.operation(*session, outcome);
        ASSERT_TRUE(outcome.settle());
        ASSERT_TRUE(outcome.data);
        // For the first row this is "market_asset-1_thumb.png". Id and kind are both in the name,
        // because asset-1 occurs with two kinds and would overwrite its own file.
        const std::string path = (pngDir ? std::string(pngDir) : dir) + "/market_" + c.id + "_" + c.kind + ".png";
        ASSERT_TRUE(outcome.data->writeToFile(path, true));
        auto pixels = cg::testing::PngPixels::read(path);
        const auto size = MarketServer::sizeOf(c.id, c.kind);
        EXPECT_EQ(pixels.width, size.first);
        EXPECT_EQ(pixels.height, size.second);
        const auto colour = MarketServer::colourOf(c.id);
        // Stops the test before the centre pixel is read from a picture that could not be loaded.
        ASSERT_FALSE(pixels.rgba.empty());
        // The centre is compared with the item's colour at full opacity. The size checks above
        // tell the kinds apart, and this one tells the items apart.
        EXPECT_EQ(pixels.at(pixels.width / 2, pixels.height / 2),
                  (std::array<int, 4>{colour[0], colour[1], colour[2], 255}));
    }
    // Without this difference the colour check would pass even if two assets had been mixed up.
    EXPECT_NE(MarketServer::colourOf("asset-1"), MarketServer::colourOf("asset-2"));
}

// Data of length zero is data; only an answer without a body fails.
TEST(MarketAnswers, ZeroLengthDataIsData)
{
    // The answer is built by hand and given straight to the rule, so this test needs neither a
    // server nor a session.
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(200);
    // A body that is present and empty, in contrast to the nullopt set further down, which stands
    // for no body at all.
    response->setData(ns::Data());
    // A rule joins the statuses an operation accepts with the message for an answer that has the
    // wrong form.
    const Session::AnswerRule rule{{200}, "Get Preview does not return a valid JSON object."};
    ns::ErrorPtr error;
    auto data = Session::dataAnswer(response, rule, &error);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->empty());
    EXPECT_FALSE(error);
    // The response is otherwise the same and its status is still 200, so the missing body alone
    // turns the success into a failure.
    response->setData(std::nullopt);
    EXPECT_FALSE(Session::dataAnswer(response, rule, &error));
    ASSERT_TRUE(error);
    // The rule's message ends up in the error's details, where the tests above find the text of
    // their own operation.
    EXPECT_EQ(detailsOf(error), rule.message);
}
