/*
 * Reads the drawing tools' preferences and turns them into numbers, lists and resource paths. One
 * table gives each key its default and, through the default's type, the kind of value it may be
 * read as. The base reader looks the default up and passes it with the key to the settings
 * storage; the classes for the media build on that and parse texts of several numbers into fixed
 * arrays. Only the index of the table is kept between calls, so preferences are read afresh each
 * time. Reading a key as a kind that does not match its default throws std::logic_error.
 */
#include "app/model/ToolSettings.h"

#include "app/model/AppSettingsStorage.h"
#include "engine/operators/marker/ColorMixing.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/Scanner.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

// An empty string is blank too: the search finds no other character and returns npos.
bool toolSettingsIsBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

// Scans numbers one after another into `slots`; returns how many were read.
std::size_t scanNumbers(const std::string& text, float* slots, std::size_t capacity)
{
    ns::Scanner scanner(text);
    std::size_t count = 0;
    float value = 0;
    // Capacity is tested first, so nothing is scanned that has no slot to go to. Scanning also
    // stops at the first text that is no number: "0.3 x 0.2" fills one slot and returns 1. Slots
    // after that keep what the caller put in them.
    while (count < capacity && scanner.scanFloat(&value))
        slots[count++] = value;
    return count;
}

// Every tool preference with the value it has when the user defaults lack it: numbers, texts (also
// the lists of numbers kept as text), one integer and one boolean.
struct ToolSettingDefault {
    // A view of a string literal, which lives as long as the program, so the key needs no copy.
    std::string_view key;
    // The alternative held here decides which reader method may ask for the key: double for
    // number, long for integer, bool for boolean and string_view for the text methods.
    std::variant<double, long, bool, std::string_view> value;
};

// Keep each key unique, since the index built from this table keeps the first entry and ignores a
// repeated one. The literal's type matters: 10.0 is a double and 1L a long, and texts are wrapped
// in string_view because a bare literal can otherwise turn into a bool under older language rules.
// The -1.0 of three watercolor keys means "not given" to asJSONString.
const ToolSettingDefault kToolSettingDefaults[] = {
    {"prefPencilWidthMax", 10.0},
    {"prefPencilTipShape", std::string_view("circle")},
    {"prefPencilFlowRate", 1.2},
    {"prefPencilGamma", 1.0},
    {"prefPencilVelocityMinWidth", 0.8},
    {"prefPencilVelocityMaxWidth", 1.3},
    {"prefPencilPressureMinWidth", 0.8},
    {"prefPencilPressureMaxWidth", 1.2},
    {"prefPencilVelocityMinFlow", 1.0},
    {"prefPencilVelocityMaxFlow", 0.3},
    {"prefPencilPressureMinFlow", 0.2},
    {"prefPencilPressureMaxFlow", 0.8},
    {"prefPencilPressureMinDotFlow", 0.4},
    {"prefPencilPressureMaxDotFlow", 1.6},
    {"prefPencilTailShape", std::string_view("0.5 3")},
    {"prefPenWidthMax", 10.0},
    {"prefPenFlowRate", 1.5},
    {"prefPenGamma", 2.0},
    {"prefPenVelocityMinWidth", 1.0},
    {"prefPenVelocityMaxWidth", 0.7},
    {"prefPenPressureMinWidth", 0.7},
    {"prefPenPressureMaxWidth", 1.2},
    {"prefPenVelocityMinFlow", 1.0},
    {"prefPenVelocityMaxFlow", 0.7},
    {"prefPenPressureMinFlow", 1.0},
    {"prefPenPressureMaxFlow", 1.2},
    {"prefPenPressureMinDotFlow", 1.2},
    {"prefPenPressureMaxDotFlow", 1.8},
    {"prefPenBulbShape", std::string_view("1.3 4.2 10.5 100.5")},
    {"prefPenBulbFlow", std::string_view("1.0 1.15 1.25 1.5")},
    {"prefMarkerTip1Shape", std::string_view("flat-4.0")},
    {"prefMarkerTip1Scale", 2.0},
    {"prefMarkerTip1Angle", 0.0},
    {"prefMarkerTip1FlowRate", 1.4},
    {"prefMarkerTip1StartDuration", 0.05},
    {"prefMarkerTip1StartDilation", 0.1},
    {"prefMarkerTip1StartFlowFactor", 1.75},
    {"prefMarkerTip1VelocityMinWidth", 0.9},
    {"prefMarkerTip1VelocityMaxWidth", 1.1},
    {"prefMarkerTip1VelocityMinFlow", 1.0},
    {"prefMarkerTip1VelocityMaxFlow", 0.25},
    {"prefMarkerTip1PressureMinWidth", 0.9},
    {"prefMarkerTip1PressureMaxWidth", 1.1},
    {"prefMarkerTip1PressureMinFlow", 0.6},
    {"prefMarkerTip1PressureMaxFlow", 1.2},
    {"prefMarkerTip1PressureMinDotFlow", 1.3},
    {"prefMarkerTip1PressureMaxDotFlow", 3.5},
    {"prefMarkerTip2Shape", std::string_view("circle")},
    {"prefMarkerTip2Scale", 1.0},
    {"prefMarkerTip2Angle", 0.0},
    {"prefMarkerTip2FlowRate", 0.9},
    {"prefMarkerTip2StartWidth", std::string_view("1.0 1.5 3.0 10.0")},
    {"prefMarkerTip2StartDuration", std::string_view("0.05 0.1 0.2 0.6")},
    {"prefMarkerTip2StartDilation", 0.0},
    {"prefMarkerTip2EndMomentum", 1.0},
    {"prefMarkerTip2EndScale", 0.1},
    {"prefMarkerTip2EndPower", 1.5},
    {"prefMarkerTip2VelocityMinWidth", 0.8},
    {"prefMarkerTip2VelocityMaxWidth", 1.25},
    {"prefMarkerTip2VelocityMinFlow", 1.0},
    {"prefMarkerTip2VelocityMaxFlow", 0.25},
    {"prefMarkerTip2PressureMinWidth", 0.8},
    {"prefMarkerTip2PressureMaxWidth", 1.25},
    {"prefMarkerTip2PressureMinFlow", 0.6},
    {"prefMarkerTip2PressureMaxFlow", 1.2},
    {"prefMarkerTip2PressureMinDotFlow", 1.9},
    {"prefMarkerTip2PressureMaxDotFlow", 3.0},
    {"prefMarkerGamma", 1.0},
    {"prefEraserMinimumVelocity", 0.16},
    {"prefEraserEdgeWidth", 5.5},
    {"prefEraserVelocityMinWidth", 1.0},
    {"prefEraserVelocityMaxWidth", 1.6},
    {"prefEraserVelocityDotWidth", 0.9},
    {"prefEraserPressureMinWidth", 0.75},
    {"prefEraserPressureMaxWidth", 1.6},
    {"prefEraserPressureDotMinWidth", 0.9},
    {"prefEraserPressureDotMaxWidth", 1.6},
    {"prefPencilTipEdgeWidth", std::string_view("1.05 3.0")},
    {"prefPencilPaperTextureName", std::string_view("s2-50_30b")},
    {"prefMarkerPaper", std::string_view("marker_4.png")},
    {"prefMarkerTip1CornerAspectRatios", std::string_view("0.3 0.3 0.2 0.1 0.01")},
    {"prefMarkerTip1CornerWidthFactors", std::string_view("2.0")},
    {"prefMarkerTip1CornerPressureFactors", std::string_view("1.0 1.0 1.2 1.25 1.0")},
    {"prefMarkerAttenuation", std::string_view("0.4")},
    {"prefMarkerRinf", std::string_view("0.04 0.9")},
    {"prefMarkerKappa1_1", std::string_view("0.3 0.8 0 0")},
    {"prefMarkerPigmentParametersSet", std::string_view("5")},
    {"prefMarkerPigmentParametersSk", std::string_view("0.5")},
    {"prefMarkerPigmentParametersSw", std::string_view("0.5")},
    {"prefMarkerPigmentParametersKgamma", std::string_view("8.0")},
    {"prefMarkerPigmentParametersWgamma", std::string_view("1.0")},
    {"prefMarkerMixingMethod", 1L},
    {"prefWatercolorWaterVisualization", true},
    {"prefWatercolorSimulationTime", -1.0},
    {"prefWatercolorEvaporationRate", -1.0},
    {"prefWatercolorRewetting", -1.0},
};

// T must match the stored alternative exactly, with no conversion between numbers: asking for
// prefMarkerMixingMethod as a double throws, because its default is a long. The check happens at
// run time, so a misspelt key shows up only when its getter is called.
template <class T> T defaultOf(std::string_view key)
{
    // Each T has its own index, built at its first use; the language runs the initializer once
    // even if several threads arrive together. The map is never deleted, so it can still be used
    // while the program shuts down.
    static const auto* byKey = [] {
        auto* map = new std::unordered_map<std::string_view, const ToolSettingDefault*>;
        // The index stores pointers into the table, so the loop must take each entry by reference;
        // a copy would be gone after its turn.
        for (const ToolSettingDefault& d : kToolSettingDefaults)
            map->emplace(d.key, &d);
        return map;
    }();
    auto it = byKey->find(key);
    // The test for end() has to come first, because the second test dereferences the iterator.
    if (it == byKey->end() || !std::holds_alternative<T>(it->second->value))
        throw std::logic_error("no default of that kind for the tool setting " + std::string(key));
    return std::get<T>(it->second->value);
}

} // namespace

double ToolSettingsReader::number(const std::string& key) const
{
    // The default is looked up before the storage is asked, so a key missing from the table throws
    // even if the user has set a value. The same holds for text, integer and boolean.
    return storage_->parseStringSettingToFloat(key, defaultOf<double>(key));
}

std::string ToolSettingsReader::text(const std::string& key) const
{
    return storage_->stringSettingForKey(key, std::string(defaultOf<std::string_view>(key)));
}

long ToolSettingsReader::integer(const std::string& key) const
{
    return storage_->integerSettingForKey(key, defaultOf<long>(key));
}

bool ToolSettingsReader::boolean(const std::string& key) const
{
    return storage_->boolSettingForKey(key, defaultOf<bool>(key));
}

std::string ToolSettingsReader::textOrDefault(const std::string& key) const
{
    // The empty string stands in for an absent preference, so absent, empty and whitespace-only
    // values all meet in the one test below. If prefMarkerRinf is set to two spaces, the result is
    // "0.04 0.9", where text() would return the spaces.
    std::string value = storage_->stringSettingForKey(key, "");
    // A text that is not blank is returned as stored, with its outer spaces. The table is
    // consulted only in the blank case.
    return toolSettingsIsBlank(value) ? std::string(defaultOf<std::string_view>(key)) : value;
}

// Pencil

std::array<float, 2> PencilSettings::edgeWidth() const
{
    // Zeroed first, so a text with a single number leaves the second slot at 0. The default "1.05
    // 3.0" fills both.
    std::array<float, 2> slots{};
    scanNumbers(text("prefPencilTipEdgeWidth"), slots.data(), slots.size());
    return slots;
}

std::string PencilSettings::paperTextureName() const
{
    std::string name = text("prefPencilPaperTextureName");
    // The preference holds only the middle of the file name: the default "s2-50_30b" gives
    // "pelloc.bundle/pencil_s2-50_30b.png".
    return ns::format("pelloc.bundle/pencil_%@.png", {name});
}

// Marker

long MarkerSettings::mixingMethod() const
{
    return integer("prefMarkerMixingMethod");
}

std::string MarkerSettings::paper() const
{
    // Here the preference is the whole file name with its extension, so the default gives
    // "pelloc.bundle/marker_4.png".
    return ns::path::appendingComponent("pelloc.bundle", text("prefMarkerPaper"));
}

MarkerSettings::CornerList MarkerSettings::cornerList(const std::string& key) const
{
    CornerList slots{};
    std::size_t count = scanNumbers(text(key), slots.data(), slots.size());
    // The text "2.0" gives 2, -1 and then zeros; a text without numbers gives -1 in the first
    // slot. The test keeps the mark from being written past the end when all slots are filled.
    if (count < slots.size())
        slots[count] = -1; // ends the list for the interpreter
    return slots;
}

MarkerSettings::CornerList MarkerSettings::tip1CornerPatchAspectRatios() const
{
    return cornerList("prefMarkerTip1CornerAspectRatios");
}

MarkerSettings::CornerList MarkerSettings::tip1CornerPatchWidthFactors() const
{
    return cornerList("prefMarkerTip1CornerWidthFactors");
}

MarkerSettings::CornerList MarkerSettings::tip1CornerPatchPressureFactors() const
{
    return cornerList("prefMarkerTip1CornerPressureFactors");
}

std::array<float, 4> MarkerSettings::kappa() const
{
    std::string values;
    long method = mixingMethod();
    if (method >= 0 && method <= 2) {
        // The space keeps the two texts apart; without it "0.4" and "0.04 0.9" would run together
        // as "0.40.04 0.9". The defaults give 0.4, 0.04, 0.9 and 0. The first text must hold one
        // number, since a second would push the others along by a slot.
        values = textOrDefault("prefMarkerAttenuation") + " " + textOrDefault("prefMarkerRinf");
    } else if (method == 3) {
        // Uses text(), so a blank preference is not replaced by the default here and leaves four
        // zeros.
        values = text("prefMarkerKappa1_1");
    } else {
        // Reached for a negative method or one above 3; all four slots end up 0.
        values = "0";
    }
    std::array<float, 4> slots{};
    scanNumbers(values, slots.data(), slots.size());
    return slots;
}

std::array<float, 26> MarkerSettings::lambda() const
{
    // Slots 0 to 17 come from the pigment set, 18 to 20 from Sk, 21 to 23 from Sw, 24 from Kgamma
    // and 25 from Wgamma.
    std::array<float, 26> slots{};

    // A set text that does not begin with an integer keeps the default set.
    int set = 5;
    ns::Scanner(textOrDefault("prefMarkerPigmentParametersSet")).scanInt(&set);
    // The set must supply at least 18 floats. They are copied, so the settings written below do
    // not alter the set itself.
    const float* pigments = renderer::ColorMixing::lambda_set(set);
    // The scalar slots that follow the hue entries come from the settings below.
    std::copy(pigments, pigments + 18, slots.begin());

    // One number fills all three slots; a second and third replace the later two.
    auto triple = [&](const std::string& key, std::size_t first) {
        float values[3] = {};
        std::size_t count = scanNumbers(textOrDefault(key), values, 3);
        if (count == 0)
            return;
        // With "0.5" the three slots are 0.5, 0.5, 0.5; with "0.5 0.7" they are 0.5, 0.7, 0.5, so
        // a missing third number repeats the first and not the second.
        slots[first] = slots[first + 1] = slots[first + 2] = values[0];
        for (std::size_t i = 1; i < count; ++i)
            slots[first + i] = values[i];
    };
    triple("prefMarkerPigmentParametersSk", 18);
    triple("prefMarkerPigmentParametersSw", 21);
    // Writes straight into the slot. Text that is neither blank nor a number leaves the 0 from the
    // start, because only blank text falls back to the default.
    scanNumbers(textOrDefault("prefMarkerPigmentParametersKgamma"), &slots[24], 1);
    scanNumbers(textOrDefault("prefMarkerPigmentParametersWgamma"), &slots[25], 1);
    return slots;
}

// Watercolor

std::string WatercolorSettings::asJSONString() const
{
    std::vector<std::string> items;
    bool visualization = boolean("prefWatercolorWaterVisualization");
    // Written whatever its value, so the list is never empty.
    items.push_back(ns::format("waterVisualization : %d", {visualization ? 1 : 0}));
    auto optional = [&](const char* key, const char* format) {
        double value = number(key);
        // Zero counts as given and is written; only values below zero are left out.
        if (value >= 0)
            items.push_back(ns::format(format, {value}));
    };
    optional("prefWatercolorSimulationTime", "simulationTime : %g");
    optional("prefWatercolorEvaporationRate", "evaporationRate : %g");
    optional("prefWatercolorRewetting", "rewetting : %g");
    std::string joined;
    // The separator goes before every item but the first. With the defaults the result is "{
    // waterVisualization : 1 }"; a simulation time of 2.5 makes it "{ waterVisualization : 1 ,
    // simulationTime : 2.5 }".
    for (std::size_t i = 0; i < items.size(); ++i)
        joined += (i ? " , " : "") + items[i];
    return ns::format("{ %@ }", {joined});
}
