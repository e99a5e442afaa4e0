// Any sequence of pointer, wheel, finger, key, text and window events, sent to a window with nested scroll
// views (a thousand-row table with a refresh control, holding a paging strip of cells), a text field being edited and a
// panel laid out by constraints: the touches stay consistent (each key down at most once, forces within what a touch
// can carry), a cancel leaves none down, the field's selection stays inside its text, and whatever sizes the window
// takes (zero, huge, flipping between wide and tall, for an interface that turns or keeps to landscape) the screen and
// every solved frame stay finite.
#include "platform/host/EventPump.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

class CheckingView : public ui::View {
public:
    void touchesBegan(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }
    void touchesMoved(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }
    void touchesEnded(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event* e) override { check(t, e); }

private:
    static void check(const ui::TouchSet& touches, ui::Event* event)
    {
        for (const auto& t : touches)
            if (!(t->force() >= 0 && t->force() <= 1) || t->maximumPossibleForce() > 1 || !event ||
                !std::isfinite(t->windowLocation().x) || !std::isfinite(t->windowLocation().y))
                std::abort();
    }
};

class Orientations : public ui::ApplicationDelegate {
public:
    unsigned long mask = ui::InterfaceOrientationMaskAll;
    unsigned long applicationSupportedInterfaceOrientationsForWindow(ui::Application&, ui::Window*) override
    {
        return mask;
    }
};

bool finite(const ui::Rect& r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

class Lists : public ui::TableViewDataSource, public ui::CollectionViewDataSource {
public:
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 1000; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Row");
        cell->setTag(path.row());
        return cell;
    }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return 50; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("Card", path);
    }
};

// A record of this kind is a window size change with the record's two sizes.
constexpr Uint32 kResize = 0xFFFF0001u;

const Uint32 kTypes[] = {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEMOTION, SDL_FINGERDOWN,  SDL_FINGERUP,
                         SDL_FINGERMOTION,    SDL_KEYDOWN,       SDL_KEYUP,       SDL_WINDOWEVENT, SDL_TEXTINPUT,
                         SDL_TEXTEDITING,     SDL_MOUSEWHEEL,    kResize};
constexpr std::size_t kTypeCount = sizeof(kTypes) / sizeof(kTypes[0]);

struct World {
    World()
    {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_Init(SDL_INIT_EVENTS);
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        view = std::make_shared<CheckingView>();
        view->setFrame({0, 0, 1024, 768});
        window->addSubview(view);
        // A vertical list holding a sideways strip, beside the field.
        table = ui::TableView::create({0, 200, 512, 568});
        table->setDataSource(lists);
        table->addSubview(ui::RefreshControl::create());
        auto flow = ui::CollectionViewFlowLayout::create();
        flow->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        flow->setItemSize({150, 180});
        strip = ui::CollectionView::create({0, 0, 512, 200}, flow);
        strip->registerClass<ui::CollectionViewCell>("Card");
        strip->setDataSource(lists);
        strip->setPagingEnabled(true);
        table->addSubview(strip);
        window->addSubview(table);
        outer = table;
        inner = strip;
        field = ui::TextField::create({100, 100, 300, 32});
        window->addSubview(field);
        // A panel along the top with a label centred in it and a box of fixed aspect beside.
        using A = ui::LayoutAttribute;
        using R = ui::LayoutRelation;
        panel = ui::View::create();
        label = ui::Label::create();
        label->setText("Layers");
        box = ui::View::create();
        for (const auto& v : {panel, box})
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        window->addSubview(panel);
        panel->addSubview(label);
        panel->addSubview(box);
        auto c = [](const std::shared_ptr<ui::View>& a, A aa, R r, const std::shared_ptr<ui::View>& b, A ba, double m,
                    double k, float p = ui::LayoutPriorityRequired) {
            auto made = ui::LayoutConstraint::create(a, aa, r, b, ba, m, k);
            made->setPriority(p);
            return made;
        };
        window->addConstraints({c(panel, A::Leading, R::Equal, window, A::Leading, 1, 20),
                                c(panel, A::Trailing, R::Equal, window, A::Trailing, 1, -20),
                                c(panel, A::Top, R::Equal, window, A::Top, 1, 10),
                                c(panel, A::Height, R::Equal, window, A::Height, 0.25, 0)});
        panel->addConstraints({c(label, A::CenterX, R::Equal, panel, A::CenterX, 1, 0),
                               c(label, A::CenterY, R::Equal, panel, A::CenterY, 1, 0),
                               c(box, A::Trailing, R::Equal, panel, A::Trailing, 1, -8),
                               c(box, A::Top, R::Equal, panel, A::Top, 1, 8),
                               c(box, A::Height, R::Equal, panel, A::Height, 0.5, 0, 750),
                               c(box, A::Width, R::Equal, box, A::Height, 1.5, 0),
                               c(box, A::Width, R::LessThanOrEqual, nullptr, A::NotAnAttribute, 1, 300)});
        ui::Application::sharedApplication()->setDelegate(orientations);
        pump = std::make_unique<desktop::EventPump>();
        pump->touches().setOtherInputHandler([](const desktop::OtherInput&) {});
    }
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CheckingView> view;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<Lists> lists = std::make_shared<Lists>();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::CollectionView> strip;
    std::shared_ptr<ui::ScrollView> outer;
    std::shared_ptr<ui::ScrollView> inner;
    std::shared_ptr<ui::View> panel, box;
    std::shared_ptr<ui::Label> label;
    std::shared_ptr<Orientations> orientations = std::make_shared<Orientations>();
    std::unique_ptr<desktop::EventPump> pump;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    // Each input edits a field of its own text, so inputs do not pile up one long text.
    world.field->setText("");
    world.field->becomeFirstResponder();
    // Every other input comes from an application that keeps to landscape.
    world.orientations->mask =
        size > 0 && (data[0] & 0x80) ? ui::InterfaceOrientationMaskLandscape : ui::InterfaceOrientationMaskAll;
    constexpr std::size_t kRecord = 1 + 48; // the kind, then the event's fields after its type
    for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&event) + 4, data + at + 1, kRecord - 1);
        event.type = kTypes[data[at] % kTypeCount];
        if (event.type == kResize) {
            event.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        }
        // A close would end the application for every later input; the lifecycle events stay.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            event.window.event = SDL_WINDOWEVENT_EXPOSED;
        // SDL ends its texts; the bytes before the end are the input's.
        if (event.type == SDL_TEXTINPUT)
            event.text.text[sizeof event.text.text - 1] = 0;
        if (event.type == SDL_TEXTEDITING)
            event.edit.text[sizeof event.edit.text - 1] = 0;
        SDL_PushEvent(&event);
    }
    world.pump->pump();
    world.pump->touches().cancelAll();
    if (world.pump->touches().touchCount() != 0)
        std::abort();
    // Wheel bursts and drags leave every offset finite.
    for (const auto& scroll : {world.outer, world.inner})
        if (!std::isfinite(scroll->contentOffset().x) || !std::isfinite(scroll->contentOffset().y))
            std::abort();
    world.window->layoutIfNeeded();
    // Only the rows in view have cells, each where its row is; the strip's cells likewise.
    const ui::Rect shown = world.table->bounds();
    if (world.table->visibleCells().size() > std::size_t(shown.height() / 44 + 2))
        std::abort();
    for (const auto& path : world.table->indexPathsForVisibleRows()) {
        auto cell = world.table->cellForRowAtIndexPath(path);
        if (cell->tag() != path.row() || cell->frame() != world.table->rectForRowAtIndexPath(path))
            std::abort();
    }
    for (const auto& cell : world.strip->visibleCells())
        if (!finite(cell->frame()))
            std::abort();
    auto screen = ui::Screen::mainScreen();
    if (!finite(screen->bounds()) || !finite(screen->rectInHost()) || screen->bounds().width() <= 0)
        std::abort();
    for (const auto& v : {world.panel, world.box, std::shared_ptr<ui::View>(world.label)})
        if (!finite(v->frame()))
            std::abort();
    const cg::TextRange selection = world.field->selectedRange();
    if (selection.location + selection.length > cg::AttributedString(world.field->text()).length())
        std::abort();
    // Back to active for the next input.
    auto app = ui::Application::sharedApplication();
    app->enterForeground();
    app->becomeActive();
    return 0;
}
