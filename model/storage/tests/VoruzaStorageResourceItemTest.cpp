#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace voruza_storage_resource_item_test {

namespace {

std::string details(const ns::ErrorPtr& error)
{
    return error ? error->userInfo()->objectForKey(VoruzaErrorDetailsStringKey).stringOr() : std::string();
}

ns::DictionaryPtr json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    return value ? value->dictionary() : nullptr;
}

std::set<std::string> pairs(const std::string& query)
{
    std::set<std::string> out;
    std::stringstream stream(query);
    for (std::string pair; std::getline(stream, pair, '&');)
        out.insert(pair);
    return out;
}

std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

TEST(VoruzaStorageResourceItemTest, ResourceFromHrefIsNamedByItsLastComponentUnescaped)
{
    struct Case {
        const char* href;
        const char* name;
    } cases[] = {
        {"/assets/projects/7A3C-01", "7A3C-01"},
        {"assets/voruzapelloc/My%20Page/", "My Page"},
        {"/assets/projects/100%", "100%"}, // a broken escape stays as written
    };
    for (const auto& c : cases) {
        auto resource = VoruzaStorageResourceItem::resourceFromHref(c.href);
        EXPECT_EQ(resource->href(), std::string(c.href));
        EXPECT_EQ(resource->name(), std::string(c.name)) << c.href;
        EXPECT_FALSE(resource->etag());
        EXPECT_FALSE(resource->isCollection());
        EXPECT_TRUE(resource->isRenderable());
    }
    auto asset = VoruzaStorageResourceItem::resourceFromAssetName("My Page", "voruzapelloc");
    EXPECT_EQ(asset->href(), std::string("assets/voruzapelloc/My%20Page"));
    EXPECT_EQ(asset->name(), std::string("My Page"));
    auto escaped = VoruzaStorageResourceItem::resourceFromAssetName("a%20b", "g");
    EXPECT_EQ(escaped->name(), std::string("a b"));
    EXPECT_EQ(escaped->href(), std::string("assets/g/a%2520b"));
    EXPECT_FALSE(VoruzaStorageResourceItem::resourceFromAssetName("100%", "g")->name());
}

TEST(VoruzaStorageResourceItemTest, AssetNamesTheServiceRefuses)
{
    const std::pair<std::string, bool> names[] = {
        {"a:b", false},
        {"a/b", false},
        {"a\\b", false},
        {"a|b", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"x.", false},
        {"x ", false},
        {"a\tb", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"x.\nsecond line", false}, // the end of any line
        {"", true},
        {"x.y", true},
        {".x", true},
        {"Été", true},
        {std::string(10000, 'n'), true},
        {"日本 語", true},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(VoruzaStorageResourceItem::validAssetName(name), valid) << name.substr(0, 20);
}

TEST(VoruzaStorageResourceItemTest, EscapingKeepsUnicodeLettersAndDigits)
{
    const std::pair<const char*, const char*> cases[] = {
        {"A-z_0.9~", "A-z_0.9~"},
        {"a/b", "a%2Fb"},
        {"100%", "100%25"},
        {"\xE6\x97\xA5", "%E6%97%A5"}, // U+65E5, a letter of neither case
        {"My Page 1.png", "My%20Page%201.png"},
        {"\xC3\xA9\xC3\x9C", "\xC3\xA9\xC3\x9C"}, // precomposed é Ü
        {"e\xCC\x81", "e%CC%81"},                 // a combining accent
        {"a+b", "a%2Bb"},
        {"\xFF", "%FF"}, // a stray byte
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"...", "..."},
    };
    for (const auto& [name, escaped] : cases)
        EXPECT_EQ(VoruzaStorageResourceItem::escapeAssetName(std::string(name)), std::string(escaped)) << name;
    EXPECT_FALSE(VoruzaStorageResourceItem::escapeAssetName(std::nullopt));
}

// Python's own Unicode database decides which code points are upper-case, lower-case letters or decimal
// digits; code points it does not know yet are left out, since our ICU may be a version ahead.
TEST(VoruzaStorageResourceItemTest, EscapingAgreesWithPythonsUnicodeCategories)
{
    kittest::TempDir dir;
    int status = 0;
    const std::string out = kittest::python(dir, R"(
import random, unicodedata
random.seed(39)
n = 0
while n < 2000:
    c = random.choice([random.randrange(0x20, 0x3000), random.randrange(0x3000, 0x30000)])
    if 0xD800 <= c <= 0xDFFF or unicodedata.category(chr(c)) == 'Cn':
        continue
    keep = unicodedata.category(chr(c)) in ('Lu', 'Ll', 'Nd') or chr(c) in '-._~'
    print(c, int(keep))
    n += 1
)",
                                            &status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    int compared = 0;
    for (long code, keep; lines >> code >> keep; ++compared) {
        const std::string c = utf8(char32_t(code));
        const std::string escaped = *VoruzaStorageResourceItem::escapeAssetName(c);
        EXPECT_EQ(escaped == c, keep == 1) << "U+" << std::hex << code;
    }
    EXPECT_EQ(compared, 2000);
}

TEST(VoruzaStorageResourceItemTest, FileEntriesFillTheirFieldsAndKeepTheRestAsMetadata)
{
    auto file = VoruzaStorageResourceItem::resourceFromHref("files/a.png");
    ns::ErrorPtr error;
    EXPECT_TRUE(file->updateFromCollectionDictionary(
        json(R"({"type":"image/png","etag":"e1","size":12,"md5":"m","id":"i1","created":"c","modified":"m1",
                 "renderable":false,"width":null,"height":7,"x-foo":"bar"})"),
        &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(file->name(), std::string("a.png")) << "the name from the href counts";
    EXPECT_EQ(file->type(), std::string("image/png"));
    EXPECT_EQ(file->etag(), std::string("e1"));
    EXPECT_EQ(file->length(), ns::Value(12));
    EXPECT_EQ(file->internalID(), std::string("i1"));
    EXPECT_FALSE(file->isRenderable());
    auto metadata = file->optionalMetadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->objectForKey("pages"), ns::Value(1));
    EXPECT_EQ(metadata->objectForKey("width"), ns::Value(0));
    EXPECT_EQ(metadata->objectForKey("height"), ns::Value(7));
    EXPECT_EQ(metadata->objectForKey("x-foo"), ns::Value("bar"));
    EXPECT_EQ(metadata->count(), 4u);

    // The first missing field fails, after the others were applied; members of the wrong kind are absent.
    const std::pair<const char*, const char*> failures[] = {
        {R"({"type":"t","modified":"m"})", "Item doesn't have a name."},
        {R"({"name":7,"type":"t","modified":"m"})", "Item doesn't have a name."},
        {R"({"name":"n","modified":"m"})", "Item doesn't have a type."},
        {R"({"name":"n","type":"t","modified":["m"]})", "Item doesn't have a modified time."},
    };
    for (const auto& [entry, text] : failures) {
        auto item = VoruzaStorageResourceItem::create();
        ns::ErrorPtr e;
        EXPECT_FALSE(item->updateFromCollectionDictionary(json(entry), &e)) << entry;
        ASSERT_TRUE(e) << entry;
        EXPECT_EQ(e->domain(), VoruzaAssetErrorDomain);
        EXPECT_EQ(e->code(), 2);
        EXPECT_EQ(details(e), text);
    }
    auto partial = VoruzaStorageResourceItem::create();
    EXPECT_FALSE(partial->updateFromCollectionDictionary(json(R"({"name":"n","etag":"e","size":"12"})"), nullptr))
        << "a partial entry is a failed update that keeps what it applied";
    EXPECT_EQ(partial->etag(), std::string("e"));
    EXPECT_TRUE(partial->length().isNull());
}

TEST(VoruzaStorageResourceItemTest, FilesFromLocalContentAndJSON)
{
    kittest::TempDir dir;
    const std::string path = dir.write("a.txt", "hello");
    auto file = VoruzaStorageResourceItem::resourceWithContentsOfFile(path, std::string("text/plain"), nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->data()->toString(), "hello");
    EXPECT_EQ(file->path(), path);
    EXPECT_EQ(file->type(), std::string("text/plain"));
    ns::ErrorPtr untouched;
    EXPECT_FALSE(VoruzaStorageResourceItem::resourceWithContentsOfFile(dir / "none", std::nullopt, &untouched));
    EXPECT_FALSE(untouched);

    auto object = ns::Dictionary::create({{"a", ns::Value(ns::Array::create({ns::Value(1), ns::Value("x")}))}});
    auto jsonFile = VoruzaStorageResourceItem::resourceWithJSONData(ns::Value(object), nullptr);
    ASSERT_TRUE(jsonFile);
    EXPECT_EQ(jsonFile->data()->toString(), R"({"a":[1,"x"]})");
    ns::ErrorPtr error;
    auto bad = ns::Dictionary::create({{"d", ns::Value(ns::Data::fromString("x"))}});
    EXPECT_FALSE(VoruzaStorageResourceItem::resourceWithJSONData(ns::Value(bad), &error));
    EXPECT_TRUE(error);
}

TEST(VoruzaStorageResourceCollectionTest, ListingQueryPairsAndPagingState)
{
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/");
    EXPECT_EQ(directory->type(), std::string("application/vnd.voruza.directory+json"));
    EXPECT_TRUE(directory->isCollection());
    EXPECT_TRUE(directory->isComplete());
    EXPECT_EQ(pairs(directory->percentEncodedQuery()), (std::set<std::string>{"order=asc", "orderby=name"}));

    directory->setLimit(20);
    directory->setOrder(1);
    directory->setOrderBy(1);
    directory->setFilterByType(std::string("image/png"));
    directory->setStartIndex(std::string("abc"));
    EXPECT_EQ(pairs(directory->percentEncodedQuery()),
              (std::set<std::string>{"start=abc", "limit=20", "order=desc", "orderby=modified", "type=image/png"}));
    directory->setOrder(5);
    directory->setOrderBy(5);
    EXPECT_EQ(pairs(directory->percentEncodedQuery()), (std::set<std::string>{"limit=20", "type=image/png"}));
    // The query's own set keeps "+", "&" and "=" in a value.
    directory->setFilterByType(std::string("a+b&c=d é"));
    EXPECT_EQ(pairs(directory->percentEncodedQuery()), (std::set<std::string>{"limit=20", "type=a+b", "c=d%20%C3%A9"}));

    // The same order keeps the paging position; a new one restarts it.
    directory->setNextStartIndex(std::string("n2"));
    directory->setStartIndex(std::string("n1"));
    directory->setOrder(5);
    EXPECT_EQ(directory->startIndex(), std::string("n1"));
    EXPECT_FALSE(directory->isComplete());
    directory->setOrder(0);
    EXPECT_FALSE(directory->startIndex());
    EXPECT_TRUE(directory->isComplete());
    EXPECT_EQ(directory->percentEncodedQuery().find("start="), std::string::npos);
    // A new limit only rebuilds the query.
    directory->setStartIndex(std::string("s"));
    directory->setNextStartIndex(std::string("t"));
    directory->setLimit(5);
    EXPECT_EQ(directory->startIndex(), std::string("s"));
    EXPECT_TRUE(pairs(directory->percentEncodedQuery()).count("limit=5"));
}

TEST(VoruzaStorageResourceCollectionTest, ListingsReadNestedDirectoriesAndFiles)
{
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/");
    ns::ErrorPtr error;
    EXPECT_TRUE(directory->updateFromData(ns::Data::fromString(R"({"id":"d1","name":"files","etag":"e","modified":"m",
        "collaboration":"Outgoing","children":[
          {"name":"Sub","type":"application/vnd.voruza.directory+json","etag":"se","modified":"m",
           "children":[{"name":"deep.txt","type":"text/plain","modified":"m"}]},
          {"name":"a b.png","type":"image/png","modified":"m","size":3}]})"),
                                          false, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(directory->internalID(), std::string("d1"));
    EXPECT_EQ(directory->collaboration(), 1);
    auto children = directory->children();
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 2u);
    auto sub = std::dynamic_pointer_cast<VoruzaStorageResourceCollection>(children->at(0));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->href(), std::string("files/Sub/"));
    ASSERT_TRUE(sub->children());
    EXPECT_EQ(sub->children()->at(0)->href(), std::string("files/Sub/deep.txt"));
    auto file = std::dynamic_pointer_cast<VoruzaStorageResourceItem>(children->at(1));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->href(), std::string("files/a%20b.png"));
    EXPECT_EQ(file->name(), std::string("a b.png"));
    EXPECT_EQ(file->optionalMetadata()->objectForKey("pages"), ns::Value(1));

    // Collaboration: incoming, unknown text keeps, absent and wrong kind clear.
    const std::pair<const char*, std::int64_t> collaborations[] = {{R"("collaboration":"INCOMING",)", 2},
                                                                   {R"("collaboration":"sideways",)", 2},
                                                                   {"", 0},
                                                                   {R"("collaboration":1,)", 0}};
    for (const auto& [member, expected] : collaborations) {
        EXPECT_TRUE(directory->updateFromData(
            ns::Data::fromString(std::string("{") + member + R"("name":"n","etag":"e","modified":"m"})"), false,
            nullptr));
        EXPECT_EQ(directory->collaboration(), expected) << member;
    }
}

TEST(VoruzaStorageResourceCollectionTest, PagesAppendOrReplaceAndAMissingListClears)
{
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("assets/g/");
    const auto page = [](const char* names) {
        std::string body = R"({"name":"g","etag":"e","modified":"m","children":[)";
        for (const char* c = names; *c; ++c)
            body += std::string(c == names ? "" : ",") + R"({"name":")" + *c + R"(","type":"t","modified":"m"})";
        return ns::Data::fromString(body + "]}");
    };
    const auto names = [&] {
        std::string out;
        if (auto children = directory->children())
            for (const auto& child : *children)
                out += *child->name();
        return out;
    };
    EXPECT_TRUE(directory->updateFromData(page("ab"), true, nullptr)) << "nothing listed yet: append sets";
    EXPECT_EQ(names(), "ab");
    EXPECT_TRUE(directory->updateFromData(page("cd"), true, nullptr));
    EXPECT_EQ(names(), "abcd");
    EXPECT_TRUE(directory->updateFromData(page("e"), false, nullptr));
    EXPECT_EQ(names(), "e");
    EXPECT_TRUE(
        directory->updateFromData(ns::Data::fromString(R"({"name":"g","etag":"e","modified":"m"})"), true, nullptr));
    EXPECT_FALSE(directory->children());

    // A failing child stops the reading; what came before it stays.
    EXPECT_TRUE(directory->updateFromData(page("xy"), false, nullptr));
    ns::ErrorPtr error;
    EXPECT_FALSE(directory->updateFromData(ns::Data::fromString(R"({"name":"g","etag":"e2","modified":"m","children":[
            {"name":"p","type":"t","modified":"m"},{"type":"t","modified":"m"},{"name":"q","type":"t","modified":"m"}]})"),
                                           true, &error));
    EXPECT_EQ(details(error), "Item doesn't have a name.");
    EXPECT_EQ(names(), "xyp");
    EXPECT_EQ(directory->etag(), std::string("e2"));
}

TEST(VoruzaStorageResourceCollectionTest, UnreadableListings)
{
    struct Case {
        std::optional<std::string> body;
        long code;
        const char* details; // nullptr: the parser's own error
    } cases[] = {
        {std::nullopt, 11, ""},
        {std::string("[1]"), 2, "Parsed collection data is not of type dictionary."},
        {std::string("{"), -1, nullptr},
        {std::string(R"({"etag":"e","modified":"m","children":[]})"), 2, "Collection doesn't have a name."},
        {std::string(R"({"name":"n","modified":"m"})"), 2, "Collection doesn't have an etag."},
        {std::string(R"({"name":"n","etag":"e"})"), 2, "Collection doesn't have a modified time."},
        {std::string(R"({"name":"n","etag":"e","modified":"m","children":["x"]})"), 2, "Item doesn't have a name."},
        {std::string(R"({"name":"n","etag":"e","modified":"m","children":[{"name":"","type":"t","modified":"m"}]})"), 2,
         "Item doesn't have a name."},
        {std::string(R"({"name":"n","etag":"e","modified":"m","children":[
            {"type":"application/vnd.voruza.directory+json"}]})"),
         2, "Collection doesn't have a name."},
        {std::string(R"({"name":"n","etag":"e","modified":"m","children":[
            {"name":"s","type":"application/vnd.voruza.directory+json","modified":"m"}]})"),
         2, "Collection doesn't have an etag."},
    };
    for (const auto& c : cases) {
        auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/");
        directory->setChildren(std::make_shared<VoruzaStorageResourceCollection::Children>(
            VoruzaStorageResourceCollection::Children{VoruzaStorageResourceItem::create()}));
        ns::ErrorPtr error;
        std::optional<ns::Data> data;
        if (c.body)
            data = ns::Data::fromString(*c.body);
        EXPECT_FALSE(directory->updateFromData(data, false, &error)) << c.body.value_or("(none)");
        ASSERT_TRUE(error);
        if (c.details) {
            EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
            EXPECT_EQ(error->code(), c.code);
            EXPECT_EQ(details(error), c.details);
        } else {
            EXPECT_NE(error->domain(), VoruzaAssetErrorDomain);
        }
    }
}

TEST(VoruzaStorageResourceTest, EqualityAndCopies)
{
    auto file = VoruzaStorageResourceItem::resourceFromHref("files/x/");
    auto same = VoruzaStorageResourceItem::resourceFromHref("files/x/");
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("files/x/");
    auto base = VoruzaStorageResource::create();
    base->setHref(std::string("files/x/"));
    EXPECT_TRUE(file->isEqual(*same));
    EXPECT_EQ(file->hash(), same->hash());
    EXPECT_FALSE(file->isEqual(*directory));
    EXPECT_FALSE(directory->isEqual(*file));
    EXPECT_TRUE(base->isEqual(*file)) << "a file is a kind of resource";
    EXPECT_FALSE(file->isEqual(*base));
    auto a = VoruzaStorageResourceItem::create(), b = VoruzaStorageResourceItem::create();
    EXPECT_FALSE(a->isEqual(*b));
    EXPECT_TRUE(a->isEqual(*a));

    directory->setInternalID(std::string("id"));
    directory->setEtag(std::string("e"));
    directory->setFilterByType(std::string("image/png"));
    directory->setNextStartIndex(std::string("n"));
    directory->setChildren(
        std::make_shared<VoruzaStorageResourceCollection::Children>(VoruzaStorageResourceCollection::Children{file}));
    auto copy = std::dynamic_pointer_cast<VoruzaStorageResourceCollection>(directory->copy());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->internalID());
    EXPECT_EQ(copy->etag(), std::string("e"));
    EXPECT_EQ(copy->nextStartIndex(), std::string("n"));
    EXPECT_FALSE(copy->filterByType());
    ASSERT_EQ(copy->children()->size(), 1u);
    EXPECT_NE(copy->children()->at(0), file);
    EXPECT_TRUE(copy->children()->at(0)->isEqual(*file));
    file->setInternalID(std::string("f"));
    file->setData(ns::Data::fromString("x"));
    auto fileCopy = std::dynamic_pointer_cast<VoruzaStorageResourceItem>(file->copy());
    ASSERT_TRUE(fileCopy);
    EXPECT_FALSE(fileCopy->internalID());
    EXPECT_EQ(fileCopy->data()->toString(), "x");
    EXPECT_NE(file->description().find("unknown"), std::string::npos);
}

} // namespace voruza_storage_resource_item_test
