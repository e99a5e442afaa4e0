/*
 * Fills a table that is its own data source and delegate, and draws its shape pictures in the
 * background. Building a row makes one button per shape and queues a drawing for each; the
 * finished image travels back to the main queue, is set on the button, and the drawing's entry is
 * dropped. Pending drawings sit in one map shared by all tables and used on the main thread, while
 * the two path caches are also reached from the drawing queue and so carry locks. A tap finds its
 * row by position and its shape by the button's tag.
 */
#include "imagepanel/libraries/MYRShapesDefaultTableView.h"

#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/ruler/packs/TWKStravenPack.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/ca/Transform3D.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace {

constexpr const char kCellIdentifier[] = "ShapeTableViewCell";
// The height the divider is placed by. tableViewHeightForRowAtIndexPath returns its own literal
// 100, so the two must change together or the divider leaves the row's bottom edge.
constexpr double kShapesDefaultTableViewRowHeight = 100;
// Width and height of one shape's slot in the strip. A 62-point button sits 9 points in from each
// side (9 + 62 + 9 = 80), so a pack of 5 shapes needs 400 points.
constexpr double kShapeWidth = 80;
// Added to a shape's index to make its button's tag: shape 0 carries 100, shape 3 carries 103.
// Code that reads a tag must subtract it again.
constexpr long kTagBase = 100;

// One process-wide cache of paths by shape identifier; its lock guards the map.
struct PathCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<ui::BezierPath>> paths;
};

// Outlines and fills need separate caches because both are keyed by the shape's identifier alone;
// in one map the first kind built would be returned for the other.
PathCache& strokedPaths()
{
    static PathCache cache;
    return cache;
}

PathCache& filledPaths()
{
    static PathCache cache;
    return cache;
}

// The drawings on their way, each under the button it is for, so that two rows or tables showing one pack each
// get their own. Main thread only.
std::map<const ui::Button*, std::shared_ptr<ns::Operation>>& shapeRenditionOps()
{
    static std::map<const ui::Button*, std::shared_ptr<ns::Operation>> ops;
    return ops;
}

// Prefers the pack's identifier list and falls back to the shape object at that index; the result
// is empty when neither has an entry.
std::string shapeUUIDString(const VoruzaDeviceStravenPack& pack, std::size_t index)
{
    if (const auto& ids = pack.shapeIDs(); ids && index < ids->size())
        return (*ids)[index].UUIDString();
    if (index < pack.shapes().size() && pack.shapes()[index])
        return pack.shapes()[index]->shapeID().UUIDString();
    return {};
}

// Looks the path up under the lock, builds it unlocked if absent, then inserts it. Callers receive
// the cached object itself, so changing a returned path would change it for later callers too.
std::shared_ptr<ui::BezierPath> pathForShape(PathCache& cache, std::size_t index, const VoruzaDeviceStravenPack& pack,
                                             bool filled)
{
    const std::string key = shapeUUIDString(pack, index);
    {
        // The lock covers the lookup only, so a slow build does not hold up drawings that need
        // other shapes.
        std::lock_guard lock(cache.mutex);
        if (auto found = cache.paths.find(key); found != cache.paths.end())
            return found->second;
    }
    // The basic pack's shapes come from TWKStravenPack by index instead of from the pack object.
    const bool basic = pack.packID().UUIDString() == kVoruzaDeviceStravenPackBasicID;
    auto shape =
        basic ? TWKStravenPack::vectorShapeForBasicShapeAtIndex(index) : pack.vectorShapeForPathShapeAtIndex(index);
    auto path = ui::BezierPath::create();
    if (shape) {
        // Scales a copy, since the shape itself may be in use elsewhere; a part running from 0 to
        // 100 ends up from 0 to 50.
        auto half = shape->copyWithTransform(ca::Transform3D::makeScale(0.5, 0.5, 1));
        for (const auto& part : half->paths())
            if (part && part->isFilledPath() == filled)
                part->addPathToCGPath(path->path());
    }
    std::lock_guard lock(cache.mutex);
    // A drawing that got here first keeps its entry; both are the same path.
    return cache.paths.emplace(key, path).first->second;
}

ui::Color grey(double white)
{
    return ui::Color{white, white, white, 1};
}

// The ruler's current pack and shape as strings, when the device kit has a ruler.
std::pair<std::string, std::string> rulersCurrentShape()
{
    // No hub or no ruler gives two empty strings, as does a missing identifier for its half of the
    // pair. Callers must therefore test for empty before comparing.
    auto* hub = VoruzaDeviceHub::installed();
    auto straven = hub ? hub->straven() : nullptr;
    if (!straven)
        return {};
    const auto pack = straven->currentStravenPackID();
    const auto shape = straven->currentShapeID();
    return {pack ? pack->UUIDString() : std::string(), shape ? shape->UUIDString() : std::string()};
}

} // namespace

std::shared_ptr<MYRShapesDefaultTableView>
MYRShapesDefaultTableView::initWithFrame(const ui::Rect& frame, Packs traceable, Packs stampable,
                                         std::weak_ptr<MYRShapesDefaultTableViewDelegate> delegate)
{
    auto table = make<MYRShapesDefaultTableView>();
    table->setUp();
    table->setFrame(frame);
    table->setAlwaysBounceVertical(true);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    table->setBackgroundColor(ui::Color{1, 1, 1, 1});
    table->registerClass([] { return ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier); },
                         kCellIdentifier);
    // The table is its own data source and delegate, so it hands out weak references; owning ones
    // would keep it alive for ever.
    std::weak_ptr<MYRShapesDefaultTableView> weak = table;
    table->setDataSource(weak);
    table->setDelegate(weak);
    table->defaultTraceableShapes_ = std::move(traceable);
    table->defaultStampableShapes_ = std::move(stampable);
    table->delegate_ = std::move(delegate);
    return table;
}

const std::shared_ptr<ns::OperationQueue>& MYRShapesDefaultTableView::shapeRenditionQueue()
{
    // Created on first use and then shared by every table in the process.
    static const std::shared_ptr<ns::OperationQueue> queue = [] {
        auto q = ns::OperationQueue::create();
        q->setName("Shape Rendition Queue");
        return q;
    }();
    return queue;
}

std::size_t MYRShapesDefaultTableView::pendingRenditionCount()
{
    return shapeRenditionOps().size();
}

std::shared_ptr<ns::Operation> MYRShapesDefaultTableView::pendingRenditionForButton(const ui::Button& button)
{
    auto found = shapeRenditionOps().find(&button);
    return found == shapeRenditionOps().end() ? nullptr : found->second;
}

std::shared_ptr<VoruzaDeviceStravenPack>
MYRShapesDefaultTableView::stravenPackForIndexPath(const ns::IndexPath& path) const
{
    // Section 0 reads the trace packs and any other section the stamp packs. A row outside the
    // list gives null, which callers have to check.
    const Packs& packs = path.section == 0 ? defaultTraceableShapes_ : defaultStampableShapes_;
    return path.row() >= 0 && std::size_t(path.row()) < packs.size() ? packs[std::size_t(path.row())] : nullptr;
}

long MYRShapesDefaultTableView::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    return long(section == 0 ? defaultTraceableShapes_.size() : defaultStampableShapes_.size());
}

std::shared_ptr<ui::View> MYRShapesDefaultTableView::tableViewViewForHeaderInSection(ui::TableView&, long section)
{
    // Before the first layout the content size may still be zero, so the header falls back to the
    // table's own width.
    const double c = contentSize().width > 0 ? contentSize().width : bounds().width();
    auto header = ui::View::create({0, 0, c, 30});
    header->setBackgroundColor(grey(241.0 / 255));
    if (section > 0) {
        auto top = ui::View::create({0, 0, header->bounds().width(), MYRViewConstants::dividerSize()});
        top->setBackgroundColor(grey(214.0 / 255));
        header->addSubview(top);
    }
    auto label = ui::Label::create({9, 0, header->bounds().width() - 18, 30});
    label->setTextColor(grey(0.2));
    label->setFont(MYRViewConstants::uiLightFontWithSize(13));
    label->setOpaque(false);
    label->setText(section == 0
                       ? myr::LocalizeZString("$$$/MyrixLibrary/ShapeTableView/SectionHeader/TracePacks=Trace Shapes")
                       : myr::LocalizeZString("$$$/MyrixLibrary/ShapeTableView/SectionHeader/StampPacks=Stamp Shapes"));
    header->addSubview(label);
    auto bottom = ui::View::create({0, 29, c, 1});
    bottom->setBackgroundColor(twk::UIColorWithHex(0xE1E6EA, 1));
    header->addSubview(bottom);
    return header;
}

std::shared_ptr<ui::TableViewCell> MYRShapesDefaultTableView::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                             const ns::IndexPath& path)
{
    auto cell = dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto& content = cell->contentView();
    // Rows are built anew each time.
    for (auto subviews = content->subviews(); const auto& view : subviews)
        view->removeFromSuperview();
    auto pack = stravenPackForIndexPath(path);
    if (!pack)
        return cell;
    // A fresh row has no width until the table lays it out; it will span the table.
    const double w = content->bounds().width() > 0 ? content->bounds().width() : bounds().width();
    const std::size_t n = pack->numShapes();
    auto name = ui::Label::create({15, 4, w - 30, 20});
    name->setTextColor(grey(0.2));
    name->setFont(MYRViewConstants::uiLightFontWithSize(16));
    name->setText(pack->name().value_or(""));
    content->addSubview(name);
    // The strip is as wide as its shapes but no wider than the row: with w = 320, 3 shapes give
    // 240 and nothing to scroll, 10 shapes give 320 over 800 points of content.
    auto strip = ui::ScrollView::create({0, 20, std::min(double(n) * kShapeWidth, w), kShapeWidth});
    strip->setContentSize({double(n) * kShapeWidth, kShapeWidth});
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setShowsVerticalScrollIndicator(false);
    content->addSubview(strip);

    const auto [currentPack, currentShape] = rulersCurrentShape();
    const bool currentPackHere = !currentPack.empty() && currentPack == pack->packID().UUIDString();
    std::optional<std::size_t> current;
    // The button actions hold the table and the button weakly, because the button owns its action
    // and the table owns the button through its cells.
    std::weak_ptr<MYRShapesDefaultTableView> weakTable =
        std::static_pointer_cast<MYRShapesDefaultTableView>(shared_from_this());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string s = shapeUUIDString(*pack, i);
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({double(i) * kShapeWidth + 9, 9, 62, 62});
        button->layer()->setCornerRadius(4);
        // The tag is how stravenPackButtonPressed and clearSelectedShape get from a button to its
        // shape index and back.
        button->setTag(long(i) + kTagBase);
        std::weak_ptr<ui::Button> weakButton = button;
        button->addTarget(ns::Selector(this, "stravenPackButtonPressed:",
                                       [weakTable, weakButton] {
                                           auto table = weakTable.lock();
                                           auto b = weakButton.lock();
                                           if (table && b)
                                               table->stravenPackButtonPressed(*b);
                                       }),
                          ui::ControlEventTouchUpInside);
        strip->addSubview(button);
        // The test for an empty identifier keeps a shape without one from matching a ruler that
        // has no current shape.
        if (currentPackHere && !s.empty() && s == currentShape) {
            button->setBackgroundColor(MYRViewConstants::gridSelectedCellBackgroundColor());
            // Building the row also records the selection, so that a later tap knows which button
            // to clear.
            selectedStravenPack_ = path;
            selectedShapeIndex_ = i;
            current = i;
        }
        startRendition(button, i, pack);
    }
    if (current && *current > 0) {
        // Puts the current shape's slot in the middle, held within the strip's ends. With w = 320
        // and 10 shapes, shape 5 gives 400 - 120 = 280; shape 1 gives -40, raised to 0; shape 9
        // gives 600, lowered to 800 - 320 = 480.
        const double x = std::min(double(n) * kShapeWidth - strip->frame().width(),
                                  std::max(0.0, double(*current) * kShapeWidth - (w - kShapeWidth) / 2));
        strip->setContentOffset({x, 0}, false);
    }
    // The last row of a section gets no divider.
    if (path.row() + 1 < tableViewNumberOfRowsInSection(*this, path.section)) {
        auto divider = ui::View::create({15, kShapesDefaultTableViewRowHeight - MYRViewConstants::dividerSize(), w,
                                         MYRViewConstants::dividerSize()});
        divider->setBackgroundColor(MYRViewConstants::dividerColor());
        content->addSubview(divider);
    }
    return cell;
}

// Queues one drawing and registers it under its button. Must run on the main thread, as it reads
// the screen and the map of pending drawings.
void MYRShapesDefaultTableView::startRendition(const std::shared_ptr<ui::Button>& button, std::size_t index,
                                               const std::shared_ptr<VoruzaDeviceStravenPack>& pack)
{
    // The block needs its own operation to see a cancel, but that exists only after create
    // returns, so it reads it through this holder. The holder is weak because the operation owns
    // the block, and a strong one would form a cycle.
    auto self = std::make_shared<std::weak_ptr<ns::Operation>>();
    std::weak_ptr<ui::Button> weakButton = button;
    // Serves only as a map key and is not dereferenced, so it may outlive the button.
    const ui::Button* key = button.get();
    // Read here: the screen belongs to the main thread.
    const double scale = ui::Screen::mainScreen()->scale();
    // The block shares ownership of the pack, which therefore stays alive until the drawing is
    // done even if the table goes first.
    auto op = ns::BlockOperation::create([self, weakButton, key, index, pack, scale] {
        auto operation = self->lock();
        if (!operation || operation->isCancelled())
            return;
        cg::Image image = renditionAtScale(index, *pack, {50, 50}, scale);
        // Read again because a cancel may have come during the drawing. The result is then dropped
        // without touching the map, since both places here that cancel also erase or replace the
        // entry.
        const bool cancelled = operation->isCancelled();
        std::weak_ptr<ns::Operation> weakOp = operation;
        // Views and the map belong to the main thread, so both are touched only after this hop.
        ns::dispatch::async(ns::dispatch::mainQueue(), [weakButton, key, weakOp, cancelled, image] {
            if (cancelled)
                return;
            if (auto b = weakButton.lock())
                b->setImage(image, ui::ControlStateNormal);
            // Only this drawing's own entry goes; a newer one for the same button stays.
            auto& ops = shapeRenditionOps();
            auto found = ops.find(key);
            if (found != ops.end() && found->second == weakOp.lock())
                ops.erase(found);
        });
    });
    *self = op;
    auto& ops = shapeRenditionOps();
    // A new button can receive the address of a destroyed one whose entry is still here. That
    // older drawing is cancelled before its entry is replaced.
    if (auto old = ops.find(key); old != ops.end())
        old->second->cancel();
    ops[key] = op;
    shapeRenditionQueue()->addOperation(op);
}

void MYRShapesDefaultTableView::tableViewDidEndDisplayingCell(ui::TableView&, ui::TableViewCell& cell,
                                                              const ns::IndexPath&)
{
    // The row's own buttons only: another row or table showing the same shapes keeps its drawings.
    auto& ops = shapeRenditionOps();
    for (const auto& strip : cell.contentView()->subviews())
        for (const auto& view : strip->subviews())
            if (auto found = ops.find(dynamic_cast<const ui::Button*>(view.get())); found != ops.end()) {
                found->second->cancel();
                ops.erase(found);
            }
}

void MYRShapesDefaultTableView::clearSelectedShape()
{
    // Only a row that currently has a cell needs repainting; for one scrolled away the stored
    // selection is simply forgotten.
    if (selectedStravenPack_)
        if (auto cell = cellForRowAtIndexPath(*selectedStravenPack_))
            if (auto view = cell->contentView()->viewWithTag(long(selectedShapeIndex_) + kTagBase))
                view->setBackgroundColor(std::nullopt);
    selectedStravenPack_.reset();
    selectedShapeIndex_ = kNotFound;
}

void MYRShapesDefaultTableView::stravenPackButtonPressed(ui::Button& button)
{
    // Runs first, while the stored row and index still name the previously highlighted button.
    clearSelectedShape();
    const auto* strip = button.superview();
    if (!strip)
        return;
    // The row is worked out from where the button now lies in the table, so the button need not
    // store a path. The centre is in the strip's coordinates and has to be converted first.
    const ui::Point centre = strip->convertPointToView(button.center(), this);
    const auto row = indexPathForRowAtPoint(centre);
    if (!row)
        return;
    auto pack = stravenPackForIndexPath(*row);
    const long index = button.tag() - kTagBase;
    if (auto d = delegate_.lock())
        d->didSelectStravenPack(pack, index);
    // Stored after the delegate returns, so a delegate that calls clearSelectedShape during the
    // call does not wipe the new selection.
    selectedStravenPack_ = row;
    selectedShapeIndex_ = std::size_t(index);
    button.setBackgroundColor(MYRViewConstants::gridSelectedCellBackgroundColor());
}

std::shared_ptr<ui::BezierPath>
MYRShapesDefaultTableView::strokedPathForShapeAtIndex(std::size_t index, const VoruzaDeviceStravenPack& pack)
{
    return pathForShape(strokedPaths(), index, pack, false);
}

std::shared_ptr<ui::BezierPath>
MYRShapesDefaultTableView::filledPathForShapeAtIndex(std::size_t index, const VoruzaDeviceStravenPack& pack)
{
    return pathForShape(filledPaths(), index, pack, true);
}

cg::Image MYRShapesDefaultTableView::renditionForShapeAtIndex(std::size_t index, const VoruzaDeviceStravenPack& pack,
                                                              ui::Size size)
{
    return renditionAtScale(index, pack, size, ui::Screen::mainScreen()->scale());
}

// Takes the scale as an argument so that it can run on the drawing queue without asking the
// screen. The size sets only the canvas: the half-size path is drawn at its own coordinates,
// neither fitted nor centred, and what lies beyond the canvas is cut off.
cg::Image MYRShapesDefaultTableView::renditionAtScale(std::size_t index, const VoruzaDeviceStravenPack& pack,
                                                      ui::Size size, double scale)
{
    // Rounded up so that a fraction of a pixel is not lost: 50 points at scale 2 give 100 pixels,
    // 33 points at scale 1.5 give 49.5 and so 50.
    auto context = cg::BitmapContext::create(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, scale);
    context->setFillColor(cg::Color{0, 0, 0, 1});
    context->fill(filledPathForShapeAtIndex(index, pack)->path());
    context->setStrokeColor(cg::Color{0, 0, 0, 1});
    context->setLineWidth(1);
    context->stroke(strokedPathForShapeAtIndex(index, pack)->path());
    return context->makeImage();
}
