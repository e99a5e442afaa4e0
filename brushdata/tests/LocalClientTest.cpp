/*
 * Runs LocalClient on real folders and checks what it leaves on disk, what it puts in the
 * ResolverCache and what it returns. A test first writes brush folders or archives under a scratch
 * root, then points a Store at that root and usually calls LoadAll before the operation in
 * question. Results are judged from outside the store, by comparing bytes and by running unzip,
 * Python's zipfile, find and ls. Text read from disk after loading is kept as the baseline
 * wherever loading itself may rewrite a preset.
 */
#include "brushdata/LocalClient.h"

#include "brushdata/Brush.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/Texture.h"

#include "StoreTestSupport.h"

#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

namespace local_client_test {

namespace {

using namespace storetest;
using brushdata::LocalClient;
using brushdata::ResolverCache;

const std::string kRibbon = "11111111-2222-3333-4444-555555555555";
// writeRibbon gives these two asset GUIDs to whatever brush it writes, so brushes in different
// folders can hold assets of the same GUID.
const std::string kTexture = "AAAAAAAA-0000-0000-0000-000000000001";
const std::string kThumb = "AAAAAAAA-0000-0000-0000-000000000002";
const std::string kOther = "99999999-2222-3333-4444-555555555555";
// One text with the names parted by spaces. Once loaded, it counts as three groups.
const std::string kThreeGroups =
    std::string(brushdata::kLocalStoreGroup) + " " + brushdata::kDesignLibraryGroup + " " + brushdata::kDocumentGroup;

// A ribbon brush with an "rgba" texture and a thumbnail but no tooltip, in the folder `name`.
void writeRibbon(const fs::path& brushes, const std::string& name, const std::string& guid, const std::string& memberOf)
{
    // The folder's name is independent of the GUID, so a test can tell whether the store finds a
    // brush by its preset or by its folder.
    const fs::path folder = brushes / name;
    fs::create_directories(folder);
    writeFile(folder / "brush.json", preset("ribbonBrush", guid, memberOf, kTexture, kThumb, ""));
    writeFile(folder / (kTexture + ".json"), assetJSON(kTexture, 0, 0, 6, 4, "rgba", 3));
    writeFile(folder / (kTexture + ".png"), noisyPNG(6, 4, true, 3));
    writeFile(folder / (kThumb + ".json"), assetJSON(kThumb, 0, 0, 3, 3, "rgba", 3));
    writeFile(folder / (kThumb + ".png"), noisyPNG(3, 3, true, 4));
}

// The cache is declared before the client that points to it, so it is built first and destroyed
// last. The constructor only sets the directory; loading is left to the test.
struct Store {
    ResolverCache cache;
    LocalClient store{&cache, false};
    explicit Store(const fs::path& data) { store.setDataDirectory(data.string()); }
};

std::string memberOfIn(const std::string& text)
{
    // The group text sits one level down, as {"memberOf": {"value": "..."}}. The preset is
    // expected to parse and to have that member, as nothing is checked on the way.
    auto preset = ns::JSONSerialization::JSONObjectWithData(text);
    return preset->dictionary()->objectForKey("memberOf").dictionary()->objectForKey("value").stringOr();
}

TEST(LocalClientTest, LoadAllSkipsStrayEntriesAndRewritesOnlyPresetsLackingTheGroup)
{
    const fs::path root = scratch("loadall");
    const fs::path brushes = root / "Brushes";
    writeRibbon(brushes, "member", kRibbon, brushdata::kLocalStoreGroup);
    writeRibbon(brushes, "stranger", kOther, "");
    // Two strays: a folder without a preset, and a file with an archive's name but no archive in
    // it. Neither may count as a brush or stop the load.
    fs::create_directories(brushes / "empty");
    writeFile(brushes / "old.brush", std::string("PK not really"));
    const std::string memberBytes = readFile(brushes / "member" / "brush.json");
    const std::string textureBytes = readFile(brushes / "stranger" / (kTexture + ".png"));
    // The time is kept as well as the bytes, because rewriting the file with equal content would
    // show only in its time.
    const auto memberTime = fs::last_write_time(brushes / "member" / "brush.json");

    Store s(root);
    s.store.LoadAll();
    EXPECT_EQ(s.cache.GetBrushes().size(), 2u);
    EXPECT_EQ(readFile(brushes / "member" / "brush.json"), memberBytes);
    EXPECT_EQ(fs::last_write_time(brushes / "member" / "brush.json"), memberTime);
    // "stranger" began with an empty memberOf, so loading adds the local group and saves the
    // preset. The check of its texture then shows that the rewrite stopped at the preset.
    EXPECT_EQ(memberOfIn(readFile(brushes / "stranger" / "brush.json")), brushdata::kLocalStoreGroup);
    EXPECT_EQ(readFile(brushes / "stranger" / (kTexture + ".png")), textureBytes);
    EXPECT_EQ(s.store.FullPathToGUID(kOther), (brushes / "stranger").string());
    // The same GUID again from another folder is not a new brush.
    writeRibbon(brushes, "copy", kOther, "");
    // The empty result means that nothing was loaded, and the GUID must still lead to the folder
    // that had it first.
    EXPECT_EQ(s.store.LoadMetaDataFromPath("copy", false), "");
    EXPECT_EQ(s.store.FullPathToGUID(kOther), (brushes / "stranger").string());

    // Images load on demand, from each asset's own file.
    auto ribbon = brushdata::RibbonBrush::Get(&s.cache, kRibbon);
    ASSERT_TRUE(ribbon);
    s.store.LoadImagesByGUID(kRibbon);
    // Four bytes per pixel: 6 x 4 x 4 = 96 for the texture and 3 x 3 x 4 = 36 for the thumbnail.
    EXPECT_EQ(ribbon->GetTexture()->DataSize(), 6u * 4 * 4);
    EXPECT_EQ(ribbon->GetThumbnail()->DataSize(), 3u * 3 * 4);
    (void)ns::testing::removeTree(root);
}

TEST(LocalClientTest, ArchiveIsReadByZipfileAndLeavesTheLiveBrushAlone)
{
    const fs::path root = scratch("archive");
    const fs::path brushes = root / "Brushes";
    writeRibbon(brushes, "r", kRibbon, kThreeGroups);
    Store s(root);
    s.store.LoadAll();
    const std::string ownBytes = readFile(brushes / "r" / "brush.json");

    // An empty path asks for the default place, which is beside the brush's folder and named after
    // the folder "r", not after the GUID.
    const std::string path = s.store.ArchiveBrush(kRibbon, "");
    ASSERT_EQ(path, (brushes / "r.brush").string());
    // Starting from -1 means a run that never sets the status cannot pass for success.
    int status = -1;
    run("unzip -t '" + path + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0);
    // Prints the archive's comment, then the entries in stored order with their compression
    // method, and last the memberOf text of the archived preset.
    const std::string listing =
        run("python3 -c \"import zipfile, sys\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "print(repr(z.comment))\n"
            "for i in z.infolist(): print(i.filename, i.compress_type)\n"
            "import json; print(repr(json.loads(z.read('brush.json'))['memberOf']['value']))\" '" +
            path + "'");
    // The preset comes first, then the thumbnail's pair and the texture's pair, all with method 8,
    // deflate. The closing '' shows that the archived preset belongs to no group.
    EXPECT_EQ(listing, "b'Setavo'\nbrush.json 8\n" + kThumb + ".json 8\n" + kThumb + ".png 8\n" + kTexture +
                           ".json 8\n" + kTexture + ".png 8\n''\n");
    // The groups are cleared in the archive alone: the preset on disk keeps its bytes and the
    // cached brush keeps its three groups.
    EXPECT_EQ(readFile(brushes / "r" / "brush.json"), ownBytes);
    EXPECT_EQ(s.cache.GetBrushByGUID(kRibbon)->groupMembers().size(), 3u);

    // A second call hands out the same archive untouched.
    struct stat before, after;
    ::stat(path.c_str(), &before);
    const std::string archiveBytes = readFile(path);
    EXPECT_EQ(s.store.ArchiveBrush(kRibbon, ""), path);
    ::stat(path.c_str(), &after);
    // An equal inode rules out a fresh file renamed over the old one, which comparing bytes alone
    // would miss.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(readFile(path), archiveBytes);

    // A path no file can be made at gives nothing, and leaves nothing.
    writeFile(root / "plain", std::string("x"));
    // "plain" is a regular file, so no folder or file can be made beneath it.
    EXPECT_EQ(s.store.ArchiveBrush(kRibbon, (root / "plain" / "x.brush").string()), "");
    EXPECT_EQ(s.store.ArchiveBrush("not-loaded", ""), "");
    // The trailing * in the pattern also catches temporaries with ".brush" inside their names,
    // such as ".r.brush.pelloc-...tmp".
    const std::string found = run("find '" + root.string() + "' -name '*.brush*'");
    EXPECT_EQ(found, path + "\n");
    // A damaged file at the place is replaced, not handed out.
    writeFile(root / "bad.brush", std::string("PK\x03\x04 truncated"));
    // The file starts with a zip signature but has no directory at its end, so a check of the
    // first bytes would not tell it from a finished archive.
    EXPECT_EQ(s.store.ArchiveBrush(kRibbon, (root / "bad.brush").string()), (root / "bad.brush").string());
    run("unzip -t '" + (root / "bad.brush").string() + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0);
    (void)ns::testing::removeTree(root);
}

TEST(LocalClientTest, ImportKeepsEveryNameInsideTheBrushFolder)
{
    const fs::path root = scratch("import");
    const fs::path data = root / "data";
    fs::create_directories(data);
    const fs::path archive = root / "crafted.brush";
    const fs::path evil = root / "evil.brush";
    writeFile(root / "preset.json", preset("ribbonBrush", kRibbon, "", "", "", ""));
    // Used as a folder name under Brushes, this GUID would lead one level up, to data/evil.
    writeFile(root / "evil.json", preset("ribbonBrush", "../evil", "", "", "", ""));
    int status = -1;
    // The eight backslashes shrink to one: C++ leaves four, the shell's double quotes two and
    // Python's literal one, so the entry is named a\b. The "big" entry holds 100 MiB of zeros,
    // which deflate to very little.
    run("python3 -c \"import zipfile, sys\n"
        "p = open(sys.argv[1]).read()\n"
        "with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    z.writestr('brush.json', p)\n"
        "    for n in ['../x', 'a/b', 'a\\\\\\\\b', '.', '..']: z.writestr(n, 'bad')\n"
        "    z.writestr('big', bytes(100 << 20))\n"
        "    z.writestr('kept.txt', 'kept')\n"
        "with zipfile.ZipFile(sys.argv[4], 'w') as z: z.writestr('brush.json', open(sys.argv[3]).read())\n"
        "\" '" +
            (root / "preset.json").string() + "' '" + archive.string() + "' '" + (root / "evil.json").string() + "' '" +
            evil.string() + "'",
        &status);
    ASSERT_EQ(status, 0);

    Store s(data);
    // Starts as true so that the checks prove the call itself sets it to false.
    bool present = true;
    EXPECT_EQ(s.store.LoadMetaDataFromArchive(evil.string(), present, false), "");
    EXPECT_FALSE(present);
    EXPECT_EQ(s.store.LoadMetaDataFromArchive(archive.string(), present, false), kRibbon);
    EXPECT_FALSE(present);
    EXPECT_TRUE(s.cache.GetBrushByGUID(kRibbon));
    // Listed from the root rather than from data, so that a file written above the brush's folder
    // would show up too.
    const std::string files = run("cd '" + root.string() + "' && find . | sort");
    // The import goes into a folder named by the GUID. Entries with path parts and the 100 MiB one
    // are left out, while the preset and kept.txt arrive.
    EXPECT_EQ(files, ".\n./crafted.brush\n./data\n./data/Brushes\n./data/Brushes/" + kRibbon + "\n./data/Brushes/" +
                         kRibbon + "/brush.json\n./data/Brushes/" + kRibbon +
                         "/kept.txt\n./evil.brush\n./evil.json\n./preset.json\n");

    // Already in the cache: reported, and nothing is written.
    fs::remove_all(data / "Brushes");
    // Brushes was removed just before, so any write by this call would bring the folder back and
    // show.
    EXPECT_EQ(s.store.LoadMetaDataFromArchive(archive.string(), present, false), kRibbon);
    EXPECT_TRUE(present);
    EXPECT_FALSE(fs::exists(data / "Brushes"));
    // A plain JSON file is not an archive, so the result is empty even though its text is a valid
    // preset.
    EXPECT_EQ(s.store.LoadMetaDataFromArchive((root / "preset.json").string(), present, false), "");
    (void)ns::testing::removeTree(root);
}

// Archives no store would write, made by zipfile: each must be refused whole, before anything is written.
TEST(LocalClientTest, ImportRefusesArchivesThatCouldTakeOverABrushOrFillTheDisk)
{
    const fs::path root = scratch("refuse");
    const fs::path brushes = root / "Brushes";
    // The folder is "mine" and not the GUID, so a folder named by this GUID is still free. A clash
    // with this brush cannot be seen from folder names alone.
    writeRibbon(brushes, "mine", kRibbon, brushdata::kLocalStoreGroup);
    const std::string kNew = "77777777-2222-3333-4444-555555555555";
    const std::string kTaken = "88888888-2222-3333-4444-555555555555";
    // This folder bears a GUID but holds no preset, so it loads as no brush. Its name is taken all
    // the same, and an import must not mix its files in.
    fs::create_directories(brushes / kTaken);
    writeFile(brushes / kTaken / "notes.txt", std::string("the user's"));
    writeFile(root / "mine.json", preset("ribbonBrush", kRibbon, "", kTexture, kThumb, ""));
    writeFile(root / "new.json", preset("ribbonBrush", kNew, "", kTexture, kThumb, ""));
    writeFile(root / "taken.json", preset("ribbonBrush", kTaken, "", "", "", ""));
    // name: [(entry, source)] where a source is a preset file, "zeros:<bytes>" or a text.
    int status = -1;
    // A source starting with "zeros:" becomes that many zero bytes, the name of a file under root
    // becomes its content, and anything else stands for itself. In "bomb" two entries of 60 MiB
    // make 120 MiB together, "many" has 101 entries, and "cased" has two names that would be one
    // file where case is ignored.
    run(ns::testing::python3() +
            " -c \"import zipfile, sys, os\n"
            "root = sys.argv[1]\n"
            "def text(s):\n"
            "    if s.startswith('zeros:'): return bytes(int(s[6:]))\n"
            "    p = os.path.join(root, s)\n"
            "    return open(p, 'rb').read() if os.path.exists(p) else s.encode()\n"
            "cases = {\n"
            "  'takeover': [('brush.json', 'mine.json'), ('BRUSH.JSON', 'new.json')],\n"
            "  'prefix': [('brush.json', 'mine.json'), ('brush.json.bak', 'new.json')],\n"
            "  'cased': [('brush.json', 'new.json'), ('a.png', 'x'), ('A.PNG', 'y')],\n"
            "  'taken': [('brush.json', 'taken.json'), ('notes.txt', 'theirs')],\n"
            "  'bomb': [('brush.json', 'new.json'), ('a', 'zeros:62914560'), ('b', 'zeros:62914560')],\n"
            "  'many': [('brush.json', 'new.json')] + [('f%d' % i, 'x') for i in range(100)],\n"
            "}\n"
            "for name, entries in cases.items():\n"
            "    with zipfile.ZipFile(os.path.join(root, name + '.brush'), 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "        for entry, source in entries: z.writestr(entry, text(source))\n"
            "\" '" +
            root.string() + "'",
        &status);
    ASSERT_EQ(status, 0);
    // Under 204800 bytes on disk for 120 MiB of content: the archive's own size says nothing about
    // what it unpacks to.
    EXPECT_LT(fs::file_size(root / "bomb.brush"), 200u << 10);

    Store s(root);
    s.store.LoadAll();
    // Taken after LoadAll, which may itself change the folder, and compared after each archive, so
    // a leftover is blamed on the case that made it.
    const std::string before = run("cd '" + brushes.string() + "' && find . | sort");
    for (const char* name : {"takeover", "prefix", "cased", "taken", "bomb", "many"}) {
        SCOPED_TRACE(name);
        bool present = true;
        EXPECT_EQ(s.store.LoadMetaDataFromArchive((root / (std::string(name) + ".brush")).string(), present, false),
                  "");
        EXPECT_FALSE(present);
        EXPECT_FALSE(s.cache.GetBrushByGUID(kNew));
        EXPECT_EQ(run("cd '" + brushes.string() + "' && find . | sort"), before);
    }
    EXPECT_EQ(readFile(brushes / kTaken / "notes.txt"), "the user's");
    // The next start still serves the user's brush from its own folder.
    Store again(root);
    again.store.LoadAll();
    EXPECT_EQ(again.store.FullPathToGUID(kRibbon), (brushes / "mine").string());
    (void)ns::testing::removeTree(root);
}

TEST(LocalClientTest, StartUpSweepsWhatKilledWritersLeftAndLoadsNoTemporary)
{
    const fs::path root = scratch("sweep");
    const fs::path brushes = root / "Brushes";
    writeRibbon(brushes, "r", kRibbon, brushdata::kLocalStoreGroup);
    // Yields the id of a process that has ended: the child leaves at once through _exit, which
    // skips the parent's exit handlers and buffers, and waitpid then reaps it.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child), live = std::to_string(::getpid());
    // A half-written preset and export, and a half-extracted import, of a writer that is gone; and an import
    // this process is still writing.
    writeFile(brushes / "r" / (".brush.json.pelloc-" + gone + "-1-a.tmp"), std::string("{"));
    writeFile(brushes / (".r.brush.pelloc-" + gone + "-2-b.tmp"), std::string("PK"));
    // Both folders hold a complete brush that would load under a plain name, so their being absent
    // from the cache is due to the name alone.
    for (const std::string& pid : {gone, live})
        writeRibbon(brushes, "." + kOther + ".pelloc-" + pid + "-3-c.tmp", kOther, "");

    Store s(root);
    s.store.LoadAll();
    EXPECT_TRUE(s.cache.GetBrushByGUID(kRibbon));
    EXPECT_FALSE(s.cache.GetBrushByGUID(kOther));
    // The sweep removes the ended process's folder and keeps the running one's, though that is not
    // loaded either.
    EXPECT_EQ(run("cd '" + brushes.string() + "' && ls -A | sort"), "." + kOther + ".pelloc-" + live + "-3-c.tmp\nr\n");
    // grep -c prints 0 when nothing matches, and that printed count is what is compared.
    EXPECT_EQ(run("cd '" + (brushes / "r").string() + "' && ls -A | grep -c tmp"), "0\n");

    // What the store writes itself is in the form the sweep knows, and nothing of it stays.
    ASSERT_FALSE(s.store.ArchiveBrush(kRibbon, "").empty());
    s.store.SaveBrushDefinition(kRibbon);
    // r.brush is the one addition: the export and the saved preset have left no temporary beside
    // it.
    EXPECT_EQ(run("cd '" + brushes.string() + "' && ls -A | sort"),
              "." + kOther + ".pelloc-" + live + "-3-c.tmp\nr\nr.brush\n");
    (void)ns::testing::removeTree(root);
}

TEST(LocalClientTest, RemovalsNeverFollowLinks)
{
    const fs::path root = scratch("remove");
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    writeFile(outside / "keep", std::string("keep"));
    writeRibbon(root / "Brushes", "r", kRibbon, "");
    // Removing the brush's folder must delete this link itself; going through it would delete
    // "keep" outside.
    fs::create_directory_symlink(outside, root / "Brushes" / "r" / "link");
    Store s(root);
    s.store.LoadAll();
    s.store.RemoveBrushByGUID(kRibbon);
    EXPECT_FALSE(fs::exists(root / "Brushes" / "r"));
    EXPECT_TRUE(fs::exists(outside / "keep"));
    // Removal by GUID works on the disk and leaves the cached brush. Saving that brush afterwards
    // must not bring its folder back.
    EXPECT_TRUE(s.cache.GetBrushByGUID(kRibbon));
    s.store.SaveBrushDefinition(kRibbon);
    EXPECT_FALSE(fs::exists(root / "Brushes" / "r"));
    // This takes the Brushes folder itself, not just what is in it.
    s.store.RemoveAll();
    EXPECT_FALSE(fs::exists(root / "Brushes"));
    (void)ns::testing::removeTree(root);
}

} // namespace

} // namespace local_client_test
