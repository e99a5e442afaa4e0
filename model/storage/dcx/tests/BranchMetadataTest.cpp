#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"
#include "model/storage/dcx/testing/TextMetadata.h"

using namespace dcxtest;
using dcxtesting::TextMetadata;

namespace {

std::shared_ptr<VoruzaDCXMutableComponent> component(const std::string& id, const std::string& path)
{
    return VoruzaDCXMutableComponent::componentWithId(id, path, "n", "t", std::nullopt);
}

const char* kMeta = "/META-INF/metadata.xml";

} // namespace

TEST(BranchMetadataTest, CommitSavesTheCompositeMetadataAndUndoesAFailedSave)
{
    dcxtesting::TextMetadataFactoryScope factory;
    TempDir dir;
    auto controller = dcxtesting::RecordingDCXController::create();
    auto composite =
        VoruzaDCXComposite::compositeWithName("Doc", "t", dir / "c", std::string("C-1"), std::nullopt, controller);
    ASSERT_NE(composite, nullptr);
    auto metadata = std::dynamic_pointer_cast<TextMetadata>(composite->metadata());
    ASSERT_NE(metadata, nullptr);

    metadata->setFailSaves(true);
    composite->current()->manifest()->setModified(std::string("before"));
    ns::ErrorPtr error;
    EXPECT_FALSE(composite->commitChangesWithError(&error));
    EXPECT_EQ(errorCode(error), 2);
    EXPECT_EQ(composite->current()->manifest()->modified(), std::string("before"));
    EXPECT_FALSE(exists(dir / "c/manifest"));
    EXPECT_TRUE(controller->reports().empty());

    metadata->setFailSaves(false);
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << error->description();
    auto saved = composite->current()->getComponentWithAbsolutePath(kMeta);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->relationship(), std::string("metadata"));
    EXPECT_NE(metadata->events().end(), std::find(metadata->events().begin(), metadata->events().end(), "saved"));
    EXPECT_EQ(metadata->properties().at("documentId"), "C-1");
    EXPECT_NE(readFile(*composite->current()->pathForComponent(*saved, nullptr)).find("documentId=C-1"),
              std::string::npos);
}

TEST(BranchMetadataTest, AddsAndUpdatesComponentMetadataEmbeddedOrBeside)
{
    dcxtesting::TextMetadataFactoryScope factory;
    TempDir dir;
    auto composite = VoruzaDCXComposite::compositeWithName("Doc", "t", dir / "c", 0, std::string("C-1"));
    auto branch = composite->current();
    auto meta = std::make_shared<TextMetadata>(TextMetadata::Properties{{"k", "v"}}, true, true);
    for (const char* ext : {"txt", "png"}) {
        SCOPED_TRACE(ext);
        std::string name = std::string("f.") + ext;
        writeFile(dir / name, "content");
        auto added =
            branch->addComponent(component(std::string("F") + ext, name), nullptr, dir / name, true, meta, nullptr);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(readFile(dir / name), "content") << "copy YES leaves the caller's file";
        std::string stored = readFile(*branch->pathForComponent(*added, nullptr));
        auto beside = branch->_sideBySideMetadataComponentFor(*added);
        if (std::string(ext) == "txt") {
            EXPECT_EQ(stored, "k=v\n") << "embedded";
            EXPECT_EQ(beside, nullptr);
        } else {
            EXPECT_EQ(stored, "content");
            ASSERT_NE(beside, nullptr);
            EXPECT_EQ(readFile(*branch->pathForComponent(*beside, nullptr)), "k=v\n");
        }

        auto newer = std::make_shared<TextMetadata>(TextMetadata::Properties{{"k", "w"}}, true, true);
        ASSERT_TRUE(branch->updateMetadata(newer, branch->getComponentWithId(*added->componentId()), nullptr));
        auto now = branch->getComponentWithId(*added->componentId());
        if (std::string(ext) == "txt") {
            EXPECT_EQ(readFile(*branch->pathForComponent(*now, nullptr)), "k=w\n");
        } else {
            beside = branch->_sideBySideMetadataComponentFor(*now);
            ASSERT_NE(beside, nullptr);
            EXPECT_EQ(readFile(*branch->pathForComponent(*beside, nullptr)), "k=w\n");
        }
    }
}

TEST(BranchMetadataTest, MergesMetadataBetweenBranches)
{
    dcxtesting::TextMetadataFactoryScope factory;
    TempDir dir;
    // current: metadata etag M1; pulled: etag M2 with its own text; base: etag M1.
    ASSERT_EQ(py(dir, R"PY(
m = lambda etag: comp('META', 'META-INF/metadata.xml', etag=etag)
manifest('c/manifest', comps=[m('M1')], storage={'META': 'CUR'}, href='/c', etag='E-1')
manifest('c/manifest.base', comps=[m('M1')], storage={'META': 'BASE'}, href='/c', etag='E-1')
manifest('c/pull.manifest', comps=[m('M2')], storage={'META': 'PULL'}, href='/c', etag='E-2')
manifest('c/none', comps=[], href='/c')
data('c/components/CUR', text='who=current\n')
data('c/components/BASE', text='who=base\n')
data('c/components/PULL', text='who=pulled\nextra=1\n')
print('ok')
)PY"),
              "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    auto pulled = composite->pulled();
    ASSERT_NE(pulled, nullptr);

    // Either side without a metadata component: nothing changes.
    auto empty = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(
        composite, VoruzaDCXManifest::manifestWithContentsOfFile(dir / "c/none"));
    EXPECT_TRUE(composite->mergeMetadataToBranch(empty, pulled, nullptr));
    EXPECT_FALSE(empty->getComponentWithAbsolutePath(kMeta));

    // Etags differ, neither modified, base differs from the source: the source's metadata is taken over,
    // and from the pulled branch the target's component takes the pulled etag.
    auto target = composite->current()->mutableCopy();
    ns::ErrorPtr error;
    ASSERT_TRUE(composite->mergeMetadataToBranch(target, pulled, &error)) << error->description();
    auto meta = target->getComponentWithAbsolutePath(kMeta);
    EXPECT_EQ(meta->etag(), std::string("M2"));
    EXPECT_EQ(readFile(*target->pathForComponent(*meta, nullptr)), "who=pulled\nextra=1\n");

    // Etags differ and the target's metadata is modified: a three-way merge, saved into the target.
    target = composite->current()->mutableCopy();
    auto editable = target->mutableMetadata();
    ASSERT_NE(editable, nullptr);
    std::static_pointer_cast<TextMetadata>(editable)->setDirty(true);
    ASSERT_TRUE(composite->mergeMetadataToBranch(target, pulled, &error));
    auto merged = std::static_pointer_cast<TextMetadata>(target->mutableMetadata());
    EXPECT_EQ(merged->events().back(), "merged");
    meta = target->getComponentWithAbsolutePath(kMeta);
    EXPECT_EQ(meta->etag(), std::string("M2"));
    EXPECT_EQ(readFile(*target->pathForComponent(*meta, nullptr)), "extra=1\nwho=current\n");

    // The target's metadata not saved, whether merged or already the source's: the merge fails with the save's
    // error rather than reporting the metadata taken over.
    for (const VoruzaDCXComposite::BranchPtr& source : {pulled, VoruzaDCXComposite::BranchPtr(composite->current())}) {
        target = composite->current()->mutableCopy();
        auto refusing = std::static_pointer_cast<TextMetadata>(target->mutableMetadata());
        refusing->setDirty(true);
        refusing->setFailSaves(true);
        error = nullptr;
        EXPECT_FALSE(composite->mergeMetadataToBranch(target, source, &error));
        EXPECT_EQ(errorCode(error), 2);
    }
}
