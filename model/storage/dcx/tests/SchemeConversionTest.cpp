/*
 * Converts a composite folder from the layout with "current" and "base" directories (scheme 1) to
 * the copy-on-write layout (scheme 0) and checks the result in two ways. Python scripts write the
 * source folder and read the converted one back as plain JSON and files, and the composite class
 * then opens it as well. The remaining tests cover guessing the scheme of a folder and a
 * conversion whose source does not exist.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"

#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

using namespace dcxtest;

namespace {

// A scheme-1 folder: "current" and "base" manifests, files at their manifest paths in "current", one
// component without a file and the two delete states.
constexpr const char kClassic[] = R"PY(
comps = [comp('U1', 'a.png', length=3), comp('U2', 'sub/b.png'), comp('M', 'c.png', 'modified'),
         comp('MISSING', 'm.png'), comp('PD', 'p.png', 'pendingDelete'), comp('CD', 'q.png', 'committedDelete')]
manifest('src/current/manifest', comps=comps)
manifest('src/base/manifest', comps=comps[:2])
for path, text in [('a.png', 'aaa'), ('sub/b.png', 'bbbb'), ('c.png', 'ccccc'), ('p.png', 'p'), ('q.png', 'q')]:
    data('src/current/' + path, text=text)
print('ok')
)PY";

// The converted folder, read by python: "<id> <state> <bytes>" per component, sorted, then the
// composite state, then whether every storage id names a file in "components" and nothing else lies there.
constexpr const char kReadBack[] = R"PY(
import json, os, sys
D = sys.argv[1]
m = json.load(open(os.path.join(D, 'manifest')))
ids = m['local']['copyOnWrite#storageIds']
for c in sorted(m.get('components', []), key=lambda c: c['id']):
    print(c['id'], c['state'], open(os.path.join(D, 'components', ids[c['id']])).read())
print(m['state'])
print(sorted(ids) == sorted(c['id'] for c in m['components']),
      sorted(os.listdir(os.path.join(D, 'components'))) == sorted(ids.values()),
      os.path.exists(os.path.join(D, 'manifest.base')))
)PY";

} // namespace

// What counts is that "current" is a directory: a plain file of that name gives 0, and so does a
// path that does not exist.
TEST(SchemeConversionTest, GuessesTheScheme)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "classic/current");
    std::filesystem::create_directories(dir / "plain");
    writeFile(dir / "plain/current", "a file");
    EXPECT_EQ(VoruzaDCXUtils::guessLocalStorageSchemeOfCompositeAtPath(dir / "classic"), 1);
    EXPECT_EQ(VoruzaDCXUtils::guessLocalStorageSchemeOfCompositeAtPath(dir / "plain"), 0);
    EXPECT_EQ(VoruzaDCXUtils::guessLocalStorageSchemeOfCompositeAtPath(dir / "nothing"), 0);
}

TEST(SchemeConversionTest, ConvertsADirectoriesFolderToCopyOnWrite)
{
    std::string shm = "/dev/shm";
    // Where /dev/shm is absent or not writable, the tmpfs run is skipped and the test does not
    // fail.
    bool haveTmpfs = ::access(shm.c_str(), W_OK) == 0;
    for (bool preserve : {true, false}) {
        for (bool onTmpfs : {false, true}) {
            // At most three runs remain: preserving on disk, preserving to tmpfs and moving on
            // disk. If the temporary folder lies on another file system than /dev/shm, neither a
            // rename nor a hard link can reach the destination, so the bytes have to be copied.
            if (onTmpfs && (!haveTmpfs || !preserve))
                continue;
            SCOPED_TRACE(std::string(preserve ? "preserve" : "move") + (onTmpfs ? " to tmpfs" : ""));
            TempDir dir;
            ASSERT_EQ(py(dir, kClassic), "ok\n");
            // A moving conversion takes the source files away, so the byte comparison at the end
            // needs a copy made beforehand.
            std::filesystem::copy(dir / "src", dir / "reference", std::filesystem::copy_options::recursive);
            // The process id keeps test processes running at the same time from sharing a
            // destination.
            std::string dest = onTmpfs ? shm + "/pelloc-conv-" + std::to_string(::getpid()) : dir / "dest";
            ns::ErrorPtr error;
            ASSERT_TRUE(VoruzaDCXUtils::convertLocalStorageScheme(1, dir / "src", 0, dest, preserve, &error))
                << (error ? error->description() : "");
            // Three of the six components survive. MISSING has no file, and PD and CD are in
            // delete states, so all three are dropped from the manifest and from the storage ids.
            EXPECT_EQ(python(dir, kReadBack, "'" + dest + "'"),
                      "M modified ccccc\nU1 unmodified aaa\nU2 unmodified bbbb\nmodified\nTrue True True\n");
            // The sources of converted components remain exactly when preserve is set.
            for (const char* path : {"a.png", "sub/b.png", "c.png"})
                EXPECT_EQ(exists(dir / ("src/current/" + std::string(path))), preserve) << path;
            EXPECT_TRUE(exists(dir / "src/current/p.png")) << "dropped components' files stay";
            auto converted = VoruzaDCXComposite::createWithPath(dest, nullptr, nullptr);
            ASSERT_NE(converted, nullptr);
            auto u1 = converted->current()->getComponentWithId("U1");
            ASSERT_NE(u1, nullptr);
            // The path comes from the composite's own lookup, so this also shows that the written
            // storage ids lead to the right file.
            std::string file = *converted->current()->pathForComponent(*u1, nullptr);
            // cmp -s prints nothing and exits with 0 only when both files hold the same bytes.
            EXPECT_EQ(std::system(("cmp -s '" + file + "' '" + dir / "reference/current/a.png" + "'").c_str()), 0);
            // This destination lies outside the temporary folder, so it is removed by hand.
            if (onTmpfs)
                (void)ns::testing::removeTree(dest);
        }
    }
}

TEST(SchemeConversionTest, AFailedConversionLeavesTheDestinationAlone)
{
    TempDir dir;
    ns::ErrorPtr error;
    EXPECT_FALSE(VoruzaDCXUtils::convertLocalStorageScheme(1, dir / "missing", 0, dir / "dest", true, &error));
    EXPECT_TRUE(error);
    // The source is found missing before anything is created, so not even an empty destination
    // folder may appear.
    EXPECT_FALSE(exists(dir / "dest"));
}
