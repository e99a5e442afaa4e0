#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ui;

namespace {

class BackingRedrawRows : public TableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(TableView&, long) override { return 200; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const ns::IndexPath& p) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = TableViewCell::create(TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("Row " + std::to_string(p.row()));
        return cell;
    }
};

// The device-pixel copies the compositor keeps in each layer, whose use depends on where the last composite put the
// layer: the full composite is drawn from the state the backing's update began with, and the next frame goes on
// from the state the update left.
class BackingRedrawCaches {
public:
    void save()
    {
        kept_.clear();
        for (const auto& window : Application::sharedApplication()->visibleWindows())
            take(*window->layer());
    }
    void restore()
    {
        for (auto& [layer, pixels] : kept_)
            layer->devicePixels() = pixels;
    }

private:
    void take(ca::Layer& layer)
    {
        kept_.emplace_back(&layer, layer.devicePixels());
        if (layer.mask())
            take(*layer.mask());
        for (const auto& sub : layer.sublayers())
            take(*sub);
    }
    std::vector<std::pair<ca::Layer*, ca::Layer::DevicePixels>> kept_;
};

// A screen with what partial redraws get wrong: a list to scroll, a page to stroke on under a translucent bar,
// a card whose shadow is blurred from its drawing, and a popover to open and close over all of it.
struct BackingRedrawScene {
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 1024, 768});
    std::shared_ptr<TableView> table = TableView::create({0, 0, 300, 768});
    std::shared_ptr<BackingRedrawRows> rows = std::make_shared<BackingRedrawRows>();
    std::shared_ptr<View> page = View::create({340, 80, 640, 600});
    std::shared_ptr<ca::ShapeLayer> stroke = ca::ShapeLayer::create();
    std::shared_ptr<View> bar = View::create({300, 0, 724, 60});
    std::shared_ptr<View> card = View::create({700, 500, 200, 120});
    std::shared_ptr<View> thumbnail = View::create({420, 420, 100, 100});
    std::shared_ptr<ViewController> content = ViewController::create();
    std::shared_ptr<PopoverController> popover;
    ca::Backing backing;
    int frame = 0;

    BackingRedrawScene()
    {
        window->setBackgroundColor(Color{0.3, 0.3, 0.32, 1});
        table->setDataSource(rows);
        window->addSubview(table);
        page->setBackgroundColor(Color{1, 1, 1, 1});
        stroke->setFillColor(std::nullopt);
        stroke->setStrokeColor(cg::Color{0.1, 0.2, 0.8, 1});
        stroke->setLineWidth(6);
        page->layer()->addSublayer(stroke);
        window->addSubview(page);
        card->setBackgroundColor(Color{0.95, 0.8, 0.3, 1});
        card->layer()->setCornerRadius(12);
        card->layer()->setShadowOpacity(0.6);
        card->layer()->setShadowRadius(8);
        window->addSubview(card);
        // A picture shown at another size: the compositor keeps a copy resampled for its place.
        std::vector<std::uint8_t> pixels(64 * 64 * 4);
        for (int i = 0; i < 64 * 64; ++i) {
            const std::uint8_t v = std::uint8_t((i % 64) * 4), w = std::uint8_t((i / 64) * 4);
            pixels[4 * i] = v, pixels[4 * i + 1] = w, pixels[4 * i + 2] = std::uint8_t(255 - v),
                       pixels[4 * i + 3] = 255;
        }
        thumbnail->layer()->setContents(cg::Image::create(64, 64, cg::PixelFormat::BGRA8Premultiplied, pixels));
        window->addSubview(thumbnail);
        bar->setBackgroundColor(Color{0.9, 0.9, 0.95, 0.8});
        window->addSubview(bar);
        window->makeKeyAndVisible();
        content->setPreferredContentSize({300, 200});
        content->view()->setBackgroundColor(Color{0.9, 0.95, 1, 1});
        popover = PopoverController::create(content);
    }

    // One frame: the backing brought up to date must equal the whole screen composited afresh.
    std::vector<ca::PixelRect> present(double scale, const std::string& step)
    {
        auto app = Application::sharedApplication();
        const Rect area = window->frame();
        BackingRedrawCaches before, after;
        before.save();
        std::vector<ca::PixelRect> damage = app->updateVisibleWindows(area, scale, backing);
        after.save();
        before.restore();
        const cg::Image full = app->compositeVisibleWindows(area, scale);
        after.restore();
        const cg::Image kept = backing.image();
        EXPECT_EQ(kept.width(), full.width());
        EXPECT_EQ(kept.height(), full.height());
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < full.height() && y < kept.height(); ++y) {
            const std::uint8_t* a = kept.data() + std::size_t(y) * kept.bytesPerRow();
            const std::uint8_t* b = full.data() + std::size_t(y) * full.bytesPerRow();
            if (std::memcmp(a, b, std::size_t(full.width()) * 4) == 0)
                continue;
            for (int x = 0; x < full.width(); ++x) {
                if (std::memcmp(a + 4 * x, b + 4 * x, 4) != 0) {
                    if (!differing++)
                        firstX = x, firstY = y;
                }
            }
        }
        EXPECT_EQ(differing, 0) << step << " at scale " << scale << ": first at (" << firstX << ", " << firstY << ")";
        if (differing)
            ui::testing::writeTestPng(kept, "backing_redraw_kept_" + std::to_string(frame));
        ++frame;
        return damage;
    }
};

long pixelsIn(const std::vector<ca::PixelRect>& damage)
{
    long n = 0;
    for (const auto& r : damage)
        n += long(r.width) * r.height;
    return n;
}

} // namespace

// Each frame of a sequence of partial changes, redrawn only where it changed, is the picture a full composite of
// the same tree makes; and the redraws stay partial.
TEST(BackingRedrawTest, EachPartiallyRedrawnFrameEqualsAFullComposite)
{
    for (const double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        BackingRedrawScene s;
        const long whole = long(std::ceil(1024 * scale)) * long(std::ceil(768 * scale));
        EXPECT_EQ(pixelsIn(s.present(scale, "first frame")), whole);
        EXPECT_TRUE(s.present(scale, "nothing changed").empty()) << "an unchanged tree redraws nothing";

        // A stroke grows on the page, under the translucent bar at its top.
        cg::Path path;
        path.moveTo(40, 10);
        for (int i = 1; i <= 6; ++i) {
            path.lineTo(40 + 70 * i, 10 + (i % 2) * 120 + 13.3 * i);
            s.stroke->setPath(path);
            const auto damage = s.present(scale, "stroke " + std::to_string(i));
            EXPECT_GT(pixelsIn(damage), 0);
            EXPECT_LT(pixelsIn(damage), whole / 2) << "a stroke redraws only around itself";
        }

        // The list scrolls by fractions of a point and by whole rows.
        for (const double y : {7.5, 31.25, 200.0, 1203.0}) {
            s.table->setContentOffset({0, y});
            const auto damage = s.present(scale, "scroll to " + std::to_string(y));
            EXPECT_LT(pixelsIn(damage), whole / 2) << "a scroll redraws only the list";
        }

        // The card moves half a point: its shadow, blurred from its drawing, is redrawn whole.
        s.card->setFrame({650.5, 480, 200, 120});
        s.present(scale, "card moved");

        // The picture moves by a fraction of a point, shifted from its copy; the frame after, while something else
        // changes, it rests and is drawn from a copy made for its place.
        s.thumbnail->setFrame({420.25, 419.5, 100, 100});
        s.present(scale, "picture moving");
        s.stroke->setLineWidth(4);
        s.present(scale, "picture at rest");

        // The page's contents change in a small part only, as a GL layer's drawing does under a stroke: only that
        // part is redrawn, and a sublayer that moves meanwhile still is.
        const int pw = int(std::ceil(640 * scale)), ph = int(std::ceil(600 * scale));
        std::vector<std::uint8_t> paper(std::size_t(pw) * ph * 4, 255);
        s.page->layer()->setContents(cg::Image::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied, paper));
        s.present(scale, "page contents");
        for (int i = 0; i < 3; ++i) {
            for (int y = 100 + 10 * i; y < 110 + 10 * i; ++y)
                for (int x = 50 + 30 * i; x < 70 + 30 * i; ++x)
                    std::memset(&paper[(std::size_t(y) * pw + x) * 4], 40 * i, 3);
            const cg::Rect changed{(50 + 30 * i) / scale, (100 + 10 * i) / scale, 20 / scale, 10 / scale};
            s.page->layer()->setContents(cg::Image::create(pw, ph, cg::PixelFormat::BGRA8Premultiplied, paper),
                                         changed);
            if (i == 2)
                s.stroke->setLineWidth(8);
            const auto damage = s.present(scale, "page contents changed in part " + std::to_string(i));
            if (i < 2)
                EXPECT_LT(pixelsIn(damage), 40 * 30 * scale * scale) << "only the changed part is redrawn";
        }

        // A popover opens over the card and the list and closes again, through its fades.
        s.popover->presentPopoverFromRect({600, 400, 20, 20}, s.window, PopoverArrowDirectionAny, true);
        for (int i = 0; i < 4; ++i) {
            s.present(scale, "popover opening " + std::to_string(i));
            s.scope.advance(0.08);
        }
        s.present(scale, "popover open");
        s.popover->dismissPopoverAnimated(true);
        for (int i = 0; i < 4; ++i) {
            s.present(scale, "popover closing " + std::to_string(i));
            s.scope.advance(0.08);
        }
        s.present(scale, "popover closed");
        s.stroke->setHidden(true);
        s.present(scale, "stroke hidden");
        EXPECT_TRUE(s.present(scale, "at rest").empty());
    }
}
