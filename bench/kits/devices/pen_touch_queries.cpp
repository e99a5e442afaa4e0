// The touch category's three questions of every pen stroke -- type, pressure and location -- for the ten touches
// of one event, asked with each maker's plug-in current over its scripted kit, beside the same questions with no
// plug-in, when the category falls back on the touch's own values. The figure is each plug-in's median over the
// fallback's.
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/pen/VoruzaDevicePenTouch.h"
#include "device/pen/VoruzaDevicePenVendorPluginFactory.h"
#include "device/pen/testing/TemporaryDefaults.h"
#include "device/plugins/com_fiftythree/VoruzaDevicePenVendorPlugin_com_fiftythree.h"
#include "device/plugins/com_wacom/VoruzaDevicePenVendorPlugin_com_wacom.h"
#include "device/plugins/net_adonit/VoruzaDevicePenVendorPlugin_net_adonit.h"
#include "device/plugins/testing/ScriptedAdonitPenKit.h"
#include "device/plugins/testing/ScriptedFiftyThreePenKit.h"
#include "device/plugins/testing/ScriptedWacomPenKit.h"
#include "platform/bluetooth/testing/BluetoothScope.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Measures how long the ten touches of one event take to answer for type, pressure and location,
// once for each maker's plug-in and once with none. A Desk registers the chosen plug-in, connects
// it over a scripted kit and sends the event through the manager once, all before the timed loop.
// The questions are static calls that name no manager or plug-in, so the Desk has to hand its
// manager to the hub first and stay alive until the last question is answered.
constexpr int kTouches = 10;

enum class Maker { None, FiftyThree, Adonit, Wacom };

// Member order is part of the set-up: defaults, application, Bluetooth and hub are built before
// the views, manager and kits, and are destroyed after them.
struct Desk {
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    bt::testing::BluetoothScope bluetooth{bt::CentralManagerStatePoweredOn};
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<ui::View> root = ui::View::create(ui::Rect(0, 0, 1024, 768));
    std::shared_ptr<ui::View> canvas = ui::View::create(ui::Rect(12, 40, 1000, 700));
    ui::Event event;
    std::shared_ptr<VoruzaDevicePenManager> manager;
    // All three kits are made whichever maker is chosen, but only the chosen one is handed to a
    // plug-in factory.
    std::shared_ptr<device_testing::ScriptedFiftyThreePenKit> fiftyThree =
        std::make_shared<device_testing::ScriptedFiftyThreePenKit>();
    std::shared_ptr<device_testing::ScriptedAdonitPenKit> adonit =
        std::make_shared<device_testing::ScriptedAdonitPenKit>();
    std::shared_ptr<device_testing::ScriptedWacomPenKit> wacom =
        std::make_shared<device_testing::ScriptedWacomPenKit>();
    // Key of the factory entry to remove at the end; it stays null for Maker::None, which
    // registers nothing.
    const char* entry = nullptr;

    // The plug-in's entry is registered before the manager is created, and the event gets its
    // touches before connect() reads them back to script the kit.
    explicit Desk(Maker maker)
    {
        root->addSubview(canvas);
        ui::TouchSet touches;
        for (int i = 0; i < kTouches; ++i) {
            auto touch = ui::Touch::create();
            touch->setWindowLocation({100.0 + 30 * i, 200.0 + 7 * i});
            // A second location makes each touch one that has moved by (3, 4): touch 0 goes from
            // (100, 200) to (103, 204), touch 9 from (370, 263) to (373, 267).
            touch->setWindowLocation({103.0 + 30 * i, 204.0 + 7 * i});
            // Gives the touch a force of its own, half of the maximum, for the case with no
            // plug-in.
            touch->setForce(0.5, 1);
            touches.push_back(touch);
        }
        event.setTouches(touches);
        registerPlugin(maker);
        manager = VoruzaDevicePenManager::create();
        hub.setPenManager(manager);
        manager->registerView(canvas);
        app.advance(0);
        if (maker != Maker::None)
            connect(maker);
    }
    // Runs before any member is destroyed, so the hub lets go of the manager while both still
    // exist. The registered factory holds a shared pointer to the kit; removing the entry keeps it
    // from carrying over into the next case.
    ~Desk()
    {
        hub.setPenManager(nullptr);
        if (entry)
            VoruzaDevicePenVendorPluginFactory::unregisterEntry(entry);
    }

    // The factory returns this Desk's own kit, not a new one, so what connect() scripts on the kit
    // is what the plug-in sees. Capturing a copy of the shared pointer keeps the kit valid however
    // late the factory is called.
    void registerPlugin(Maker maker)
    {
        switch (maker) {
        case Maker::None:
            return;
        case Maker::FiftyThree:
            entry = VoruzaDevicePenVendorPlugin_com_fiftythree::kFactoryEntry;
            VoruzaDevicePenVendorPlugin_com_fiftythree::registerFactoryEntry([kit = fiftyThree] { return kit; });
            return;
        case Maker::Adonit:
            entry = VoruzaDevicePenVendorPlugin_net_adonit::kFactoryEntry;
            VoruzaDevicePenVendorPlugin_net_adonit::registerFactoryEntry([kit = adonit] { return kit; });
            return;
        case Maker::Wacom:
            entry = VoruzaDevicePenVendorPlugin_com_wacom::kFactoryEntry;
            VoruzaDevicePenVendorPlugin_com_wacom::registerFactoryEntry([kit = wacom] { return kit; });
            return;
        }
    }

    // Each kit knows every touch: one pen tip, the rest the hand.
    void connect(Maker maker)
    {
        const auto& touches = event.allTouches();
        for (int i = 0; i < kTouches; ++i) {
            const auto& touch = *touches[i];
            // Touch 0 is the tip and the other nine are the hand, in every maker's terms.
            const bool tip = i == 0;
            switch (maker) {
            case Maker::FiftyThree:
                fiftyThree->setClassification(touch, tip ? 4 : 3);
                break;
            case Maker::Adonit:
                // Locations differ by touch: touch 3 gets (53, 63) and (52, 62), while the third
                // value is the same for all ten.
                adonit->setTouch(touch, AdonitTouchReading{{50.0 + i, 60.0 + i}, {49.0 + i, 59.0 + i}, 900},
                                 tip ? 1 : 2);
                break;
            case Maker::Wacom:
                wacom->tracker()->script(touch, {nullptr, tip, !tip, {50.0 + i, 60.0 + i}, {49.0 + i, 59.0 + i}});
                break;
            case Maker::None:
                break;
            }
        }
        // This kit also needs a device, which is discovered, then connected, and only then sends
        // its pressure event.
        if (maker == Maker::Wacom) {
            auto device = device_testing::ScriptedWacomPenKit::device("bench-1");
            wacom->discover(device);
            wacom->connect(device);
            wacom->send({int(WacomStylusEventType::Pressure), 700, 0, 0});
        }
        manager->plugins().front()->connectToPenWithVendorModelID({}, {});
        app.advance(0);
        // Holds the event back until the kit has received this call, so the plug-in's start-up has
        // got that far before it sees a touch.
        if (maker == Maker::Adonit)
            adonit->waitForCall("readPreferenceData");
        // One untimed pass through both hooks lets the plug-in meet the touches before it is asked
        // about them.
        manager->preSendEvent(event);
        manager->postSendEvent(event);
        // Without a current plug-in the questions would be answered by the fallback, and its time
        // would be reported under the maker's name, so the case stops here.
        if (!manager->getCurrentlyConnectedPlugin())
            throw std::runtime_error("the plug-in did not become current");
    }
};

// One iteration is one event: 3 questions for each of 10 touches, 30 calls in all.
void askEveryTouch(benchmark::State& state, Maker maker)
{
    Desk desk(maker);
    const auto& touches = desk.event.allTouches();
    const ui::View* view = desk.canvas.get();
    // Every answer is added in, so that no call's result goes unused and the compiler cannot drop
    // the work.
    double sum = 0;
    for (auto _ : state) {
        for (const auto& touch : touches) {
            sum += double(VoruzaDevicePenTouch::voruzaDevicePenTouchType(*touch));
            sum += VoruzaDevicePenTouch::voruzaDevicePenPressure(*touch);
            sum += VoruzaDevicePenTouch::voruzaDevicePenLocationInView(*touch, view).x;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Inverting the rate gives time per iteration in seconds, printed with a unit prefix:
    // 1,000,000 iterations in 0.5 s show as 500n.
    state.counters["ns_per_event"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Fallback(benchmark::State& state)
{
    askEveryTouch(state, Maker::None);
}
void BM_FiftyThree(benchmark::State& state)
{
    askEveryTouch(state, Maker::FiftyThree);
}
void BM_Adonit(benchmark::State& state)
{
    askEveryTouch(state, Maker::Adonit);
}
void BM_Wacom(benchmark::State& state)
{
    askEveryTouch(state, Maker::Wacom);
}

// No ratio is computed here. Each case prints only the aggregates of its nine repetitions, and a
// maker's median is to be divided by this one's.
BENCHMARK(BM_Fallback)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_FiftyThree)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Adonit)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_Wacom)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
