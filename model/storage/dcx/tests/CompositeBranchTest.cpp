#include "CompositeTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXMetadata.h"
#include "model/storage/dcx/VoruzaDCXMetadataIterator.h"
#include "model/storage/dcx/VoruzaDCXRenditionMetadataBuilder.h"
#include "model/storage/dcx/testing/TextMetadata.h"
#include "platform/foundation/objects/Exception.h"

using namespace dcxtest;
using dcxtesting::TextMetadata;

namespace {

// A composite with a current and a pulled manifest, a metadata component with its file, an image with a
// side-by-side XMP component and a text component whose file carries embedded metadata.
class CompositeBranchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(py(dir, R"PY(
meta = {'id': 'meta', 'path': 'META-INF/metadata.xml', 'type': 'application/rdf+xml', 'state': 'unmodified'}
xmp = comp('side', 'img.xmp', rel='metadata')
comps = [meta, comp('img', 'img.png'), xmp, comp('txt', 'notes.txt'), comp('missing', 'gone.png')]
storage = {'meta': 'M.xml', 'img': 'I.png', 'side': 'S.xmp', 'txt': 'T.txt', 'missing': 'GONE.png'}
manifest('c/manifest', cid='B-1', comps=comps, storage=storage)
manifest('c/pull.manifest', cid='B-1', comps=comps, storage=storage, etag='"pulled"')
data('c/components/M.xml', text='documentId=B-1\nformat=application/vnd.test+dcx\n')
data('c/components/I.png', size=4)
data('c/components/S.xmp', text='not metadata')
data('c/components/T.txt', text='documentId=ING-1\n')
print('ok')
)PY"),
                  "ok\n");
        composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
        ASSERT_NE(composite, nullptr);
    }

    std::shared_ptr<VoruzaDCXComponent> component(const std::string& id)
    {
        return composite->current()->getComponentWithId(id);
    }

    TempDir dir;
    VoruzaDCXComposite::Ptr composite;
};

} // namespace

TEST_F(CompositeBranchTest, PulledBranchAnswersPathsWithoutFilesAndOthersOnlyForFiles)
{
    auto current = composite->current();
    auto pulled = composite->pulled();
    ns::ErrorPtr error;
    EXPECT_EQ(pulled->pathForComponent(*pulled->getComponentWithId("missing"), &error),
              ns::path::standardizing(dir / "c/components/GONE.png"));
    EXPECT_FALSE(current->pathForComponent(*component("missing"), &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(current->pathForComponent(*component("img"), nullptr),
              ns::path::standardizing(dir / "c/components/I.png"));

    EXPECT_FALSE(current->isComponentUnmanaged(nullptr));
    EXPECT_EQ(current->getAllComponents().size(), 5u);
    EXPECT_EQ(current->getComponentWithAbsolutePath("/img.png"), component("img"));
    EXPECT_EQ(current->getComponentsOf(nullptr).size(), 5u);
    EXPECT_EQ(current->valueForKey("name").stringOr(""), "Doc");

    // A branch outlived by its composite can still be read, but not asked for files.
    auto img = component("img");
    composite.reset();
    EXPECT_EQ(current->name(), std::string("Doc"));
    EXPECT_THROW(current->pathForComponent(*img, nullptr), ns::InternalInconsistencyException);
}

TEST_F(CompositeBranchTest, MutableCopyCarriesInMemoryChangesAndLeavesTheSourceAlone)
{
    dcxtesting::TextMetadataFactoryScope factory;
    auto current = composite->current();
    current->manifest()->setName("Edited in memory");
    auto loaded = current->metadata();
    ASSERT_NE(loaded, nullptr);

    auto copy = current->mutableCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), std::string("Edited in memory"));
    EXPECT_EQ(copy->weakComposite(), composite);
    ASSERT_NE(copy->loadedMetadata(), nullptr);
    EXPECT_NE(copy->loadedMetadata(), loaded);
    EXPECT_TRUE(copy->loadedMetadata()->isMutable());

    copy->manifest()->setName("Edited in the copy");
    copy->manifest()->removeComponent(copy->getComponentWithId("img"));
    EXPECT_EQ(current->name(), std::string("Edited in memory"));
    EXPECT_NE(current->getComponentWithId("img"), nullptr);
}

TEST_F(CompositeBranchTest, MetadataLoadsOnceAndGoesWithTheManifest)
{
    auto current = composite->current();
    EXPECT_EQ(current->metadata(), nullptr) << "no factory registered: no metadata";
    EXPECT_EQ(composite->metadata(), nullptr);
    EXPECT_FALSE(VoruzaDCXFileMetadata::isMetadataUpdatableForFile(dir / "c/components/T.txt"));

    dcxtesting::TextMetadataFactoryScope factory;
    auto metadata = std::dynamic_pointer_cast<TextMetadata>(current->metadata());
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->properties().at("documentId"), "B-1");
    EXPECT_EQ(current->metadata(), metadata) << "cached";
    EXPECT_FALSE(current->isMetadataModified());
    metadata->setDirty(true);
    EXPECT_TRUE(current->isMetadataModified());

    auto editable = current->mutableMetadata();
    EXPECT_NE(editable, metadata) << "an editable copy replaces read-only metadata";
    EXPECT_EQ(current->mutableMetadata(), editable);
    EXPECT_TRUE(std::dynamic_pointer_cast<TextMetadata>(editable)->isCompositeMetadata());

    current->setManifest(current->manifest()->copy());
    EXPECT_EQ(current->loadedMetadata(), nullptr) << "a new manifest reads its own metadata";

    // A branch without a metadata component has none; the composite makes it from the manifest.
    current->manifest()->removeComponent(current->getComponentWithId("meta"));
    EXPECT_EQ(current->metadata(), nullptr);
    auto made = std::dynamic_pointer_cast<TextMetadata>(composite->metadata());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isDirty());
    EXPECT_EQ(made->properties().at("documentId"), "B-1");
    EXPECT_EQ(current->loadedMetadata(), made);
    composite->setInitializeMetadataFromManifest(false);
    current->setMetadata(nullptr);
    EXPECT_EQ(composite->metadata(), nullptr);
    composite->setInitializeMetadataFromManifest(true);

    auto rendition =
        std::dynamic_pointer_cast<TextMetadata>(composite->createMetadataForRenditionWithType("image/png"));
    ASSERT_NE(rendition, nullptr);
    EXPECT_EQ(rendition->properties().at("format"), "image/png");
    EXPECT_EQ(rendition->properties().at("derivedAction"), "converted");
    EXPECT_EQ(rendition->properties().at("derivedFrom"), "B-1");
}

TEST_F(CompositeBranchTest, MetadataOfComponentsAndElements)
{
    dcxtesting::TextMetadataFactoryScope factory;
    auto current = composite->current();
    ns::ErrorPtr error;
    EXPECT_EQ(current->_sideBySideMetadataComponentFor(*component("img")), component("side"));
    EXPECT_EQ(current->metadataForComponent(*component("img"), &error), nullptr);
    EXPECT_EQ(errorCode(error), VoruzaDCXErrorUnparsableMetadata);
    EXPECT_EQ(details(error), "Metadata could not be parsed");

    error = nullptr;
    auto embedded = std::dynamic_pointer_cast<TextMetadata>(current->metadataForComponent(*component("txt"), &error));
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->properties().at("documentId"), "ING-1");
    EXPECT_EQ(current->metadataForComponent(*component("missing"), &error), nullptr);
    auto created = current->getOrCreateMetadataForComponent(*component("txt"), nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isMutable());
    EXPECT_EQ(VoruzaDCXCompositeBranch::_pathForSideBySideXMP("pages/a.png"), "pages/a.xmp");

    auto pathless = VoruzaDCXMutableManifestNode::nodeWithName(std::string("element"));
    try {
        current->metadataForElement(*pathless);
        ADD_FAILURE() << "no raise";
    } catch (const ns::InternalInconsistencyException& e) {
        EXPECT_STREQ(e.what(), "elementNode must have a path property");
    }
    EXPECT_THROW(VoruzaDCXMetadata::createFromElement(*pathless), ns::InternalInconsistencyException);
    EXPECT_EQ(VoruzaDCXMetadata::getMetadataComponentInBranch(*current), component("meta"));
}

TEST_F(CompositeBranchTest, RenditionBuilderRecordsEachComponentOncePerTargetPart)
{
    dcxtesting::TextMetadataFactoryScope factory;
    auto current = composite->current();
    auto builder = VoruzaDCXRenditionMetadataBuilder::renditionMetadataBuilderForCompositeBranch(current, "image/png");
    ASSERT_NE(builder, nullptr);
    auto txt = component("txt");
    ns::ErrorPtr error;
    EXPECT_TRUE(builder->addComponent(*txt, *current, std::string("from"), std::string("part1"), &error));
    EXPECT_TRUE(builder->addComponent(*txt, *current, std::string("from"), std::string("part1"), &error));
    EXPECT_TRUE(builder->addComponentToPart(*txt, *current, std::string("part2"), std::nullopt, &error));
    EXPECT_FALSE(builder->addComponent(*component("missing"), *current, std::nullopt, std::nullopt, &error))
        << "no local file";
    auto metadata = std::dynamic_pointer_cast<TextMetadata>(builder->metadata());
    EXPECT_EQ(metadata->events(),
              (std::vector<std::string>{"ingredient ING-1 from part1", "ingredient ING-1 - part2"}));
    EXPECT_EQ(metadata->properties().at("format"), "image/png");
}

TEST(CompositeMetadataIteratorTest, StripsPrefixesAndPassesItsOptions)
{
    auto scripted = std::make_shared<dcxtesting::ScriptedXMPMeta>(std::vector<dcxtesting::XMPNode>{
        {"http://purl.org/dc/elements/1.1/", "dc:title", "Sketch", 0x10},
        {"http://purl.org/dc/elements/1.1/", "dc:creator[1]/xmp:x", "A", 0},
        {"urn:x", "/odd:path", "B", 0},
        {"urn:x", "plain", "C", 0},
    });
    auto metadata = std::make_shared<TextMetadata>(TextMetadata::Properties{}, false, false);
    metadata->setScriptedXMP(scripted);

    auto iterator = VoruzaDCXMetadataIterator::iteratorFromXMP(metadata);
    std::vector<std::string> seen;
    while (iterator->next())
        seen.push_back(iterator->path()->schema() + " " + iterator->path()->name() + " " + *iterator->value() + " " +
                       std::to_string(iterator->options()));
    EXPECT_EQ(seen, (std::vector<std::string>{"http://purl.org/dc/elements/1.1/ title Sketch 16",
                                              "http://purl.org/dc/elements/1.1/ creator[1]/xmp:x A 0",
                                              "urn:x /odd:path B 0", "urn:x plain C 0"}));
    EXPECT_EQ(iterator->path(), nullptr);
    EXPECT_FALSE(iterator->value());
    EXPECT_EQ(iterator->options(), 0u);

    auto deep = VoruzaDCXMetadataIterator::deepIteratorFromXMP(metadata, *VoruzaDCXMetadataPath::format());
    deep->skipSubtree();
    deep->skipSiblings();
    EXPECT_EQ(scripted->calls(),
              (std::vector<std::string>{"iterator * * 256", "iterator http://purl.org/dc/elements/1.1/ format 0",
                                        "skip 1", "skip 2"}));

    auto empty = std::make_shared<TextMetadata>(TextMetadata::Properties{}, false, false);
    auto none = VoruzaDCXMetadataIterator::deepIteratorFromXMP(empty);
    EXPECT_FALSE(none->next());
    EXPECT_EQ(none->path(), nullptr);
    EXPECT_EQ(VoruzaDCXMetadataIterator::iteratorFromXMP(nullptr), nullptr);
}

TEST_F(CompositeBranchTest, ResetIdentityGivesTheMetadataTheNewIdAndDropsThePull)
{
    dcxtesting::TextMetadataFactoryScope factory;
    composite->resetIdentity();
    EXPECT_NE(composite->compositeId(), std::string("B-1"));
    auto metadata = std::dynamic_pointer_cast<TextMetadata>(composite->current()->loadedMetadata());
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->properties().at("documentId"), *composite->compositeId());
    EXPECT_EQ(metadata->properties().at("derivedAction"), "copied");
    EXPECT_FALSE(exists(dir / "c/pull.manifest"));
    EXPECT_TRUE(exists(dir / "c/manifest"));
}
