// The success screen: its column by device, the thumbnail's size by content and image, the column's lift, and a
// tap on the address, the thumbnail or the button closing it before the host is led to the work.
#include "SharingTest.h"

#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/VoruzaPublishSuccessViewController.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/VoruzaPublishNavigationController.h"
#include "publish/kit/lists/GXButton.h"

using sharing_testing::SharingTest;

namespace success_tests {

// A page of bands, so the thumbnail's crop shows in the picture.
cg::Image bands(int width, int height)
{
    // Four bytes a pixel, indexed below as rows packed without a gap. With alpha at 255 the
    // premultiplied colours equal the plain ones.
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* px = p + 4 * (y * width + x);
            // Splits each side into eighths and colours by the parity of the two indices added,
            // which gives a checkerboard. In an 800 wide picture x = 100 is in column 1, so at y =
            // 0 the sum is odd and the pixel is bright. Multiplying before dividing keeps the
            // integer quotient from being 0 all along.
            const bool band = (x * 8 / width + y * 8 / height) % 2;
            px[0] = band ? 230 : 40;
            // Green climbs from 80 at the top to 199 or less at the bottom, so a crop of the upper
            // or lower part can be told from its shade.
            px[1] = std::uint8_t(80 + 120 * y / height);
            px[2] = band ? 60 : 200;
            px[3] = 255;
        }
    return image;
}

// The screen over a view of the size the test gives, as the navigation controller would size it.
class SizedSuccess : public VoruzaPublishSuccessViewController {
public:
    static std::shared_ptr<SizedSuccess> create(ui::Size size)
    {
        // The size is stored before anything asks for the view, because loadView reads it at that
        // moment and a later change would have no effect.
        auto screen = make<SizedSuccess>();
        screen->size_ = size;
        return screen;
    }
    // Replaces the view's creation alone; the column and its parts are still laid out by the real
    // controller.
    void loadView() override { setView(ui::View::create({0, 0, size_.width, size_.height})); }

protected:
    // Gives the base class access to the protected constructor.
    friend class ui::ViewController;
    SizedSuccess() = default;

private:
    ui::Size size_;
};

// The host of the links: what it was sent, by name.
class LinkHost : public publish_testing::RecordingPublishDelegate {
public:
    // The two flags say which links the host handles itself. With the flag of the shown kind off,
    // the screen falls back to openAppURL.
    bool implementsViewProjectTapped() const override { return viewsProjects; }
    void viewProjectTapped(const ns::Value& projectId) override
    {
        calls.push_back("viewProjectTapped " + std::to_string(projectId.integerValue()));
    }
    bool implementsViewWorkInProgressTapped() const override { return viewsWIPs; }
    void viewWorkInProgressTapped(const ns::Value& wipId, const ns::Value& revisionId) override
    {
        calls.push_back("viewWorkInProgressTapped " + std::to_string(wipId.integerValue()) + " " +
                        std::to_string(revisionId.integerValue()));
    }
    // Both addresses go into one entry, the app's first and the web's second, with "-" for one
    // that is missing.
    void openAppURL(const std::optional<ns::URL>& app, const std::optional<ns::URL>& web) override
    {
        calls.push_back("openAppURL " + (app ? app->absoluteString() : "-") + " " +
                        (web ? web->absoluteString() : "-"));
    }
    bool viewsProjects = false, viewsWIPs = false;
};

// The id and the address are both needed: the app link is made from the id, while the address is
// the label's text and the web link.
std::shared_ptr<VoruzaPublishProject> project42()
{
    auto project = std::make_shared<VoruzaPublishProject>();
    project->projectId = ns::Value(42);
    project->url = ns::URL::URLWithString("https://folivo.pelloc.invalid/gallery/42/Harbour-at-dawn");
    return project;
}

// Carries the revision's id and address but not the id of the work it belongs to; `fill` sets that
// 5 separately.
std::shared_ptr<VoruzaPublishWIPRevision> revision9()
{
    auto revision = std::make_shared<VoruzaPublishWIPRevision>();
    revision->revisionId = ns::Value(9);
    revision->url = ns::URL::URLWithString("https://folivo.pelloc.invalid/wip/5/9");
    return revision;
}

// Sets up a screen for one of the two kinds of content, each with its own delegate setter. It is
// called before the view is first asked for. The image comes by value, so a row can fill two
// screens from the same picture; an empty one stands for content without an image.
void fill(VoruzaPublishSuccessViewController& screen, bool project, std::optional<cg::Image> image,
          const std::shared_ptr<LinkHost>& host)
{
    if (project) {
        screen.setContentType(VoruzaPublishSuccessContentType::Project);
        screen.setProject(project42());
        screen.setProjectDelegate(host);
    } else {
        screen.setContentType(VoruzaPublishSuccessContentType::WorkInProgress);
        screen.setWipID(ns::Value(5));
        screen.setRevision(revision9());
        screen.setWipDelegate(host);
    }
    screen.setContentImage(std::move(image));
}

class SuccessTest : public SharingTest {};

TEST_F(SuccessTest, TheColumnAndThumbnailFollowTheDeviceTheContentAndTheImage)
{
    struct Row {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Size view;
        bool project;
        std::optional<cg::Image> image;
        // `margin` is the column's inset on both sides: 40 on a pad 1024 wide leaves a column of
        // 944.
        double headline, margin;
        // A project's thumbnail is 202 by 158 whatever the cover's shape, so the 300 by 900 cover
        // is cropped. A work's image is fitted inside that box instead: 1000 by 1000 is held by
        // the height and gives 158 by 158, 2000 by 500 is held by the width and gives 202 by 50.5.
        ui::Size thumbnail;
        bool lifted;
    };
    const std::vector<Row> rows = {
        {"pad_project", ns::Device::Idiom::Pad, {1024, 704}, true, bands(404, 316), 42, 40, {202, 158}, true},
        {"pad_project_tall_cover", ns::Device::Idiom::Pad, {768, 960}, true, bands(300, 900), 42, 40, {202, 158}, true},
        {"pad_wip_square", ns::Device::Idiom::Pad, {1024, 704}, false, bands(1000, 1000), 42, 40, {158, 158}, true},
        {"pad_wip_wide", ns::Device::Idiom::Pad, {1024, 704}, false, bands(2000, 500), 42, 40, {202, 50.5}, true},
        {"phone_project", ns::Device::Idiom::Phone, {320, 504}, true, bands(404, 316), 36, 20, {202, 158}, false},
        {"phone_wip_square", ns::Device::Idiom::Phone, {375, 603}, false, bands(1000, 1000), 36, 20, {158, 158}, true},
        {"phone_wip_wide", ns::Device::Idiom::Phone, {375, 603}, false, bands(2000, 500), 36, 20, {202, 50.5}, true},
        {"phone_wip_no_image", ns::Device::Idiom::Phone, {320, 504}, false, std::nullopt, 36, 20, {0, 0}, true},
        {"phone_landscape_wip",
         ns::Device::Idiom::Phone,
         {568, 256},
         false,
         bands(1000, 1000),
         36,
         20,
         {158, 158},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the screen is made, since font sizes and margins follow the device.
        ns::Device::setUserInterfaceIdiom(row.idiom);
        auto host = std::make_shared<LinkHost>();
        auto screen = SizedSuccess::create(row.view);
        fill(*screen, row.project, row.image, host);
        // Asking for view() loads it, and the column is read after that.
        auto column = screen->view() ? screen->columnView() : nullptr;
        ASSERT_TRUE(column);
        const ui::Rect frame = column->frame();
        EXPECT_EQ(frame.origin.x, row.margin);
        EXPECT_EQ(frame.size.width, row.view.width - 2 * row.margin);
        EXPECT_EQ(screen->headerLabel()->font().size, row.headline);
        EXPECT_EQ(screen->thumbnailView()->frame().size, row.thumbnail);
        EXPECT_EQ(screen->thumbnailHolder()->frame().size, row.thumbnail);
        // The column is centred on a whole point and raised by 50 when that leaves more than 70
        // above it. In a view 704 high, a column of 400 would centre at 152 and sit at 102; one of
        // 600 would centre at 52 and stay there.
        const double centred = std::floor((row.view.height - frame.size.height) * 0.5);
        EXPECT_EQ(frame.origin.y, row.lifted ? centred - 50 : centred);
        // Guards the table itself: if the column's height changes so much that a row crosses the
        // bound, this fails with its own message.
        EXPECT_EQ(centred > 70, row.lifted) << "the row's view is chosen for its side of the bound";
        // Top to bottom, each part the Part's distance below the one above; no image closes up.
        EXPECT_EQ(screen->urlLabel()->frame().origin.y, screen->headerLabel()->frame().maxY() + 5);
        EXPECT_EQ(screen->thumbnailHolder()->frame().origin.y, screen->urlLabel()->frame().maxY() + 35);
        // Without an image the holder has no height but keeps both distances, so the description
        // then starts 70 below the address.
        EXPECT_EQ(screen->descriptionLabel()->frame().origin.y, screen->thumbnailHolder()->frame().maxY() + 35);
        EXPECT_EQ(screen->viewButton()->frame().origin.y, screen->descriptionLabel()->frame().maxY() + 35);
        EXPECT_EQ(screen->viewButton()->frame().size.height, 45);
        // The column ends at the button's lower edge with no space below it, and the centring
        // above relies on that height.
        EXPECT_EQ(frame.size.height, screen->viewButton()->frame().maxY());
        EXPECT_EQ(screen->urlLabel()->text(), row.project ? "https://folivo.pelloc.invalid/gallery/42/Harbour-at-dawn"
                                                          : "https://folivo.pelloc.invalid/wip/5/9");
        if (row.image) {
            // The picture in its white frame, the frame's corners rounded off.
            const cg::Image card =
                ui::testing::render(*screen->thumbnailHolder()).converted(cg::PixelFormat::RGBA8Premultiplied);
            // Points at the four bytes of one pixel, red first and alpha last. The conversion to
            // RGBA above makes that order certain whatever format the renderer used.
            const auto at = [&](int x, int y) { return card.row(y) + 4 * x; };
            const std::uint8_t* edge = at(card.width() / 2, 0);
            EXPECT_TRUE(edge[0] == 255 && edge[1] == 255 && edge[2] == 255 && edge[3] == 255) << "the white frame";
            // Partly covered pixels are possible on a curve, so the test asks for less than half
            // opacity instead of full transparency.
            EXPECT_LT(at(0, 0)[3], 128) << "a rounded corner";
            EXPECT_LT(at(card.width() - 1, card.height() - 1)[3], 128) << "a rounded corner";
        }

        // As the host sees it: presented in the publishing navigation controller over the window.
        ui::Screen::mainScreen()->setBounds({0, 0, row.view.width, row.view.height + 64});
        // Screen and window take the same size, 64 points taller than the row's view: 704 becomes
        // 768 for the landscape pad.
        window->setFrame({0, 0, row.view.width, row.view.height + 64});
        // A second screen of the real class, since here the navigation controller decides the
        // view's size and SizedSuccess would fix it.
        auto shown = VoruzaPublishSuccessViewController::create();
        fill(*shown, row.project, row.image, host);
        auto navigation = VoruzaPublishNavigationController::createWithRootViewController(shown);
        VoruzaPublish::sharedInstance().presentPublishNavigationController(
            navigation, presenter,
            row.project ? VoruzaPublishActionTypeProjectPublish : VoruzaPublishActionTypeWIPPublish, host);
        // Runs the test clock for a second so that the presentation finishes before the layout and
        // the picture.
        scope.advance(1);
        navigation->view()->setFrame(window->bounds());
        navigation->view()->layoutIfNeeded();
        // This part saves a picture for people to look at; no expectation is tied to it.
        ui::testing::writeTestPng(ui::testing::render(*window), std::string("success_") + row.name);
        // The presenter must be free again before the next row presents on it.
        presenter->dismissViewControllerAnimated(false);
        scope.advance(1);
    }
    // The main screen is shared by the whole process, so both sizes are put back.
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    window->setFrame({0, 0, 1024, 768});
}

TEST_F(SuccessTest, ATapClosesTheScreenThenLeadsTheHostToTheWork)
{
    struct Row {
        const char* name;
        bool project;
        // The flag of the other kind is on in the "project links" and "work links" rows and still
        // changes nothing, which shows that the screen asks about its own content.
        bool viewsProjects, viewsWIPs;
        int part; // 0 address, 1 thumbnail, 2 button
        std::string call;
    };
    const std::vector<Row> rows = {
        {"project viewer", true, true, true, 2, "viewProjectTapped 42"},
        {"project links", true, false, true, 0,
         "openAppURL folivo://project/42 "
         "https://folivo.pelloc.invalid/gallery/42/Harbour-at-dawn"},
        {"work viewer", false, true, true, 1, "viewWorkInProgressTapped 5 9"},
        {"work links", false, true, false, 2, "openAppURL folivo://wip/5/9 https://folivo.pelloc.invalid/wip/5/9"},
        {"work links by the address", false, false, false, 0,
         "openAppURL folivo://wip/5/9 https://folivo.pelloc.invalid/wip/5/9"},
    };
    ui::testing::TouchDriver touches(window);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto host = std::make_shared<LinkHost>();
        host->viewsProjects = row.viewsProjects;
        host->viewsWIPs = row.viewsWIPs;
        auto screen = VoruzaPublishSuccessViewController::create();
        fill(*screen, row.project, bands(800, 600), host);
        auto navigation = VoruzaPublishNavigationController::createWithRootViewController(screen);
        // The action type is that of a work even in the project rows. The expected call depends on
        // the content the screen was filled with.
        VoruzaPublish::sharedInstance().presentPublishNavigationController(navigation, presenter,
                                                                           VoruzaPublishActionTypeWIPPublish, host);
        scope.advance(1);
        // The cast gives the three branches the common type ui::View, so the chosen part is bound
        // by reference to the real view.
        const ui::View& part = row.part == 0   ? static_cast<ui::View&>(*screen->urlLabel())
                               : row.part == 1 ? *screen->thumbnailHolder()
                                               : *screen->viewButton();
        // Converting to null gives window coordinates, which the touch driver works in; the tap
        // lands in the middle of the part.
        const ui::Rect onWindow = part.convertRectToView(part.bounds(), nullptr);
        touches.tap({onWindow.minX() + onWindow.width() / 2, onWindow.minY() + onWindow.height() / 2});
        // The host hears nothing until the screen has gone.
        EXPECT_TRUE(host->calls.empty());
        // Waits for both the screen's end and the call, as the call may come a little after the
        // dismissal.
        ASSERT_TRUE(untilOnTheClock([&] { return !presenter->presentedViewController() && !host->calls.empty(); }));
        // The complete list is compared, so a second call or a report of closing would fail the
        // row.
        EXPECT_EQ(host->calls, std::vector<std::string>{row.call});
    }
}

TEST_F(SuccessTest, ClosingTheScreenAfterAPublishReportsNoCancel)
{
    auto host = std::make_shared<LinkHost>();
    // The image and the work's id are taken from the shared specs, because shareWIPRevision is
    // handed nothing but the revision.
    VoruzaPublishWIPSpecs::sharedSpecs()->setWipImage(bands(640, 480));
    VoruzaPublishWIPSpecs::sharedSpecs()->setOriginalWIPId(ns::Value(5));
    VoruzaPublish::shareWIPRevision(revision9(), presenter, host);
    scope.advance(1);
    // Checks the way down from the presenter: a navigation controller first, then the success
    // screen on top of it.
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<VoruzaPublishSuccessViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->leftBarButtonItem()->title().value_or(""), "Close");
    // Called directly, where a user would press the Close button checked above.
    screen->goClose();
    ASSERT_TRUE(untilOnTheClock([&] { return !presenter->presentedViewController(); }));
    // Completion is reported when the publish has ended and the two closing calls follow it. A
    // cancel anywhere in the list would break the comparison.
    EXPECT_EQ(host->calls,
              (std::vector<std::string>{"wipPublishDidComplete", "wipPublishWillClose", "wipPublishDidClose"}));
    // One action is recorded for the whole run, so closing adds no entry of its own.
    EXPECT_EQ(sharingActions(), (std::vector<std::pair<std::string, std::string>>{{"Publish Success", "Folivo-WIP"}}));
}

} // namespace success_tests
