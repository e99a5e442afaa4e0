/*
 * Joins a GPU render sequence, a layered strategy and the frame loop into one object that the
 * application can drive. A change reported by the strategy asks the coordinator for a pass, and
 * the coordinator's event then updates the strategy. Going the other way, the sequence reports
 * finished render marks, from which the object works out when a new target's contents are ready.
 * The journal calls go to the strategy's journal manager by layer index, and standard exceptions
 * from it are logged instead of reaching the caller.
 */
#include "engine/view/host/IOSLayeredGraphicView.h"

#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/view/ViewCoordinator.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Log.h"

#include <cfloat>
#include <exception>

namespace {

// A keep schedule answered by the caller's block.
class BlockSchedule : public view::LayerStates::Schedule {
public:
    // Keeps a reference to the caller's function, not a copy, so a schedule must not outlive the
    // call it is made for.
    BlockSchedule(std::uint64_t size, const std::function<bool(std::uint64_t)>& keep) : size_(size), keep_(keep) {}
    std::uint64_t size() const override { return size_; }
    // An empty function answers false for every position, so nothing is marked to be kept.
    bool keep(std::uint64_t position) const override { return keep_ && keep_(position); }

private:
    std::uint64_t size_;
    const std::function<bool(std::uint64_t)>& keep_;
};

// Turns the manager's two kinds of visit into calls of one block. It refers to the caller's block
// without copying it, so it may live only as long as that block.
class BlockVisitor : public view::LayeredViewStrategy::JournalVisitor {
public:
    explicit BlockVisitor(const IOSLayeredGraphicView::Visitor& block) : block_(block) {}
    void visit(std::uint64_t index) override
    {
        // An entry visited by index alone reaches the block with neither name nor path, which
        // tells it apart from one whose strings are merely empty.
        if (block_)
            block_(index, std::nullopt, std::nullopt);
    }
    void visit(std::uint64_t index, const std::string& name, const std::string& path) override
    {
        if (block_)
            block_(index, name, path);
    }

private:
    const IOSLayeredGraphicView::Visitor& block_;
};

// The journal calls drop what the engine throws: their callers have nothing to do about it.
template <class F> void swallow(F&& f)
{
    // Only exceptions derived from std::exception stop here; anything else still reaches the
    // caller.
    try {
        f();
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Layered view step failed: ") + e.what());
    }
}

} // namespace

std::shared_ptr<IOSLayeredGraphicView> IOSLayeredGraphicView::createWithLayer(const std::shared_ptr<ca::Layer>& layer,
                                                                              cg::Size size)
{
    return std::make_shared<IOSLayeredGraphicView>(layer, size);
}

std::shared_ptr<IOSLayeredGraphicView> IOSLayeredGraphicView::createWithLayer(const std::shared_ptr<ca::Layer>& layer)
{
    // Without a layer the size is zero, which puts the target's origin at the view's (0, 0).
    return createWithLayer(layer, layer ? layer->bounds().size : cg::Size{});
}

std::shared_ptr<IOSLayeredGraphicView> IOSLayeredGraphicView::createWithSize(cg::Size size)
{
    // The sequence starts without a layer; attachToLayer can supply one later.
    return createWithLayer(nullptr, size);
}

IOSLayeredGraphicView::IOSLayeredGraphicView(const std::shared_ptr<ca::Layer>& layer, cg::Size size)
    : coordinator_(&view::ViewCoordinator::instance()),
      sequence_(renderer::RenderGroupFactory::GPU::createSequence(layer))
{
    // The closures hold this object unretained; the destructor takes them back.
    sequence_.setObserver(renderer::RenderGroup::Observer(
        base::Closure<IOSLayeredGraphicView, renderer::RenderGroup::ObserverMsg, renderer::RenderGroup::ObserverMsg>(
            this, &IOSLayeredGraphicView::notifySequence)));
    strategy_ = view::LayeredViewStrategy::create(sequence_);
    strategy_.setListener(base::closure<view::GraphicViewStrategy>(
        base::Closure<IOSLayeredGraphicView, view::GraphicViewStrategy, view::GraphicViewStrategy>(
            this, &IOSLayeredGraphicView::notifyTargetChanged)));
    coordinator_->addEventListener(*this, &IOSLayeredGraphicView::notifyUpdateView);
    // Moves the origin to the middle and flips y. For a size of 200 by 100 the offsets are 100 and
    // 50, so target point (10, 20) lands at view point (110, 30).
    setTargetToViewTransform({1, 0, 0, -1, size.width * 0.5, size.height * 0.5});
}

IOSLayeredGraphicView::~IOSLayeredGraphicView()
{
    // The arguments match those given to addEventListener in the constructor; the coordinator must
    // not keep a listener for an object that is gone.
    coordinator_->removeEventListener(*this, &IOSLayeredGraphicView::notifyUpdateView);
    if (sequence_.valid())
        sequence_.setObserver(renderer::RenderGroup::Observer());
    strategy_.setListener(base::closure<view::GraphicViewStrategy>());
    strategy_ = view::LayeredViewStrategy();
}

void IOSLayeredGraphicView::attachToLayer(const std::shared_ptr<ca::Layer>& layer)
{
    renderer::RenderGroupFactory::GPU::attachSequence(sequence_, layer);
}

void IOSLayeredGraphicView::setTarget(graphics::Graphic* target)
{
    if (target == strategy_.target())
        return;
    strategy_.setTarget(target);
    // Updates now instead of waiting for the frame loop, so that the sequence can be asked below
    // whether the new target left anything to draw.
    scheduleUpdate();
    // A mark is taken only if there is something to draw. Otherwise contentsMark_ keeps its value,
    // so a wait begun by an earlier target goes on; 0 means that nothing is awaited.
    if (sequence_.needsUpdate())
        contentsMark_ = sequence_.mark();
    setContentsAreReady(contentsMark_ == 0);
}

graphics::Graphic* IOSLayeredGraphicView::target() const
{
    return strategy_.target();
}

void IOSLayeredGraphicView::detachTarget()
{
    strategy_.detachTarget();
}

void IOSLayeredGraphicView::setTargetToViewTransform(const cg::AffineTransform& t)
{
    // The engine's b and c are the platform's c and b, so the two are swapped here and swapped
    // back in targetToViewTransform.
    strategy_.setTransform(
        geom::Affinity<float>{float(t.a), float(t.c), float(t.b), float(t.d), float(t.tx), float(t.ty)});
}

cg::AffineTransform IOSLayeredGraphicView::targetToViewTransform() const
{
    const geom::Affinity<float> m = strategy_.transform();
    return {m.a, m.c, m.b, m.d, m.tx, m.ty};
}

cg::AffineTransform IOSLayeredGraphicView::viewToTargetTransform() const
{
    const geom::Affinity<float> m = strategy_.transform();
    // In the platform's names: x' = a x + c y + tx, y' = b x + d y + ty.
    const float a = m.a, b = m.c, c = m.b, d = m.d, tx = m.tx, ty = m.ty;
    // The transform must be invertible, as each term is divided by this determinant. With a = 1, d
    // = -1, tx = 100 and ty = 50 it is -1 and the inverse is {1, 0, 0, -1, -100, 50}, which takes
    // view point (110, 30) back to (10, 20).
    const float det = a * d - c * b;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

cg::Point IOSLayeredGraphicView::targetToView(cg::Point point) const
{
    return targetToViewTransform().apply(point);
}

cg::Point IOSLayeredGraphicView::viewToTarget(cg::Point point) const
{
    return viewToTargetTransform().apply(point);
}

void IOSLayeredGraphicView::setFrameRect(const std::optional<cg::Rect>& rect)
{
    if (!rect) {
        strategy_.setFrame(geom::Box<float>::empty());
        return;
    }
    const double x = rect->origin.x, y = rect->origin.y;
    // The box is ordered by axis, both x limits and then both y limits, not as origin and size.
    strategy_.setFrame({float(x), float(x + rect->size.width), float(y), float(y + rect->size.height)});
}

cg::Rect IOSLayeredGraphicView::frameRect() const
{
    const geom::Box<float> box = strategy_.frame();
    // Widened to double before subtracting, so that limits far apart do not overflow single
    // precision.
    return cg::Rect(box.xmin, box.ymin, double(box.xmax) - box.xmin, double(box.ymax) - box.ymin);
}

void IOSLayeredGraphicView::setBorderFill(const Color& color)
{
    sequence_.setBackgroundColor(color);
    strategy_.setBorderColor(color);
}

IOSLayeredGraphicView::Color IOSLayeredGraphicView::borderFill() const
{
    return sequence_.backgroundColor();
}

void IOSLayeredGraphicView::setBackgroundFill(const Color& color)
{
    strategy_.setBackgroundColor(color);
}

IOSLayeredGraphicView::Color IOSLayeredGraphicView::backgroundFill() const
{
    return strategy_.backgroundColor();
}

void IOSLayeredGraphicView::setBackgroundImageFilePath(const std::optional<std::string>& path)
{
    strategy_.setBackgroundImageFilePath(path.value_or(""));
}

void IOSLayeredGraphicView::setBackgroundImage(const shapes::Image& image)
{
    strategy_.setBackgroundImage(image);
}

std::string IOSLayeredGraphicView::backgroundImageFilePath() const
{
    return strategy_.backgroundImageFilePath();
}

bool IOSLayeredGraphicView::showGrid() const
{
    return strategy_.showGrid();
}

void IOSLayeredGraphicView::setShowGrid(bool show)
{
    strategy_.setShowGrid(show);
}

bool IOSLayeredGraphicView::applyTransforms() const
{
    return strategy_.applyTransforms();
}

void IOSLayeredGraphicView::setApplyTransforms(bool apply)
{
    strategy_.setApplyTransforms(apply);
}

void IOSLayeredGraphicView::configureFor(const artwork::Artwork::Configuration& configuration,
                                         const geom::Box<float>& extent, int numLayers)
{
    view::Layers& layers = strategy_.layers();
    // The old layers go first, along with whatever was set on them; a count of zero or less
    // therefore leaves the view with no layers.
    layers.clear();
    for (int i = 0; i < numLayers; ++i)
        layers.push_back(configuration.layerType(i, numLayers), extent, 2.0f);
}

bool IOSLayeredGraphicView::isLayerVisibleAt(int index) const
{
    return strategy_.layers().at(index).visible();
}

void IOSLayeredGraphicView::showLayerAt(int index, bool show)
{
    strategy_.layers().at(index).setVisible(show);
}

void IOSLayeredGraphicView::setLayerDictionary(int index, const std::function<void(view::Layer::Dictionary&)>& fill)
{
    // Looked up outside the try block, so a bad index throws to the caller, while a failure in
    // filling or setting only resets the layer's dictionary.
    view::Layer& layer = strategy_.layers().at(index);
    try {
        view::Layer::Dictionary dictionary;
        dictionary.max_load_factor(1.0f);
        if (fill)
            fill(dictionary);
        // Reached only when the fill has returned normally, so a half-filled dictionary is not
        // given to the layer.
        layer.setDictionary(dictionary);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Layer dictionary not set, reset: ") + e.what());
        layer.resetDictionary();
    }
}

void IOSLayeredGraphicView::clearJournal(int index, const std::optional<std::string>& tmpPath)
{
    swallow([&] {
        // The root path belongs to the manager, not to one layer, and is replaced on every call,
        // even when no path is given. It is set before the clear, and if setting it throws, the
        // clear is skipped.
        strategy_.journalManager().setRootPath(tmpPath.value_or(""));
        strategy_.journalManager().clear(index);
    });
}

void IOSLayeredGraphicView::loadJournal(int index, std::uint64_t position, const std::string& name,
                                        const std::string& path)
{
    swallow([&] {
        // Splits at the last slash: "a/b/c.dat" gives folder "a/b" and file "c.dat". A path with
        // no slash is all file name, with an empty folder.
        const std::size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
        const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
        strategy_.journalManager().load(index, position, name, folder, file);
    });
}

bool IOSLayeredGraphicView::prepareForSave(int index, bool saveState)
{
    try {
        strategy_.journalManager().prepareForSave(index, saveState);
        // Reached only if the manager did not throw, so true means that the preparation returned
        // normally.
        return true;
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Layer not prepared for save: ") + e.what());
        return false;
    }
}

bool IOSLayeredGraphicView::journalHasMark(int index, std::uint64_t position)
{
    try {
        return strategy_.journalManager().hasMark(index, position);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Journal mark not read: ") + e.what());
        // False stands both for a missing mark and for one that could not be read; only the log
        // tells them apart.
        return false;
    }
}

void IOSLayeredGraphicView::beginUndoGroup(int index)
{
    swallow([&] { strategy_.journalManager().beginGroup(index); });
}

void IOSLayeredGraphicView::endUndoGroup(int index, bool abort)
{
    swallow([&] {
        if (abort)
            strategy_.journalManager().abortGroup(index);
        else
            strategy_.journalManager().endGroup(index);
    });
}

void IOSLayeredGraphicView::collectJournal(int index, std::uint64_t size,
                                           const std::function<bool(std::uint64_t)>& schedule)
{
    // The temporary schedule and the caller's function both last until collect returns.
    swallow([&] { strategy_.journalManager().collect(index, BlockSchedule(size, schedule)); });
}

void IOSLayeredGraphicView::markJournal(int index, bool add, bool clear)
{
    swallow([&] { strategy_.journalManager().mark(index, add, clear); });
}

void IOSLayeredGraphicView::visitJournal(int index, std::uint64_t begin, std::uint64_t end, const Visitor& visitor)
{
    swallow([&] {
        // The adapter lives on the stack for this one visit. A standard exception that leaves the
        // visitor and comes out of visit is logged and dropped like one from the journal itself.
        BlockVisitor adapter(visitor);
        strategy_.journalManager().visit(index, begin, end, adapter);
    });
}

void IOSLayeredGraphicView::waitSyncJournal(int index)
{
    swallow([&] { strategy_.journalManager().waitSync(index); });
}

void IOSLayeredGraphicView::beginDoubleBuffering(int index)
{
    strategy_.setBufferChild(index);
}

void IOSLayeredGraphicView::endDoubleBuffering()
{
    strategy_.setBufferChild(-1);
    // Every layer is reset, not only the one given to beginDoubleBuffering, so dictionaries set
    // through setLayerDictionary have to be set again afterwards.
    view::Layers& layers = strategy_.layers();
    for (int i = 0; i < layers.size(); ++i)
        layers.at(i).resetDictionary();
}

void IOSLayeredGraphicView::scheduleUpdate()
{
    // Cleared before the update, so that a change reported while the strategy is updating asks for
    // another pass. Cleared afterwards, that request would be lost.
    schedulePending_ = false;
    strategy_.scheduleUpdate();
}

void IOSLayeredGraphicView::notifyTargetChanged(const view::GraphicViewStrategy&)
{
    // Several changes before the next update ask the coordinator only once: the first sets the
    // flag, and the rest return here until scheduleUpdate clears it.
    if (schedulePending_)
        return;
    schedulePending_ = true;
    coordinator_->notifyPending();
}

void IOSLayeredGraphicView::notifyUpdateView(const view::UpdateViews&)
{
    // Updates on every event, whether or not this view asked for the pass.
    scheduleUpdate();
}

void IOSLayeredGraphicView::notifySequence(const renderer::RenderGroup::ObserverMsg& message)
{
    if (message.kind != renderer::RenderGroup::ObserverMsg::kMarkRendered)
        return;
    // Marks are compared with >=, so a later rendering also counts. If setTarget took mark 7, a
    // report of 6 leaves the contents not ready, while 7 or 8 makes them ready.
    if (!contentsAreReady_ && message.mark >= contentsMark_) {
        // Cleared before the observers hear of the change: one that sets a new target in response
        // may store a new mark, which clearing afterwards would erase.
        contentsMark_ = 0;
        setContentsAreReady(true);
    }
    setCurrentRenderMark(message.mark);
}

std::int32_t IOSLayeredGraphicView::createRenderMark()
{
    // Reset before the mark is taken, so that the reset cannot wipe out a report of the new mark.
    setCurrentRenderMark(0);
    return sequence_.mark();
}
