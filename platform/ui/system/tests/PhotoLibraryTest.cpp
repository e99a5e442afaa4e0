// The pictures folder as a photo library: its albums and their counts under the filters, a write that tags a new
// file with its Exif orientation (read back by ExifTool and PIL) and never replaces one, and the look-up of what
// was written.
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "roots" / "config");
        std::filesystem::create_directories(pictures);
        std::ofstream(dir / "roots" / "config" / "user-dirs.dirs")
            << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
        ns::testing::FileRoots::use((dir / "roots").string());
        ui::AssetsLibrary::setSource(nullptr);
    }
    void TearDown() override
    {
        ns::testing::FileRoots::use("");
        std::error_code ignored; // a leftover temporary folder fails nothing here
        std::filesystem::remove_all(dir, ignored);
    }
    std::string run(const std::string& command) { return ns::testing::runCommand(command).output; }

    ui::testing::ApplicationScope scope;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("photo-library-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::filesystem::path pictures = dir / "Pictures";
};

} // namespace

TEST_F(PhotoLibraryTest, FoldersAreAlbumsAndTheFolderIsTheSavedPhotos)
{
    const auto made = ns::testing::runCommand(ns::testing::python3() + " -c " + ns::testing::shellQuoted(R"(
import os, sys
from PIL import Image
out = sys.argv[1]
os.makedirs(out + '/Trip')
os.makedirs(out + '/.hidden')
for name in ('a.png', 'b.jpg', 'Trip/c.png', '.hidden/d.png'):
    Image.new('RGB', (8, 6), (200, 10, 10)).save(out + '/' + name)
for name in ('clip.mov', 'Trip/clip.MP4', 'notes.txt'):
    open(out + '/' + name, 'wb').write(b'not a picture')
)") + " " + ns::testing::shellQuoted(pictures.string()));
    ASSERT_EQ(made.status, 0) << made.output;

    std::vector<ui::AssetsGroupPtr> walked;
    bool ended = false;
    ui::AssetsLibrary::enumerateGroupsWithTypes(
        ui::AssetsGroupAll,
        [&](const ui::AssetsGroupPtr& group, bool&) {
            if (group)
                walked.push_back(group);
            else
                ended = true;
        },
        [](const ns::ErrorPtr&) { ADD_FAILURE() << "the folder reads"; });
    EXPECT_FALSE(ended) << "answered later, on the main queue";
    scope.advance(0.1);
    ASSERT_TRUE(ended);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0]->name(), "Trip");
    EXPECT_EQ(walked[0]->type(), ui::AssetsGroupAlbum);
    EXPECT_EQ(walked[1]->type(), ui::AssetsGroupSavedPhotos);
    struct Count {
        ui::AssetsFilter filter;
        long saved, trip;
    };
    for (const Count& c : {Count{ui::AssetsFilter::AllAssets, 3, 2}, Count{ui::AssetsFilter::AllPhotos, 2, 1},
                           Count{ui::AssetsFilter::AllVideos, 1, 1}}) {
        walked[1]->setAssetsFilter(c.filter);
        walked[0]->setAssetsFilter(c.filter);
        EXPECT_EQ(walked[1]->numberOfAssets(), c.saved);
        EXPECT_EQ(walked[0]->numberOfAssets(), c.trip);
    }
    walked[0]->setAssetsFilter(ui::AssetsFilter::AllPhotos);
    EXPECT_EQ(walked[0]->filteredAssets()[0]->url(), "Trip/c.png");
    EXPECT_TRUE(walked[0]->posterImage());

    // Only albums asked for: no saved photos.
    std::vector<ui::AssetsGroupPtr> albums;
    ui::AssetsLibrary::enumerateGroupsWithTypes(
        ui::AssetsGroupAlbum,
        [&](const ui::AssetsGroupPtr& g, bool&) {
            if (g)
                albums.push_back(g);
        },
        nullptr);
    scope.advance(0.1);
    EXPECT_EQ(albums.size(), 1u);

    // No folder: the failure, and no album.
    std::filesystem::remove_all(pictures);
    bool failed = false;
    ui::AssetsLibrary::enumerateGroupsWithTypes(
        ui::AssetsGroupAll, [&](const ui::AssetsGroupPtr&, bool&) { ADD_FAILURE() << "nothing to walk"; },
        [&](const ns::ErrorPtr& error) { failed = error != nullptr; });
    scope.advance(0.1);
    EXPECT_TRUE(failed);
}

TEST_F(PhotoLibraryTest, AWriteTagsANewFileAndTheLookUpFindsIt)
{
    // A JPEG that already says it is turned: the write keeps one orientation, the one asked for.
    const auto made = ns::testing::runCommand(ns::testing::python3() + " -c " + ns::testing::shellQuoted(R"(
import sys
from PIL import Image
im = Image.new('RGB', (30, 20), (20, 120, 220))
exif = Image.Exif()
exif[0x0112] = 6
exif[0x010f] = 'Maker'
im.save(sys.argv[1], quality=95, exif=exif.tobytes())
)") + " " + ns::testing::shellQuoted((dir / "turned.jpg").string()));
    ASSERT_EQ(made.status, 0) << made.output;
    const ns::Data jpeg(cg::readFileBytes((dir / "turned.jpg").string()));

    auto pixels = [&](const std::string& path) {
        return run(ns::testing::python3() +
                   " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                   "print(im.size, im.convert(\"RGB\").getpixel((5, 5)))' " +
                   ns::testing::shellQuoted(path));
    };
    const std::string source = pixels((dir / "turned.jpg").string());
    ASSERT_EQ(source.substr(0, 9), "(30, 20) ");
    std::vector<std::string> urls;
    for (long orientation : {1L, 8L}) {
        std::optional<std::string> url;
        ui::AssetsLibrary::writeImageDataToSavedPhotosAlbum(
            jpeg, ns::Dictionary::create({{"Orientation", ns::Value(orientation)}}),
            [&](std::optional<std::string> answer, const ns::ErrorPtr& error) {
                EXPECT_FALSE(error);
                url = answer;
            });
        scope.advance(0.1);
        ASSERT_TRUE(url);
        urls.push_back(*url);
        const std::string path = (pictures / *url).string();
        EXPECT_EQ(run("exiftool -s3 -n -Orientation " + ns::testing::shellQuoted(path)),
                  std::to_string(orientation) + "\n");
        EXPECT_EQ(run("exiftool -s3 -Make " + ns::testing::shellQuoted(path)), "") << "one Exif block, ours";
        EXPECT_EQ(pixels(path), source) << "the picture itself untouched";
    }
    EXPECT_NE(urls[0], urls[1]) << "the second photo is a file of its own";

    ui::PhotoAssetPtr found;
    ui::AssetsLibrary::assetForURL(
        urls[1], [&](ui::PhotoAssetPtr asset) { found = asset; }, nullptr);
    scope.advance(0.1);
    ASSERT_TRUE(found);
    const ui::AssetRepresentation representation = found->defaultRepresentation();
    EXPECT_EQ(representation.orientation, cg::ImageOrientation::Left) << "Exif 8";
    EXPECT_EQ(representation.fullResolutionImage.width(), 30);

    // What is no JPEG is not written.
    std::optional<std::string> none = std::string("unset");
    ns::ErrorPtr refused;
    ui::AssetsLibrary::writeImageDataToSavedPhotosAlbum(ns::Data::fromString("GIF89a not a jpeg"), nullptr,
                                                        [&](std::optional<std::string> url, const ns::ErrorPtr& e) {
                                                            none = url;
                                                            refused = e;
                                                        });
    scope.advance(0.1);
    EXPECT_FALSE(none);
    EXPECT_TRUE(refused);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pictures), std::filesystem::directory_iterator()), 2);
}
