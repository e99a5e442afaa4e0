/*
 * Models a colour scheme as one base colour plus regions that store offsets from it. The scheme
 * owns its regions and the base colour through shared pointers, and each region points back weakly
 * to read the base, the rule mark and the extreme deltas. Derived colours are computed on request
 * and not stored, so a change of base or theta shows at the next derivedColor call.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class VoruzaColorScheme;

// A colour as a point of the cylinder: angle on the artistic wheel, radius (saturation) and height
// (brightness). The setters keep the angle in [0, 360), the radius in [0, 1] and the height in [0.001, 1].
class VoruzaColorCylindricalColor {
public:
    using Ptr = std::shared_ptr<VoruzaColorCylindricalColor>;
    static Ptr create() { return std::make_shared<VoruzaColorCylindricalColor>(); }
    static Ptr initWithAngle(float angle, float radius, float height);
    void setAngle(float angle, float radius, float height);
    // Gives an independent object. Holding the original pointer instead would share later changes,
    // since a drag edits the base in place.
    Ptr copy() const;

    double fAngle() const { return fAngle_; }
    double fRadius() const { return fRadius_; }
    double fHeight() const { return fHeight_; }
    void setFAngle(double angle);
    // A negative radius turns the angle half way round.
    void setFRadius(double radius);
    void setFHeight(double height);

    static Ptr Canonical360(const VoruzaColorCylindricalColor& color);
    // Works in place, while the static form above leaves its argument alone and returns a changed
    // copy.
    void Canonical360();
    static bool EquivalentP1(const VoruzaColorCylindricalColor& p1, const VoruzaColorCylindricalColor& p2);

private:
    double fAngle_ = 0;
    double fRadius_ = 0;
    double fHeight_ = 0.001;
};

// Single-precision angle and range helpers.
struct VoruzaColorPolarPoint {
    static float CanonicalAngle0_360(float angle);
    static float CanonicalAnglePlusMinus360(float angle);
    static float CanonicalAnglePlusMinus180(float angle);
};

// Plain clamps to [0, 1] and [-1, 1].
struct VoruzaColorPolarColorRegion {
    static float ConstrainToUnitRange(float value);
    static float ConstrainToUnitVector(float value);
};

// How a derived length that leaves [threshold, 1] is brought back.
enum VoruzaColorOverflowMode : std::int64_t {
    // Stops at the end that was passed.
    kVoruzaColorOverflowClamp = 0,
    // Leaves the sum as it is, even outside the range; the colour's setters have the last word.
    kVoruzaColorOverflowFree = 1,
    // Re-enters from the opposite end, within the threshold.
    kVoruzaColorOverflowWrap = 2,
    // Applies the delta with its sign reversed.
    kVoruzaColorOverflowReflect = 3,
    // Folds the overshoot back from the end that was passed.
    kVoruzaColorOverflowMirror = 4,
    // Shrinks deltas to the room available. With a scheme, the region's derived lengths use its
    // extreme deltas as the measure; without one, the delta is a fraction of the room left.
    kVoruzaColorOverflowScale = 5,
};

// One colour defined relative to its scheme's base colour.
class VoruzaColorRelativeColorRegion {
public:
    using Ptr = std::shared_ptr<VoruzaColorRelativeColorRegion>;
    // Chooses hue, radius and height links together. A linked part moves the whole scheme when
    // dragged, an unlinked one just the region.
    enum class Links { Unlinked, Linked };

    static Ptr create() { return std::make_shared<VoruzaColorRelativeColorRegion>(); }
    // With a scheme the region joins it (overflow modes 5); without one its modes are 0.
    static Ptr initWithColorScheme(const std::shared_ptr<VoruzaColorScheme>& scheme, double angleDelta,
                                   double radiusDelta, double heightDelta, Links linked);
    // Raw input: the values are wrapped or clamped when a region takes them over, so out-of-range
    // numbers are accepted here.
    struct Definition {
        double angleDelta = 0, radiusDelta = 0, heightDelta = 0;
        double angleWidth = 0, radiusWidth = 0, heightWidth = 0;
        bool linkHue = false;
        // How strongly the angle delta follows theta, clamped to [-1, 1]. It acts only with
        // linkHue set, and 0 means the region does not follow theta.
        double thetaCoefficient = 0;
        // Adds a half turn to the angle that theta produces.
        bool from180 = false;
        bool linkRadius = false;
        bool linkHeight = false;
    };
    static Ptr initWithColorScheme(const std::shared_ptr<VoruzaColorScheme>& scheme, const Definition& definition);

    // A redefinition of a region of a rule-made scheme makes the scheme custom.
    void setDefinitionWithAngleDelta(const Definition& definition);
    void setZeroWidthDeltasAngleDelta(double angleDelta, double radiusDelta, double heightDelta, Links linked);

    bool isBaseRegion() const;
    // Null when the region never joined a scheme or the scheme is gone. Keep the returned pointer
    // while using the scheme, since the region itself does not hold it.
    std::shared_ptr<VoruzaColorScheme> parentScheme() const { return fScheme_.lock(); }

    VoruzaColorCylindricalColor::Ptr derivedColor() const;
    // A null base is allowed and stands for angle 0, radius 1, height 1.
    VoruzaColorCylindricalColor::Ptr derivedColor(const VoruzaColorCylindricalColor* base) const;
    double derivedRadius(double baseRadius) const;
    double derivedHeight(double baseHeight) const;
    // The drag of a harmony colour: the region, or the base, moves so that the region derives `target`.
    void moveToColor(const VoruzaColorCylindricalColor::Ptr& target);
    // Unlike the plain setters, these two also keep the scheme's extremes up to date.
    void moveRadiusDelta(double delta);
    void moveHeightDelta(double delta);
    double radiusDeltaBaseRadius(double baseRadius, double newDerivedRadius) const;
    double heightDeltaBaseHeight(double baseHeight, double newDerivedHeight) const;
    double baseRadius(double newDerivedRadius) const { return newDerivedRadius - fRadiusDelta_; }
    double baseHeight(double newDerivedHeight) const { return newDerivedHeight - fHeightDelta_; }

    static double derivedLengthWithBaseLength(double base, double delta, std::int64_t mode, double minThreshold);
    static double derivedLengthScrunchWithBaseLength(double base, double delta, double minDelta, double maxDelta);
    static double impliedBaseLength(double derived, double delta) { return derived - delta; }
    static double scrunchDeltaBaseLength(double base, double newDerivedLength, double minDelta, double maxDelta);

    std::int64_t fOnRadiusOverflow() const { return fOnRadiusOverflow_; }
    std::int64_t fOnHeightOverflow() const { return fOnHeightOverflow_; }
    void setFOnRadiusOverflow(std::int64_t mode) { fOnRadiusOverflow_ = mode; }
    void setFOnHeightOverflow(std::int64_t mode) { fOnHeightOverflow_ = mode; }
    bool fLinkHue() const { return fLinkHue_; }
    bool fLinkRadius() const { return fLinkRadius_; }
    bool fLinkHeight() const { return fLinkHeight_; }
    bool fThetaFrom180() const { return fThetaFrom180_; }
    bool fAllowThresholdUnderflow() const { return fAllowThresholdUnderflow_; }
    void setFAllowThresholdUnderflow(bool allow) { fAllowThresholdUnderflow_ = allow; }
    double fAngleDelta() const { return fAngleDelta_; }
    double fRadiusDelta() const { return fRadiusDelta_; }
    double fHeightDelta() const { return fHeightDelta_; }
    double fAngleWidth() const { return fAngleWidth_; }
    double fRadiusWidth() const { return fRadiusWidth_; }
    double fHeightWidth() const { return fHeightWidth_; }
    double fThetaCoefficient() const { return fThetaCoefficient_; }
    // Into (-180, 180].
    void setFAngleDelta(double delta);
    // Into [-1, 1].
    void setFRadiusDelta(double delta);
    void setFHeightDelta(double delta);

private:
    friend class VoruzaColorScheme;
    static void joinScheme(const Ptr& region, const std::shared_ptr<VoruzaColorScheme>& scheme);
    double radiusThreshold() const;
    double heightThreshold() const;

    std::int64_t fOnRadiusOverflow_ = 0;
    std::int64_t fOnHeightOverflow_ = 0;
    bool fLinkHue_ = false;
    bool fLinkRadius_ = false;
    bool fLinkHeight_ = false;
    bool fThetaFrom180_ = false;
    // Drops both thresholds to 0, for radius and height alike, even if only one of them was
    // dragged low.
    bool fAllowThresholdUnderflow_ = false;
    double fAngleDelta_ = 0;
    double fRadiusDelta_ = 0;
    double fHeightDelta_ = 0;
    double fAngleWidth_ = 0;
    double fHeightWidth_ = 0;
    double fRadiusWidth_ = 0;
    double fThetaCoefficient_ = 0;
    // Weak because the scheme owns the region; a shared pointer back would form a cycle and
    // neither would be freed.
    std::weak_ptr<VoruzaColorScheme> fScheme_;
};

// What the last broadcast of moved regions named; nobody listens to it.
struct RegionsMovedMessageData {
    std::weak_ptr<VoruzaColorScheme> scheme;
    std::weak_ptr<VoruzaColorRelativeColorRegion> sendingRegion;
};

// A base colour and the regions derived from it.
class VoruzaColorScheme : public std::enable_shared_from_this<VoruzaColorScheme> {
public:
    using Ptr = std::shared_ptr<VoruzaColorScheme>;
    // Stores theta without touching any region, and starts with base angle 0, radius 1 and height
    // 1.
    static Ptr initWithTheta(float theta);

    const std::vector<VoruzaColorRelativeColorRegion::Ptr>& regions() const { return fColorRegions_; }
    // The scheme holds the object it was given.
    const VoruzaColorCylindricalColor::Ptr& baseCylPoint() const { return fBaseColor_; }
    bool hasRule() const { return fHasRule_; }
    bool fRuleModified() const { return fRuleModified_; }
    double fTheta() const { return fTheta_; }
    std::int64_t fCustomRuleID() const { return fCustomRuleID_; }
    double fMinRadiusDelta() const { return fMinRadiusDelta_; }
    double fMaxRadiusDelta() const { return fMaxRadiusDelta_; }
    double fMinHeightDelta() const { return fMinHeightDelta_; }
    double fMaxHeightDelta() const { return fMaxHeightDelta_; }
    const RegionsMovedMessageData& msgData() const { return msgData_; }

    // Null when no region currently qualifies; otherwise the first match in list order.
    VoruzaColorRelativeColorRegion::Ptr baseRegion() const;
    void addRegion(VoruzaColorRelativeColorRegion::Ptr region);
    // Ignored when equivalent to the current base.
    void setBaseColor(VoruzaColorCylindricalColor::Ptr color);
    // Rewrites the angle deltas of regions with a linked hue and a nonzero coefficient; an equal
    // theta changes nothing.
    void setTheta(double theta);
    void setRegionsToBaseOnly(double theta);
    void clearRegionList();
    // Any kind but -1 marks the scheme as laid out by a rule.
    void setCreatingRule(std::int64_t kind);
    void setModifiedFromCreatingRule() { fRuleModified_ = true; }
    void setModifiedFromCreatingRule(bool modified) { fRuleModified_ = modified; }
    void broadcastRegionsMoved(const VoruzaColorRelativeColorRegion::Ptr& region);

private:
    // Regions update the extremes below directly while they are being dragged.
    friend class VoruzaColorRelativeColorRegion;
    void resetExtremes();

    bool fHasRule_ = false;
    bool fRuleModified_ = false;
    RegionsMovedMessageData msgData_;
    // The minimum never rises above 0 and the maximum never falls below it. Deltas of 0.1 and 0.2
    // give 0 and 0.2.
    double fMinRadiusDelta_ = 0;
    double fMaxRadiusDelta_ = 0;
    double fMinHeightDelta_ = 0;
    double fMaxHeightDelta_ = 0;
    VoruzaColorCylindricalColor::Ptr fBaseColor_;
    // In degrees and not wrapped; the wrapping happens on each region's angle delta.
    double fTheta_ = 0;
    std::vector<VoruzaColorRelativeColorRegion::Ptr> fColorRegions_;
    std::int64_t fCustomRuleID_ = 0;
};
