/*
 * Starts the drawing media's GPU targets and hands each slot its parameters, built from the
 * engine's defaults and the current settings. preparePellocLibrary does both at once, or leaves
 * the library initializer a block that does them later; startPellocLibraryAfterNextFrame does only
 * the first half, one frame on. Slots are filled only after startTargets has succeeded. Everything
 * that configures a slot goes through the current MediaConfigurationTarget, which can be replaced.
 */
#include "app/core/MediaConfiguration.h"

#include "app/model/AppData.h"
#include "app/model/AppSettings.h"
#include "app/model/Model.h"
#include "app/model/ToolSettings.h"
#include "app/page/ProjectBrushesManager.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/operators/pen/PenStroker.h"
#include "engine/operators/pencil/PencilStroker.h"
#include "platform/ca/DisplayLink.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <numbers>
#include <utility>

namespace {

// Passes each call on to the engine's static functions and has no fields of its own, so one
// instance serves as well as another.
class EngineMediaConfigurationTarget : public MediaConfigurationTarget {
public:
    void registerMedia() override
    {
        // The process-wide initialiser requires the media once.
        static artwork::ZintelPellocLibraryInitializer initializer(true);
    }
    void requireWatercolor() override { artwork::ZintelPellocLibraryInitializer::requireAquarell(); }
    bool initializeLibrary() override
    {
        // Registration has to come before the targets start, because a target started earlier is
        // not served by it. Repeating it costs nothing: the initializer is a function-local
        // static.
        registerMedia();
        return artwork::ZintelPellocLibraryInitializer::initializePellocLibrary();
    }
    void configurePencil(int slot, const renderer::PencilParameters& p) override
    {
        renderer::PencilStroker::configure(slot, p);
    }
    void configurePen(int slot, const renderer::PenParameters& p) override { renderer::PenStroker::configure(slot, p); }
    void configureEraser(int slot, const renderer::EraserParameters& p) override
    {
        renderer::PenStroker::configure(slot, p);
    }
    void configureMarker(int slot, const renderer::MarkerParameters& p) override
    {
        renderer::CopicStroker::configure(slot, p);
    }
    void registerBrushResolver() override { ProjectBrushesManager::registerPellocLibraryBrushResolver(); }
    void setWatercolorParameters(const voruzaaql::Parameters& p) override
    {
        voruzaaql::VoruzaAquarell::setParameters(p);
    }
};

std::shared_ptr<MediaConfigurationTarget>& installed()
{
    // Empty until a target is set or first asked for.
    static std::shared_ptr<MediaConfigurationTarget> target;
    return target;
}

void applyMixing(renderer::MarkerParameters& parameters, const MarkerSettings& marker)
{
    // Held in locals because the setters take bare pointers, which must stay valid through the
    // calls.
    auto kappa = marker.kappa();
    auto lambda = marker.lambda();
    parameters.mixing.setMethod(static_cast<int>(marker.mixingMethod()));
    parameters.mixing.setKappa(kappa.data());
    parameters.mixing.setLambda(lambda.data());
    parameters.texture = marker.paper();
}

void applyTip(renderer::TipShape& tip, const std::string& shape, double angleDegrees, double scale, double rate,
              double gamma)
{
    tip.setShape(shape);
    // The settings hold degrees and the tip takes radians: 90 becomes about 1.571.
    tip.setAngle(static_cast<float>(angleDegrees * std::numbers::pi / 180.0));
    tip.setScale(static_cast<float>(scale));
    tip.setRate(static_cast<float>(rate));
    tip.setGamma(static_cast<float>(gamma));
}

} // namespace

std::shared_ptr<MediaConfigurationTarget> MediaConfigurationTarget::current()
{
    if (!installed())
        installed() = std::make_shared<EngineMediaConfigurationTarget>();
    return installed();
}

void MediaConfigurationTarget::setCurrent(std::shared_ptr<MediaConfigurationTarget> target)
{
    // Null empties the slot, and the next current() makes the engine's target again.
    installed() = std::move(target);
}

namespace {

// Builds each slot's parameters from scratch, the engine's default first and the settings over it,
// so nothing carries over from an earlier filling. Without a model, its data or its settings it
// returns early and configures nothing, the brush resolver and watercolour included.
void fillMediaSlots(const std::shared_ptr<MediaConfigurationTarget>& target)
{
    auto model = Model::instance();
    auto appData = model ? model->appData() : nullptr;
    auto settings = appData ? appData->appSettings() : nullptr;
    if (!settings)
        return;

    const auto& pencil = *settings->pencil();
    // Slot 0 takes only its paper from the settings and keeps the engine's tip. Slot 1 below takes
    // the tip's shape, edge, rate and gamma from them as well.
    renderer::PencilParameters pencil0 = renderer::PencilParameters::default_pencil();
    pencil0.texture = pencil.paperTextureName();
    target->configurePencil(0, pencil0);

    renderer::PencilParameters pencil1 = renderer::PencilParameters::default_pencil2();
    auto edge = pencil.edgeWidth();
    pencil1.tip.setShape(pencil.tipShape());
    pencil1.tip.setEdge(1.5f, edge[0], 8.0f, edge[1]);
    pencil1.tip.setRate(static_cast<float>(pencil.flowRate()));
    pencil1.tip.setGamma(static_cast<float>(pencil.gamma()));
    pencil1.texture = pencil.paperTextureName();
    target->configurePencil(1, pencil1);

    const auto& pen = *settings->pen();
    // The pen follows a similar split: slot 0 is the plain default, and only slot 1 takes
    // settings.
    target->configurePen(0, renderer::PenParameters::default_pen());
    renderer::PenParameters pen1 = renderer::PenParameters::default_pen2();
    pen1.setRate(static_cast<float>(pen.flowRate()));
    pen1.setGamma(static_cast<float>(pen.gamma()));
    target->configurePen(1, pen1);

    target->configureEraser(0, renderer::EraserParameters::default_eraser());
    renderer::EraserParameters eraser1 = renderer::EraserParameters::default_eraser2();
    // Only 0.7 of the width in the settings reaches the slot: 10 gives 7.
    eraser1.setEdge(static_cast<float>(settings->eraser()->edgeWidth() * 0.7));
    target->configureEraser(1, eraser1);

    // Slot 3 before 1 and 2: each flat marker is followed by its second tip.
    const auto& marker = *settings->marker();
    // Slots 0 and 1 take just mixing and paper from the settings. Slots 3 and 2 also take a tip:
    // slot 3 the settings' first, slot 2 their second.
    renderer::MarkerParameters marker0 = renderer::MarkerParameters::default_flat_marker();
    applyMixing(marker0, marker);
    target->configureMarker(0, marker0);

    renderer::MarkerParameters marker3 = renderer::MarkerParameters::default_flat_marker2();
    applyTip(marker3.tip, marker.tip1Shape(), marker.tip1Angle(), marker.tip1Scale(), marker.tip1FlowRate(),
             marker.gamma());
    applyMixing(marker3, marker);
    target->configureMarker(3, marker3);

    renderer::MarkerParameters marker1 = renderer::MarkerParameters::default_round_marker();
    applyMixing(marker1, marker);
    target->configureMarker(1, marker1);

    renderer::MarkerParameters marker2 = renderer::MarkerParameters::default_round_marker2();
    applyTip(marker2.tip, marker.tip2Shape(), marker.tip2Angle(), marker.tip2Scale(), marker.tip2FlowRate(),
             marker.gamma());
    applyMixing(marker2, marker);
    target->configureMarker(2, marker2);

    target->registerBrushResolver();

    voruzaaql::Parameters watercolor = voruzaaql::Parameters::defaults();
    // The block starts out complete with the defaults, and the settings' JSON is then read over
    // it.
    watercolor.parse(settings->watercolor()->asJSONString());
    target->setWatercolorParameters(watercolor);
}

bool startTargets(const std::shared_ptr<MediaConfigurationTarget>& target)
{
    // Callers that fill slots depend on this result: after false they must leave the slots alone.
    if (target->initializeLibrary())
        return true;
    ns::logWarning("The drawing media could not be started; their slots stay unset");
    return false;
}

} // namespace

void preparePellocLibrary(MediaSlotFilling filling)
{
    auto target = MediaConfigurationTarget::current();
    // Drops a filling that still waits, so an older block cannot run after a Now call, and a
    // second BeforeFirstUse call replaces the first.
    artwork::ZintelPellocLibraryInitializer::deferConfiguration(nullptr);
    if (filling == MediaSlotFilling::Now) {
        if (startTargets(target))
            fillMediaSlots(target);
        return;
    }
    // The settings are read when the slots are filled: a change before then is what they get.
    artwork::ZintelPellocLibraryInitializer::deferConfiguration([target] {
        if (startTargets(target))
            fillMediaSlots(target);
    });
}

void startPellocLibraryAfterNextFrame()
{
    // The one link that waits, and the target it starts; it goes once it has fired.
    static std::shared_ptr<ca::DisplayLink> waiting;
    // Compared with the current target to tell a repeat call, which returns early, from one made
    // after the target was replaced, which needs a new link.
    static std::weak_ptr<MediaConfigurationTarget> waitingFor;
    const auto target = MediaConfigurationTarget::current();
    if (waiting && waitingFor.lock() == target)
        return;
    // A link still waiting for a target put in place before this one would start that one and never this.
    if (waiting)
        std::exchange(waiting, nullptr)->invalidate();
    waitingFor = target;
    // The target of this launch: one put in place later has its own start.
    waiting = ca::DisplayLink::create(ns::Selector(&waiting, "startPellocLibrary", [target] {
        // Dropped first: the link copied this action before calling it.
        auto link = std::exchange(waiting, nullptr);
        // One frame is enough; without this the link would be called again on the next. The local
        // pointer keeps the link alive through the call, now that the static one is empty.
        link->invalidate();
        // A failure is logged; the first use tries again.
        if (startTargets(target))
            ns::logDebug("The drawing media's GPU targets are started");
    }));
    // Scheduled only after the link is stored in waiting, because its action takes it from there.
    waiting->addToRunLoop(ns::RunLoop::main(), ns::RunLoopMode::Common);
}
