#pragma once

#include "device/ruler/VoruzaDeviceStravenShapeView.h"

#include <memory>
#include <optional>
#include <vector>

class VoruzaDeviceVectorSegmentLine;

// One drawn line of the straight edge: a coloured band between two half-white bands a quarter high each.
class VoruzaDeviceStravenShapeViewLineView : public ui::View {
public:
    static std::shared_ptr<VoruzaDeviceStravenShapeViewLineView> create(const ui::Rect& frame);
    const ui::Color& color() const { return color_; }
    void setColor(const ui::Color& color);
    const std::shared_ptr<ui::View>& whiteTopLine() const { return whiteTopLine_; }
    const std::shared_ptr<ui::View>& colorLine() const { return colorLine_; }
    const std::shared_ptr<ui::View>& whiteBottomLine() const { return whiteBottomLine_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDeviceStravenShapeViewLineView() = default;

private:
    ui::Color color_{0, 122.0 / 255, 1, 1};
    std::shared_ptr<ui::View> whiteTopLine_, colorLine_, whiteBottomLine_;
};

// The two trace lines' proposed places, passed between the straight edge, the ruler and its snapping delegate.
struct VoruzaDeviceStravenShapeLinePositions {
    static VoruzaDeviceStravenShapeLinePositions
    linePositionsWithLine1(std::shared_ptr<VoruzaDeviceVectorSegmentLine> line1,
                           std::shared_ptr<VoruzaDeviceVectorSegmentLine> line2,
                           std::shared_ptr<VoruzaDeviceVectorSegmentLine> angleSnappedLine1,
                           std::shared_ptr<VoruzaDeviceVectorSegmentLine> angleSnappedLine2);
    std::shared_ptr<VoruzaDeviceVectorSegmentLine> line1, line2;
    // None when no snap angle lay within the threshold.
    std::shared_ptr<VoruzaDeviceVectorSegmentLine> angleSnappedLine1, angleSnappedLine2;
    bool useSnappedLineColor = false;
};

// A snap point offered to the vanishing-point snapping.
struct VoruzaDeviceStravenSnapPoint {
    ui::Point position;
};

// The straight edge: two parallel lines `width` apart about the shape's centre line; the pen traces the nearer.
class VoruzaDeviceStravenShapeViewLine : public VoruzaDeviceStravenShapeView {
public:
    static std::shared_ptr<VoruzaDeviceStravenShapeViewLine>
    lineToolWithFrame(const ui::Rect& frame, std::optional<ns::UUID> shapeID,
                      VoruzaDeviceStravenShapeTraceable traceable);

    float width() const { return width_; }
    float lineWidth() const { return lineWidth_; }
    const std::shared_ptr<VoruzaDeviceStravenShapeViewLineView>& line1() const { return line1_; }
    const std::shared_ptr<VoruzaDeviceStravenShapeViewLineView>& line2() const { return line2_; }
    const std::shared_ptr<VoruzaDeviceVectorSegmentLine>& lineSegment1() const { return lineSegment1_; }
    const std::shared_ptr<VoruzaDeviceVectorSegmentLine>& lineSegment2() const { return lineSegment2_; }
    const std::shared_ptr<VoruzaDeviceVectorSegmentLine>& activeLineSegment() const { return activeLineSegment_; }
    void setActiveLineSegment(std::shared_ptr<VoruzaDeviceVectorSegmentLine> line)
    {
        activeLineSegment_ = std::move(line);
    }
    bool active() const { return active_; }
    bool snappedToAngle() const { return snappedToAngle_; }
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>& snappedBumpers1() { return snappedBumpers1_; }
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>& snappedBumpers2() { return snappedBumpers2_; }
    const ui::Color& snappedColor() const { return snappedColor_; }

    // Centre and bounds stay; only activation and alpha change.
    void moveToolIconToCenterPoint(ui::Point center, Show show, Activate activate, Animate animate) override;
    void activate() override;
    void deactivate() override;
    void resetLineSegmentsWithTransform(const ca::Transform3D& transform);
    VoruzaDeviceStravenShapeLinePositions linePositionsWithAngleSnapping(bool angleSnapping,
                                                                         const std::vector<double>& atSnapAngles,
                                                                         double withSnapAngleThreshold) const;
    // The line turned about its midpoint onto the nearest snap angle within the threshold; none otherwise.
    static std::shared_ptr<VoruzaDeviceVectorSegmentLine> snapLineSegment(const VoruzaDeviceVectorSegmentLine& line,
                                                                          const std::vector<double>& toSnapAngles,
                                                                          double withSnapAngleThreshold);
    void updateForLinePositions(const VoruzaDeviceStravenShapeLinePositions& positions);
    void updateLineView(ui::View& lineView, const VoruzaDeviceVectorSegmentLine& withLineSegment,
                        const ca::Transform3D& inverseTransform);

    std::shared_ptr<VoruzaDeviceVectorPath>
    closestPathToPoint(ui::Point point, const ca::Transform3D& withTransform,
                       const ca::Transform3D& superViewTransform) const override;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>>
    snappedPointsForClosestPathToPoint(ui::Point point, const ca::Transform3D& withTransform,
                                       const ca::Transform3D& superViewTransform) const override;

    // Aligns the line with snap points, or takes its angle-snapped form (see snappedToAngle).
    std::shared_ptr<VoruzaDeviceVectorSegmentLine>
    snapLineSegment(const VoruzaDeviceVectorSegmentLine& line,
                    const std::shared_ptr<VoruzaDeviceVectorSegmentLine>& withAngleSnappedLineSegment,
                    const std::vector<VoruzaDeviceStravenSnapPoint>& toSnapPoints,
                    const std::optional<VoruzaDeviceStravenSnapPoint>& snappedVanishingPoint);
    // Turns the line towards the point, at most by a quarter turn's half.
    static std::shared_ptr<VoruzaDeviceVectorSegmentLine> snapLine(const VoruzaDeviceVectorSegmentLine& line,
                                                                   ui::Point toVanishingPoint);
    // pi/2 - atan2f(u.y, u.x) of the line's unit direction, reduced by 2 pi with fmodf.
    static float snapAngle(const VoruzaDeviceVectorSegmentLine& line);

protected:
    friend class ui::View;
    VoruzaDeviceStravenShapeViewLine(std::optional<ns::UUID> shapeID, VoruzaDeviceStravenShapeTraceable traceable)
        : VoruzaDeviceStravenShapeView(std::move(shapeID), traceable)
    {
    }

private:
    void build();
    ui::Color restingColor() const;
    void layLines(double apart);
    // The trace line nearer the point after mapping both through S's inverse, then T; the second on a tie.
    bool secondIsNearer(ui::Point point, const ca::Transform3D& t, const ca::Transform3D& s,
                        std::shared_ptr<VoruzaDeviceVectorSegmentLine>* mapped) const;

    float width_ = 200;
    float lineWidth_ = 2;
    std::shared_ptr<VoruzaDeviceStravenShapeViewLineView> line1_, line2_;
    std::shared_ptr<VoruzaDeviceVectorSegmentLine> lineSegment1_, lineSegment2_, activeLineSegment_;
    bool active_ = false;
    bool snappedToAngle_ = false;
    std::vector<std::shared_ptr<VoruzaDeviceVectorPathPoint>> snappedBumpers1_, snappedBumpers2_;
    ui::Color snappedColor_;
};
