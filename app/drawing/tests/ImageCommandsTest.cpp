/*
 * Drives the image commands against a page fixture and checks the whole result of each: the
 * picture on its layer, its component file, its colour theme in the document metadata, the
 * selection and the application mode. Inserting writes a component and selects the image at once,
 * while the theme comes from a queued task, so tests drain the tasks before reading it. Downloaded
 * images also arrive later, and a responder tells whether they ended in a result or a fault.
 * Across the cases no edit may stay open after a finished command, and refused commands have to be
 * presented as errors, not thrown.
 */
#include "app/drawing/commands/ImageCommands.h"

#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/state/ImageTransformState.h"
#include "app/drawing/tests/ImageFixtures.h"
#include "kit/TWKCommandError.h"
#include "engine/shapes/AppleImageProvider.h"
#include "kit/assets/TWKAssetComponent.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/assets/testing/ScriptedPhotoAsset.h"
#include "platform/graphics/testing/PngPixels.h"
#include "ui/market/testing/ScriptedMarketAsset.h"
#include "platform/foundation/testing/Regex.h"

using namespace image_testing;
using voruza::testing::Cancelled;
using voruza::testing::DownloadOutcome;

namespace {

constexpr cg::Size kViewSize{1024, 768};
// Half of kViewSize on each axis. The page's origin lies under this point, so an image dropped
// here is centred on (0, 0).
constexpr cg::Point kViewCentre{512, 384};

// What a responder heard.
struct Heard {
    int results = 0;
    std::vector<ns::ErrorPtr> faults;
    // Both blocks keep a pointer to this object, so it must live and stay in place until the last
    // answer has arrived. The tests turn the run loop until idle while it is in scope.
    TWKCommandResponderPtr responder()
    {
        return TWKCommandResponder::withResult([this](const std::any&) { ++results; },
                                               [this](const ns::ErrorPtr& e) { faults.push_back(e); });
    }
};

// Encodes real PNG data, so that a scripted download goes through the same decoding as any other
// picture.
ns::Data pngBytes(int w, int h)
{
    return ns::Data(cg::encodeImage(solid(w, h, 0x40A060), cg::ImageType::PNG));
}

// A null error gives false. The text may stand anywhere in the description, so words around the
// command's message do not matter.
bool describes(const ns::ErrorPtr& error, const std::string& text)
{
    return error && error->localizedDescription().find(text) != std::string::npos;
}

class ImageCommandsTest : public ImagePageTest {
public:
    void insertAtCentre(const cg::Image& image, const std::string& original = "photo.jpg")
    {
        ImageCommands::insertImage(image, original, kViewSize, pageFillingView(), kViewCentre);
    }
    graphics::ImageGraphic* top(int index) { return ImageOperations::findTopImageOnLayer(&layer(index)); }
    // Looked up anew at each call, because deleting the last image takes the key out of the
    // metadata and an old pointer would hide that.
    ns::DictionaryPtr themes() { return document->metadata()->objectForKey("imageColorThemes").dictionary(); }
};

} // namespace

TEST_F(ImageCommandsTest, InsertPlacesTheImageSelectsItAndExtractsItsTheme)
{
    insertAtCentre(solid(100, 100, 0xC03020));
    ASSERT_TRUE(presenter->errors.empty());
    EXPECT_FALSE(editState->editInProgress()) << "no edit stays open";

    const std::vector<std::string> names = imageComponents();
    ASSERT_EQ(names.size(), 1u);
    // The name is "image", then 36 capital hex digits or dashes, the length of a UUID in text, so
    // two inserts of one picture get different components.
    EXPECT_TRUE(ns::testing::regexMatches(names[0], "image[0-9A-F-]{36}\\.png"));
    auto component = document->getComponent(names[0]);
    EXPECT_EQ(component->mimetype(), "image/png");
    const auto png = cg::testing::PngPixels::read(*component->filePath());
    EXPECT_EQ(png.width, 100);
    EXPECT_EQ(png.height, 100);

    graphics::ImageGraphic* image = top(0);
    ASSERT_TRUE(image);
    // The bounds are in the image's own space, so they pass through its transform before the size
    // and the centre are compared in page units.
    const geom::Box<float> placed = image->transform().transform(image->bounds());
    EXPECT_NEAR(placed.width(), 153.6, 1e-4);
    EXPECT_NEAR((placed.xmin + placed.xmax) / 2, 0, 1e-4) << "centred on the drop point";
    EXPECT_NEAR((placed.ymin + placed.ymax) / 2, 0, 1e-4);
    EXPECT_EQ(model->appMode(), AppMode::Image);
    EXPECT_EQ(editState->selectedImage(), image);
    EXPECT_EQ(editState->selectedImageLayer(), &layer(0));
    // Placing an image adds no step to the undo count of the drawing layers.
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);

    // The theme is worked out by a queued task. Before the drain the metadata may not hold it yet.
    drainTasks();
    ASSERT_TRUE(themes());
    const ns::DictionaryPtr theme = themes()->objectForKey(names[0]).dictionary();
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->objectForKey("originalImageName").stringOr(), "photo.jpg");
}

TEST_F(ImageCommandsTest, LargeAndEmptyPicturesAreFittedFirst)
{
    {
        SCOPED_TRACE("4000 by 3000 points at scale 2 is reduced to 2048 by 1536, then placed at the 0.8 fit");
        ui::Screen::mainScreen()->setScale(2);
        insertAtCentre(solid(8000, 6000, 0x3050A0).withScale(2, cg::ImageOrientation::Up));
        // The file is read back to show that the reduced picture is what gets stored: 4000 points
        // shrink to 2048 by a factor of 0.512, and 3000 times 0.512 is 1536.
        const auto png = cg::testing::PngPixels::read(*document->getComponent(imageComponents()[0])->filePath());
        EXPECT_EQ(png.width, 2048);
        EXPECT_EQ(png.height, 1536);
        const geom::Box<float> placed = top(0)->transform().transform(top(0)->bounds());
        // The view is 1024 by 768, the same 4 to 3 shape as the picture, so both sides reach the
        // fit: 0.8 * 1024 = 819.2 and 0.8 * 768 = 614.4.
        EXPECT_NEAR(placed.width(), 819.2, 1e-3);
        EXPECT_NEAR(placed.height(), 614.4, 1e-3);
    }
    {
        SCOPED_TRACE("no page editing: nothing is added");
        contents->setStatus(PageContents::Status::Loading);
        insertAtCentre(solid(10, 10, 0));
        // Restored before the next insert, so that the empty image is turned down for being empty
        // and not because the page is still loading.
        contents->setStatus(PageContents::Status::Loaded);
        // The one child is the large picture from the block above.
        EXPECT_EQ(layer(0).numChildren(), 1u);
        ImageCommands::insertImage(cg::Image(), std::nullopt, kViewSize, pageFillingView(), kViewCentre);
        EXPECT_EQ(layer(0).numChildren(), 1u);
    }
}

TEST_F(ImageCommandsTest, DeletingSelectsTheNextImageAndRemovesThemes)
{
    insertAtCentre(solid(60, 60, 0xE01010));
    insertAtCentre(solid(60, 60, 0x10E010));
    // Both themes must exist before the first delete, or their removal could not be seen.
    drainTasks();
    ASSERT_EQ(themes()->count(), 2u);
    // The first child is the image inserted first, and the top image is the newer one, which the
    // second insert left selected.
    graphics::ImageGraphic* first = &static_cast<graphics::ImageGraphic&>(layer(0).getFirstChild());
    ASSERT_EQ(editState->selectedImage(), top(0));
    ASSERT_NE(first, top(0));

    // Works on the selected image, so the newer, green one goes. The red one below it takes over
    // the selection and image mode stays on.
    ImageCommands::deleteImage();
    EXPECT_EQ(editState->selectedImage(), first) << "the top image of the background layer";
    EXPECT_EQ(model->appMode(), AppMode::Image);
    EXPECT_EQ(themes()->count(), 1u);
    EXPECT_EQ(imageComponents().size(), 1u);

    // With no image left to select, the command clears both selection fields and goes back to
    // drawing mode.
    ImageCommands::deleteImage();
    EXPECT_EQ(editState->selectedImage(), nullptr);
    EXPECT_EQ(editState->selectedImageLayer(), nullptr);
    EXPECT_EQ(model->appMode(), AppMode::Drawing);
    EXPECT_FALSE(document->metadata()->containsKey("imageColorThemes")) << "the last entry takes the key";
    EXPECT_TRUE(imageComponents().empty());
    EXPECT_FALSE(editState->editInProgress());
    EXPECT_TRUE(presenter->errors.empty());

    {
        SCOPED_TRACE("themes that are not a dictionary are left alone");
        insertAtCentre(solid(60, 60, 0xE01010));
        drainTasks();
        // Puts a string where the dictionary was. The delete still has to remove the image and
        // must not overwrite a value of another type.
        document->metadata()->setObject(std::string("not themes"), "imageColorThemes");
        ImageCommands::deleteImage();
        EXPECT_EQ(document->metadata()->objectForKey("imageColorThemes").stringOr(), "not themes");
        EXPECT_EQ(layer(0).numChildren(), 0u);
    }
}

TEST_F(ImageCommandsTest, PinUnpinOpacityAndSelectionNeedImageMode)
{
    insertAtCentre(solid(60, 60, 0xE01010));
    graphics::ImageGraphic* image = top(0);

    // Layer 0 is the background and layer 2 the foreground. A move to the layer the image is
    // already on changes nothing and presents no error.
    ImageCommands::sendImageToBackground();
    EXPECT_EQ(image->parent(), &layer(0)) << "already in the background";
    ImageCommands::sendImageToForeground();
    EXPECT_EQ(image->parent(), &layer(2));
    // The selected layer is stored beside the selected image, so each move has to update both or
    // later commands would look on the wrong layer.
    EXPECT_EQ(editState->selectedImageLayer(), &layer(2));
    ImageCommands::setImageOpacity(0.5);
    EXPECT_FLOAT_EQ(image->opacity(), 0.5f);
    ImageCommands::sendImageToBackground();
    EXPECT_EQ(image->parent(), &layer(0));
    EXPECT_EQ(editState->selectedImageLayer(), &layer(0));

    // Outside image mode the three commands return quietly. Each asks for something that differs
    // from the present state, layer 0 and opacity 0.5, so an effect would show.
    model->setAppMode(AppMode::Drawing);
    ImageCommands::sendImageToForeground();
    ImageCommands::setImageOpacity(1);
    ImageCommands::deleteImage();
    EXPECT_EQ(image->parent(), &layer(0));
    EXPECT_FLOAT_EQ(image->opacity(), 0.5f);

    model->setAppMode(AppMode::Image);
    // Cleared so that selectImage has something to do. It must also find the image's layer by
    // itself.
    editState->setSelectedImage(nullptr);
    ImageCommands::selectImage(image);
    EXPECT_EQ(editState->selectedImage(), image);
    EXPECT_EQ(editState->selectedImageLayer(), &layer(0));
    EXPECT_TRUE(presenter->errors.empty());
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
    EXPECT_FALSE(editState->editInProgress());
}

TEST_F(ImageCommandsTest, DownloadsInsertLaterAndReportTheirOutcome)
{
    // One row of expectations: results and faults are what the responder hears, presented is what
    // the user is shown, and images is how many pictures the layer gains. A cancel counts as a
    // result with no picture.
    struct Case {
        const char* what;
        DownloadOutcome outcome;
        int results, faults, presented;
        std::size_t images;
    } cases[] = {
        {"data is inserted", pngBytes(20, 10), 1, 0, 0, 1},
        {"a cancel is a plain result", Cancelled{}, 1, 0, 0, 0},
        {"a failure is a fault, and presented", ns::Error::create("NSURLErrorDomain", -1009), 0, 1, 1, 0},
        {"bytes that are no picture are a fault, not a result", ns::Data::fromString("not a picture"), 0, 1, 1, 0},
    };
    enum Source { Cloud, Market, Photo };
    // Three sources times four outcomes give twelve runs on one page.
    for (Source source : {Cloud, Market, Photo}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " from source " + std::to_string(source));
            presenter->errors.clear();
            // Pictures from earlier runs stay on the layer, so each run is judged by its gain.
            const std::size_t before = layer(0).numChildren();
            Heard heard;
            if (source == Cloud) {
                auto asset = std::make_shared<voruza::testing::ScriptedAssetFile>("cloud.png", c.outcome);
                ImageCommands::insertImage(asset, kViewSize, pageFillingView(), kViewCentre, heard.responder());
                EXPECT_EQ(asset->requestedType, 1);
                EXPECT_EQ(asset->requestedSize, (cg::Size{1024, 1024}));
                EXPECT_EQ(asset->requestedPriority, 0);
                EXPECT_FALSE(asset->askedForProgress);
            } else if (source == Market) {
                auto asset =
                    std::make_shared<voruza::testing::ScriptedMarketAsset>("Dunes", cg::Size{300, 200}, c.outcome);
                ImageCommands::insertMarketImage(asset, kViewSize, pageFillingView(), kViewCentre, heard.responder());
                // The longer side decides which dimension is asked for: 300 by 200 gives 0 for the
                // width, and 200 by 300 further down gives 1 for the height.
                EXPECT_EQ(asset->requestedDimension, 0) << "wider than tall: by width";
                EXPECT_EQ(asset->requestedSize, 1024);
                EXPECT_EQ(asset->requestedType, 1);
            } else {
                auto asset = std::make_shared<voruza::testing::ScriptedPhotoAsset>("lake", c.outcome);
                ImageCommands::insertLumaroImage(asset, kViewSize, pageFillingView(), kViewCentre, heard.responder());
                EXPECT_EQ(asset->requestedRendition, asset->renditionNamed("2048"));
            }
            // The command must return before it answers, so that a caller can finish its own
            // set-up first. The run loop then delivers the outcome.
            EXPECT_EQ(heard.results + heard.faults.size(), 0u) << "the answer comes later";
            ns::RunLoop::main().runUntilIdle();
            EXPECT_EQ(heard.results, c.results);
            EXPECT_EQ(int(heard.faults.size()), c.faults);
            EXPECT_EQ(int(presenter->errors.size()), c.presented);
            EXPECT_EQ(layer(0).numChildren() - before, c.images);
            // Of the two failing rows this picks the one whose download succeeded but whose bytes
            // cannot be decoded. There the fault carries the command's own message.
            if (c.faults && std::holds_alternative<ns::Data>(c.outcome)) {
                EXPECT_TRUE(describes(heard.faults[0], "Could not set the image."));
            }
            // A successful insert leaves its theme task queued; it is run here so that it does not
            // reach into the next case.
            drainTasks();
        }
    }
    {
        SCOPED_TRACE("a market asset taller than wide is asked by height, its title is the original name");
        auto asset =
            std::make_shared<voruza::testing::ScriptedMarketAsset>("Tower", cg::Size{200, 300}, pngBytes(10, 20));
        Heard heard;
        ImageCommands::insertMarketImage(asset, kViewSize, pageFillingView(), kViewCentre, heard.responder());
        EXPECT_EQ(asset->requestedDimension, 1);
        ns::RunLoop::main().runUntilIdle();
        drainTasks();
        // Themes are keyed by component name, which is generated, so the name is taken from the
        // image that was just placed.
        const std::string name = ImageOperations::getImageComponentName(*top(0));
        EXPECT_EQ(themes()->objectForKey(name).dictionary()->objectForKey("originalImageName").stringOr(), "Tower");
    }
}

TEST_F(ImageCommandsTest, ARefusedEditIsPresentedWithTheCommandsMessage)
{
    // A layer outside the page's partitions: the edit state cannot open an edit of it.
    graphics::Collective loose;
    // The layer and the graphic are created with the address of loose. It is declared before them
    // and so is destroyed after them.
    auto stray = artwork::Layer::create(&loose, 0);
    auto picture = std::make_shared<const cg::Image>(solid(4, 4, 0));
    auto image = graphics::ImageGraphic::create(&loose);
    image->setImage(shapes::Image(std::make_shared<shapes::AppleImageProvider>(picture, "", "/component/imageX.png")));
    stray->addChild(*image);

    model->setAppMode(AppMode::Image);
    // The failure to open an edit must stop inside the command and come out as a presented error.
    EXPECT_NO_THROW(ImageCommands::selectImage(image.get()));
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(presenter->errors[0]->domain(), twk::kCommandErrorDomain);
    EXPECT_TRUE(describes(presenter->errors[0], "Could not select the image."));
    EXPECT_EQ(editState->selectedImage(), nullptr) << "the operation did not run";

    // The selection is forced by hand, since the command above refused it and the next two work on
    // the selected image.
    editState->setSelectedImage(image.get());
    editState->setSelectedImageLayer(stray.get());
    EXPECT_NO_THROW(ImageCommands::setImageOpacity(0.2));
    EXPECT_NO_THROW(ImageCommands::deleteImage());
    // Errors add up in order: the selection at 0, the opacity at 1, the delete at 2.
    ASSERT_EQ(presenter->errors.size(), 3u);
    EXPECT_TRUE(describes(presenter->errors[1], "Could not set the image opacity."));
    EXPECT_TRUE(describes(presenter->errors[2], "Could not delete the image."));
    EXPECT_FLOAT_EQ(image->opacity(), 1);
    EXPECT_EQ(stray->numChildren(), 1u);
    EXPECT_EQ(editState->selectedImage(), image.get()) << "a failed delete keeps the selection";
    EXPECT_FALSE(editState->editInProgress());
    // The edit state would otherwise keep pointers to a graphic and a layer that end with this
    // test.
    editState->setSelectedImage(nullptr);
    editState->setSelectedImageLayer(nullptr);
}

TEST_F(ImageCommandsTest, TransformGestureKeepsItsEditOpenUntilTheEnd)
{
    insertAtCentre(solid(100, 100, 0xE01010));
    graphics::ImageGraphic* image = top(0);
    const geom::Affinity<float> start = image->transform();

    ImageCommands::beginTransformImage();
    EXPECT_TRUE(editState->editInProgress());
    // Continues with the drag from (0, 0) to (40, 0), and the image moves by the same 40 in x
    // while the edit stays open.
    ImageCommands::continueTransformImage({0, 0}, {40, 0}, 1, 0);
    EXPECT_FLOAT_EQ(image->transform().tx, start.tx + 40);
    ImageCommands::endTransformImage();
    EXPECT_FALSE(editState->editInProgress());

    ImageCommands::beginTransformImage();
    ImageCommands::continueTransformImage({0, 0}, {10, 0}, 1, 0);
    // Changing the mode does not have to end the edit by itself: the next continue call notices
    // the change, closes the edit and drops its own step.
    model->setAppMode(AppMode::Drawing);
    ImageCommands::continueTransformImage({0, 0}, {90, 0}, 1, 0);
    EXPECT_FALSE(editState->editInProgress()) << "leaving image mode ends the edit";
    // The first gesture left the image at 40 and the second added 10, which makes 50. Had the last
    // step been applied, its drag of 90 would show here.
    EXPECT_FLOAT_EQ(image->transform().tx, start.tx + 50) << "the step before the mode change stays";
    EXPECT_TRUE(presenter->errors.empty());
    EXPECT_EQ(editState->undoCountDrawingLayers(), 0);
}
