/*
 * Checks twk::mergeBranches, which brings the local edits of `current` into the pulled branch
 * `result`, with `base` as the state both started from. World builds the three branches; a test
 * edits one side or both, merges, and looks at `result`. One table covers pages and their files,
 * another covers names, and both run with the two naming schemes. The seeded random merges at the
 * end compare a hash of the whole manifest with a recorded one, which also catches differences
 * that the short texts of the tables leave out.
 */
#include "ProjectTestSupport.h"

#include "kit/assets/TWKBranchMerge.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/Regex.h"

#include <algorithm>
#include <functional>
#include <random>

using namespace assettest;

namespace {

// Base, current and pulled branches of one composite, built with the composite API. Pages "A" and "B", each
// with its "artwork.svg", and the root's "thumbnail" start pushed and unchanged on all three.
struct World {
    // More pages than two are "P2", "P3" and so on.
    World(const fs::path& dir, long scheme, int pages = 2) : dir(dir), scheme(scheme)
    {
        composite = VoruzaDCXComposite::createWithName(std::string("Project"), std::string(kProjectType),
                                                       (dir / "composite").string(), scheme, std::string(projectId));
        current = composite->current();
        for (int p = 0; p < pages; ++p)
            addPage(current, p == 0 ? "A" : p == 1 ? "B" : "P" + std::to_string(p));
        labels["thumb"] = *current
                               ->addComponent(name(projectId, "thumbnail"), std::nullopt, std::string("image/png"),
                                              std::string("rendition"), std::string("thumb.png"), nullptr,
                                              write("thumb", "png"), false, nullptr)
                               ->componentId();
        EXPECT_TRUE(composite->commitChangesWithError(nullptr));
        // From here the content counts as pushed: the branch and each component have an etag, and
        // the components are unmodified at version 1. A component with an etag is what the cases
        // call bound.
        current->setEtag(std::string("E-1"));
        for (auto& c : current->getAllComponents()) {
            c->dict()->setObject("unmodified", "state");
            c->dict()->setObject("1", "version");
            c->dict()->setObject("e-1", "etag");
        }
        // Both copies are taken after the marking, so the three branches start out equal. No case
        // edits `base`.
        base = current->mutableCopy();
        result = current->mutableCopy();
    }

    // In scheme 0 the owner's id is part of the name, as in "<page id>+artwork.svg"; in scheme 1
    // it is plain "artwork.svg". A copied page has a new id, so in scheme 0 its components need
    // new names too.
    std::string name(const std::string& owner, const std::string& file) const
    {
        return scheme == 0 ? owner + "+" + file : file;
    }
    std::string write(const std::string& text, const std::string& extension = "svg")
    {
        // The running number keeps the sources apart: with two pages they are f1.svg, f2.svg and
        // then f3.png for the thumbnail.
        auto path = (dir / ("f" + std::to_string(++files) + "." + extension)).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is used.
        std::ofstream(path) << text;
        return path;
    }
    void addPage(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch, const std::string& label)
    {
        auto node = VoruzaDCXMutableManifestNode::nodeWithName("Page " + label);
        // The node goes in first, because the component's name may need the id it has in the
        // branch.
        auto added = branch->addChild(node, nullptr, nullptr);
        auto id = *added->nodeId();
        labels[label] = id;
        auto component =
            branch->addComponent(name(id, "artwork.svg"), std::nullopt, std::string("image/svg+xml"), std::nullopt,
                                 std::string(label + ".svg"), added, write("art " + label), false, nullptr);
        labels[label + ".art"] = *component->componentId();
    }
    std::shared_ptr<VoruzaDCXComponent> art(const std::shared_ptr<VoruzaDCXCompositeBranch>& branch,
                                            const std::string& label)
    {
        // `at` throws on a label that was never added, where `[]` would quietly insert an empty
        // id.
        return branch->getComponentWithId(labels.at(label + ".art"));
    }
    // A new local version of the file: "modified", still bound.
    void localChange(const std::string& label)
    {
        // The component is changed through a copy that gets a new path and a new source file. The
        // state is not set here: updateComponent has to do it, and the last line makes sure, since
        // the cases rest on it.
        auto changed = art(current, label)->mutableCopy();
        changed->setPath(label + "-2.svg");
        ASSERT_TRUE(current->updateComponent(changed, write("local " + label), false, nullptr));
        ASSERT_EQ(art(current, label)->state(), std::optional<std::string>("modified"));
    }
    // Imitates a pulled change by raising the version from 1 to 2 and nothing else. No file is
    // written, so a pulled win is recognised by its version and not by its bytes.
    void remoteChange(const std::string& id) { result->getComponentWithId(id)->dict()->setObject("2", "version"); }
    void rename(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch, const std::string& label,
                const std::string& to)
    {
        auto node = branch->getChildWithId(labels.at(label))->mutableCopy();
        node->setName(to);
        branch->updateChild(node, nullptr);
    }
    void removePage(const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch, const std::string& label)
    {
        branch->removeChild(branch->getChildWithId(labels.at(label)));
    }

    std::string label(const std::optional<std::string>& id) const
    {
        // Searches by id, the reverse of the usual lookup. An id the test did not register, such
        // as that of a conflict copy, reads as "new", which lets expected texts name pages whose
        // ids are made during the merge.
        for (auto& [label, known] : labels)
            if (id == known)
                return label;
        return "new";
    }
    // "label:name:component labels" per page, then the root's component labels.
    std::string describe() const
    {
        // Pages come in branch order, so the text also tests where a page was inserted. Component
        // labels of one page follow each other without a separator: two unknown ones would read
        // "newnew".
        std::string text;
        for (auto& page : result->getChildrenOf(nullptr)) {
            text += label(page->nodeId()) + ":" + page->name().value_or("") + ":";
            for (auto& c : result->getComponentsOf(page))
                text += label(c->componentId());
            text += " ";
        }
        text += "|";
        for (auto& c : result->getComponentsOf(nullptr))
            text += " " + label(c->componentId());
        return text;
    }

    // Owner of the root's components, whose names carry it as a prefix in scheme 0.
    static constexpr const char* projectId = "7C1D4E2A-9B3F-4A6C-8E5D-0F1A2B3C4D5E";
    fs::path dir;
    long scheme;
    int files = 0;
    // Readable label to id: "A" is a page, "A.art" its file and "thumb" the root's thumbnail. Ids
    // are made anew in each World, so the tests speak in labels.
    std::map<std::string, std::string> labels;
    std::shared_ptr<VoruzaDCXComposite> composite;
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> current, base, result;
};

// `arrange` edits the branches before the merge and `expected` is what describe() gives after it,
// also when `fails` says that an error comes back. `check` runs last and looks at what describe()
// leaves out, such as versions and file contents.
struct MergeCase {
    const char* rule;
    std::function<void(World&)> arrange;
    const char* expected;
    bool fails = false;
    std::function<void(World&)> check = nullptr;
};

// The text of an untouched World, from which the cases start.
const std::string unchanged = "A:Page A:A.art B:Page B:B.art | thumb";

// The row's index is the test parameter and the range follows the table's size, so a new row is
// run without further changes. The lambdas capture nothing and get the World as an argument, since
// it is built anew for each test.
const MergeCase kCases[] = {
    {"current identical to base: the pulled branch stands", [](World&) {}, "A:Page A:A.art B:Page B:B.art | thumb"},
    {"local adds go in at the insertion index, so two in a row land in reverse order",
     [](World& w) {
         // Both pages go in at index 2, after B: first A, B, C, and then D takes the same place
         // and pushes C back, giving A, B, D, C.
         w.addPage(w.current, "C");
         w.addPage(w.current, "D");
     },
     "A:Page A:A.art B:Page B:B.art D:Page D:D.art C:Page C:C.art | thumb"},
    {"a local change only: local components replace the pulled ones and the local name is taken",
     [](World& w) {
         w.localChange("A");
         w.rename(w.current, "A", "Mine");
     },
     "A:Mine:A.art B:Page B:B.art | thumb", false,
     [](World& w) { EXPECT_EQ(readFile(*w.result->pathForComponent(*w.art(w.result, "A"), nullptr)), "local A"); }},
    {"both sides changed: the conflict copy sits just before the pulled page",
     [](World& w) {
         w.localChange("A");
         w.remoteChange(w.labels["A.art"]);
     },
     "new:Page A:new A:Page A:A.art B:Page B:B.art | thumb", false,
     [](World& w) {
         // The copy sits at index 0 and moves the pulled page to index 1. It must be named after
         // its own page id, be marked modified because it has yet to be pushed, and hold the local
         // bytes, while A itself keeps the pulled version 2.
         auto copy = w.result->getChildrenOf(nullptr)[0];
         auto component = w.result->getComponentsOf(copy)[0];
         EXPECT_EQ(component->name(), w.name(*copy->nodeId(), "artwork.svg"));
         EXPECT_EQ(component->state(), std::optional<std::string>("modified"));
         EXPECT_EQ(run("cmp '" + *w.result->pathForComponent(*component, nullptr) + "' '" +
                       *w.current->pathForComponent(*w.art(w.current, "A"), nullptr) + "' && echo same"),
                   "same\n");
         EXPECT_EQ(w.art(w.result, "A")->version(), std::optional<std::string>("2"));
     }},
    {"a remote change only: the pulled version stands", [](World& w) { w.remoteChange(w.labels["A.art"]); },
     "A:Page A:A.art B:Page B:B.art | thumb", false,
     [](World& w) { EXPECT_EQ(w.art(w.result, "A")->version(), std::optional<std::string>("2")); }},
    {"a remote delete of unbound modified components copies the page back",
     [](World& w) {
         // Without an etag the component is not bound to a cloud copy, so the page can come back
         // under its own id: the expected text says "A" and not "new".
         auto c = w.art(w.current, "A");
         c->dict()->removeObjectForKey("etag");
         c->dict()->setObject("modified", "state");
         w.removePage(w.result, "A");
     },
     "A:Page A:A.art B:Page B:B.art | thumb"},
    {"a remote delete of a bound modified component leaves only the conflict copy",
     [](World& w) {
         // The counterpart of the case above. localChange() keeps the etag, so the old id stays
         // deleted and the local work returns as a page with new ids.
         w.localChange("A");
         w.removePage(w.result, "A");
     },
     "new:Page A:new B:Page B:B.art | thumb"},
    {"a local delete of an unchanged page removes it", [](World& w) { w.removePage(w.current, "A"); },
     "B:Page B:B.art | thumb"},
    {"a local delete of a remotely changed page keeps it",
     [](World& w) {
         // The pulled page has content that the local side never saw, so the delete gives way to
         // it.
         w.removePage(w.current, "A");
         w.remoteChange(w.labels["A.art"]);
     },
     "A:Page A:A.art B:Page B:B.art | thumb"},
    {"new names on both sides: the local name wins without a conflict",
     [](World& w) {
         w.rename(w.current, "A", "Mine");
         w.rename(w.result, "A", "Theirs");
     },
     "A:Mine:A.art B:Page B:B.art | thumb"},
    {"root level: a same-named pulled component with another id is replaced, metadata is never carried",
     [](World& w) {
         // The local side has a new version of the thumbnail under its old id, and an "xmp"
         // component that carries the same "metadata" value the test passes to the merge. The
         // pulled side gets a thumbnail with the same name but another id. The expected text has a
         // single "thumb" at the root, so neither the pulled thumbnail nor the metadata is left
         // there.
         auto thumb = w.current->getComponentWithId(w.labels["thumb"])->mutableCopy();
         thumb->setPath("thumb-2.png");
         ASSERT_TRUE(w.current->updateComponent(thumb, w.write("local thumb", "png"), false, nullptr));
         ASSERT_TRUE(w.current->addComponent(w.name(World::projectId, "xmp"), std::nullopt,
                                             std::string("application/rdf+xml"), std::string("metadata"),
                                             std::string("meta.xml"), nullptr, w.write("<x/>", "xml"), false, nullptr));
         w.result->removeComponent(w.result->getComponentWithId(w.labels["thumb"]));
         auto theirs = w.result->addComponent(
             w.name(World::projectId, "thumbnail"), std::nullopt, std::string("image/png"), std::string("rendition"),
             std::string("their-thumb.png"), nullptr, w.write("their thumb", "png"), false, nullptr);
         // A freshly added component would look like a local one; these values make it look
         // pulled.
         theirs->dict()->setObject("unmodified", "state");
         theirs->dict()->setObject("1", "version");
     },
     "A:Page A:A.art B:Page B:B.art | thumb", false,
     [](World& w) {
         EXPECT_EQ(readFile(*w.result->pathForComponent(*w.result->getComponentWithId(w.labels["thumb"]), nullptr)),
                   "local thumb");
     }},
    {"a conflict copy leaves out what was deleted locally",
     [](World& w) {
         // Page A now holds a file that is pending deletion and a new one of the same name. The
         // remote change forces a conflict copy, and its single "new" component shows that only
         // the second file was carried over.
         auto page = w.current->getChildWithId(w.labels["A"]);
         w.art(w.current, "A")->dict()->setObject("pendingDelete", "state");
         ASSERT_TRUE(w.current->addComponent(w.name(w.labels["A"], "artwork.svg"), std::nullopt,
                                             std::string("image/svg+xml"), std::nullopt, std::string("A-new.svg"), page,
                                             w.write("new art"), false, nullptr));
         w.remoteChange(w.labels["A.art"]);
     },
     "new:Page A:new A:Page A:A.art B:Page B:B.art | thumb"},
    {"an error in a conflict copy's file copy is returned, with the changes made before it kept and no half copy",
     [](World& w) {
         // Both pages are in conflict. A's copy is finished first; B's local file is missing, so
         // its copy fails. The expected text has a copy in front of A and none in front of B,
         // whose pulled page stays.
         w.localChange("A");
         w.remoteChange(w.labels["A.art"]);
         w.localChange("B");
         w.remoteChange(w.labels["B.art"]);
         fs::remove(*w.current->pathForComponent(*w.art(w.current, "B"), nullptr));
     },
     "new:Page A:new A:Page A:A.art B:Page B:B.art | thumb", true},
};

// What one side did to page A and, the same way, to the root: nothing, a new name, or a new version of its file.
enum class Side { None, Rename, Content };

// Three choices on each side make the nine rows of the table. The expected name is the local one
// if that side renamed, else the remote one if that side renamed, else the original.
struct RenameCase {
    Side local, remote;
    const char* pageName;    // page A's pulled node afterwards
    const char* projectName; // the composite's
};

// A name survives the other side's changes of content; both renamed, the local name wins.
const RenameCase kRenameCases[] = {
    {Side::None, Side::None, "Page A", "Project"},       {Side::None, Side::Rename, "Theirs", "Theirs"},
    {Side::None, Side::Content, "Page A", "Project"},    {Side::Rename, Side::None, "Mine", "Mine"},
    {Side::Rename, Side::Rename, "Mine", "Mine"},        {Side::Rename, Side::Content, "Mine", "Mine"},
    {Side::Content, Side::None, "Page A", "Project"},    {Side::Content, Side::Rename, "Theirs", "Theirs"},
    {Side::Content, Side::Content, "Page A", "Project"},
};

// The parameters are the row in kCases and the composite's scheme. From StoreTest only the folder
// is used; the merge needs no open store.
class BranchMergeTest : public StoreTest, public ::testing::WithParamInterface<std::tuple<int, long>> {};

} // namespace

// Storage and naming scheme go together here: 0 copy-on-write with prefixed names, 1 directories with plain ones.
TEST_P(BranchMergeTest, MergesThreeWays)
{
    auto [row, scheme] = GetParam();
    auto& c = kCases[row];
    SCOPED_TRACE(c.rule);
    World world(dir, scheme);
    // The expected texts assume this start, so a World built differently stops the test before the
    // merge.
    ASSERT_EQ(world.describe(), unchanged);
    c.arrange(world);
    // The merge works in place: `result` holds the outcome, also when an error is returned.
    auto error = twk::mergeBranches(world.current, world.result, world.base, "metadata");
    EXPECT_EQ(bool(error), c.fails);
    EXPECT_EQ(world.describe(), c.expected);
    // Each page's component must be named after the page that holds it. In scheme 0 this finds a
    // conflict copy that kept the prefix of the page it was copied from.
    for (auto& page : world.result->getChildrenOf(nullptr))
        for (auto& component : world.result->getComponentsOf(page))
            EXPECT_EQ(component->name(), world.name(*page->nodeId(), "artwork.svg"));
    if (c.check)
        c.check(world);
}

// Combine pairs each row with both schemes. The values are written 0L and 1L to match the tuple's
// long.
INSTANTIATE_TEST_SUITE_P(Rules, BranchMergeTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCases))), ::testing::Values(0L, 1L)));

class RenameMergeTest : public StoreTest, public ::testing::WithParamInterface<std::tuple<int, long>> {};

TEST_P(RenameMergeTest, ARenameOnOneSideSurvivesTheOtherSidesChanges)
{
    auto [row, scheme] = GetParam();
    const RenameCase& c = kRenameCases[row];
    SCOPED_TRACE(row);
    World w(dir, scheme);
    // One id finds the thumbnail on each branch, because the branches are copies of each other.
    auto thumb = [&](const std::shared_ptr<VoruzaDCXCompositeBranch>& branch) {
        return branch->getComponentWithId(w.labels["thumb"]);
    };
    // Page and project get the same kind of edit, the page's name through its node and the
    // project's through the branch itself.
    if (c.local == Side::Rename) {
        w.rename(w.current, "A", "Mine");
        w.current->setName(std::string("Mine"));
    } else if (c.local == Side::Content) {
        w.localChange("A");
        auto changed = thumb(w.current)->mutableCopy();
        changed->setPath("thumb-2.png");
        ASSERT_TRUE(w.current->updateComponent(changed, w.write("local thumb", "png"), false, nullptr));
    }
    if (c.remote == Side::Rename) {
        w.rename(w.result, "A", "Theirs");
        w.result->setName(std::string("Theirs"));
    } else if (c.remote == Side::Content) {
        w.remoteChange(w.labels["A.art"]);
        w.remoteChange(w.labels["thumb"]);
    }
    ASSERT_FALSE(twk::mergeBranches(w.current, w.result, w.base, "metadata"));
    EXPECT_EQ(w.result->getChildWithId(w.labels["A"])->name(), std::optional<std::string>(c.pageName));
    EXPECT_EQ(w.result->name(), std::optional<std::string>(c.projectName));
    // Changed content on both sides is the one pairing that makes a conflict copy, and so a third
    // page. A rename set against new content is merged into the same page.
    const bool conflict = c.local == Side::Content && c.remote == Side::Content;
    EXPECT_EQ(w.result->getChildrenOf(nullptr).size(), conflict ? 3u : 2u);
    // Content goes as it went before: the local file where only the local side changed it, the pulled version
    // where only the remote did, the local file at the root either way.
    const std::string art = readFile(*w.result->pathForComponent(*w.art(w.result, "A"), nullptr));
    // In a conflict the id of A stays with the pulled page. Its bytes are still "art A", because
    // remoteChange() writes no file, and "local A" is found in the copy instead.
    EXPECT_EQ(art, c.local == Side::Content && !conflict ? "local A" : "art A");
    if (c.remote == Side::Content && c.local != Side::Content) {
        EXPECT_EQ(w.art(w.result, "A")->version(), std::optional<std::string>("2"));
    }
    EXPECT_EQ(readFile(*w.result->pathForComponent(*thumb(w.result), nullptr)),
              c.local == Side::Content ? "local thumb" : "thumb");
}

INSTANTIATE_TEST_SUITE_P(Names, RenameMergeTest,
                         ::testing::Combine(::testing::Range(0, int(std::size(kRenameCases))),
                                            ::testing::Values(0L, 1L)));

namespace {

// The result manifest as written, with what differs from run to run (new ids and file names, dates) replaced by
// tokens in order of appearance; the local section's file names, a table keyed by new ids, sorted.
std::string mergedManifestText(const World& w)
{
    const char* const uuid = "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}";
    const char* const date = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+(Z|[+-][0-9:]+)?";
    std::map<std::string, std::string> tokens;
    auto normalized = [&](const std::string& text) {
        const std::string out = ns::testing::regexReplaceEach(text, uuid, [&](const std::string& id) {
            // The first id becomes U0, the next new one U1, and an id seen before gets its old
            // token back, because emplace leaves an existing entry alone. One map serves all parts
            // of the text, so a link between two parts still shows.
            return tokens.emplace(id, "U" + std::to_string(tokens.size())).first->second;
        });
        return ns::testing::regexReplace(out, date, "DATE");
    };
    auto manifest = w.result->manifest();
    // The remote data goes first and so fixes the numbering of the tokens. Another order of these
    // steps would give other texts and other hashes.
    std::string text = normalized(std::string(manifest->remoteData().view()));
    auto local = ns::JSONSerialization::JSONObjectWithData(manifest->localData())->dictionary();
    auto section = local->objectForKey("local").dictionary();
    // Without a local section the remote data is the whole text.
    if (!section)
        return text;
    section = section->deepCopy();
    std::vector<std::string> files;
    // The file's own name is left out, as it changes from run to run; its extension stays.
    // extension() already includes the dot, so an entry reads like "U3 ..svg", and the recorded
    // hashes include both dots.
    if (auto storage = section->objectForKey("copyOnWrite#storageIds").dictionary())
        for (const auto& [id, file] : *storage)
            files.push_back(normalized(id) + " ." + fs::path(file.string() ? *file.string() : "").extension().string());
    std::sort(files.begin(), files.end());
    // Taken out before the section is written as JSON; the sorted lines are added after it
    // instead.
    section->removeObjectForKey("copyOnWrite#storageIds");
    text += normalized(ns::JSONSerialization::dataWithJSONObject(ns::Value(section)).value_or(""));
    for (const auto& f : files)
        text += "\n" + f;
    return text;
}

// Turns a text into 16 hex digits so that a manifest fits on one line of the record. Each byte is
// xored in and the value multiplied, wrapping at 64 bits. The recorded hashes depend on both
// constants as they stand, so changing either means recording again.
std::string fnv1a(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    // Read as unsigned, so that a byte above 127 is not widened as a negative number and the hash
    // does not depend on the platform's char.
    for (unsigned char c : text)
        h = (h ^ c) * 1099511628211ull;
    // Sixteen digits, padded with zeros, and the closing null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// One side's random edits: new files, names and deletions of pages, new pages, and the root's file.
void editAtRandom(World& w, const std::shared_ptr<VoruzaDCXCompositeMutableBranch>& branch, std::mt19937& random,
                  const std::vector<std::string>& pages)
{
    // The branch decides how edits are made: `current` gets real local changes, the other side
    // gets values as a pull would leave them.
    const bool local = branch == w.current;
    // True for `percent` of the 100 remainders: 8 passes for 0 to 7. The standard fixes the
    // numbers mt19937 produces, but not those of its distributions, so the plain remainder gives
    // the same edits with each library. Every call uses up one number; adding, dropping or moving
    // a call shifts the later ones and changes the recorded manifests.
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    for (const auto& label : pages) {
        if (chance(8)) {
            w.removePage(branch, label);
            // A removed page takes no more edits and uses no more random numbers.
            continue;
        }
        if (chance(30)) {
            if (local)
                w.localChange(label);
            else
                w.remoteChange(w.labels[label + ".art"]);
        }
        if (chance(12))
            w.rename(branch, label, (local ? "Mine " : "Theirs ") + label);
    }
    // Adds none, one or two pages. The L or R in the label tells which side made them.
    for (int n = int(random() % 3); n > 0; --n) {
        const std::string label = (local ? "L" : "R") + std::to_string(random() % 100000);
        w.addPage(branch, label);
        // addPage() leaves the file as a new local one. On the pulled side it has to count as
        // pushed, or the merge would meet local work on the wrong branch.
        if (!local)
            for (auto& c : branch->getComponentsOf(branch->getChildWithId(w.labels[label]))) {
                c->dict()->setObject("unmodified", "state");
                c->dict()->setObject("1", "version");
            }
    }
    if (chance(20)) {
        auto thumb = branch->getComponentWithId(w.labels["thumb"]);
        if (!local) {
            thumb->dict()->setObject("2", "version");
        } else {
            auto changed = thumb->mutableCopy();
            changed->setPath("thumb-2.png");
            ASSERT_TRUE(branch->updateComponent(changed, w.write("local thumb", "png"), false, nullptr));
        }
    }
}

} // namespace

// Fifty three-way merges of random edits on both sides, each manifest it writes compared byte for byte with the
// one the merge wrote when these lines were recorded (tests/data/random_merges.txt).
TEST_F(StoreTest, RandomMergesWriteTheRecordedManifests)
{
    std::map<int, std::string> recorded;
    {
        // Each line has a seed and its hash. If the file cannot be opened the map stays empty, and
        // a seed without a line compares with an empty text and fails.
        std::ifstream in(PELLOC_TEST_DATA_DIR "/random_merges.txt");
        int seed;
        std::string hash;
        while (in >> seed >> hash)
            recorded[seed] = hash;
    }
    std::string lines;
    for (int seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(unsigned(seed) * 7919u + 92u);
        // A World numbers its files from 1 and always calls its folder "composite", so each seed
        // needs a folder of its own.
        const fs::path folder = dir / ("m" + std::to_string(seed));
        fs::create_directories(folder);
        // Even seeds use scheme 0 and odd ones scheme 1. The remainder of 12 gives 2 to 13 pages.
        // This draw comes before those of editAtRandom(), so its place is part of the recorded
        // sequence.
        World w(folder, seed % 2, 2 + int(random() % 12));
        // Listed before either side is edited, so both sides edit the same starting pages and the
        // remote side does not touch pages that the local side added.
        std::vector<std::string> pages;
        for (auto& page : w.current->getChildrenOf(nullptr))
            pages.push_back(w.label(page->nodeId()));
        editAtRandom(w, w.current, random, pages);
        editAtRandom(w, w.result, random, pages);
        auto error = twk::mergeBranches(w.current, w.result, w.base, "metadata");
        ASSERT_FALSE(error) << error->description();
        const std::string hash = fnv1a(mergedManifestText(w));
        lines += std::to_string(seed) + " " + hash + "\n";
        // A mismatch prints the normalised manifest, since the hash alone does not show what
        // changed. The loop goes on, so one run reports all seeds that differ.
        EXPECT_EQ(recorded[seed], hash) << mergedManifestText(w);
    }
    // With the variable set to a path, the hashes of this run are written there in the format read
    // above. Mismatches do not prevent it, but a merge that returns an error does, because the
    // ASSERT_ in the loop leaves the test first.
    if (const char* out = std::getenv("PELLOC_RECORD_MERGES"))
        std::ofstream(out) << lines;
}
