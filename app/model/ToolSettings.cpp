#include "app/model/ToolSettings.h"

#include "app/model/AppSettingsStorage.h"
#include "engine/operators/ColorMixingTables.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Scanner.h"

#include <algorithm>
#include <vector>

namespace {

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

// Scans numbers one after another into `slots`; returns how many were read.
std::size_t scanNumbers(const std::string& text, float* slots, std::size_t capacity)
{
    ns::Scanner scanner(text);
    std::size_t count = 0;
    float value = 0;
    while (count < capacity && scanner.scanFloat(&value))
        slots[count++] = value;
    return count;
}

std::string textOrFallback(const AppSettingsStorage& storage, const std::string& key, const std::string& fallback)
{
    std::string text = storage.stringSettingForKey(key, "");
    return isBlank(text) ? fallback : text;
}

} // namespace

#define PELLOC_NUMBER(cls, name, key, value)                                                                           \
    double cls::name() const { return storage_->parseStringSettingToFloat(key, value); }
#define PELLOC_TEXT(cls, name, key, value)                                                                             \
    std::string cls::name() const { return storage_->stringSettingForKey(key, value); }

// Pencil

PELLOC_NUMBER(PencilSettings, widthMax, "prefPencilWidthMax", 10)
PELLOC_TEXT(PencilSettings, tipShape, "prefPencilTipShape", "circle")
PELLOC_NUMBER(PencilSettings, flowRate, "prefPencilFlowRate", 1.2)
PELLOC_NUMBER(PencilSettings, gamma, "prefPencilGamma", 1.0)
PELLOC_NUMBER(PencilSettings, velocityMinWidth, "prefPencilVelocityMinWidth", 0.8)
PELLOC_NUMBER(PencilSettings, velocityMaxWidth, "prefPencilVelocityMaxWidth", 1.3)
PELLOC_NUMBER(PencilSettings, pressureMinWidth, "prefPencilPressureMinWidth", 0.8)
PELLOC_NUMBER(PencilSettings, pressureMaxWidth, "prefPencilPressureMaxWidth", 1.2)
PELLOC_NUMBER(PencilSettings, velocityMinFlow, "prefPencilVelocityMinFlow", 1.0)
PELLOC_NUMBER(PencilSettings, velocityMaxFlow, "prefPencilVelocityMaxFlow", 0.3)
PELLOC_NUMBER(PencilSettings, pressureMinFlow, "prefPencilPressureMinFlow", 0.2)
PELLOC_NUMBER(PencilSettings, pressureMaxFlow, "prefPencilPressureMaxFlow", 0.8)
PELLOC_NUMBER(PencilSettings, pressureMinDotFlow, "prefPencilPressureMinDotFlow", 0.4)
PELLOC_NUMBER(PencilSettings, pressureMaxDotFlow, "prefPencilPressureMaxDotFlow", 1.6)
PELLOC_TEXT(PencilSettings, tailShape, "prefPencilTailShape", "0.5 3")

std::array<float, 2> PencilSettings::edgeWidth() const
{
    std::array<float, 2> slots{};
    scanNumbers(storage_->stringSettingForKey("prefPencilTipEdgeWidth", "1.05 3.0"), slots.data(), slots.size());
    return slots;
}

std::string PencilSettings::paperTextureName() const
{
    std::string name = storage_->stringSettingForKey("prefPencilPaperTextureName", "s2-50_30b");
    return ns::format("pelloc.bundle/pencil_%@.png", {name});
}

// Pen

PELLOC_NUMBER(PenSettings, widthMax, "prefPenWidthMax", 10)
PELLOC_NUMBER(PenSettings, flowRate, "prefPenFlowRate", 1.5)
PELLOC_NUMBER(PenSettings, gamma, "prefPenGamma", 2.0)
PELLOC_NUMBER(PenSettings, velocityMinWidth, "prefPenVelocityMinWidth", 1.0)
PELLOC_NUMBER(PenSettings, velocityMaxWidth, "prefPenVelocityMaxWidth", 0.7)
PELLOC_NUMBER(PenSettings, pressureMinWidth, "prefPenPressureMinWidth", 0.7)
PELLOC_NUMBER(PenSettings, pressureMaxWidth, "prefPenPressureMaxWidth", 1.2)
PELLOC_NUMBER(PenSettings, velocityMinFlow, "prefPenVelocityMinFlow", 1.0)
PELLOC_NUMBER(PenSettings, velocityMaxFlow, "prefPenVelocityMaxFlow", 0.7)
PELLOC_NUMBER(PenSettings, pressureMinFlow, "prefPenPressureMinFlow", 1.0)
PELLOC_NUMBER(PenSettings, pressureMaxFlow, "prefPenPressureMaxFlow", 1.2)
PELLOC_NUMBER(PenSettings, pressureMinDotFlow, "prefPenPressureMinDotFlow", 1.2)
PELLOC_NUMBER(PenSettings, pressureMaxDotFlow, "prefPenPressureMaxDotFlow", 1.8)
PELLOC_TEXT(PenSettings, bulbShape, "prefPenBulbShape", "1.3 4.2 10.5 100.5")
PELLOC_TEXT(PenSettings, bulbFlow, "prefPenBulbFlow", "1.0 1.15 1.25 1.5")

// Marker

PELLOC_TEXT(MarkerSettings, tip1Shape, "prefMarkerTip1Shape", "flat-4.0")
PELLOC_NUMBER(MarkerSettings, tip1Scale, "prefMarkerTip1Scale", 2.0)
PELLOC_NUMBER(MarkerSettings, tip1Angle, "prefMarkerTip1Angle", 0)
PELLOC_NUMBER(MarkerSettings, tip1FlowRate, "prefMarkerTip1FlowRate", 1.4)
PELLOC_NUMBER(MarkerSettings, tip1StartDuration, "prefMarkerTip1StartDuration", 0.05)
PELLOC_NUMBER(MarkerSettings, tip1StartDilation, "prefMarkerTip1StartDilation", 0.1)
PELLOC_NUMBER(MarkerSettings, tip1StartFlowFactor, "prefMarkerTip1StartFlowFactor", 1.75)
PELLOC_NUMBER(MarkerSettings, tip1VelocityMinWidth, "prefMarkerTip1VelocityMinWidth", 0.9)
PELLOC_NUMBER(MarkerSettings, tip1VelocityMaxWidth, "prefMarkerTip1VelocityMaxWidth", 1.1)
PELLOC_NUMBER(MarkerSettings, tip1VelocityMinFlow, "prefMarkerTip1VelocityMinFlow", 1.0)
PELLOC_NUMBER(MarkerSettings, tip1VelocityMaxFlow, "prefMarkerTip1VelocityMaxFlow", 0.25)
PELLOC_NUMBER(MarkerSettings, tip1PressureMinWidth, "prefMarkerTip1PressureMinWidth", 0.9)
PELLOC_NUMBER(MarkerSettings, tip1PressureMaxWidth, "prefMarkerTip1PressureMaxWidth", 1.1)
PELLOC_NUMBER(MarkerSettings, tip1PressureMinFlow, "prefMarkerTip1PressureMinFlow", 0.6)
PELLOC_NUMBER(MarkerSettings, tip1PressureMaxFlow, "prefMarkerTip1PressureMaxFlow", 1.2)
PELLOC_NUMBER(MarkerSettings, tip1PressureMinDotFlow, "prefMarkerTip1PressureMinDotFlow", 1.3)
PELLOC_NUMBER(MarkerSettings, tip1PressureMaxDotFlow, "prefMarkerTip1PressureMaxDotFlow", 3.5)
PELLOC_TEXT(MarkerSettings, tip2Shape, "prefMarkerTip2Shape", "circle")
PELLOC_NUMBER(MarkerSettings, tip2Scale, "prefMarkerTip2Scale", 1.0)
PELLOC_NUMBER(MarkerSettings, tip2Angle, "prefMarkerTip2Angle", 0)
PELLOC_NUMBER(MarkerSettings, tip2FlowRate, "prefMarkerTip2FlowRate", 0.9)
PELLOC_TEXT(MarkerSettings, tip2StartWidth, "prefMarkerTip2StartWidth", "1.0 1.5 3.0 10.0")
PELLOC_TEXT(MarkerSettings, tip2StartDuration, "prefMarkerTip2StartDuration", "0.05 0.1 0.2 0.6")
PELLOC_NUMBER(MarkerSettings, tip2StartDilation, "prefMarkerTip2StartDilation", 0)
PELLOC_NUMBER(MarkerSettings, tip2EndMomentum, "prefMarkerTip2EndMomentum", 1.0)
PELLOC_NUMBER(MarkerSettings, tip2EndScale, "prefMarkerTip2EndScale", 0.1)
PELLOC_NUMBER(MarkerSettings, tip2EndPower, "prefMarkerTip2EndPower", 1.5)
PELLOC_NUMBER(MarkerSettings, tip2VelocityMinWidth, "prefMarkerTip2VelocityMinWidth", 0.8)
PELLOC_NUMBER(MarkerSettings, tip2VelocityMaxWidth, "prefMarkerTip2VelocityMaxWidth", 1.25)
PELLOC_NUMBER(MarkerSettings, tip2VelocityMinFlow, "prefMarkerTip2VelocityMinFlow", 1.0)
PELLOC_NUMBER(MarkerSettings, tip2VelocityMaxFlow, "prefMarkerTip2VelocityMaxFlow", 0.25)
PELLOC_NUMBER(MarkerSettings, tip2PressureMinWidth, "prefMarkerTip2PressureMinWidth", 0.8)
PELLOC_NUMBER(MarkerSettings, tip2PressureMaxWidth, "prefMarkerTip2PressureMaxWidth", 1.25)
PELLOC_NUMBER(MarkerSettings, tip2PressureMinFlow, "prefMarkerTip2PressureMinFlow", 0.6)
PELLOC_NUMBER(MarkerSettings, tip2PressureMaxFlow, "prefMarkerTip2PressureMaxFlow", 1.2)
PELLOC_NUMBER(MarkerSettings, tip2PressureMinDotFlow, "prefMarkerTip2PressureMinDotFlow", 1.9)
PELLOC_NUMBER(MarkerSettings, tip2PressureMaxDotFlow, "prefMarkerTip2PressureMaxDotFlow", 3.0)
PELLOC_NUMBER(MarkerSettings, gamma, "prefMarkerGamma", 1.0)

long MarkerSettings::mixingMethod() const
{
    return storage_->integerSettingForKey("prefMarkerMixingMethod", 1);
}

std::string MarkerSettings::paper() const
{
    return ns::path::appendingComponent("pelloc.bundle", storage_->stringSettingForKey("prefMarkerPaper", "marker_4.png"));
}

MarkerSettings::CornerList MarkerSettings::cornerList(const std::string& key, const std::string& defaultText) const
{
    CornerList slots{};
    std::size_t count = scanNumbers(storage_->stringSettingForKey(key, defaultText), slots.data(), slots.size());
    if (count < slots.size())
        slots[count] = -1; // ends the list for the interpreter
    return slots;
}

MarkerSettings::CornerList MarkerSettings::tip1CornerPatchAspectRatios() const
{
    return cornerList("prefMarkerTip1CornerAspectRatios", "0.3 0.3 0.2 0.1 0.01");
}

MarkerSettings::CornerList MarkerSettings::tip1CornerPatchWidthFactors() const
{
    return cornerList("prefMarkerTip1CornerWidthFactors", "2.0");
}

MarkerSettings::CornerList MarkerSettings::tip1CornerPatchPressureFactors() const
{
    return cornerList("prefMarkerTip1CornerPressureFactors", "1.0 1.0 1.2 1.25 1.0");
}

std::array<float, 4> MarkerSettings::kappa() const
{
    std::string text;
    long method = mixingMethod();
    if (method >= 0 && method <= 2) {
        text = textOrFallback(*storage_, "prefMarkerAttenuation", "0.4") + " " +
               textOrFallback(*storage_, "prefMarkerRinf", "0.04 0.9");
    } else if (method == 3) {
        text = storage_->stringSettingForKey("prefMarkerKappa1_1", "0.3 0.8 0 0");
    } else {
        text = "0";
    }
    std::array<float, 4> slots{};
    scanNumbers(text, slots.data(), slots.size());
    return slots;
}

std::array<float, 26> MarkerSettings::lambda() const
{
    std::array<float, 26> slots{};

    // A set text that does not begin with an integer keeps the default set.
    int set = 5;
    ns::Scanner(textOrFallback(*storage_, "prefMarkerPigmentParametersSet", "5")).scanInt(&set);
    const float* pigments = renderer::ColorMixingTables::lambda_set(set);
    std::copy(pigments, pigments + renderer::PigmentSets::kValuesPerSet, slots.begin());

    // One number fills all three slots; a second and third replace the later two.
    auto triple = [&](const std::string& key, const std::string& fallback, std::size_t first) {
        float values[3] = {};
        std::size_t count = scanNumbers(textOrFallback(*storage_, key, fallback), values, 3);
        if (count == 0)
            return;
        slots[first] = slots[first + 1] = slots[first + 2] = values[0];
        for (std::size_t i = 1; i < count; ++i)
            slots[first + i] = values[i];
    };
    triple("prefMarkerPigmentParametersSk", "0.5", 18);
    triple("prefMarkerPigmentParametersSw", "0.5", 21);
    scanNumbers(textOrFallback(*storage_, "prefMarkerPigmentParametersKgamma", "8.0"), &slots[24], 1);
    scanNumbers(textOrFallback(*storage_, "prefMarkerPigmentParametersWgamma", "1.0"), &slots[25], 1);
    return slots;
}

// Watercolor

std::string WatercolorSettings::asJSONString() const
{
    std::vector<std::string> items;
    bool visualization = storage_->boolSettingForKey("prefWatercolorWaterVisualization", true);
    items.push_back(ns::format("waterVisualization : %d", {visualization ? 1 : 0}));
    auto optional = [&](const char* key, const char* format) {
        double value = storage_->parseStringSettingToFloat(key, -1);
        if (value >= 0)
            items.push_back(ns::format(format, {value}));
    };
    optional("prefWatercolorSimulationTime", "simulationTime : %g");
    optional("prefWatercolorEvaporationRate", "evaporationRate : %g");
    optional("prefWatercolorRewetting", "rewetting : %g");
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i)
        joined += (i ? " , " : "") + items[i];
    return ns::format("{ %@ }", {joined});
}

// Eraser

PELLOC_NUMBER(EraserSettings, minimumVelocity, "prefEraserMinimumVelocity", 0.16)
PELLOC_NUMBER(EraserSettings, edgeWidth, "prefEraserEdgeWidth", 5.5)
PELLOC_NUMBER(EraserSettings, velocityMinWidth, "prefEraserVelocityMinWidth", 1.0)
PELLOC_NUMBER(EraserSettings, velocityMaxWidth, "prefEraserVelocityMaxWidth", 1.6)
PELLOC_NUMBER(EraserSettings, velocityDotWidth, "prefEraserVelocityDotWidth", 0.9)
PELLOC_NUMBER(EraserSettings, pressureMinWidth, "prefEraserPressureMinWidth", 0.75)
PELLOC_NUMBER(EraserSettings, pressureMaxWidth, "prefEraserPressureMaxWidth", 1.6)
PELLOC_NUMBER(EraserSettings, pressureDotMinWidth, "prefEraserPressureDotMinWidth", 0.9)
PELLOC_NUMBER(EraserSettings, pressureDotMaxWidth, "prefEraserPressureDotMaxWidth", 1.6)
