/*
 * Lays out composite folders with small Python scripts in a temporary directory, then accepts,
 * discards, resets or removes them and compares what is left on disk. Scheme 0 keeps its manifests
 * side by side in one folder, told apart by name, with component files under `components`; scheme
 * 1 gives each branch a subfolder. A composite is opened after its files exist, so what the tests
 * act on is state loaded from disk. File times matter too, since discarding a push also sweeps old
 * component files.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"

#include <sys/stat.h>

using namespace dcxtest;

namespace {

// A fixed second count since 1970. File times and the committed date are set relative to it, so
// the outcome doesn't hang on when the test runs.
constexpr long T0 = 1700000000;

VoruzaDCXComposite::Ptr open(const TempDir& dir, const char* folder, long scheme,
                             const VoruzaDCXComposite::ControllerPtr& controller = nullptr)
{
    ns::ErrorPtr error;
    auto composite =
        VoruzaDCXComposite::createWithPath(dir / folder, scheme, std::nullopt, std::nullopt, controller, &error);
    // EXPECT, because the ASSERT macros return without a value and don't compile in a function
    // that returns one.
    EXPECT_NE(composite, nullptr) << (error ? error->description() : "");
    return composite;
}

} // namespace

TEST(CompositeDiscardTest, AcceptingAPullInBothSchemes)
{
    TempDir dir;
    ASSERT_EQ(py(dir, R"PY(
manifest('nothing/manifest', etag='"cur"')
manifest('nothing/manifest.base', etag='"base"')
manifest('cow/manifest', etag='"cur"')
manifest('cow/pull.manifest', etag='"pulled"')
manifest('cow/pull.manifest.base', etag='"pulled-base"')
manifest('classic/current/manifest', etag='"cur"', comps=[comp('a', 'a.png')])
data('classic/current/a.png', text='old')
manifest('classic/pull/manifest', etag='"pulled"', comps=[comp('a', 'a.png')])
manifest('classic/pull/manifest.base', etag='"pulled-base"')
data('classic/pull/a.png', text='new')
print('ok')
)PY"),
              "ok\n");
    // No manifest and no pulled manifest: nothing to accept.
    auto nothing = open(dir, "nothing", 0);
    // Read before the accept, so the comparison below shows that the file was left byte for byte
    // as it was.
    std::string base = readFile(dir / "nothing/manifest.base");
    ns::ErrorPtr error;
    EXPECT_TRUE(nothing->localStorage()->acceptPulledManifest(nullptr, *nothing, &error));
    EXPECT_EQ(readFile(dir / "nothing/manifest.base"), base);

    // The pulled manifest file becomes current unchanged, and its base the base.
    auto cow = open(dir, "cow", 0);
    // Asked while cow/manifest.base doesn't exist yet. If the composite went on answering with
    // this null after the accept, the etag check further down would have no branch to read.
    ASSERT_EQ(cow->base(), nullptr);
    ASSERT_TRUE(cow->localStorage()->acceptPulledManifest(nullptr, *cow, &error)) << error->description();
    EXPECT_EQ(py(dir, R"PY(
def etag(p): return json.load(open(os.path.join(D, p)))['local']['manifestEtag']
print(etag('cow/manifest'), etag('cow/manifest.base'), sorted(os.listdir(os.path.join(D, 'cow'))))
)PY"),
              "\"pulled\" \"pulled-base\" ['manifest', 'manifest.base']\n");
    EXPECT_EQ(cow->base()->etag(), std::string("\"pulled-base\"")) << "the cached base was dropped";

    // Scheme 1: the pull folder replaces the current folder, whose pulled base becomes the base.
    auto classic = open(dir, "classic", 1);
    // The resolved manifest is the pulled one under a new name. Finding "Resolved" in
    // current/manifest proves that the manifest passed in was written, while a.png reading "new"
    // proves that the component file came from the pull folder.
    auto resolved = classic->pulled()->manifest();
    resolved->setName("Resolved");
    ASSERT_TRUE(classic->localStorage()->acceptPulledManifest(resolved, *classic, &error)) << error->description();
    EXPECT_EQ(py(dir, R"PY(
c = os.path.join(D, 'classic')
print(sorted(os.listdir(c)), sorted(os.listdir(os.path.join(c, 'current'))), open(os.path.join(c, 'current/a.png')).read(),
      json.load(open(os.path.join(c, 'current/manifest')))['name'],
      json.load(open(os.path.join(c, 'base/manifest')))['local']['manifestEtag'])
)PY"),
              "['base', 'current'] ['a.png', 'manifest'] new Resolved \"pulled-base\"\n");
}

TEST(CompositeDiscardTest, DiscardsAndResetsInBothSchemes)
{
    TempDir dir;
    ASSERT_EQ(py(dir, R"PY(
for f in ['cow', 'reset']:
    manifest(f + '/manifest', comps=[comp('a', 'a.png')], storage={'a': 'A.png'})
    data(f + '/components/A.png')
    data(f + '/components/OLD.png')
for f in ['manifest.base', 'pull.manifest', 'pull.manifest.base', 'push.manifest', 'push.manifest.base']:
    manifest('reset/' + f)
data('reset/push.journal', text='{}')
for f in ['current', 'base', 'pull', 'push']:
    manifest('classic/' + f + '/manifest')
data('classic/push/journal', text='{}')
print('ok')
)PY"),
              "ok\n");
    for (const char* folder : {"cow", "reset"}) {
        touchAt(dir / (std::string(folder) + "/components/OLD.png"), T0);
        touchAt(dir / (std::string(folder) + "/components/A.png"), T0);
    }

    // A push with none of its files: discarded all the same, and the clean-up still runs.
    auto controller = dcxtesting::RecordingDCXController::create();
    auto cow = open(dir, "cow", 0, controller);
    // With the automatic clean-up off no background run can start, so OLD.png has to go inside the
    // discard call itself and the check right after it has no race.
    cow->setAutoRemoveUnusedLocalFiles(false);
    // Both component files carry the time T0, 100 seconds before this date, and the manifest was
    // written just now. Age would let either file go; A.png stays because the manifest's storage
    // map names it.
    cow->setCurrentBranchCommittedAtDate(ns::Date::dateWithTimeIntervalSince1970(double(T0 + 100)));
    ns::ErrorPtr error;
    EXPECT_TRUE(cow->discardPushedBranchWithError(&error));
    EXPECT_FALSE(exists(dir / "cow/components/OLD.png"));
    EXPECT_TRUE(exists(dir / "cow/components/A.png"));
    // Nothing was pulled here either. The discard still succeeds, and the controller hears of both
    // discards in call order.
    EXPECT_TRUE(cow->discardPulledBranchWithError(&error));
    EXPECT_EQ(controller->reports(), (std::vector<std::string>{"discardPushed:C-1", "discardPulled:C-1"}));

    // resetBinding removes the pull, base and push files and keeps the current manifest.
    auto reset = open(dir, "reset", 0);
    // Loads the base before the reset, so the null check afterwards shows that the branch held in
    // memory went along with its file.
    ASSERT_NE(reset->base(), nullptr);
    reset->resetBinding();
    EXPECT_EQ(py(dir, "print(sorted(os.listdir(os.path.join(D, 'reset'))))\n"), "['components', 'manifest']\n");
    EXPECT_EQ(reset->base(), nullptr);
    EXPECT_FALSE(reset->href());

    auto classic = open(dir, "classic", 1);
    classic->resetBinding();
    EXPECT_EQ(py(dir, "print(sorted(os.listdir(os.path.join(D, 'classic'))))\n"), "['current']\n");
    EXPECT_TRUE(classic->discardPulledBranchWithError(&error)) << "a missing folder counts as discarded";
}

TEST(CompositeDiscardTest, RemoveLocalStorageClearsReadOnlyFlagsAndRemovesTheFolder)
{
    TempDir dir;
    ASSERT_EQ(py(dir, R"PY(
manifest('cow/manifest', comps=[comp('a', 'a.png')], storage={'a': 'A.png'})
data('cow/components/A.png')
manifest('classic/current/manifest')
print('ok')
)PY"),
              "ok\n");
    // This file is the hard case for removal: it is referenced, read-only and sits one level down.
    // The classic folder holds a lone manifest and covers the other layout.
    std::string locked = dir / "cow/components/A.png";
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    // Watch the flag being cleared through a hard link that outlives the folder.
    std::string watch = dir / "watch";
    ASSERT_EQ(::link(locked.c_str(), watch.c_str()), 0);
    for (auto [folder, scheme] : {std::pair<const char*, long>{"cow", 0}, {"classic", 1}}) {
        auto composite = open(dir, folder, scheme);
        ns::ErrorPtr error;
        EXPECT_TRUE(composite->removeLocalStorage(&error)) << folder;
        EXPECT_FALSE(exists(dir / folder)) << folder;
    }
    // Both names share one inode, so a mode change made through the folder's path still shows here
    // after that path is gone. Unlinking alone leaves the permission bits as they were.
    struct stat st;
    ASSERT_EQ(::stat(watch.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the read-only flag was cleared first";
}
