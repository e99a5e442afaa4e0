/*
 * Checks PageContents against a real project store: what it takes from the page at creation, how
 * it owns its artwork, and how its metadata accessors behave before and after the page is removed.
 * Notices counts change notifications for one key, which tells a real change from a repeated
 * value. TrackedArtwork reports its own destruction, which tells a kept object from a freed one.
 */
#include "app/page/testing/PageStoreTest.h"
#include "app/page/testing/ProjectBrushesManagerDouble.h"

#include "app/page/PageContents.h"
#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/ProjectBrushesManager.h"
#include "app/page/ProjectPage.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/graphics/FigureGraphic.h"

#include <vector>

namespace {

using pagetest::PageStoreTest;
using pagetest::ProjectBrushesManagerDouble;

// Counts the notices of a key.
struct Notices {
    // The callback captures this, so the struct must stay at one address while it observes; count
    // is declared first and is zero before the observer exists.
    Notices(ns::Object& object, const std::string& key)
        : observer(object.addObserver(key, [this](const std::string&, ns::Object&) { ++count; }))
    {
    }
    int count = 0;
    ns::Connection observer;
};

// Tells the test when the artwork it made is destroyed.
struct TrackedArtwork : artwork::Artwork {
    // The flag belongs to the test and must outlive the artwork, whose destructor writes to it.
    explicit TrackedArtwork(bool* destroyed) : artwork::Artwork(artwork::ZintelConfiguration()), destroyed(destroyed) {}
    ~TrackedArtwork() override { *destroyed = true; }
    bool* destroyed;
};

class PageContentsTest : public PageStoreTest {};

TEST_F(PageContentsTest, MadeForAPageItTakesTheRenditionAndTheProjectsBrushes)
{
    auto project = newProject();
    auto page = project->documentAtIndex(0);
    std::vector<std::shared_ptr<TWKProjectAsset>> asked;
    ProjectBrushesManager::setMaker([&](const std::shared_ptr<TWKProjectAsset>& p) {
        asked.push_back(p);
        return std::make_shared<ProjectBrushesManagerDouble>();
    });
    auto renditions = PageRenditionManager::create();
    auto contents = PageContents::initWithPage(page, renditions);
    // Taken out again because the maker holds a reference to the local `asked`, which dies with
    // this test.
    ProjectBrushesManager::setMaker(nullptr);

    EXPECT_EQ(contents->status(), PageContents::Status::Loading);
    EXPECT_EQ(contents->documentGuid(), page->guid());
    EXPECT_EQ(contents->project(), project);
    EXPECT_EQ(contents->page(), page);
    EXPECT_EQ(contents->rendition(), renditions->getRendition(page));
    EXPECT_EQ(asked, std::vector<std::shared_ptr<TWKProjectAsset>>{project});
    EXPECT_TRUE(contents->brushesManager());
    EXPECT_FALSE(PageContents::initWithPage(page, nullptr)->rendition());

    const cg::Rect bounds = PageContents::drawingBounds();
    // The drawing area is centred on the origin: x runs from -512 to 512 and y from -384 to 384.
    EXPECT_EQ(std::vector<double>({bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height}),
              std::vector<double>({-512, -384, 1024, 768}));
    const std::string name = PageContents::imageNewName();
    // 5 characters for image, 36 for the part between and 4 for .png make 45.
    EXPECT_TRUE(name.starts_with("image") && name.ends_with(".png") && name.size() == 5 + 36 + 4) << name;
    EXPECT_NE(name, PageContents::imageNewName());

    auto handle = ProjectPage::initWithPage(page);
    EXPECT_EQ(handle->project(), project);
    EXPECT_EQ(handle->page(), page);
    EXPECT_FALSE(ProjectPage::initWithPage(nullptr)->project());
}

TEST_F(PageContentsTest, SettingTheArtworkOwnsItAndAModifiedArtworkStalesTheRendition)
{
    auto project = newProject();
    auto contents = PageContents::initWithPage(project->documentAtIndex(0), PageRenditionManager::create());
    auto notices = std::make_unique<Notices>(*contents, "artwork");
    bool firstGone = false, secondGone = false;
    // A raw pointer is kept so the same artwork can be passed in twice; setArtwork must then drop
    // the second unique_ptr without deleting what it already owns.
    auto* first = new TrackedArtwork(&firstGone);
    contents->setArtwork(std::unique_ptr<artwork::Artwork>(first));
    EXPECT_EQ(notices->count, 1);

    // The same pointer again: no notice, nothing destroyed (the contents keep owning it).
    contents->setArtwork(std::unique_ptr<artwork::Artwork>(first));
    EXPECT_EQ(notices->count, 1);
    EXPECT_FALSE(firstGone);

    contents->setArtwork(std::make_unique<TrackedArtwork>(&secondGone));
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(notices->count, 2);

    // A first change of the new artwork (as loaded: unchanged) tells the rendition it no longer matches.
    contents->artwork()->setChanged(false);
    // Has to hold first, or the later check for a mismatch would prove nothing.
    ASSERT_TRUE(contents->rendition()->matchesContents());
    // The cast is unchecked: it relies on child 1 of this artwork being a Layer.
    artwork::Layer& drawing = static_cast<artwork::Layer&>(contents->artwork()->layers().childAt(1));
    drawing.addChild(*graphics::FigureGraphic::create(drawing.collective()));
    EXPECT_FALSE(contents->rendition()->matchesContents());

    notices.reset(); // it observes the contents, so it goes first
    contents.reset();
    EXPECT_TRUE(secondGone);
}

TEST_F(PageContentsTest, MetadataAccessorsReadThePageAndDoNothingWithoutIt)
{
    auto project = newProject();
    auto page = project->documentAtIndex(0);
    auto contents = PageContents::initWithPage(page, nullptr);
    Notices notices(*contents, "wipId");

    contents->setWipId(ns::Value(7));
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(page->metadata()->objectForKey("folivoWIPKey").integerValue(), 7);
    // The same integer value as a real number changes nothing.
    contents->setWipId(ns::Value(7.0));
    EXPECT_EQ(notices.count, 1);
    // Still an integer, so the equal real number was not written over it.
    EXPECT_TRUE(page->metadata()->objectForKey("folivoWIPKey").isInteger());
    // A null value removes the key rather than storing a null, and counts as a change.
    contents->setWipId(ns::Value());
    EXPECT_EQ(notices.count, 2);
    EXPECT_FALSE(page->metadata()->containsKey("folivoWIPKey"));

    contents->setEverSaved(true);
    contents->setRevisionCount(12);
    EXPECT_TRUE(contents->everSaved());
    EXPECT_EQ(contents->revisionCount(), 12);
    EXPECT_TRUE(page->metadata()->objectForKey("everSaved").isBool());
    EXPECT_TRUE(page->metadata()->objectForKey("revisionCount").isInteger());

    // The local pointer keeps the page object alive, yet the contents no longer find it: the
    // getters fall back to false, 0 and null, and setWipId sends no notice.
    project->removeDocument(page);
    EXPECT_FALSE(contents->page());
    EXPECT_FALSE(contents->everSaved());
    EXPECT_EQ(contents->revisionCount(), 0);
    EXPECT_TRUE(contents->wipId().isNull());
    contents->setWipId(ns::Value(3));
    contents->setRevisionCount(4);
    EXPECT_EQ(notices.count, 2);
    EXPECT_TRUE(contents->getImageComponentNames().empty());
}

} // namespace
