/*
 * Checks how a Model is created, how it swaps asset contexts, how it judges project versions and
 * published ids, and how it tells observers and its delegate. The fixture shares a recording asset
 * kit, so a test drives the model and then reads the calls, parameters and objects that the kit
 * kept. A new context takes two steps, setup and then assign, while an update creates and installs
 * it in one call. The model singleton and the shared kit are global state, which is why teardown
 * resets both.
 */
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"

#include "DefaultsFixture.h"
#include "kit/testing/TWKAssetKitDouble.h"

namespace {

class ModelTest : public DefaultsFixture {
protected:
    // The kit has to be shared before a test body runs: creation takes no kit argument, so the
    // model finds it through TWKAssetKit.
    void SetUp() override
    {
        DefaultsFixture::SetUp();
        TWKAssetKit::setShared(kit);
    }
    // Undoes the setup in reverse: the singleton is cleared while the kit is still shared, and the
    // base fixture goes last.
    void TearDown() override
    {
        Model::setInstance(nullptr);
        TWKAssetKit::setShared(nullptr);
        DefaultsFixture::TearDown();
    }
    // For tests where creation must succeed. An error is recorded as a failure, but the model is
    // still returned and the test goes on. A test that wants creation to fail calls
    // createWithStoragePath itself.
    std::shared_ptr<Model> makeModel(const std::optional<std::string>& user = std::nullopt,
                                     std::shared_ptr<VoruzaCloud> cloud = nullptr)
    {
        ns::ErrorPtr error;
        auto model = Model::createWithStoragePath("/store", 1, "client-1", user, cloud, &error);
        EXPECT_EQ(error, nullptr);
        return model;
    }

    std::shared_ptr<kittest::AssetKitDouble> kit = std::make_shared<kittest::AssetKitDouble>();
};

// Without a user id the folder name is DefaultUser. Creation moves the context storage first and
// the library storage second, checks the context folder for conversion, and opens the facade on
// the library folder.
TEST_F(ModelTest, CreationUsesTheDefaultUserWhenSignedOut)
{
    auto cloud = kittest::makeDistinctCloud();
    auto model = makeModel(std::nullopt, cloud);
    EXPECT_EQ(kit->log, (std::vector<std::string>{"move AssetContext /store DefaultUser",
                                                  "move DesignLibraries /store DefaultUser"}));
    EXPECT_EQ(kit->conversionChecks, std::vector<std::string>{"/store/DefaultUser/AssetContext"});
    EXPECT_TRUE(model->storageRequiresConversion());
    ASSERT_EQ(kit->facades.size(), 1u);
    EXPECT_EQ(kit->facades[0]->root, "/store/DefaultUser/DesignLibraries");
    EXPECT_EQ(kit->facades[0]->cloud, cloud);
    EXPECT_EQ(model->voruzaLibraryFacade(), kit->facades[0]);
    EXPECT_EQ(model->storagePath(), "/store");
    EXPECT_EQ(model->clientID(), "client-1");
    EXPECT_EQ(model->appMode(), AppMode::Organizer);
    ASSERT_NE(model->appData(), nullptr);
    EXPECT_EQ(model->assetContext(), nullptr);
    EXPECT_TRUE(model->defaultBrushes()->empty());
    EXPECT_EQ(model->lastUsedLibraryBrushGuid(), "");
    EXPECT_TRUE(kit->created.empty()); // the context opens later, in a task step
}

// The move error reaches the caller unchanged through the out parameter. The returned model is not
// null but has neither facade nor app data, so a caller must look at the error and not at the
// pointer.
TEST_F(ModelTest, AFailedStorageMoveEndsCreationWithItsError)
{
    kit->libraryStorage->moveError = ns::Error::create("Test", 7);
    ns::ErrorPtr error;
    auto model = Model::createWithStoragePath("/store", 1, "c", std::string("u1"), nullptr, &error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 7);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->voruzaLibraryFacade(), nullptr);
    EXPECT_EQ(model->appData(), nullptr);
}

// Setup builds a context and holds it aside; assign makes it the current one. Setup returns its
// error, where null means success.
TEST_F(ModelTest, PreparedContextIsInstalledOnlyByAssign)
{
    auto model = makeModel(std::string("u1"));
    auto cloud = kittest::makeDistinctCloud();
    EXPECT_EQ(model->setupAssetContextForUserId(std::string("u1"), cloud), nullptr);
    ASSERT_EQ(kit->created.size(), 1u);
    const auto& p = kit->created[0];
    EXPECT_EQ(p.path, "/store/u1/AssetContext");
    EXPECT_EQ(p.userId, "u1");
    EXPECT_EQ(p.environment, 1);
    EXPECT_EQ(p.cloud, cloud);
    EXPECT_EQ(p.clientID, "client-1");
    EXPECT_EQ(p.projectType, "application/vnd.voruza.pelloc.project+dcx");
    EXPECT_EQ(p.metadataKey, "metadata");
    EXPECT_EQ(p.syncGroupName, "voruzapelloc");
    EXPECT_EQ(p.appName, "pelloc");
    // The model makes itself the delegate of the context. The link is weak and has to be locked
    // for the comparison.
    EXPECT_EQ(p.delegate.lock().get(), static_cast<TWKAssetContextDelegate*>(model.get()));
    EXPECT_TRUE(kit->lastContext->root->sorted);
    EXPECT_EQ(model->assetContext(), nullptr);

    model->assignAssetContext();
    EXPECT_EQ(model->assetContext(), kit->lastContext);
    // The first test finds this flag true right after creation; installing a context clears it.
    EXPECT_FALSE(model->storageRequiresConversion());

    // A failed setup leaves nothing pending, so the assign that follows must keep the u1 context
    // and not replace it with null.
    kit->createError = ns::Error::create("Test", 3);
    auto error = model->setupAssetContextForUserId(std::nullopt, nullptr);
    ASSERT_NE(error, nullptr);
    model->assignAssetContext(); // nothing prepared: nothing changes
    EXPECT_EQ(model->assetContext()->userId(), "u1");
}

// Three switches run on one model, each starting where the last one ended: u1 on cloud A to u1 on
// B, then to u2 on B, then to u2 on A.
TEST_F(ModelTest, SwitchingCloudKeepsTheOldContextAliveAndSwitchingUserShutsItDown)
{
    auto cloudA = kittest::makeDistinctCloud(), cloudB = kittest::makeDistinctCloud();
    auto model = makeModel(std::string("u1"), cloudA);
    EXPECT_EQ(model->setupAssetContextForUserId(std::string("u1"), cloudA), nullptr);
    model->assignAssetContext();
    auto first = kit->lastContext;
    // Set here so that the same value on the second context shows that a switch carries it over.
    first->setMinimumNetworkStateForSynchronizing(2);
    auto project = std::make_shared<kittest::ProjectDouble>("P");
    model->setProject(project);
    kit->log.clear();

    // Same user, another cloud: the manager keeps the old one while it uploads.
    EXPECT_EQ(model->updateAssetContextWithUserId(std::string("u1"), cloudB), nullptr);
    auto second = kit->lastContext;
    EXPECT_EQ(model->assetContext(), second);
    EXPECT_EQ(kit->manager->tracked, std::vector<std::shared_ptr<TWKAnyAssetContext>>{first});
    EXPECT_FALSE(first->isShutDown);
    EXPECT_EQ(second->minimumNetworkStateForSynchronizing(), 2);
    // A switch also clears the open project and puts a new library facade, bound to the new cloud,
    // in place of the first.
    EXPECT_EQ(model->project(), nullptr);
    EXPECT_TRUE(kit->facades[0]->isShutDown);
    EXPECT_EQ(model->voruzaLibraryFacade(), kit->facades.back());
    EXPECT_EQ(kit->facades.back()->cloud, cloudB);
    EXPECT_EQ(kit->log, (std::vector<std::string>{"clean AssetContext /store u1", "clean DesignLibraries /store u1"}));

    // Another user: shut down at once, its delegate cleared, and the other users' folders cleaned.
    kit->log.clear();
    EXPECT_EQ(model->updateAssetContextWithUserId(std::string("u2"), cloudB), nullptr);
    EXPECT_TRUE(second->isShutDown);
    EXPECT_EQ(second->parameters.delegate.lock(), nullptr);
    EXPECT_EQ(model->assetContext()->userId(), "u2");
    EXPECT_EQ(kit->log, (std::vector<std::string>{"clean AssetContext /store u2", "clean DesignLibraries /store u2"}));

    // A context the manager still keeps is reused rather than created.
    TWKAssetContextParameters keptParameters;
    keptParameters.path = "/k";
    keptParameters.userId = "u2";
    keptParameters.cloud = cloudA;
    auto kept = std::make_shared<kittest::ContextDouble>(keptParameters);
    kit->manager->kept.push_back(kept);
    // Counted beforehand, so an unchanged size proves that the last switch created no context.
    std::size_t createdBefore = kit->created.size();
    EXPECT_EQ(model->updateAssetContextWithUserId(std::string("u2"), cloudA), nullptr);
    EXPECT_EQ(model->assetContext(), kept);
    EXPECT_EQ(kit->created.size(), createdBefore);
}

// The new context has to exist before the old one is given up. When creating it for u2 fails, the
// u1 context stays open and its project stays set.
TEST_F(ModelTest, AFailedSwitchLeavesTheOldContextInstalled)
{
    auto model = makeModel(std::string("u1"));
    EXPECT_EQ(model->setupAssetContextForUserId(std::string("u1"), nullptr), nullptr);
    model->assignAssetContext();
    auto first = kit->lastContext;
    auto project = std::make_shared<kittest::ProjectDouble>("P");
    model->setProject(project);
    kit->createError = ns::Error::create("Test", 5);
    auto error = model->updateAssetContextWithUserId(std::string("u2"), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(model->assetContext(), first);
    EXPECT_FALSE(first->isShutDown);
    EXPECT_EQ(model->project(), project);
}

// The highest version accepted is 40 with the watercolor setting off and 50 with it on. So 41
// depends on the setting and 51 fails either way, while the string 40 counts like the number.
TEST_F(ModelTest, CompatibilityFollowsTheProjectVersionAndTheWatercolorSetting)
{
    auto model = makeModel();
    EXPECT_FALSE(model->projectHasCompatibleFormat());
    EXPECT_TRUE(model->publishedAssetId().isNull());
    auto project = std::make_shared<kittest::ProjectDouble>("P");
    model->setProject(project);
    EXPECT_TRUE(model->projectHasCompatibleFormat()); // no version: the first one

    struct Case {
        ns::Value version;
        bool plain, watercolor;
    } cases[] = {{1, true, true},   {40, true, true},  {ns::Value("40"), true, true},
                 {41, false, true}, {50, false, true}, {51, false, false}};
    for (const Case& c : cases) {
        project->metadata_->setObject(c.version, "projectVersion");
        // The setting changes on a live model, so the answer has to be worked out at each call and
        // not kept from an earlier one.
        setPref("prefEnableWatercolor", false);
        EXPECT_EQ(model->projectHasCompatibleFormat(), c.plain) << c.version.description();
        setPref("prefEnableWatercolor", true);
        EXPECT_EQ(model->projectHasCompatibleFormat(), c.watercolor) << c.version.description();
    }
}

// The setter returns whether the stored value changed, and observers hear of it for the focused
// project. The notices run 1 for the id 42, 2 for its removal and 3 for focusing the other
// project.
TEST_F(ModelTest, PublishedIdChangesOnlyWhenItsIntegerValueDoes)
{
    auto model = makeModel();
    auto focused = std::make_shared<kittest::ProjectDouble>("F");
    auto other = std::make_shared<kittest::ProjectDouble>("O");
    model->setProject(focused);
    int notices = 0, token = 0;
    model->addObserver(&token, "publishedAssetId", [&](const std::string&, ns::Object&) { ++notices; });

    EXPECT_TRUE(model->setPublishedAssetId(ns::Value(42), focused));
    EXPECT_EQ(model->publishedAssetId(), ns::Value(42));
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(model->setPublishedAssetId(ns::Value(42), focused));
    EXPECT_FALSE(model->setPublishedAssetId(ns::Value("42"), focused));
    EXPECT_EQ(notices, 1);
    // A null id removes the metadata entry instead of storing a null.
    EXPECT_TRUE(model->setPublishedAssetId(ns::Value(), focused));
    EXPECT_FALSE(focused->metadata_->containsKey("folivoPublishedProjectKey"));
    EXPECT_EQ(notices, 2);

    // A missing entry counts as 0; another project's change sends no notice.
    EXPECT_FALSE(model->setPublishedAssetId(ns::Value(0), other));
    EXPECT_TRUE(model->setPublishedAssetId(ns::Value(7), other));
    EXPECT_EQ(notices, 2);
    // A deleted project and a null one both refuse the id, even though 8 differs from the stored
    // 7.
    other->deleted = true;
    EXPECT_FALSE(model->setPublishedAssetId(ns::Value(8), other));
    EXPECT_FALSE(model->setPublishedAssetId(ns::Value(8), nullptr));

    // Focusing another project tells the observers of the derived values.
    model->setProject(other);
    // Focus went from a project without an id to one with 7, so the value changed with no call to
    // the setter. Focusing the same project again sends nothing.
    EXPECT_EQ(notices, 3);
    model->setProject(other);
    EXPECT_EQ(notices, 3);
    model->removeObserver(&token);
}

// Writes each call as a short text with its argument, so comparing one list checks the calls,
// their arguments and their order.
class RecordingContextDelegate : public TWKAssetContextDelegate {
public:
    void TWKAssetContextTokenInvalid(TWKAnyAssetContext&) override { calls.push_back("token"); }
    void TWKAssetContextDownloadedChanges(TWKAnyAssetContext&, const std::shared_ptr<TWKAnyProjectAsset>& p) override
    {
        calls.push_back("changes " + p->guid());
    }
    void TWKAssetContextQuotaExceeded(TWKAnyAssetContext&) override { calls.push_back("quota"); }
    void TWKAssetContextDownloadedBytes(TWKAnyAssetContext&, std::int64_t n) override
    {
        calls.push_back("down " + std::to_string(n));
    }
    void TWKAssetContextUploadedBytes(TWKAnyAssetContext&, std::int64_t n) override
    {
        calls.push_back("up " + std::to_string(n));
    }
    std::vector<std::string> calls;
};

// The model receives the calls of its contexts and hands them on to a second delegate set from
// outside. Before one is set, a call must simply have no effect.
TEST_F(ModelTest, ContextCallsArePassedToTheContextDelegate)
{
    auto model = makeModel();
    kittest::ContextDouble context({});
    model->TWKAssetContextQuotaExceeded(context); // no delegate: nothing
    auto delegate = std::make_shared<RecordingContextDelegate>();
    model->setContextDelegate(delegate);
    model->TWKAssetContextTokenInvalid(context);
    model->TWKAssetContextDownloadedChanges(context, std::make_shared<kittest::ProjectDouble>("P"));
    model->TWKAssetContextQuotaExceeded(context);
    model->TWKAssetContextDownloadedBytes(context, 10);
    model->TWKAssetContextUploadedBytes(context, 20);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"token", "changes P", "quota", "down 10", "up 20"}));
}

// The key path starts at the class object, so an observer can be added before a singleton exists.
// The size of seen goes to 1 for the new singleton, 4 after three sets, 5 for the replacement and
// 6 for a set on it.
TEST_F(ModelTest, ClassKeyPathObserversSeeEverySetOfTheCurrentTool)
{
    auto model = makeModel();
    auto classObject = ns::ClassObject::named("Model");
    std::vector<std::shared_ptr<MarkingTool>> seen;
    int token = 0;
    classObject->addObserver(
        &token, "instance.appData.appState.currentMarkingTool", [&](const std::string&, ns::Object&) {
            auto instance = Model::instance();
            seen.push_back(instance ? instance->appData()->appState()->currentMarkingTool() : nullptr);
        });
    Model::setInstance(model);
    ASSERT_EQ(seen.size(), 1u); // the new singleton

    auto state = model->appData()->appState();
    auto pen = state->availableMarkingTools().at(kMarkingTypePen);
    state->setCurrentMarkingTool(pen);
    // Setting the same pen again must still notify: observers are told of each set, not of each
    // different value.
    state->setCurrentMarkingTool(pen);
    state->setCurrentMarkingTool(state->availableMarkingTools().at(kMarkingTypePencil));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1], pen);
    EXPECT_EQ(seen[2], pen);
    EXPECT_EQ(seen[3]->markingType(), kMarkingTypePencil);

    // A replaced singleton is followed too.
    auto next = makeModel();
    Model::setInstance(next);
    next->appData()->appState()->setCurrentMarkingTool(next->appData()->appState()->currentMarkingTool());
    EXPECT_EQ(seen.size(), 6u);
    state->setCurrentMarkingTool(pen); // the old model is no longer observed
    EXPECT_EQ(seen.size(), 6u);

    // The address of the counter doubles as the observer key. Here too, setting an equal color has
    // to be reported.
    int colorSets = 0;
    classObject->addObserver(&colorSets, "instance.appData.appState.currentMarkingTool.color",
                             [&](const std::string&, ns::Object&) { ++colorSets; });
    auto current = next->appData()->appState()->currentMarkingTool();
    current->setColor(current->color());
    EXPECT_EQ(colorSets, 1);
    // Both callbacks capture locals by reference. They must be removed before the test ends,
    // because TearDown changes the singleton and could otherwise run one on dead variables.
    classObject->removeObserver(&colorSets);
    classObject->removeObserver(&token);
}

} // namespace
