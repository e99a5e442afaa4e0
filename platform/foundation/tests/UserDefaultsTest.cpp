#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/GroupUserDefaults.h"
#include "platform/foundation/files/UserDefaults.h"

#include "TestSupport.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using namespace ns;

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::testing::FileRoots::use(dir.path());
        Bundle::setMainBundlePath(dir / "no-bundle");
        UserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        UserDefaults::resetStandardUserDefaults();
        Bundle::setMainBundlePath("");
        ns::testing::FileRoots::use("");
    }
    std::string file() const { return dir / "data/pelloc/Library/Preferences/pelloc.plist"; }
    nstest::TempDir dir;
};

TEST_F(UserDefaultsTest, PythonReadsTheTypedValuesWeWrite)
{
    auto d = UserDefaults::standardUserDefaults();
    EXPECT_EQ(d->path(), file());
    d->setBool(true, "flag");
    d->setInteger(-12, "count");
    d->setDouble(0.25, "ratio");
    d->setObject("text", "name");
    d->setObject(Array::create({1, "a"}), "list");
    d->setObject(Dictionary::create({{"k", false}}), "dict");
    d->setObject(Data::fromString("xy"), "blob");
    ASSERT_TRUE(d->synchronize());

    std::string out = nstest::python(dir.path(), R"(
import plistlib
with open(')" + file() + R"(', 'rb') as f:
    d = plistlib.load(f)
for k in sorted(d):
    print(k, type(d[k]).__name__, repr(d[k]))
)");
    EXPECT_EQ(out, "blob bytes b'xy'\n"
                   "count int -12\n"
                   "dict dict {'k': False}\n"
                   "flag bool True\n"
                   "list list [1, 'a']\n"
                   "name str 'text'\n"
                   "ratio float 0.25\n");
}

TEST_F(UserDefaultsTest, OutsideEditsAreSeenAfterSynchronize)
{
    auto d = UserDefaults::standardUserDefaults();
    d->setInteger(1, "mine");
    d->setInteger(1, "theirs");
    ASSERT_TRUE(d->synchronize());
    d->setInteger(2, "mine"); // changed here, not yet written

    int status = 0;
    std::string out = nstest::python(dir.path(), R"(
import plistlib
p = ')" + file() + R"('
with open(p, 'rb') as f:
    d = plistlib.load(f)
d['theirs'] = 5
d['mine'] = 9
d['added'] = 'hello'
with open(p, 'wb') as f:
    plistlib.dump(d, f, fmt=plistlib.FMT_XML)
)",
                                     &status);
    ASSERT_EQ(status, 0) << out;

    EXPECT_EQ(d->integerForKey("theirs"), 1); // not read yet
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(d->integerForKey("theirs"), 5);
    EXPECT_EQ(d->stringForKey("added"), "hello");
    EXPECT_EQ(d->integerForKey("mine"), 2); // this process's change wins

    // A fresh object reads the merged file.
    UserDefaults::resetStandardUserDefaults();
    auto again = UserDefaults::standardUserDefaults();
    EXPECT_NE(again, d);
    EXPECT_EQ(again->integerForKey("mine"), 2);
    EXPECT_EQ(again->integerForKey("theirs"), 5);
}

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform)
{
    auto d = UserDefaults::create(dir / "t.plist");
    d->setObject("YES", "yes");
    d->setObject("1", "one");
    d->setObject("no", "no");
    d->setObject(" 42abc", "numeric");
    d->setObject(3.75, "real");
    d->setObject(7, "seven");
    d->setObject(true, "true");
    d->setObject(Array::create({1}), "array");

    EXPECT_TRUE(d->boolForKey("yes"));
    EXPECT_TRUE(d->boolForKey("one"));
    EXPECT_FALSE(d->boolForKey("no"));
    EXPECT_TRUE(d->boolForKey("seven"));
    EXPECT_FALSE(d->boolForKey("missing"));
    EXPECT_EQ(d->integerForKey("numeric"), 42);
    EXPECT_EQ(d->integerForKey("real"), 3);
    EXPECT_EQ(d->integerForKey("true"), 1);
    EXPECT_EQ(d->integerForKey("array"), 0);
    EXPECT_FLOAT_EQ(d->floatForKey("real"), 3.75f);
    EXPECT_DOUBLE_EQ(d->doubleForKey("numeric"), 42.0);
    EXPECT_EQ(d->stringForKey("seven"), "7");
    EXPECT_EQ(d->stringForKey("real"), "3.75");
    EXPECT_EQ(d->stringForKey("array"), std::nullopt);
    EXPECT_TRUE(d->arrayForKey("array"));
    EXPECT_FALSE(d->arrayForKey("yes"));
    EXPECT_FALSE(d->dictionaryForKey("array"));
    EXPECT_TRUE(d->objectForKey("missing").isNull());

    // What a caller gets back is a copy: editing it leaves the defaults alone.
    d->arrayForKey("array")->addObject(2);
    EXPECT_EQ(d->arrayForKey("array")->count(), 1u);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsFillInButAreNotWritten)
{
    auto d = UserDefaults::create(dir / "r.plist");
    d->registerDefaults(Dictionary::create({{"pref", true}, {"level", 3}}));
    EXPECT_TRUE(d->boolForKey("pref"));
    d->setBool(false, "pref");
    EXPECT_FALSE(d->boolForKey("pref"));
    d->removeObjectForKey("pref");
    EXPECT_TRUE(d->boolForKey("pref"));
    d->setInteger(4, "level");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(d->dictionaryRepresentation()->count(), 2u);

    auto reread = UserDefaults::create(dir / "r.plist");
    EXPECT_TRUE(reread->objectForKey("pref").isNull());
    EXPECT_EQ(reread->integerForKey("level"), 4);
}

TEST_F(UserDefaultsTest, WritesAreAtomicAndFailuresKeepChanges)
{
    auto d = UserDefaults::create(dir / "locked/a.plist");
    d->setInteger(1, "k");
    ASSERT_TRUE(d->synchronize());
    EXPECT_EQ(FileManager::defaultManager()->contentsOfDirectoryAtPath(dir / "locked"),
              std::vector<std::string>{"a.plist"});

    // A file where the folder should be makes the write fail, whoever runs the test.
    auto blocked = UserDefaults::create(dir / "blocker/b.plist");
    ASSERT_TRUE(FileManager::defaultManager()->writeString("", dir / "blocker"));
    blocked->setInteger(2, "k");
    EXPECT_FALSE(blocked->synchronize());
    EXPECT_EQ(blocked->integerForKey("k"), 2);
    ASSERT_TRUE(FileManager::defaultManager()->removeItemAtPath(dir / "blocker"));
    EXPECT_TRUE(blocked->synchronize());
    EXPECT_EQ(UserDefaults::create(dir / "blocker/b.plist")->integerForKey("k"), 2);
}

TEST_F(UserDefaultsTest, ChangesThatLeaveTheFileAsItIsDoNotWriteItAgain)
{
    // Each write is a new file renamed over the old: its inode tells whether the file was written.
    auto inode = [this] {
        struct stat st {};
        return ::stat(file().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    auto d = UserDefaults::create(file());
    d->setInteger(1, "k");
    d->setBool(true, "b");
    ASSERT_TRUE(d->synchronize());
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));

    d->setInteger(1, "k");
    d->removeObjectForKey("absent");
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(inode(), written) << "the same values again";

    // A value equal in number but of another type is a change.
    d->setInteger(1, "b");
    EXPECT_TRUE(d->synchronize());
    EXPECT_NE(inode(), written);
    auto read = UserDefaults::create(file());
    EXPECT_TRUE(read->objectForKey("b").isInteger());
    EXPECT_EQ(read->integerForKey("k"), 1);
}

TEST_F(UserDefaultsTest, RefusesValuesAPropertyListCannotHold)
{
    auto d = UserDefaults::create(dir / "v.plist");
    d->setInteger(1, "good");
    EXPECT_THROW(d->setObject(Array::create({1, Value()}), "bad"), std::invalid_argument);
    EXPECT_THROW(d->setObject(Value(Error::create("D", 1)), "bad"), std::invalid_argument);
    EXPECT_THROW(d->setObject(Value("\xff\xfe"), "bad"), std::invalid_argument);
    EXPECT_THROW(d->setObject(Dictionary::create({{"\xc3", 1}}), "bad"), std::invalid_argument);
    EXPECT_THROW(d->setObject(Value(Date::dateWithTimeIntervalSince1970(std::nan(""))), "bad"), std::invalid_argument);
    EXPECT_TRUE(d->objectForKey("bad").isNull());
    // Dates far from 2001 and strings with a zero byte are values a property list holds.
    const Value old(Date::dateWithTimeIntervalSince1970(-2208988800.0)),
        late(Date::dateWithTimeIntervalSince1970(4102444800.5));
    d->setObject(old, "1900");
    d->setObject(late, "2100");
    d->setObject(Value(std::string("a\0b", 3)), "nul");
    // The good changes still reach the file, and every later save goes on working.
    ASSERT_TRUE(d->synchronize());
    auto reread = UserDefaults::create(dir / "v.plist");
    EXPECT_EQ(reread->integerForKey("good"), 1);
    EXPECT_EQ(reread->objectForKey("1900"), old);
    EXPECT_EQ(reread->objectForKey("2100"), late);
    EXPECT_EQ(reread->objectForKey("nul"), Value(std::string("a\0b", 3)));
    reread->setInteger(2, "good");
    EXPECT_TRUE(reread->synchronize());
}

TEST_F(UserDefaultsTest, PendingChangesAreWrittenWhenTheProgramEnds)
{
    std::string path = file();
    // The child sets a value, never synchronises, and exits normally.
    EXPECT_EXIT(
        {
            UserDefaults::standardUserDefaults()->setObject("kept", "atExit");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(UserDefaults::create(path)->stringForKey("atExit"), "kept");
}

TEST_F(UserDefaultsTest, AGroupsDefaultsKeepWhatAnotherProgramWroteUnderTheSameKey)
{
    EXPECT_FALSE(GroupUserDefaults::userDefaultsWithSuiteName("../elsewhere"));
    EXPECT_FALSE(GroupUserDefaults::userDefaultsWithSuiteName(""));
    auto group = GroupUserDefaults::userDefaultsWithSuiteName("group.pelloc.shared");
    ASSERT_TRUE(group);
    const std::string path = dir / "data/pelloc/Library/Application Groups/group.pelloc.shared/Library/Preferences/"
                                   "group.pelloc.shared.plist";
    EXPECT_EQ(group->path(), path);
    const auto add = [](const std::string& name) {
        return [name](const Value& current) {
            auto people = current.dictionary() ? current.dictionary()->deepCopy() : Dictionary::create();
            people->setObject(true, name);
            return Value(people);
        };
    };
    ASSERT_TRUE(GroupUserDefaults::updateObject(*group, "people", add("ours")));
    // Another program of the group adds its own entry to the same dictionary.
    (void)nstest::python(dir.path(), R"(
import plistlib
p = ')" + path + R"('
d = plistlib.load(open(p, 'rb'))
d['people']['theirs'] = True
d['other'] = 1
plistlib.dump(d, open(p, 'wb'), fmt=plistlib.FMT_BINARY)
)");
    ASSERT_TRUE(GroupUserDefaults::updateObject(*group, "people", add("again")));
    EXPECT_EQ(nstest::python(dir.path(), "import plistlib\nd = plistlib.load(open('" + path +
                                             "', 'rb'))\nprint(sorted(d['people']), d['other'])\n"),
              "['again', 'ours', 'theirs'] 1\n");
    EXPECT_TRUE(GroupUserDefaults::userDefaultsWithSuiteName("group.pelloc.shared")->dictionaryForKey("people"));
}
