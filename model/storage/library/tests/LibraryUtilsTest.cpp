#include "LibraryTestSupport.h"

#include "model/storage/library/VoruzaDesignLibraryUtils.h"
#include "model/storage/library/VoruzaLibraryUtils.h"

using namespace librarytest;

TEST(LibraryUtilsTest, TypeQuestions)
{
    struct Case {
        const char* type;
        const char* shortType;
        bool renderable;
    } cases[] = {
        {"application/vnd.voruza.element.color+dcx", "color", false},
        {"application/vnd.voruza.element.colortheme+dcx", "colortheme", false},
        {"image/png", "image/png", true},
        {"IMAGE/PNG", "IMAGE/PNG", false},
        {"image/svg+xml", "image/svg+xml", true},
        {"application/vnd.voruza.brushes.brush+ucf", "application/vnd.voruza.brushes.brush+ucf", true},
        {"application/vnd.voruza.color+json", "application/vnd.voruza.color+json", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoruzaLibraryUtils::getShortElementType(c.type), c.shortType) << c.type;
        EXPECT_EQ(VoruzaLibraryUtils::canComputerRenditionForType(c.type), c.renderable) << c.type;
    }
    struct Compatible {
        const char* requested;
        const char* source;
        bool expected;
    } compatible[] = {
        {"image/svg+xml", "image/vnd.voruza.shape+svg", true},
        {"image/vnd.voruza.shape+svg", "image/svg+xml", false},
        {"image/png", "image/png", true},
        {"image/*", "image/png", false},
        {"image/png", "image/jpeg", false},
    };
    for (const auto& c : compatible)
        EXPECT_EQ(VoruzaLibraryUtils::isCompatibleType(c.requested, c.source), c.expected)
            << c.requested << " from " << c.source;
}

TEST(LibraryUtilsTest, TimesRoundHalvesAwayFromZeroOnTheProcessClock)
{
    EXPECT_EQ(VoruzaLibraryUtils::millisecondsFromSeconds(1.0005), 1001.0);
    EXPECT_EQ(VoruzaLibraryUtils::millisecondsFromSeconds(1.0004), 1000.0);
    EXPECT_EQ(VoruzaLibraryUtils::millisecondsFromSeconds(-0.0005), -1.0);
    ns::testing::ManualClockScope clock;
    const double before = VoruzaLibraryUtils::getCurrentTimeInMilliseconds();
    clock.advance(std::chrono::microseconds(2500));
    EXPECT_EQ(VoruzaLibraryUtils::getCurrentTimeInMilliseconds() - before, 3.0);
}

TEST(LibraryUtilsTest, ErrorsCarryWhatTheyAreGiven)
{
    auto underlying = ns::Error::create("Inner", 2);
    auto error = VoruzaLibraryUtils::ErrorWithCode(4, underlying, std::string("/some/folder"), std::string("detail"));
    EXPECT_EQ(error->domain(), "VoruzaLibraryErrorDomain");
    EXPECT_EQ(error->code(), 4);
    EXPECT_EQ(error->underlyingError()->domain(), "Inner");
    EXPECT_EQ(error->userInfo()->objectForKey(ns::kFilePathErrorKey), ns::Value(std::string("/some/folder")));
    EXPECT_EQ(error->userInfo()->objectForKey("VoruzaLibraryDetailsStringKey"), ns::Value(std::string("detail")));
    EXPECT_TRUE(VoruzaLibraryUtils::ErrorWithCode(1)->userInfo()->empty());
}

TEST(LibraryUtilsTest, WipeStaysInsideTheRoot)
{
    TempDir dir;
    const std::string rootFolder = dir / "root";
    writeFile(rootFolder + "/libraries/L1/manifest", "{}");
    writeFile(rootFolder + "/libraries/L1/components/c1.png", "bytes");
    std::filesystem::permissions(rootFolder + "/libraries/L1/components/c1.png", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    writeFile(rootFolder + "/renditions/L1/library.plist", "plist");
    writeFile(dir / "outside/keep.txt", "keep");
    writeFile(dir / "outside/components/file", "keep");
    std::filesystem::permissions(dir / "outside/keep.txt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Links out of the root: a whole library, a component file, and the renditions folder.
    std::filesystem::create_directory_symlink(dir / "outside", rootFolder + "/libraries/L2");
    std::filesystem::create_symlink(dir / "outside/keep.txt", rootFolder + "/libraries/L1/components/link.txt");
    writeFile(rootFolder + "/other/x", "x");

    ns::ErrorPtr error;
    VoruzaLibraryUtils::removeLocalLibraryFilesInRootFolder(rootFolder, &error);
    EXPECT_FALSE(error) << error->description();
    EXPECT_FALSE(std::filesystem::exists(rootFolder + "/libraries"));
    EXPECT_FALSE(std::filesystem::exists(rootFolder + "/renditions"));
    EXPECT_TRUE(std::filesystem::exists(rootFolder + "/other/x"));
    EXPECT_EQ(readFile(dir / "outside/keep.txt"), "keep");
    EXPECT_EQ(readFile(dir / "outside/components/file"), "keep");
    EXPECT_EQ(std::filesystem::status(dir / "outside/keep.txt").permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::none)
        << "the linked file's permissions are not touched";

    // A linked libraries folder is unlinked, its target left whole.
    writeFile(rootFolder + "/renditions/x", "x");
    std::filesystem::create_directory_symlink(dir / "outside", rootFolder + "/libraries");
    VoruzaLibraryUtils::removeLocalLibraryFilesInRootFolder(rootFolder, &error);
    EXPECT_FALSE(std::filesystem::exists(rootFolder + "/libraries"));
    EXPECT_TRUE(std::filesystem::exists(dir / "outside/components/file"));

    // Without a libraries folder the renditions still go, and nothing is reported.
    writeFile(rootFolder + "/renditions/y", "y");
    error.reset();
    VoruzaLibraryUtils::removeLocalLibraryFilesInRootFolder(rootFolder, &error);
    EXPECT_FALSE(error);
    EXPECT_FALSE(std::filesystem::exists(rootFolder + "/renditions"));
}

TEST(LibraryUtilsTest, EveryWriterGivenNoLibraryAddsNothingAndSaysWhy)
{
    using Utils = VoruzaDesignLibraryUtils;
    const std::vector<std::pair<const char*, std::function<Utils::ElementPtr(ns::ErrorPtr*)>>> writers = {
        {"colour",
         [](ns::ErrorPtr* e) {
             return Utils::addRGBColor(cg::Color{1, 0, 0, 1}, "Red", nullptr, e);
         }},
        {"image", [](ns::ErrorPtr* e) { return Utils::addImage(std::string("/nowhere.png"), "I", nullptr, e); }},
    };
    for (const auto& [name, write] : writers) {
        ns::ErrorPtr error;
        EXPECT_FALSE(write(&error)) << name;
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->code(), VoruzaLibraryErrorBadArgument) << name;
    }
}
