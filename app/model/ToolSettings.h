/*
 * Gives typed access to the tool preferences through one small class per medium, all built on a
 * common reader. An object holds only a shared pointer to the settings storage, so copies are
 * cheap and read the same preferences. Getters for a single value are inline and just name their
 * key, while those that parse or assemble text are defined in the source file. To add a
 * preference, give its key a default in the table there and read it with the method for that
 * default's type.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>

// Enough for holding the shared_ptr; only the source file, which calls the storage, needs the full
// class.
class AppSettingsStorage;

// Tuning values of the drawing media. Every reader asks the user defaults when called, so the next
// media configuration or stroke picks a changed preference up.
//
// Reads one tool preference at the moment it is asked for, with its default from the one table of
// tool-setting defaults when the user defaults lack it.
class ToolSettingsReader {
public:
    // The storage must not be null, since the reading methods use it without a test. The reader
    // shares ownership, so the storage lives at least as long as the reader.
    explicit ToolSettingsReader(std::shared_ptr<AppSettingsStorage> storage) : storage_(std::move(storage)) {}

protected:
    // Protected, so code outside goes through the named getters and keys stay inside these
    // classes.
    double number(const std::string& key) const;
    // Returns a stored blank text as it is. That matters for bulbShape, where blank has a meaning
    // of its own and textOrDefault would bring the default back.
    std::string text(const std::string& key) const;
    // A blank text counts as absent.
    std::string textOrDefault(const std::string& key) const;
    long integer(const std::string& key) const;
    bool boolean(const std::string& key) const;

    std::shared_ptr<AppSettingsStorage> storage_;
};

// The inherited constructor takes the storage; the class adds no state of its own. Values come
// back as the reader gives them, with no range check.
class PencilSettings : public ToolSettingsReader {
public:
    using ToolSettingsReader::ToolSettingsReader;
    double widthMax() const { return number("prefPencilWidthMax"); }
    std::string tipShape() const { return text("prefPencilTipShape"); }
    // Parsed from one text of two numbers; a number that is missing reads as 0.
    std::array<float, 2> edgeWidth() const;
    double flowRate() const { return number("prefPencilFlowRate"); }
    double gamma() const { return number("prefPencilGamma"); }
    // The resource path "pelloc.bundle/pencil_<name>.png".
    std::string paperTextureName() const;
    double velocityMinWidth() const { return number("prefPencilVelocityMinWidth"); }
    double velocityMaxWidth() const { return number("prefPencilVelocityMaxWidth"); }
    double pressureMinWidth() const { return number("prefPencilPressureMinWidth"); }
    double pressureMaxWidth() const { return number("prefPencilPressureMaxWidth"); }
    // Min is not always the smaller value: by default this is 1.0 and velocityMaxFlow is 0.3. Code
    // that uses such a pair must not assume an order, or sort or clamp by it.
    double velocityMinFlow() const { return number("prefPencilVelocityMinFlow"); }
    double velocityMaxFlow() const { return number("prefPencilVelocityMaxFlow"); }
    double pressureMinFlow() const { return number("prefPencilPressureMinFlow"); }
    double pressureMaxFlow() const { return number("prefPencilPressureMaxFlow"); }
    double pressureMinDotFlow() const { return number("prefPencilPressureMinDotFlow"); }
    double pressureMaxDotFlow() const { return number("prefPencilPressureMaxDotFlow"); }
    // Handed over as unparsed text, by default "0.5 3", so the caller splits it.
    std::string tailShape() const { return text("prefPencilTailShape"); }
};

// Has the same width and flow getters as the pencil, but reads its own keys with their own
// defaults. Here too a Min can exceed its Max, as with velocityMinWidth at 1.0 and
// velocityMaxWidth at 0.7.
class PenSettings : public ToolSettingsReader {
public:
    using ToolSettingsReader::ToolSettingsReader;
    double widthMax() const { return number("prefPenWidthMax"); }
    double flowRate() const { return number("prefPenFlowRate"); }
    double gamma() const { return number("prefPenGamma"); }
    double velocityMinWidth() const { return number("prefPenVelocityMinWidth"); }
    double velocityMaxWidth() const { return number("prefPenVelocityMaxWidth"); }
    double pressureMinWidth() const { return number("prefPenPressureMinWidth"); }
    double pressureMaxWidth() const { return number("prefPenPressureMaxWidth"); }
    double velocityMinFlow() const { return number("prefPenVelocityMinFlow"); }
    double velocityMaxFlow() const { return number("prefPenVelocityMaxFlow"); }
    double pressureMinFlow() const { return number("prefPenPressureMinFlow"); }
    double pressureMaxFlow() const { return number("prefPenPressureMaxFlow"); }
    double pressureMinDotFlow() const { return number("prefPenPressureMinDotFlow"); }
    double pressureMaxDotFlow() const { return number("prefPenPressureMaxDotFlow"); }
    // Blank text switches the bulb off.
    std::string bulbShape() const { return text("prefPenBulbShape"); }
    // Unparsed text like bulbShape. Both defaults hold four numbers, but nothing here checks that
    // changed lists still have the same length.
    std::string bulbFlow() const { return text("prefPenBulbFlow"); }
};

// Serves two tips with separate keys, while gamma, paper, mixing method and pigment values belong
// to the marker as a whole.
class MarkerSettings : public ToolSettingsReader {
public:
    // Sets the array size and with it the most numbers read. A list that fills all 32 slots has no
    // room for the -1, so code walking a list must stop at this capacity as well.
    static constexpr std::size_t kCornerListCapacity = 32;
    using CornerList = std::array<float, kCornerListCapacity>;

    using ToolSettingsReader::ToolSettingsReader;
    std::string tip1Shape() const { return text("prefMarkerTip1Shape"); }
    double tip1Scale() const { return number("prefMarkerTip1Scale"); }
    double tip1Angle() const { return number("prefMarkerTip1Angle"); }
    double tip1FlowRate() const { return number("prefMarkerTip1FlowRate"); }
    double tip1StartDuration() const { return number("prefMarkerTip1StartDuration"); }
    double tip1StartDilation() const { return number("prefMarkerTip1StartDilation"); }
    double tip1StartFlowFactor() const { return number("prefMarkerTip1StartFlowFactor"); }
    double tip1VelocityMinWidth() const { return number("prefMarkerTip1VelocityMinWidth"); }
    double tip1VelocityMaxWidth() const { return number("prefMarkerTip1VelocityMaxWidth"); }
    double tip1VelocityMinFlow() const { return number("prefMarkerTip1VelocityMinFlow"); }
    double tip1VelocityMaxFlow() const { return number("prefMarkerTip1VelocityMaxFlow"); }
    double tip1PressureMinWidth() const { return number("prefMarkerTip1PressureMinWidth"); }
    double tip1PressureMaxWidth() const { return number("prefMarkerTip1PressureMaxWidth"); }
    double tip1PressureMinFlow() const { return number("prefMarkerTip1PressureMinFlow"); }
    double tip1PressureMaxFlow() const { return number("prefMarkerTip1PressureMaxFlow"); }
    double tip1PressureMinDotFlow() const { return number("prefMarkerTip1PressureMinDotFlow"); }
    double tip1PressureMaxDotFlow() const { return number("prefMarkerTip1PressureMaxDotFlow"); }
    // Up to 32 numbers; the slot where scanning stopped holds -1, which ends the list.
    CornerList tip1CornerPatchAspectRatios() const;
    // The default holds one number where the other two lists hold five, so the lists can differ in
    // length and each must be read up to its own end mark.
    CornerList tip1CornerPatchWidthFactors() const;
    CornerList tip1CornerPatchPressureFactors() const;
    std::string tip2Shape() const { return text("prefMarkerTip2Shape"); }
    double tip2Scale() const { return number("prefMarkerTip2Scale"); }
    double tip2Angle() const { return number("prefMarkerTip2Angle"); }
    double tip2FlowRate() const { return number("prefMarkerTip2FlowRate"); }
    // For tip 2 the start width and start duration are texts, by default with four numbers each,
    // whereas tip1StartDuration is a single number.
    std::string tip2StartWidth() const { return text("prefMarkerTip2StartWidth"); }
    std::string tip2StartDuration() const { return text("prefMarkerTip2StartDuration"); }
    double tip2StartDilation() const { return number("prefMarkerTip2StartDilation"); }
    double tip2EndMomentum() const { return number("prefMarkerTip2EndMomentum"); }
    double tip2EndScale() const { return number("prefMarkerTip2EndScale"); }
    double tip2EndPower() const { return number("prefMarkerTip2EndPower"); }
    double tip2VelocityMinWidth() const { return number("prefMarkerTip2VelocityMinWidth"); }
    double tip2VelocityMaxWidth() const { return number("prefMarkerTip2VelocityMaxWidth"); }
    double tip2VelocityMinFlow() const { return number("prefMarkerTip2VelocityMinFlow"); }
    double tip2VelocityMaxFlow() const { return number("prefMarkerTip2VelocityMaxFlow"); }
    double tip2PressureMinWidth() const { return number("prefMarkerTip2PressureMinWidth"); }
    double tip2PressureMaxWidth() const { return number("prefMarkerTip2PressureMaxWidth"); }
    double tip2PressureMinFlow() const { return number("prefMarkerTip2PressureMinFlow"); }
    double tip2PressureMaxFlow() const { return number("prefMarkerTip2PressureMaxFlow"); }
    double tip2PressureMinDotFlow() const { return number("prefMarkerTip2PressureMinDotFlow"); }
    double tip2PressureMaxDotFlow() const { return number("prefMarkerTip2PressureMaxDotFlow"); }
    // "pelloc.bundle" joined with the texture file name.
    std::string paper() const;
    double gamma() const { return number("prefMarkerGamma"); }
    // Also decides which preferences kappa() reads; kappa() asks for it again at each call.
    long mixingMethod() const;
    // For methods 0 to 2 the slots hold the attenuation, the two Rinf numbers and 0; for method 3,
    // the numbers of prefMarkerKappa1_1; for any other method, zeros.
    std::array<float, 4> kappa() const;
    // Returns a new array at each call, so the caller may change it without affecting the pigment
    // sets or later calls.
    std::array<float, 26> lambda() const;

private:
    // The three corner getters share this, so their lists are all ended in the same way.
    CornerList cornerList(const std::string& key) const;
};

// Has no getters for single values; its four preferences leave only together, as one text.
class WatercolorSettings : public ToolSettingsReader {
public:
    using ToolSettingsReader::ToolSettingsReader;
    // The parameter text the watercolour medium parses over its own defaults; values not given (negative)
    // are left out.
    std::string asJSONString() const;
};

// All of its values are single numbers. That includes edgeWidth, which for the pencil is a pair.
class EraserSettings : public ToolSettingsReader {
public:
    using ToolSettingsReader::ToolSettingsReader;
    double minimumVelocity() const { return number("prefEraserMinimumVelocity"); }
    double edgeWidth() const { return number("prefEraserEdgeWidth"); }
    double velocityMinWidth() const { return number("prefEraserVelocityMinWidth"); }
    double velocityMaxWidth() const { return number("prefEraserVelocityMaxWidth"); }
    // Velocity has one dot width, while pressure has a Min and Max pair for dots.
    double velocityDotWidth() const { return number("prefEraserVelocityDotWidth"); }
    double pressureMinWidth() const { return number("prefEraserPressureMinWidth"); }
    double pressureMaxWidth() const { return number("prefEraserPressureMaxWidth"); }
    double pressureDotMinWidth() const { return number("prefEraserPressureDotMinWidth"); }
    double pressureDotMaxWidth() const { return number("prefEraserPressureDotMaxWidth"); }
};
