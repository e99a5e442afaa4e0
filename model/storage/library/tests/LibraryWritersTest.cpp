/*
 * Runs the writers and getters of VoruzaDesignLibraryUtils against a real library on disk. The
 * fixture starts the manager on a fresh folder, makes one library and lays out three small source
 * files. The tests add elements from them, read the stored data back through the same class, and
 * compare element counts to show that a refused or failed add leaves nothing behind. The last test
 * checks a plain lookup by file extension and needs no library.
 */
#include "ManagerTestSupport.h"

#include "model/storage/library/VoruzaDesignLibraryUtils.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/objects/Exception.h"

using namespace librarytest;

namespace {

using Utils = VoruzaDesignLibraryUtils;

class LibraryWritersTest : public ManagerFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test goes on while
        // library is still null.
        ASSERT_TRUE(start());
        library = create("Kit");
        // The contents are plain text, not real brushes or pictures. The two brush files differ,
        // so reading one back shows which of them was stored under a type.
        writeFile(root / "brush.tmb", "brush bytes");
        writeFile(root / "brush.abr", "other brush bytes");
        writeFile(root / "photo.png", "png bytes");
    }
    // Counts the elements of every type in the open library, saved or not.
    std::size_t count() { return library->allElements().size(); }

    std::shared_ptr<VoruzaLibraryComposite> library;
};

TEST_F(LibraryWritersTest, ColoursThemesAndStylesAreStoredUnderTheirKeysAndReadBack)
{
    auto red = Utils::addRGBColor(cg::Color{1, 0, 0, 1}, "Red", library, nullptr);
    ASSERT_TRUE(red);
    auto data = Utils::getColorDataForElement(red, library).dictionary();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->objectForKey("mode").stringOr(), "RGB");
    auto value = data->objectForKey("value").dictionary();
    ASSERT_TRUE(value);
    // Components are stored on a scale of 0 to 255 while cg::Color uses 0 to 1, so a red of 1 is
    // stored as 255.
    EXPECT_DOUBLE_EQ(value->objectForKey("r").doubleValue(), 255.0);
    EXPECT_DOUBLE_EQ(value->objectForKey("g").doubleValue(), 0.0);
    EXPECT_DOUBLE_EQ(value->objectForKey("b").doubleValue(), 0.0);
    // The getter has to undo the scaling exactly: 255 becomes 1 again.
    EXPECT_EQ(Utils::getRGBColorForElement(red, library), (cg::Color{1, 0, 0, 1}));

    auto theme = Utils::addColorTheme(ns::Value(ns::Dictionary::create({{"rule", ns::Value("analogous")}})), "Theme",
                                      library, nullptr);
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->type(), VoruzaDesignLibraryColorElementType) << "a theme is filed as a colour";
    EXPECT_TRUE(Utils::getColorDataForElement(theme, library).isNull()) << "its primary is a theme";
    // Asking a theme for its RGB colour gives an empty result, not some default colour.
    EXPECT_FALSE(Utils::getRGBColorForElement(theme, library));

    auto style = Utils::addCharacterStyle(ns::Value(ns::Dictionary::create({{"font", ns::Value("Clean")}})), "Body",
                                          library, nullptr);
    ASSERT_TRUE(style);
    EXPECT_EQ(Utils::getCharacterStyleDataForElement(style, library).dictionary()->objectForKey("font").stringOr(),
              "Clean");
    // A null value is refused with an exception. The bad arguments in the tests below instead
    // return an empty element and fill the error pointer.
    EXPECT_THROW(Utils::addColor(ns::Value(), "None", library, nullptr), ns::GenericNamedException);
}

TEST_F(LibraryWritersTest, BrushesImagesAndRenditions)
{
    auto brush =
        Utils::addBrushWithPrimary(root / "brush.tmb", std::string("image/x-voruza-tamsor-brush"),
                                   {{"application/x-other-brush", root / "brush.abr"}}, "Soft", library, nullptr);
    ASSERT_TRUE(brush);
    // Order counts in this comparison: the primary's type comes first, then the alternate's.
    EXPECT_EQ(Utils::getRepresentationTypesForElement(brush, library),
              (std::vector<std::string>{"image/x-voruza-tamsor-brush", "application/x-other-brush"}));
    auto queue = serialQueue();
    std::string path;
    EXPECT_TRUE(Utils::getBrushFilePathForElement(
        brush, "application/x-other-brush", library, queue, [&](const std::string& found) { path = found; }, nullptr));
    // The callback fills path by reference through this queue, so path may only be read once the
    // queue has drained.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(readFile(path), "other brush bytes");
    // The brush holds no image/png, so the call answers false at once and can do without
    // callbacks.
    EXPECT_FALSE(Utils::getImageFilePathForElement(brush, "image/png", library, queue, nullptr, nullptr));

    auto image = Utils::addImage(root / "photo.png", "Photo", library, nullptr);
    ASSERT_TRUE(image);
    // No type was passed in. It follows from the extension .png, since the bytes are no picture.
    EXPECT_EQ(Utils::getRepresentationTypesForElement(image, library), std::vector<std::string>{"image/png"});
    auto rendition =
        Utils::addRendition(root / "photo.png", std::string("image/png"), image, library, 0, 300, false, nullptr);
    ASSERT_TRUE(rendition);
    EXPECT_TRUE(rendition->width().isNull()) << "0 is not given";
    EXPECT_EQ(rendition->height().integerValue(), 300);
    ns::ErrorPtr error;
    // Type, file and size are all usable here, so the null element alone must cause the refusal.
    EXPECT_FALSE(
        Utils::addRendition(root / "photo.png", std::string("image/png"), nullptr, library, 1, 1, false, &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorBadArgument);
}

TEST_F(LibraryWritersTest, ABadAlternateOrAFailedPrimaryLeavesTheLibraryAsItWas)
{
    const auto before = count();
    ns::ErrorPtr error;
    // The primary is good and the alternate's file exists. Only its empty type is wrong, and that
    // must be enough to keep the whole brush out.
    EXPECT_FALSE(Utils::addBrushWithPrimary(root / "brush.tmb", std::string("image/x-voruza-tamsor-brush"),
                                            {{"", root / "brush.abr"}}, "Bad", library, &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorBadArgument);
    EXPECT_EQ(count(), before);

    // An outer change group of the caller's own keeps what it made, also its uncommitted rename.
    auto blue = Utils::addRGBColor(cg::Color{0, 0, 1, 1}, "Blue", library, nullptr);
    ASSERT_TRUE(blue);
    {
        // The group closes at the end of this block. The refused brush inside it must not undo the
        // rename made just before.
        StBeginEndLibraryOperation group(*library, nullptr);
        auto renamed = blue->mutableCopy();
        renamed->setName("Navy");
        ASSERT_TRUE(library->updateElement(renamed, nullptr));
        error = nullptr;
        // The reverse of the first case: the alternate has a type but an empty path.
        EXPECT_FALSE(Utils::addBrushWithPrimary(root / "brush.tmb", std::string("image/x-voruza-tamsor-brush"),
                                                {{"type", ""}}, "Bad", library, &error));
        EXPECT_EQ(code(error), VoruzaLibraryErrorBadArgument);
    }
    // The one element more is blue, added above.
    EXPECT_EQ(count(), before + 1) << "nothing of the bad brush";
    // Opening the path again builds a second composite from what was saved, so the name is not
    // merely read from memory.
    auto reopened = VoruzaLibraryComposite::libraryWithPath(library->dcxComposite()->path().value(), nullptr);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->elementWithId(blue->elementId())->name(), "Navy") << "the caller's rename was committed";

    error = nullptr;
    EXPECT_FALSE(Utils::addImage(root / "missing.png", "Gone", library, &error));
    EXPECT_EQ(code(error), VoruzaLibraryErrorAddRepresentation) << "the primary's own error";
    EXPECT_EQ(count(), before + 1) << "no element without its primary";
}

// A brush the group could not save still stands in the open library and is not an error; any other writer's is.
TEST_F(LibraryWritersTest, OnlyABrushKeepsQuietAboutItsGroupsFailedCommit)
{
    ns::ErrorPtr brushError, imageError;
    Utils::ElementPtr brush, image;
    {
        // The copied files are 11 and 9 bytes long, well below 64. The block ends the limit before
        // anything is checked.
        FileSizeLimit noRoom(64); // the copied files fit; the manifest does not
        brush = Utils::addBrushWithPrimary(root / "brush.tmb", std::string("image/x-voruza-tamsor-brush"), {}, "Soft",
                                           library, &brushError);
        image = Utils::addImage(root / "photo.png", "Photo", library, &imageError);
    }
    // Both writers return their element although the commit failed, so a returned element is no
    // proof that it was saved.
    EXPECT_TRUE(brush);
    EXPECT_FALSE(brushError) << "the brush's commit failure is not told";
    EXPECT_TRUE(image);
    EXPECT_EQ(code(imageError), VoruzaLibraryErrorCommit) << "the image's is";
}

TEST(LibraryWritersMimeTest, ExtensionsAndTheBrushArchive)
{
    // The extension .PNG is matched like .png, but .TMB is not matched like .tmb. An unknown or
    // absent extension gives no type instead of a general one.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"a.png", "image/png"},
        {"a.PNG", "image/png"},
        {"a.jpeg", "image/jpeg"},
        {"a.svg", "image/svg+xml"},
        {"a.tmb", "image/x-voruza-tamsor-brush"},
        {"a.TMB", std::nullopt},
        {"a.unknown", std::nullopt},
        {"noextension", std::nullopt},
    };
    for (const auto& [file, type] : cases)
        EXPECT_EQ(VoruzaDesignLibraryUtils::getFileMimeType(file), type) << file;
}

} // namespace
