// The avatar's picture choice in the profile editor, with the scripted camera and library: the sheet or the
// source offered by availability and access, the camera's settings, the album picker, the crop screen and the
// 276-pixel avatar it leaves.
#include "ProfileFixture.h"

#include "platform/ui/containers/AlertController.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "publish/VoruzaPublishCropViewController.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"

#include <gtest/gtest.h>

namespace {

using profile_testing::Answer;
using profile_testing::kMePath;
using profile_testing::meReply;

// A photo of one flat colour, left half red and right half blue so a crop shows which part it kept.
cg::Image pictureChoicePhoto(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGB8);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p + 3 * (std::size_t(y) * std::size_t(width) + std::size_t(x));
            const bool left = x < width / 2;
            px[0] = left ? 220 : 20;
            px[1] = 30;
            px[2] = left ? 20 : 210;
        }
    return image;
}

class PictureChoiceTest : public profile_testing::ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        server.script("GET", kMePath, Answer{200, meReply("Ada", server.baseURL())});
    }
    // What the editor's navigation presents now.
    std::shared_ptr<ui::ViewController> shown() const
    {
        auto stack = navigation();
        return stack ? stack->presentedViewController() : nullptr;
    }
    void useLibrary(ui::AuthorizationStatus status)
    {
        library_ = std::make_shared<ui::testing::ScriptedLibrary>(nullptr);
        library_->status = status;
        ui::AssetsLibrary::setSource(library_);
    }
    void closeShown()
    {
        if (auto top = shown())
            top->dismissViewControllerAnimated(false);
        scope.advance(0.5);
    }
    std::string text(const char* key) const { return GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle()); }
    // Picks the 4000 x 3000 photo from the album and crops it square; the avatar the crop leaves.
    const cg::Image& pickAndCrop(VoruzaPublishProfileEditController& screen)
    {
        screen.didTapAvatarView(*screen.avatar());
        scope.advance(1);
        auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(shown());
        EXPECT_TRUE(picker);
        if (!picker)
            return screen.avatar()->image();
        ui::ImagePickerMediaInfo picked;
        picked.originalImage = pictureChoicePhoto(4000, 3000);
        const auto before = picker->viewControllers().size();
        screen.assetPickerControllerDidFinishPickingMediaWithInfo(*picker, {picked});
        EXPECT_EQ(picker->viewControllers().size(), before + 1) << "pushed at once, without animation";
        auto crop = std::dynamic_pointer_cast<VoruzaPublishCropViewController>(picker->topViewController());
        EXPECT_TRUE(crop);
        if (!crop)
            return screen.avatar()->image();
        EXPECT_EQ(crop->aspectRatio(), VoruzaPublishCropAspectSquare);
        EXPECT_FALSE(crop->showsAspectRatio());
        EXPECT_EQ(crop->image().width(), 4000);
        scope.advance(1);
        crop->goCrop();
        scope.advance(1);
        EXPECT_FALSE(shown()) << "the picker went with the crop";
        return screen.avatar()->image();
    }
    // The photo's middle square: red on its left, blue on its right.
    static void expectTheCroppedPhoto(const cg::Image& avatar)
    {
        ASSERT_EQ(avatar.width(), 276);
        EXPECT_EQ(avatar.height(), 276);
        EXPECT_EQ(ui::testing::pixel(avatar, 20, 138)[0], 220);
        EXPECT_EQ(ui::testing::pixel(avatar, 256, 138)[0], 20);
    }

private:
    std::shared_ptr<ui::testing::ScriptedLibrary> library_;
};

TEST_F(PictureChoiceTest, TheAvatarOffersWhatTheDeviceAllows)
{
    using S = ui::AuthorizationStatus;
    struct Case {
        const char* name;
        bool camera;
        S cameraStatus, photoStatus;
        bool grants;
        std::string outcome; // "sheet", "camera", "album", or an alert's message key
    };
    const Case cases[] = {
        {"both", true, S::Authorized, S::Authorized, true, "sheet"},
        {"camera only", true, S::Authorized, S::Restricted, true, "camera"},
        {"no camera (the desktop)", false, S::NotDetermined, S::Authorized, true, "album"},
        {"both restricted", true, S::Restricted, S::Restricted, true,
         "IDS_FOLIVOSDK_CAMERA_AND_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE"},
        {"camera refused", true, S::NotDetermined, S::Restricted, false,
         "IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_MESSAGE"},
        {"photos denied", false, S::NotDetermined, S::Denied, true,
         "IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFacade();
        photos.camera->available = c.camera;
        photos.camera->status = c.cameraStatus;
        photos.camera->grantsAccess = c.grants;
        useLibrary(c.photoStatus);
        loadCountryTable();
        auto screen = open();
        ASSERT_TRUE(screen);
        screen->view()->layoutIfNeeded();
        screen->didTapAvatarView(*screen->avatar());
        photos.camera->waitForAnswers();
        scope.advance(1);
        auto top = shown();
        ASSERT_TRUE(top);
        if (c.outcome == "sheet") {
            auto sheet = std::dynamic_pointer_cast<ui::AlertController>(top);
            ASSERT_TRUE(sheet);
            ASSERT_EQ(sheet->actions().size(), 3u);
            EXPECT_EQ(sheet->actions()[0]->title(), text("IDS_FOLIVOSDK_EDIT_PROFILE_AVATAR_ACTION_TAKE_PICTURE"));
            EXPECT_EQ(sheet->actions()[1]->title(), text("IDS_FOLIVOSDK_EDIT_PROFILE_AVATAR_ACTION_CHOOSE_PICTURE"));
            EXPECT_EQ(sheet->actions()[2]->style(), ui::AlertActionStyle::Cancel);
            auto* popover = sheet->popoverPresentationController();
            ASSERT_TRUE(popover);
            const ui::Rect avatar =
                screen->avatar()->superview()->convertRectToView(screen->avatar()->frame(), screen->view().get());
            EXPECT_EQ(popover->sourceRect(), avatar);
            // The window changed: the sheet stays on the avatar.
            ui::Rect moved{0, 0, 1, 1};
            std::shared_ptr<ui::View> in;
            screen->popoverPresentationControllerWillRepositionPopoverToRect(*popover, moved, in);
            EXPECT_EQ(moved, avatar);
            EXPECT_EQ(in, screen->view());
            png("alert_picture_sheet");
            // Choose Picture: the album slides in.
            sheet->chooseAction(*sheet->actions()[1]);
            std::shared_ptr<ui::AssetPickerController> album;
            for (int step = 0; step < 200 && !album; ++step) {
                scope.advance(0.01);
                album = std::dynamic_pointer_cast<ui::AssetPickerController>(shown());
            }
            ASSERT_TRUE(album);
            EXPECT_TRUE(album->isBeingPresented()) << "animated";
            scope.advance(1);
        } else if (c.outcome == "camera") {
            auto holder = std::dynamic_pointer_cast<ui::NavigationController>(top);
            ASSERT_TRUE(holder);
            auto camera = std::dynamic_pointer_cast<GXCameraController>(holder->topViewController());
            ASSERT_TRUE(camera);
            EXPECT_EQ(camera->aspectRatio(), 1);
            EXPECT_FALSE(camera->showsAspectRatio());
            EXPECT_EQ(camera->preferredCaptureDevicePosition(), 2);
            EXPECT_EQ(camera->captureSessionPreset(),
                      VoruzaPublishProfileSpecs::sharedSpecs()->cameraCaptureSessionPreset());
            EXPECT_EQ(holder->modalPresentationStyle(), ui::ModalPresentationStyle::OverFullScreen);
            // Its saved-photos button swaps it for the album picker, once photos may be read.
            useLibrary(S::Authorized);
            screen->cameraPickerControllerShouldShowSavedPhotos(*camera);
            scope.advance(1);
            EXPECT_TRUE(std::dynamic_pointer_cast<ui::AssetPickerController>(shown()));
        } else if (c.outcome == "album") {
            auto picker = std::dynamic_pointer_cast<ui::AssetPickerController>(top);
            ASSERT_TRUE(picker);
            // A finger on the avatar's pencil badge is a tap on the avatar too.
            closeShown();
            ASSERT_FALSE(shown());
            tap(*screen->avatarEditIcon());
            picker = std::dynamic_pointer_cast<ui::AssetPickerController>(shown());
            ASSERT_TRUE(picker) << "the tap reached the editor";
            EXPECT_EQ(picker->modalPresentationStyle(), ui::ModalPresentationStyle::OverFullScreen);
            auto albums = std::dynamic_pointer_cast<GXAlbumPickerController>(picker->viewControllers().front());
            ASSERT_TRUE(albums);
            EXPECT_TRUE(albums->singleSelection());
        } else {
            auto alert = std::dynamic_pointer_cast<ui::AlertController>(top);
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->message(), text(c.outcome.c_str()));
            png(std::string("alert_") + c.outcome.substr(14, 12));
        }
        closeShown();
    }
}

TEST_F(PictureChoiceTest, APickedPhotoIsCroppedSquareIntoThe276PixelAvatarWhichOnlySaveStores)
{
    photos.camera->available = false;
    useLibrary(ui::AuthorizationStatus::Authorized);
    auto screen = open();
    ASSERT_TRUE(screen);
    // The person's record has been handled: arriving later, it would be another case (below).
    ASSERT_TRUE(until([&] { return screen->hasLoaded(); }));
    expectTheCroppedPhoto(pickAndCrop(*screen));
    EXPECT_TRUE(screen->avatarChanged());
    png("avatar_cropped");
    // Cancel: the new picture never reaches the specs.
    screen->goClose();
    scope.advance(1);
    EXPECT_FALSE(VoruzaPublishProfileSpecs::sharedSpecs()->avatar());
}

// A picture chosen while the person's record is on its way stays when the record arrives.
TEST_F(PictureChoiceTest, ARecordArrivingAfterThePickLeavesThePickedPicture)
{
    photos.camera->available = false;
    useLibrary(ui::AuthorizationStatus::Authorized);
    server.holdPath(kMePath);
    auto screen = open(nullptr, false);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return server.waitingAt(kMePath) == 1; }));
    pickAndCrop(*screen);
    server.releasePath(kMePath);
    ASSERT_TRUE(until([&] { return screen->hasLoaded(); }));
    settle();
    scope.advance(1);
    expectTheCroppedPhoto(screen->avatar()->image());
    EXPECT_TRUE(screen->avatarChanged());
}

// A picture chosen while the stored avatar is still being asked for stays, on the screen and in what Save stores:
// the stored one's next try does not put its loading picture back over it.
TEST_F(PictureChoiceTest, TheStoredAvatarAskedAgainAfterThePickLeavesThePickedPicture)
{
    photos.camera->available = false;
    useLibrary(ui::AuthorizationStatus::Authorized);
    const std::string stored = "/avatars/7_276.png";
    server.script("GET", stored, Answer{503, ""});
    auto screen = open();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return screen->hasLoaded() && !server.requestsTo(stored).empty(); }));
    settle();
    expectTheCroppedPhoto(pickAndCrop(*screen));
    // The tries left come and go.
    for (int i = 0; i < 4; ++i) {
        scope.advance(2);
        settle();
    }
    expectTheCroppedPhoto(screen->avatar()->image());
    screen->goSave();
    scope.advance(1);
    const auto saved = VoruzaPublishProfileSpecs::sharedSpecs()->avatar();
    ASSERT_TRUE(saved);
    expectTheCroppedPhoto(*saved);
}

} // namespace
