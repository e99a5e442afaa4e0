/*
 * Exercises saving, fetching, relations, schema checks and threading against a real SQLite file in
 * a temporary directory. Tests change objects through one context, check what it answers, save,
 * and then look at the file in one of two independent ways: with sql(), which runs the sqlite3
 * command in another process, or through a second context from open(), which shares no objects
 * with the first. The sqlite3 command therefore has to be installed.
 */
#include "platform/data/ManagedObjectContext.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include "platform/foundation/testing/RemoveTree.h"

using namespace ns;

namespace {

using ns::testing::run;

// Each call builds a separate but equal model, so a store made with one is accepted by the next;
// only version makes them differ. rank is mandatory and has no default, which the failed-save test
// relies on.
std::shared_ptr<ManagedObjectModel> makeModel(std::int64_t version = 1)
{
    auto model = ManagedObjectModel::create(version);
    auto& item = model->addEntity("Item");
    item.addAttribute({"name", AttributeType::String, false, true, {}});
    item.addAttribute("rank", AttributeType::Integer);
    item.addAttribute({"flag", AttributeType::Boolean, false, false, Value(false)});
    item.addAttribute("stamp", AttributeType::Date, true);
    item.addAttribute("note", AttributeType::String, true);
    item.addToOne("owner", "Item", "members");
    item.addToMany("members", "Item", "owner");
    return model;
}

// path stays the same for the whole test, so each open() reaches the same file. The directory name
// holds the process id and the test name, which keeps parallel runs apart.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir =
            std::filesystem::temp_directory_path() / ("pelloc-data-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        (void)ns::testing::removeTree(dir);
        std::filesystem::create_directories(dir);
        path = (dir / "store.sqlite").string();
    }
    void TearDown() override { (void)ns::testing::removeTree(dir); }

    // Makes a new coordinator each time, so nothing cached in an earlier context can answer for
    // the file. EXPECT_TRUE is used since gtest's ASSERT macros need a function returning void.
    ManagedObjectContextPtr open(std::shared_ptr<ManagedObjectModel> model = makeModel())
    {
        auto coordinator = PersistentStoreCoordinator::create(model);
        ErrorPtr error;
        EXPECT_TRUE(coordinator->addSQLiteStoreAtPath(path, &error)) << (error ? error->description() : "");
        return ManagedObjectContext::create(coordinator);
    }
    ManagedObjectPtr add(ManagedObjectContext& context, const std::string& name, int rank, bool flag = false)
    {
        auto o = context.insertNewObjectForEntityForName("Item");
        o->setValue(name, "name");
        o->setValue(rank, "rank");
        o->setValue(flag, "flag");
        return o;
    }
    // Sorted, so that the order of the fetch does not matter. A failed fetch is reported by the
    // expectation and then counts as an empty result.
    std::vector<std::string> names(ManagedObjectContext& context, PredicatePtr predicate)
    {
        auto found = context.executeFetchRequest({"Item", std::move(predicate)});
        EXPECT_TRUE(found);
        std::vector<std::string> out;
        for (auto& o : found.value_or(std::vector<ManagedObjectPtr>{}))
            out.push_back(o->valueForKey("name").stringOr());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The query stands inside double quotes for the shell, so it may hold single quotes but not
    // double quotes, dollar signs or backticks. Rows come back one per line with columns joined by
    // a bar, and only committed data is seen.
    std::string sql(const std::string& query) { return run("sqlite3 '" + path + "' \"" + query + "\""); }

    std::filesystem::path dir;
    std::string path;
};

} // namespace

TEST_F(DataTest, TablesAreNamedAfterEntitiesInWALMode)
{
    auto context = open();
    add(*context, "a", 1);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(sql("PRAGMA journal_mode;"), "wal\n");
    auto schema = sql(".schema Item");
    for (auto column : {"\"name\" TEXT", "\"rank\" INTEGER", "\"flag\" INTEGER", "\"stamp\" REAL", "\"owner\" INTEGER"})
        EXPECT_NE(schema.find(column), std::string::npos) << column << " in " << schema;
    EXPECT_EQ(schema.find("members"), std::string::npos);
    // The Boolean false is stored as 0; the last 1 says that stamp, never set, is NULL.
    EXPECT_EQ(sql("SELECT name, rank, flag, stamp IS NULL FROM Item;"), "a|1|0|1\n");
}

// Every predicate gives the same answer before the save (from memory) and after it (from SQL).
TEST_F(DataTest, PredicatesAgreeBeforeAndAfterSave)
{
    auto context = open();
    add(*context, "a", 1, true);
    add(*context, "b", 2);
    auto c = add(*context, "c", 3, true);
    c->setValue(Date::dateWithTimeIntervalSince1970(100), "stamp");
    add(*context, "it's", 4)->setValue("x", "note");
    // Some cases differ from plain SQL. There note <> 'x' is NULL, not true, for rows without a
    // note, yet a, b and c are expected. Comparing the INTEGER column rank with the text 3 would
    // convert it and find c and it's, yet a value of the wrong type must match nothing. The string
    // with a quote and OR 1=1 is ordinary text: equal finds no row and notEqual finds all four.
    struct Case {
        PredicatePtr predicate;
        std::vector<std::string> expected;
    } cases[] = {
        {Predicate::equal("name", "b"), {"b"}},
        {Predicate::equal("rank", 3), {"c"}},
        {Predicate::equal("flag", true), {"a", "c"}},
        {Predicate::equal("stamp", Date::dateWithTimeIntervalSince1970(100)), {"c"}},
        {Predicate::equal("note", nullptr), {"a", "b", "c"}},
        {Predicate::equal("name", "it's"), {"it's"}},
        {Predicate::equal("name", "x' OR 1=1 --"), {}},
        {Predicate::equal("name", 7), {}},
        {Predicate::in("name", {"a", "c", "zz"}), {"a", "c"}},
        {Predicate::in("rank", {}), {}},
        {Predicate::isTrue("flag"), {"a", "c"}},
        {Predicate::present("stamp"), {"c"}},
        {Predicate::present("owner"), {}},
        {Predicate::andPredicate({Predicate::isTrue("flag"), Predicate::in("rank", {1, 2})}), {"a"}},
        {Predicate::orPredicate({Predicate::equal("name", "b"), Predicate::present("note")}), {"b", "it's"}},
        {Predicate::greaterOrEqual("rank", 3), {"c", "it's"}},
        {Predicate::less("rank", 2), {"a"}},
        {Predicate::notEqual("rank", 2), {"a", "c", "it's"}},
        {Predicate::notEqual("note", nullptr), {"it's"}},
        {Predicate::notEqual("note", "x"), {"a", "b", "c"}},
        {Predicate::greaterOrEqual("stamp", Date::dateWithTimeIntervalSince1970(50)), {"c"}},
        {Predicate::less("stamp", Date::dateWithTimeIntervalSince1970(500)), {"c"}},
        {Predicate::less("name", "b"), {"a"}},
        {Predicate::notEqual("name", "x' OR 1=1 --"), {"a", "b", "c", "it's"}},
        {Predicate::greaterOrEqual("rank", "3"), {}},
        {nullptr, {"a", "b", "c", "it's"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(names(*context, c.predicate), c.expected) << "unsaved";
    ASSERT_TRUE(context->save());
    // The second context has no objects in memory, so here the answers have to come from SQL.
    auto fresh = open();
    for (auto& c : cases)
        EXPECT_EQ(names(*fresh, c.predicate), c.expected) << "saved";
}

TEST_F(DataTest, UnsavedChangesAndDeletionsAreSeenAndSavedTogether)
{
    auto context = open();
    add(*context, "a", 1);
    auto b = add(*context, "b", 2);
    ASSERT_TRUE(context->save());
    b->setValue(20, "rank");
    context->deleteObject(context->executeFetchRequest({"Item", Predicate::equal("name", "a")})->front());
    add(*context, "c", 3);
    EXPECT_EQ(names(*context, Predicate::equal("rank", 20)), std::vector<std::string>{"b"});
    // In the file b still has rank 2, so the SQL alone would find it; the pending value 20 has to
    // win.
    EXPECT_EQ(names(*context, Predicate::equal("rank", 2)), std::vector<std::string>{});
    EXPECT_EQ(names(*context, nullptr), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(sql("SELECT name, rank FROM Item ORDER BY name;"), "a|1\nb|2\n");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(sql("SELECT name, rank FROM Item ORDER BY name;"), "b|20\nc|3\n");
    EXPECT_FALSE(context->hasChanges());
}

// Compares pointers: two different predicates that reach the same row must give the same object,
// or edits made through one would be missed through the other.
TEST_F(DataTest, OneObjectPerRow)
{
    auto context = open();
    add(*context, "a", 1);
    ASSERT_TRUE(context->save());
    auto first = context->executeFetchRequest({"Item", Predicate::equal("name", "a")});
    auto second = context->executeFetchRequest({"Item", Predicate::in("rank", {1})});
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->front(), second->front());
}

TEST_F(DataTest, RelationsStayInStepOnBothSides)
{
    auto context = open();
    auto a = add(*context, "A", 0);
    auto b = add(*context, "B", 0);
    auto x = add(*context, "x", 1);
    auto y = add(*context, "y", 2);
    a->setObjects({x, y}, "members");
    EXPECT_EQ(x->objectForKey("owner"), a);
    EXPECT_EQ(a->objectsForKey("members").size(), 2u);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(sql("SELECT i.name FROM Item i JOIN Item o ON i.owner = o.Z_PK WHERE o.name = 'A' ORDER BY 1;"),
              "x\ny\n");

    // Joining B's set takes x out of A's, unsaved and saved.
    b->setObjects({x}, "members");
    EXPECT_EQ(a->objectsForKey("members"), std::vector<ManagedObjectPtr>{y});
    EXPECT_EQ(x->objectForKey("owner"), b);
    ASSERT_TRUE(context->save());
    auto fresh = open();
    auto freshA = fresh->executeFetchRequest({"Item", Predicate::equal("name", "A")})->front();
    auto members = freshA->objectsForKey("members");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members.front()->valueForKey("name").stringOr(), "y");
    EXPECT_EQ(members.front()->objectForKey("owner"), freshA);

    // Deleting an owner leaves its members without one.
    auto freshB = fresh->executeFetchRequest({"Item", Predicate::equal("name", "B")})->front();
    fresh->deleteObject(freshB);
    EXPECT_EQ(names(*fresh, Predicate::present("owner")), std::vector<std::string>{"y"});
    ASSERT_TRUE(fresh->save());
    // A 1 means no owner: A never had one, x lost B, and y still belongs to A.
    EXPECT_EQ(sql("SELECT name, owner IS NULL FROM Item ORDER BY name;"), "A|1\nx|1\ny|0\n");
}

TEST_F(DataTest, AFailedSaveWritesNothingAndKeepsTheChanges)
{
    auto context = open();
    add(*context, "a", 1);
    ASSERT_TRUE(context->save());
    // A second writer's rule refuses one row of the batch.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON Item WHEN NEW.name = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // The batch mixes an update, a good insertion and a refused one, so a partial save would show
    // as rank 10 or as a row named good.
    auto a = context->executeFetchRequest({"Item"})->front();
    a->setValue(10, "rank");
    auto good = add(*context, "good", 2);
    add(*context, "bad", 3);
    good->setObject(a, "owner");
    ErrorPtr error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kPersistentStoreSaveError);
    EXPECT_EQ(sql("SELECT name, rank FROM Item;"), "a|1\n");
    // good has no row, so it must not keep a key from the attempt that was undone.
    EXPECT_EQ(good->primaryKey(), 0);
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(names(*context, nullptr), (std::vector<std::string>{"a", "bad", "good"}));

    sql("DROP TRIGGER refuse;");
    // The same pending changes go through once the trigger is gone. Only good has an owner, hence
    // the empty last column for a and bad.
    ASSERT_TRUE(context->save(&error));
    EXPECT_EQ(sql("SELECT i.name, i.rank, o.name FROM Item i LEFT JOIN Item o ON i.owner = o.Z_PK ORDER BY 1;"),
              "a|10|\nbad|3|\ngood|2|a\n");

    // A mandatory attribute without a value fails before anything is written.
    context->insertNewObjectForEntityForName("Item")->setValue("nameless rank", "name");
    // Only name was set, so the missing value is that of rank. The count stays at the 3 rows
    // already saved.
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error->code(), kValidationMissingMandatoryPropertyError);
    EXPECT_EQ(sql("SELECT count(*) FROM Item;"), "3\n");
}

TEST_F(DataTest, SchemaVersionIsCheckedOnOpen)
{
    open();
    auto metadata = PersistentStoreCoordinator::metadataForStoreAtPath(path);
    ASSERT_TRUE(metadata);
    EXPECT_TRUE(makeModel(1)->isConfigurationCompatibleWithStoreMetadata(metadata));
    EXPECT_FALSE(makeModel(2)->isConfigurationCompatibleWithStoreMetadata(metadata));
    // The version number is the same as the store's, but an added entity must be enough to make
    // the model incompatible.
    auto changed = makeModel(1);
    changed->addEntity("Other").addAttribute("x", AttributeType::Integer);
    EXPECT_FALSE(changed->isConfigurationCompatibleWithStoreMetadata(metadata));

    ErrorPtr error;
    EXPECT_FALSE(PersistentStoreCoordinator::create(makeModel(2))->addSQLiteStoreAtPath(path, &error));
    EXPECT_EQ(error->code(), kPersistentStoreIncompatibleVersionHashError);

    // SQLite opens a file without reading it, so junk is noticed only when the first statement
    // runs; the metadata reader and the coordinator both have to pass that failure on.
    std::string junk = (dir / "junk").string();
    EXPECT_TRUE(FileManager::defaultManager()->writeString("not a database at all, not even close", junk));
    EXPECT_FALSE(PersistentStoreCoordinator::metadataForStoreAtPath(junk));
    EXPECT_FALSE(PersistentStoreCoordinator::metadataForStoreAtPath((dir / "missing").string()));
    EXPECT_FALSE(PersistentStoreCoordinator::create(makeModel())->addSQLiteStoreAtPath(junk, &error));
}

TEST_F(DataTest, DestroyingAStoreClosesItAndRemovesItsLogs)
{
    // The context has to stay alive up to destroyStore: in WAL mode the last connection to close
    // normally deletes the log files itself, and there would be nothing to check.
    auto context = open();
    add(*context, "a", 1);
    ASSERT_TRUE(context->save());
    // An open connection keeps its log files beside the store.
    EXPECT_TRUE(std::filesystem::exists(path + "-wal"));
    EXPECT_TRUE(std::filesystem::exists(path + "-shm"));
    ASSERT_TRUE(context->persistentStoreCoordinator()->destroyStore());
    for (auto suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
    auto fresh = open();
    EXPECT_EQ(fresh->executeFetchRequest({"Item"})->size(), 0u);
}

TEST_F(DataTest, EachThreadHasItsOwnConnectionAndContextsStayOnTheirThread)
{
    auto context = open();
    add(*context, "a", 1);
    ASSERT_TRUE(context->save());
    auto coordinator = context->persistentStoreCoordinator();
    bool raised = false;
    std::size_t seen = 0;
    sqlite3* other = nullptr;
    // Joined in the same statement, so the captured locals outlive the thread and can be read
    // afterwards without a lock.
    std::thread([&] {
        try {
            context->executeFetchRequest({"Item"});
        } catch (const std::logic_error&) {
            raised = true;
        }
        other = coordinator->connection();
        auto own = ManagedObjectContext::create(coordinator);
        seen = own->executeFetchRequest({"Item"})->size();
    }).join();
    EXPECT_TRUE(raised);
    EXPECT_EQ(seen, 1u);
    EXPECT_NE(other, coordinator->connection());

    // A context prepared on a worker and handed over is this thread's, and no longer its maker's.
    std::shared_ptr<ManagedObjectContext> prepared;
    std::thread worker([&] {
        prepared = ManagedObjectContext::create(coordinator);
        prepared->executeFetchRequest({"Item"});
    });
    // The join comes before the move, so the worker is done with the context when this thread
    // takes it over. moveToCurrentThread is called by the receiver, not the giver.
    worker.join();
    prepared->moveToCurrentThread();
    add(*prepared, "b", 2);
    ASSERT_TRUE(prepared->save());
    EXPECT_EQ(prepared->executeFetchRequest({"Item"})->size(), 2u);
    // Already true from the first part, so it has to be cleared for this check to mean anything.
    raised = false;
    std::thread([&] {
        try {
            prepared->executeFetchRequest({"Item"});
        } catch (const std::logic_error&) {
            raised = true;
        }
    }).join();
    EXPECT_TRUE(raised);
}

TEST(DataModelTest, NamesAndInversesAreChecked)
{
    auto model = ManagedObjectModel::create(1);
    auto& e = model->addEntity("E");
    EXPECT_THROW(e.addAttribute("bad name", AttributeType::String), std::invalid_argument);
    // Names become part of the SQL text and quoted() puts quotes around them without escaping, so
    // a name with a quote in it has to be refused by the model.
    EXPECT_THROW(e.addAttribute("x\"; DROP TABLE E; --", AttributeType::String), std::invalid_argument);
    EXPECT_THROW(model->addEntity("E"), std::invalid_argument);
    e.addToOne("parent", "E", "children");
    // addToOne accepts an inverse that does not exist yet, since one side has to be added first.
    // The check comes when a coordinator is made: it throws without children and passes once they
    // are added.
    EXPECT_THROW(PersistentStoreCoordinator::create(model), std::invalid_argument);
    e.addToMany("children", "E", "parent");
    EXPECT_NO_THROW(PersistentStoreCoordinator::create(model));
}

// Rows that name each other, or themselves, go with their context.
TEST_F(DataTest, RowsNamingEachOtherAreFreedWithTheContext)
{
    // Weak pointers watch the objects without keeping them alive. x and y own each other and z
    // owns itself; if such links were lasting strong references, the counts would never reach zero
    // after the block.
    std::weak_ptr<ManagedObject> a, b, self;
    {
        auto context = open();
        auto x = add(*context, "x", 1), y = add(*context, "y", 2), z = add(*context, "z", 3);
        x->setObject(y, "owner");
        y->setObject(x, "owner");
        z->setObject(z, "owner");
        ASSERT_TRUE(context->save());
        EXPECT_EQ(z->objectsForKey("members"), std::vector<ManagedObjectPtr>{z});
        a = x, b = y, self = z;
    }
    EXPECT_TRUE(a.expired());
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(self.expired());
}

// Doubles, sort orders and counts, for saved and unsaved objects alike.
TEST_F(DataTest, DoublesSortAndCount)
{
    auto model = ManagedObjectModel::create(1);
    auto& entity = model->addEntity("Score");
    entity.addAttribute("name", AttributeType::String);
    entity.addAttribute("value", AttributeType::Double, true);
    // group is an SQL keyword, which works as a column name because identifiers are quoted.
    entity.addAttribute("group", AttributeType::Integer);
    auto context = open(model);
    auto put = [&](const std::string& name, Value value, int group) {
        auto o = context->insertNewObjectForEntityForName("Score");
        o->setValue(name, "name");
        o->setValue(value, "value");
        o->setValue(group, "group");
        return o;
    };
    put("a", 2.5, 1);
    put("b", 127.6, 2);
    put("c", 7, 1); // an integer is kept as a double
    // setValue refuses the Boolean after the object was inserted and named, so d stays in the
    // context without a group and has to be deleted for the save to succeed.
    EXPECT_THROW(put("d", true, 1), InvalidArgumentException);
    context->deleteObject(context->executeFetchRequest({"Score", Predicate::equal("name", "d")})->front());
    ASSERT_TRUE(context->save());
    EXPECT_EQ(sql("SELECT name, typeof(value), value FROM Score ORDER BY name;"),
              "a|real|2.5\nb|real|127.6\nc|real|7.0\n");
    put("e", nullptr, 2); // unsaved
    // The file still says 2.5 for a, so the sorts below come out right only if they use the
    // pending 200.
    context->executeFetchRequest({"Score", Predicate::equal("name", "a")})->front()->setValue(200.0, "value");

    auto order = [&](std::vector<SortDescriptor> sort, PredicatePtr predicate = nullptr) {
        FetchRequest request("Score", std::move(predicate));
        request.sortDescriptors = std::move(sort);
        std::string out;
        auto found = context->executeFetchRequest(request);
        for (auto& o : found.value_or(std::vector<ManagedObjectPtr>{}))
            out += o->valueForKey("name").stringOr();
        return out;
    };
    // The values are now a 200, b 127.6, c 7 and e none.
    EXPECT_EQ(order({{"value", false}}), "abce") << "no value sorts last when descending";
    EXPECT_EQ(order({{"value", true}}), "ecba");
    // Group 1 holds a and c, group 2 b and e; within each the larger value comes first, giving ac
    // and then be.
    EXPECT_EQ(order({{"group", true}, {"value", false}}), "acbe");
    EXPECT_EQ(order({{"value", false}}, Predicate::less("value", 150.0)), "bc");
    EXPECT_EQ(context->countForFetchRequest({"Score"}), 4u);
    EXPECT_EQ(context->countForFetchRequest({"Score", Predicate::greaterOrEqual("value", 100.0)}), 2u);
    ASSERT_TRUE(context->save());
    auto fresh = open(model);
    EXPECT_EQ(fresh->countForFetchRequest({"Score", Predicate::greaterOrEqual("value", 100.0)}), 2u);
    EXPECT_EQ(fresh->countForFetchRequest({"Score", nullptr, 3}), 3u);
    // Only c has 7; e counts as different although it has no value.
    EXPECT_EQ(fresh->countForFetchRequest({"Score", Predicate::notEqual("value", 7)}), 3u);
}

// Two contexts change one row: each save writes only its own columns, so both changes stay.
TEST_F(DataTest, ASaveWritesOnlyTheColumnsItChanged)
{
    auto first = open();
    auto row = add(*first, "a", 1);
    ASSERT_TRUE(first->save());
    auto second = open();
    auto same = second->executeFetchRequest({"Item", Predicate::equal("name", "a")})->front();
    // second read the row before this change, and first never learns of the note. If a save wrote
    // whole rows, first, saving last, would wipe out second's note.
    row->setValue(5, "rank");
    same->setValue("changed elsewhere", "note");
    ASSERT_TRUE(second->save());
    ASSERT_TRUE(first->save());
    EXPECT_EQ(sql("SELECT name, rank, note FROM Item;"), "a|5|changed elsewhere\n");
    // A later change of the same row writes its new column alone again.
    same->setValue(true, "flag");
    ASSERT_TRUE(second->save());
    // second fetched rank as 1; writing that column along with flag would bring the 1 back in
    // place of 5.
    EXPECT_EQ(sql("SELECT rank, flag, note FROM Item;"), "5|1|changed elsewhere\n");
}
