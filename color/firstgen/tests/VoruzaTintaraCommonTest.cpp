/*
 * Checks how theme lists are stored on disk and how the list helpers merge, de-duplicate, compare
 * and order themes and pick images. The fixture points the documents folder at a fresh temporary
 * root, so a saved list goes through the archiver to a file and back through the loader, and the
 * tree of files can itself be compared. A Python script reads the same archive independently,
 * which would catch an error that our writer and reader share. The helper tests compare shared
 * pointers, so they also show which of two equal themes survives.
 */
#include "color/firstgen/VoruzaTintaraCommon.h"
#include "color/firstgen/tests/TintaraArchiveReader.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Splits rgb into its bytes and scales them to 0..1: 0x102030 becomes 16/255, 32/255 and 48/255,
// opaque. The colour goes to the first swatch alone; the others stay as create() left them.
VoruzaTintaraThemePtr theme(const char* name, std::int64_t id, std::uint32_t rgb = 0)
{
    auto t = VoruzaTintaraTheme::create();
    t->name = name;
    t->themeId = id;
    auto& swatch = *t->swatches->swatchArray[0];
    swatch.swatchColor = cg::Color{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1};
    return t;
}

std::shared_ptr<VoruzaTintaraThemes> listOf(std::vector<VoruzaTintaraThemePtr> themes)
{
    auto list = VoruzaTintaraThemes::create();
    list->setTintarathemesMutable(std::move(themes));
    return list;
}

// Copies the vector of pointers, not the themes, so comparing two results compares the identity of
// the theme objects.
std::vector<VoruzaTintaraThemePtr> themesOf(const VoruzaTintaraThemes& list)
{
    return *list.tintarathemesMutable();
}

class TintaraSavedListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelloc-tintara-saved-XXXXXX";
        dir = mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        // Asked after the root is switched; asked earlier, the path would not lie in the temporary
        // folder.
        documents = ns::FileManager::defaultManager()->documentsDirectory();
    }
    void TearDown() override
    {
        // The root is reset before the tree goes, so nothing resolves to a folder that is being
        // removed.
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir);
    }
    // Every file below the root.
    std::vector<std::string> files() const
    {
        // Lists regular files at any depth, so the comparison further down sees a stray file
        // wherever it was written, while folders do not count.
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file())
                out.push_back(entry.path().string());
        return out;
    }

    std::string dir, documents;
};

} // namespace

TEST_F(TintaraSavedListsTest, ThreeThemesSaveReadByPlistlibAndReloadInOrder)
{
    auto saved = listOf({theme("Sea", 1, 0x102030), theme("Sand", 2, 0xC0B090), theme("Dusk", 3, 0x402060)});
    VoruzaTintaraLearnedThemes::setPersistentThemes(saved, "u");
    // The user name gives the folder, and the default list name gives the file.
    const std::string path = documents + "/tintara/u/tintara.plist";
    ASSERT_TRUE(std::filesystem::exists(path));

    // python's reader walks our archiver's tree: classes under "$class", each object's keys under "$fields".
    const std::string script = std::string(kTintaraArchiveReader) + R"PY(
assert '$archiver' in root, root.keys()
objects = list(archived(root['$top']))
classes = {o['$class'] for o in objects}
keys = set()
for o in objects:
    if isinstance(o.get('$fields'), dict):
        keys.update(o['$fields'].keys())
want = {'VoruzaTintaraThemes', 'VoruzaTintaraTheme', 'VoruzaTintaraHarmony', 'VoruzaTintaraTag',
        'VoruzaTintaraSwatches', 'VoruzaTintaraSwatch', 'VoruzaTintaraRating', 'VoruzaTintaraAuthor',
        'VoruzaTintaraComment', 'UIColor'}
assert want <= classes, want - classes
assert 'VoruzaTintaraOwner' not in classes
assert {'tag', 'swatchArray'} <= keys, keys
)PY";
    const std::string scriptPath = dir + "/check.py";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // python opens the script.
    std::ofstream(scriptPath) << script;
    // A failed python assert ends the script with a non-zero status, which system() passes on.
    EXPECT_EQ(std::system(("python3 " + scriptPath + " " + path).c_str()), 0);

    auto loaded = VoruzaTintaraLearnedThemes::getPersistentThemes("u");
    ASSERT_EQ(loaded->totalCount(), 3);
    // A list read from a file has no owner, whereas the empty list that stands in for an unusable
    // file has one.
    EXPECT_FALSE(loaded->tintaraThemesOwner());
    const auto before = themesOf(*saved), after = themesOf(*loaded);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i]->name, before[i]->name);
        EXPECT_EQ(after[i]->themeId, before[i]->themeId);
        EXPECT_EQ(after[i]->swatches->swatchArray[0]->swatchColor, before[i]->swatches->swatchArray[0]->swatchColor);
        // The unset string comes back unset and does not turn into an empty one.
        EXPECT_FALSE(after[i]->comment->commentCreatedString);
    }
}

TEST_F(TintaraSavedListsTest, UnusableFilesLoadAsNewEmptyListsAndBadNamesWriteNothing)
{
    const std::string folder = documents + "/tintara/u";
    std::filesystem::create_directories(folder);
    VoruzaTintaraLearnedThemes::setPersistentThemes(listOf({theme("A", 1)}), "u", "whole");
    // A valid archive, read back as raw bytes to make the truncated file from.
    const auto whole = ns::Data::dataWithContentsOfFile(folder + "/whole.plist");
    ASSERT_TRUE(whole);
    ASSERT_TRUE(ns::Data(whole->bytes(), whole->length() / 2).writeToFile(folder + "/truncated.plist", true));
    // A complete archive whose root is a single theme, so the loader has to check the root's type
    // as well as whether it can be decoded.
    ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(theme("B", 2), folder + "/theme.plist"));
    VoruzaTintaraLearnedThemes::setPersistentThemes(listOf({}), "u", "empty");
    for (const char* name : {"truncated", "theme", "empty", "missing"}) {
        SCOPED_TRACE(name);
        auto list = VoruzaTintaraLearnedThemes::getPersistentThemes("u", name);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->totalCount(), 0);
        EXPECT_TRUE(list->tintaraThemesOwner());
    }

    const auto before = files();
    // Names that are not one plain path component: some climb out, one adds a level, and the empty
    // or dot user would name the parent folder itself. The explicit length 3 keeps the NUL inside
    // the last user; built from a C string it would be just "u".
    const std::pair<std::string, std::string> refused[] = {{"..", "tintara"},
                                                           {"a/b", "tintara"},
                                                           {"", "tintara"},
                                                           {".", "tintara"},
                                                           {"u", "../x"},
                                                           {"u", ""},
                                                           {std::string("u\0v", 3), "tintara"}};
    for (const auto& [user, name] : refused) {
        SCOPED_TRACE(user + " / " + name);
        VoruzaTintaraLearnedThemes::setPersistentThemes(listOf({theme("C", 3)}), user, name);
        EXPECT_EQ(VoruzaTintaraLearnedThemes::getPersistentThemes(user, name)->totalCount(), 0);
    }
    EXPECT_EQ(files(), before);
}

TEST(TintaraListHelpersTest, MergeDeduplicateCompareAndOrder)
{
    auto a = theme("A", 1), b = theme("B", 2), c = theme("C", 3), d = theme("D", 4);
    // Equal to a and b by name and id but separate objects, so the results show which instance was
    // kept.
    auto a2 = theme("A", 1), b2 = theme("B", 2);
    auto sameNameOtherId = theme("A", 9), sameIdOtherName = theme("Z", 1);

    auto merged = VoruzaTintaraCommon::getCombinedVoruzaTintaraThemes(*listOf({a, b, c}), *listOf({b2, d}));
    // The second list comes first and wins: b2 stays in place of b, and a and c follow in their
    // old order.
    EXPECT_EQ(themesOf(*merged), (std::vector{b2, d, a, c}));
    EXPECT_EQ(merged->totalCount(), 4);

    auto list = listOf({a, b, a2, c, b2});
    // The same list object comes back, changed in place, with the first of each set of duplicates
    // kept.
    EXPECT_EQ(VoruzaTintaraCommon::removeAllDuplicatesInVoruzaTintaraThemes(list), list);
    EXPECT_EQ(themesOf(*list), (std::vector{a, b, c}));
    EXPECT_EQ(list->totalCount(), 3);

    struct Compare {
        const char* name;
        std::vector<VoruzaTintaraThemePtr> shown, fetched;
        bool same;
    };
    // Themes match when name and id both agree, and order does not matter. Counts do: [A, A'] and
    // [A, B] have equal lengths and every theme of the first occurs in the second, yet they
    // differ.
    const Compare compares[] = {
        {"[A] with [A, A']", {a}, {a, a2}, false},
        {"[A, B] with [B, A]", {a, b}, {b2, a2}, true},
        {"[A, A'] with [A, B]", {a, a2}, {a, b}, false},
        {"[A] with [A, B]", {a}, {a, b}, false},
        {"same name, other id", {a}, {sameNameOtherId}, false},
        {"same id, other name", {a}, {sameIdOtherName}, false},
        {"both empty", {}, {}, true},
    };
    for (const auto& cmp : compares) {
        SCOPED_TRACE(cmp.name);
        EXPECT_EQ(VoruzaTintaraCommon::areTheseThemes(*listOf(cmp.shown), *listOf(cmp.fetched)), cmp.same);
    }

    auto x = theme("X", 10), y = theme("Y", 11), z = theme("Z", 12);
    // The keys are positions: 0 is y, 1 is z and 2 is x, whatever order the pairs are given in.
    auto picked = VoruzaTintaraCommon::sortDictionaryOfTintaraThemesInOrder({{2, x}, {0, y}, {1, z}});
    EXPECT_EQ(themesOf(*picked), (std::vector{y, z, x}));
}

TEST(TintaraListHelpersTest, ImagesFollowTheScreenScale)
{
    char pattern[] = "/tmp/pelloc-tintara-images-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    // The side length tells the two files apart: an image 6 pixels wide can only have come from
    // the @2x file.
    for (auto [file, side] : {std::pair{"/check.png", 3}, std::pair{"/check@2x.png", 6}}) {
        auto pixels = cg::encodeImage(cg::Image::create(side, side, cg::PixelFormat::RGB8), cg::ImageType::PNG);
        std::ofstream(dir + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
    }
    auto bundle = std::make_shared<ns::Bundle>(dir);
    auto screen = ui::Screen::mainScreen();
    // The main screen is shared by the whole process, so its scale is kept here and put back at
    // the end.
    const double scale = screen->scale();
    // There is no @3x file, so scale 3 falls back to the plain 3-pixel image and not to the @2x
    // one.
    for (auto [screenScale, side] : {std::pair{2.0, 6}, std::pair{3.0, 3}, std::pair{1.0, 3}}) {
        SCOPED_TRACE(screenScale);
        screen->setScale(screenScale);
        auto image = VoruzaTintaraCommon::fetchImageFromBundle(bundle, "check");
        ASSERT_TRUE(image);
        EXPECT_EQ(image.width(), side);
    }
    EXPECT_FALSE(VoruzaTintaraCommon::fetchImageFromBundle(bundle, "absent"));
    screen->setScale(scale);
    (void)ns::testing::removeTree(dir);
}
