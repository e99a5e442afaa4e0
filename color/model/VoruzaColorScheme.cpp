/*
 * Derives harmony colours from one base colour by adding each region's angle, radius and height
 * deltas, and works backwards when a derived colour is dragged. derivedColor runs forwards, and
 * the overflow functions bring lengths back into range. moveToColor runs the other way and changes
 * the scheme's theta, the shared base colour or the region's own delta, depending on the region's
 * links. The scheme keeps the smallest and largest deltas of its regions, which the scaled
 * overflow mode reads, so joining and dragging both update them. Adding a region clears the rule
 * mark, so setCreatingRule has to come after the regions are added.
 */
#include "color/model/VoruzaColorScheme.h"

#include <algorithm>
#include <cmath>

namespace {

// The lowest radius and height that overflow handling lets a derived colour fall to, unless its
// region allows underflow.
constexpr float kRadiusThreshold = 0.1f;
constexpr float kHeightThreshold = 0.2f;
// A drag to this value or lower switches the region to scaled overflow, which can reach 0.
constexpr float kSnapToScale = 0.01f;
constexpr double kMinHeight = 0.001;

// Repeated steps of 360 as the angles are used, with a reduction first so a huge or broken value cannot spin.
float reduced(float angle)
{
    // NaN or infinity would never leave the callers' loops properly, so both become 0.
    if (!std::isfinite(angle)) {
        return 0;
    }
    // Up to 3600 the callers need about ten steps at most. fmod keeps the sign, so negative angles
    // still need their loop.
    return std::fabs(angle) > 3600 ? std::fmod(angle, 360.0f) : angle;
}

} // namespace

// Angles and ranges

float VoruzaColorPolarPoint::CanonicalAngle0_360(float angle)
{
    angle = reduced(angle);
    // The order of the loops matters: a tiny negative angle plus 360 can round to exactly 360 in
    // single precision, and the second loop then turns it into 0. An ordinary case is -30, which
    // becomes 330.
    while (angle < 0) {
        angle += 360;
    }
    while (angle >= 360) {
        angle -= 360;
    }
    return angle;
}

float VoruzaColorPolarPoint::CanonicalAnglePlusMinus360(float angle)
{
    angle = reduced(angle);
    // The result lies in (-360, 360]: 360 stays, while -360 becomes 0.
    while (angle > 360) {
        angle -= 360;
    }
    while (angle <= -360) {
        angle += 360;
    }
    return angle;
}

float VoruzaColorPolarPoint::CanonicalAnglePlusMinus180(float angle)
{
    angle = reduced(angle);
    // The result is the shorter way round, in (-180, 180]: 270 becomes -90, and -180 becomes 180.
    while (angle > 180) {
        angle -= 360;
    }
    while (angle <= -180) {
        angle += 360;
    }
    return angle;
}

float VoruzaColorPolarColorRegion::ConstrainToUnitRange(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

float VoruzaColorPolarColorRegion::ConstrainToUnitVector(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

// Cylindrical colour

VoruzaColorCylindricalColor::Ptr VoruzaColorCylindricalColor::initWithAngle(float angle, float radius, float height)
{
    auto color = create();
    color->setAngle(angle, radius, height);
    return color;
}

void VoruzaColorCylindricalColor::setAngle(float angle, float radius, float height)
{
    // The angle goes first because a negative radius adds 180 to the stored angle; set afterwards,
    // the angle would overwrite that half turn.
    setFAngle(angle);
    setFRadius(radius);
    setFHeight(height);
}

VoruzaColorCylindricalColor::Ptr VoruzaColorCylindricalColor::copy() const
{
    auto color = create();
    color->setFAngle(fAngle_);
    color->setFHeight(fHeight_);
    color->setFRadius(fRadius_);
    return color;
}

void VoruzaColorCylindricalColor::setFAngle(double angle)
{
    fAngle_ = VoruzaColorPolarPoint::CanonicalAngle0_360(float(angle));
}

void VoruzaColorCylindricalColor::setFRadius(double radius)
{
    // Radius -0.3 at angle 30 is the same point as radius 0.3 at angle 210.
    if (radius < 0) {
        radius = -radius;
        setFAngle(fAngle_ + 180);
    }
    fRadius_ = radius > 1 ? 1 : radius;
}

void VoruzaColorCylindricalColor::setFHeight(double height)
{
    // The height stops at 0.001 and never reaches 0.
    fHeight_ = std::clamp(height, kMinHeight, 1.0);
}

VoruzaColorCylindricalColor::Ptr VoruzaColorCylindricalColor::Canonical360(const VoruzaColorCylindricalColor& color)
{
    auto canonical = color.copy();
    canonical->Canonical360();
    return canonical;
}

void VoruzaColorCylindricalColor::Canonical360()
{
    if (fRadius_ < 0) {
        fRadius_ = -fRadius_;
        fAngle_ += 180;
    }
    fAngle_ = VoruzaColorPolarPoint::CanonicalAngle0_360(float(fAngle_));
}

bool VoruzaColorCylindricalColor::EquivalentP1(const VoruzaColorCylindricalColor& p1,
                                               const VoruzaColorCylindricalColor& p2)
{
    // Works on copies, so neither argument changes. The comparison is exact, with no tolerance:
    // angles that differ in the last bit count as different.
    auto a = Canonical360(p1), b = Canonical360(p2);
    return a->fAngle_ == b->fAngle_ && a->fRadius_ == b->fRadius_ && a->fHeight_ == b->fHeight_;
}

// Region

VoruzaColorRelativeColorRegion::Ptr
VoruzaColorRelativeColorRegion::initWithColorScheme(const std::shared_ptr<VoruzaColorScheme>& scheme, double angleDelta,
                                                    double radiusDelta, double heightDelta, Links linked)
{
    auto region = create();
    // The deltas must be in place before the region joins, because addRegion reads them to widen
    // the scheme's extremes.
    region->setZeroWidthDeltasAngleDelta(angleDelta, radiusDelta, heightDelta, linked);
    joinScheme(region, scheme);
    return region;
}

VoruzaColorRelativeColorRegion::Ptr
VoruzaColorRelativeColorRegion::initWithColorScheme(const std::shared_ptr<VoruzaColorScheme>& scheme,
                                                    const Definition& definition)
{
    auto region = create();
    Definition zeroWidths = definition;
    // Regions made here start with no width, whatever the definition says; a later
    // setDefinitionWithAngleDelta can give them one.
    zeroWidths.angleWidth = zeroWidths.radiusWidth = zeroWidths.heightWidth = 0;
    region->setDefinitionWithAngleDelta(zeroWidths);
    joinScheme(region, scheme);
    return region;
}

void VoruzaColorRelativeColorRegion::joinScheme(const Ptr& region, const std::shared_ptr<VoruzaColorScheme>& scheme)
{
    if (scheme) {
        region->fScheme_ = scheme;
        // Scaled overflow needs the extremes of a scheme. A region without one falls back to
        // clamping.
        region->fOnRadiusOverflow_ = region->fOnHeightOverflow_ = kVoruzaColorOverflowScale;
        scheme->addRegion(region);
    } else {
        region->fOnRadiusOverflow_ = region->fOnHeightOverflow_ = kVoruzaColorOverflowClamp;
    }
}

void VoruzaColorRelativeColorRegion::setDefinitionWithAngleDelta(const Definition& d)
{
    setFAngleDelta(d.angleDelta);
    setFRadiusDelta(d.radiusDelta);
    setFHeightDelta(d.heightDelta);
    fAngleWidth_ = VoruzaColorPolarPoint::CanonicalAngle0_360(float(d.angleWidth));
    fRadiusWidth_ = std::clamp(d.radiusWidth, 0.0, 1.0);
    fHeightWidth_ = std::clamp(d.heightWidth, 0.0, 1.0);
    fLinkHue_ = d.linkHue;
    fThetaCoefficient_ = std::clamp(d.thetaCoefficient, -1.0, 1.0);
    fThetaFrom180_ = d.from180;
    fLinkRadius_ = d.linkRadius;
    fLinkHeight_ = d.linkHeight;
    // During creation the region has no scheme yet, so this acts only on later redefinitions. The
    // value -1 clears the rule mark, the modified mark and the custom rule number together.
    if (auto scheme = parentScheme(); scheme && scheme->hasRule()) {
        scheme->setCreatingRule(-1);
    }
}

void VoruzaColorRelativeColorRegion::setZeroWidthDeltasAngleDelta(double angleDelta, double radiusDelta,
                                                                  double heightDelta, Links linked)
{
    fAngleWidth_ = fRadiusWidth_ = fHeightWidth_ = 0;
    fThetaCoefficient_ = 0;
    fThetaFrom180_ = false;
    // One argument sets all three links, so this call cannot link hue alone; a Definition can.
    fLinkHue_ = fLinkRadius_ = fLinkHeight_ = linked == Links::Linked;
    setFAngleDelta(angleDelta);
    setFRadiusDelta(radiusDelta);
    setFHeightDelta(heightDelta);
}

void VoruzaColorRelativeColorRegion::setFAngleDelta(double delta)
{
    fAngleDelta_ = VoruzaColorPolarPoint::CanonicalAnglePlusMinus180(float(delta));
}

void VoruzaColorRelativeColorRegion::setFRadiusDelta(double delta)
{
    fRadiusDelta_ = std::clamp(delta, -1.0, 1.0);
}

void VoruzaColorRelativeColorRegion::setFHeightDelta(double delta)
{
    fHeightDelta_ = std::clamp(delta, -1.0, 1.0);
}

bool VoruzaColorRelativeColorRegion::isBaseRegion() const
{
    // The base region is recognised by its values and not by a stored mark. A nonzero delta, a
    // removed link or a theta coefficient ends that role.
    return parentScheme() && fAngleDelta_ == 0 && fRadiusDelta_ == 0 && fHeightDelta_ == 0 && fLinkHue_ &&
           fLinkRadius_ && fLinkHeight_ && fThetaCoefficient_ == 0;
}

double VoruzaColorRelativeColorRegion::radiusThreshold() const
{
    return fAllowThresholdUnderflow_ ? 0.0 : double(kRadiusThreshold);
}

double VoruzaColorRelativeColorRegion::heightThreshold() const
{
    return fAllowThresholdUnderflow_ ? 0.0 : double(kHeightThreshold);
}

VoruzaColorCylindricalColor::Ptr VoruzaColorRelativeColorRegion::derivedColor() const
{
    auto scheme = parentScheme();
    return derivedColor(scheme ? scheme->baseCylPoint().get() : nullptr);
}

VoruzaColorCylindricalColor::Ptr
VoruzaColorRelativeColorRegion::derivedColor(const VoruzaColorCylindricalColor* base) const
{
    if (!base) {
        // Without a base, the region derives from angle 0 at full radius and height.
        auto standIn = VoruzaColorCylindricalColor::initWithAngle(0, 1, 1);
        return derivedColor(standIn.get());
    }
    // The sum may leave the circle, for example 350 + 30 = 380; the colour's setter brings it to
    // 20.
    return VoruzaColorCylindricalColor::initWithAngle(float(base->fAngle() + fAngleDelta_),
                                                      float(derivedRadius(base->fRadius())),
                                                      float(derivedHeight(base->fHeight())));
}

double VoruzaColorRelativeColorRegion::derivedRadius(double base) const
{
    // A zero delta returns the base untouched, even when the base lies under the threshold.
    if (fRadiusDelta_ == 0) {
        return base;
    }
    auto scheme = parentScheme();
    // In a rule-made scheme, a positive delta that still ends under the threshold is lifted to it:
    // 0.02 + 0.05 = 0.07 gives 0.1.
    if (!fAllowThresholdUnderflow_ && fRadiusDelta_ > 0 && scheme && scheme->hasRule() &&
        base + fRadiusDelta_ < double(kRadiusThreshold)) {
        return double(kRadiusThreshold);
    }
    if (fOnRadiusOverflow_ == kVoruzaColorOverflowScale && scheme) {
        return derivedLengthScrunchWithBaseLength(base, fRadiusDelta_, scheme->fMinRadiusDelta(),
                                                  scheme->fMaxRadiusDelta());
    }
    return derivedLengthWithBaseLength(base, fRadiusDelta_, fOnRadiusOverflow_, radiusThreshold());
}

double VoruzaColorRelativeColorRegion::derivedHeight(double base) const
{
    if (fHeightDelta_ == 0) {
        return base;
    }
    auto scheme = parentScheme();
    // The same lift as for the radius, with the height threshold: 0.05 + 0.1 = 0.15 gives 0.2.
    if (!fAllowThresholdUnderflow_ && fHeightDelta_ > 0 && scheme && scheme->hasRule() &&
        base + fHeightDelta_ < double(kHeightThreshold)) {
        return double(kHeightThreshold);
    }
    double height;
    if (fOnHeightOverflow_ == kVoruzaColorOverflowScale && scheme) {
        height = derivedLengthScrunchWithBaseLength(base, fHeightDelta_, scheme->fMinHeightDelta(),
                                                    scheme->fMaxHeightDelta());
    } else {
        height = derivedLengthWithBaseLength(base, fHeightDelta_, fOnHeightOverflow_, heightThreshold());
    }
    // Scaling can give exactly 0, which is under the lowest height a colour holds.
    return std::max(height, kMinHeight);
}

double VoruzaColorRelativeColorRegion::derivedLengthWithBaseLength(double b, double c, std::int64_t mode, double t)
{
    if (mode == kVoruzaColorOverflowScale) {
        // The delta is a share of the room left on its side. From 0.5, a delta of 0.4 gives 0.7
        // and -0.4 gives 0.3.
        return b + c * (c < 0 ? b : 1 - b);
    }
    double e = b + c;
    // Handles a length that falls below 0 or crosses the threshold from above. A base already
    // under the threshold may stay there: with t = 0.1, 0.05 + 0.02 = 0.07 is returned as it is.
    if (e < 0 || (e < t && b >= t)) {
        switch (mode) {
        case kVoruzaColorOverflowClamp:
            e = t;
            break;
        case kVoruzaColorOverflowWrap:
            // What fell below t re-enters from 1: with t = 0.1, a sum of -0.1 gives 0.8.
            e = e + 1 - t;
            if (e < t) {
                e = t;
            }
            break;
        case kVoruzaColorOverflowReflect:
            // Applies the delta in the opposite direction: base 0.3 with delta -0.4 gives 0.7.
            e = b - c;
            break;
        case kVoruzaColorOverflowMirror:
            // Folds the sum back over the threshold: with t = 0.1, a sum of -0.1 gives 0.3.
            e = 2 * t - e;
            break;
        default:
            break;
        }
        if (e <= 1) {
            return e;
        }
        // The adjusted length went over the top, so the end farther from the base is taken. Base
        // 0.8 with delta -0.75 reflects to 1.55; 1 lies 0.2 away and t = 0.1 lies 0.7 away, so the
        // result is 0.1.
        return 1 - b < std::fabs(b - t) ? t : 1;
    }
    if (e <= 1) {
        return e;
    }
    switch (mode) {
    case kVoruzaColorOverflowClamp:
        e = 1;
        break;
    case kVoruzaColorOverflowWrap:
        // The excess over 1 is added to the threshold: with t = 0.1, a sum of 1.2 gives 0.3.
        e = e - 1 + t;
        if (e > 1) {
            e = 1;
        }
        break;
    case kVoruzaColorOverflowReflect:
        e = b - c;
        break;
    case kVoruzaColorOverflowMirror:
        // Folds the sum back under 1, so 1.3 gives 0.7.
        e = 2 - e;
        break;
    default:
        break;
    }
    // Free mode also leaves here with a sum above 1; the colour's radius and height setters cap it
    // later.
    if (e >= t) {
        return e;
    }
    // Reached when the adjusted length landed under the threshold. Base 0.6 with delta 0.55
    // reflects to 0.05; 1 - b is 0.4 and the other distance is 0.15, so the result is 1.
    return 1 - b >= std::fabs(b - (1 - c)) ? 1 : std::max(t, 1 - c);
}

double VoruzaColorRelativeColorRegion::derivedLengthScrunchWithBaseLength(double b, double c, double mn, double mx)
{
    // If the largest delta would reach or pass 1, positive deltas share the room above the base in
    // proportion. With b = 0.8 and mx = 0.5, a delta of 0.25 takes half of the remaining 0.2 and
    // gives 0.9, so regions keep their order and do not all pile up at 1.
    if (c > 0 && b + mx >= 1) {
        return c >= mx ? 1 : b + (1 - b) * c / mx;
    }
    // The mirror case towards 0: with b = 0.3 and mn = -0.6, a delta of -0.3 gives 0.15. The test
    // for mn == 0 keeps the division from seeing a zero.
    if (c < 0 && b + mn <= 0) {
        return c <= mn || mn == 0 ? 0 : b * (1 - c / mn);
    }
    return b + c;
}

double VoruzaColorRelativeColorRegion::scrunchDeltaBaseLength(double b, double n, double mn, double mx)
{
    if (n > b && b + mx > 1) {
        return (n - b) / mx;
    }
    if (n < b && b + mn < 0) {
        return (b - n) / mn;
    }
    return n - b;
}

double VoruzaColorRelativeColorRegion::radiusDeltaBaseRadius(double base, double newDerived) const
{
    auto scheme = parentScheme();
    if (scheme && fOnRadiusOverflow_ == kVoruzaColorOverflowScale) {
        return scrunchDeltaBaseLength(base, newDerived, scheme->fMinRadiusDelta(), scheme->fMaxRadiusDelta());
    }
    return newDerived - base;
}

double VoruzaColorRelativeColorRegion::heightDeltaBaseHeight(double base, double newDerived) const
{
    auto scheme = parentScheme();
    if (scheme && fOnHeightOverflow_ == kVoruzaColorOverflowScale) {
        return scrunchDeltaBaseLength(base, newDerived, scheme->fMinHeightDelta(), scheme->fMaxHeightDelta());
    }
    return newDerived - base;
}

void VoruzaColorRelativeColorRegion::moveToColor(const VoruzaColorCylindricalColor::Ptr& target)
{
    auto scheme = parentScheme();
    // Dragging the base region replaces the scheme's base colour with the target object itself, so
    // the whole scheme follows and no delta changes.
    if (isBaseRegion()) {
        if (!VoruzaColorCylindricalColor::EquivalentP1(*target, *scheme->baseCylPoint())) {
            scheme->setBaseColor(target);
        }
        return;
    }
    // With a scheme, this is the scheme's own colour object and not a copy. The setters called on
    // it below therefore move the base for all regions at once.
    VoruzaColorCylindricalColor::Ptr base =
        scheme ? scheme->baseCylPoint() : VoruzaColorCylindricalColor::initWithAngle(0, 1, 1);
    auto derived = derivedColor(base.get());
    if (VoruzaColorCylindricalColor::EquivalentP1(*target, *derived)) {
        return;
    }
    bool changed = false;

    if (derived->fAngle() != target->fAngle()) {
        float diff = VoruzaColorPolarPoint::CanonicalAnglePlusMinus180(float(target->fAngle() - base->fAngle()));
        if (scheme && fLinkHue_ && fThetaCoefficient_ != 0) {
            // Undoes the half turn that setTheta adds. The sign follows the coefficient, and both
            // choices agree once wrapped: for diff 150, coefficient 1 gives theta -30 and
            // coefficient -1 gives theta -330, and each leads back to a delta of 150.
            if (fThetaFrom180_) {
                diff += fThetaCoefficient_ < 0 ? 180 : -180;
            }
            // Changes the delta of all hue-linked regions with a coefficient, not just of this
            // one.
            scheme->setTheta(diff / fThetaCoefficient_);
            changed = true;
        } else if (scheme && fLinkHue_) {
            // The whole scheme turns.
            base->setFAngle(VoruzaColorPolarPoint::CanonicalAngle0_360(float(target->fAngle() - fAngleDelta_)));
        } else {
            // An unlinked hue moves this region alone.
            setFAngleDelta(diff);
            changed = true;
        }
    }

    if (derived->fRadius() != target->fRadius()) {
        // A drag below the threshold is deliberate input, so the region stops enforcing it;
        // otherwise the derived colour would spring back up. The permission stays on after the
        // drag.
        if (target->fRadius() < double(kRadiusThreshold)) {
            fAllowThresholdUnderflow_ = true;
            if (target->fRadius() <= double(kSnapToScale) && base->fRadius() > target->fRadius()) {
                fOnRadiusOverflow_ = kVoruzaColorOverflowScale;
            }
        }
        if (fLinkRadius_ && scheme) {
            // A linked radius moves the base and keeps the delta: target 0.5 with delta -0.2 puts
            // the base at 0.7.
            base->setFRadius(baseRadius(target->fRadius()));
        } else {
            double delta = radiusDeltaBaseRadius(base->fRadius(), target->fRadius());
            if (delta != fRadiusDelta_) {
                moveRadiusDelta(delta);
                changed = true;
            }
        }
    }

    if (derived->fHeight() != target->fHeight()) {
        // Height follows the same steps as radius, with its own threshold and overflow mode.
        if (target->fHeight() < double(kHeightThreshold)) {
            fAllowThresholdUnderflow_ = true;
            if (target->fHeight() <= double(kSnapToScale) && base->fHeight() > target->fHeight()) {
                fOnHeightOverflow_ = kVoruzaColorOverflowScale;
            }
        }
        if (fLinkHeight_ && scheme) {
            base->setFHeight(baseHeight(target->fHeight()));
        } else {
            double delta = heightDeltaBaseHeight(base->fHeight(), target->fHeight());
            if (delta != fHeightDelta_) {
                moveHeightDelta(delta);
                changed = true;
            }
        }
    }

    if (scheme) {
        scheme->setBaseColor(base);
        // Only a new theta or a new delta counts as departing from the rule. Shifting the base
        // keeps the rule's layout.
        if (changed) {
            scheme->setModifiedFromCreatingRule();
        }
    }
}

namespace {

// Keeps a scheme's extremes at the smallest and largest of the regions' deltas and 0.
void moveDelta(VoruzaColorRelativeColorRegion& region, VoruzaColorScheme* scheme, double x, double current,
               double& minimum, double& maximum, double (VoruzaColorRelativeColorRegion::*read)() const,
               void (VoruzaColorRelativeColorRegion::*write)(double))
{
    if (scheme) {
        if (x < current) {
            if (x < minimum) {
                minimum = x;
            } else if (current == maximum && current > 0) {
                (region.*write)(x);
                // This region held the maximum and is shrinking, so the next largest must be
                // found. The new delta is stored before the scan, or the old one would be counted.
                // With deltas 0.4 and 0.2, dragging 0.4 down to 0.1 leaves a maximum of 0.2.
                maximum = 0;
                for (const auto& other : scheme->regions()) {
                    maximum = std::max(maximum, ((*other).*read)());
                }
            }
        } else if (x > current) {
            if (x > maximum) {
                maximum = x;
            } else if (current == minimum && current < 0) {
                (region.*write)(x);
                // The same search for the minimum, when the region holding it moves up.
                minimum = 0;
                for (const auto& other : scheme->regions()) {
                    minimum = std::min(minimum, ((*other).*read)());
                }
            }
        }
    }
    (region.*write)(x);
}

} // namespace

void VoruzaColorRelativeColorRegion::moveRadiusDelta(double delta)
{
    auto scheme = parentScheme();
    // Without a scheme the references still need something to bind to; moveDelta then leaves both
    // untouched.
    double unusedMin = 0, unusedMax = 0;
    moveDelta(*this, scheme.get(), delta, fRadiusDelta_, scheme ? scheme->fMinRadiusDelta_ : unusedMin,
              scheme ? scheme->fMaxRadiusDelta_ : unusedMax, &VoruzaColorRelativeColorRegion::fRadiusDelta,
              &VoruzaColorRelativeColorRegion::setFRadiusDelta);
}

void VoruzaColorRelativeColorRegion::moveHeightDelta(double delta)
{
    auto scheme = parentScheme();
    double unusedMin = 0, unusedMax = 0;
    moveDelta(*this, scheme.get(), delta, fHeightDelta_, scheme ? scheme->fMinHeightDelta_ : unusedMin,
              scheme ? scheme->fMaxHeightDelta_ : unusedMax, &VoruzaColorRelativeColorRegion::fHeightDelta,
              &VoruzaColorRelativeColorRegion::setFHeightDelta);
}

// Scheme

VoruzaColorScheme::Ptr VoruzaColorScheme::initWithTheta(float theta)
{
    auto scheme = std::make_shared<VoruzaColorScheme>();
    scheme->fTheta_ = theta;
    scheme->fBaseColor_ = VoruzaColorCylindricalColor::initWithAngle(0, 1, 1);
    return scheme;
}

VoruzaColorRelativeColorRegion::Ptr VoruzaColorScheme::baseRegion() const
{
    for (const auto& region : fColorRegions_) {
        if (region->isBaseRegion()) {
            return region;
        }
    }
    return nullptr;
}

void VoruzaColorScheme::addRegion(VoruzaColorRelativeColorRegion::Ptr region)
{
    if (!region) {
        return;
    }
    // The extremes start at 0, so the minimum is never above the maximum and one delta cannot pass
    // both. That makes else-if enough.
    if (region->fRadiusDelta() < fMinRadiusDelta_) {
        fMinRadiusDelta_ = region->fRadiusDelta();
    } else if (region->fRadiusDelta() > fMaxRadiusDelta_) {
        fMaxRadiusDelta_ = region->fRadiusDelta();
    }
    if (region->fHeightDelta() < fMinHeightDelta_) {
        fMinHeightDelta_ = region->fHeightDelta();
    } else if (region->fHeightDelta() > fMaxHeightDelta_) {
        fMaxHeightDelta_ = region->fHeightDelta();
    }
    fColorRegions_.push_back(std::move(region));
    // The scheme no longer matches a rule's layout once a region is added.
    fHasRule_ = false;
    fRuleModified_ = false;
}

void VoruzaColorScheme::setBaseColor(VoruzaColorCylindricalColor::Ptr color)
{
    // An equivalent colour is dropped and the old object stays, so a caller cannot count on its
    // own object becoming the base.
    if (!color || (fBaseColor_ && VoruzaColorCylindricalColor::EquivalentP1(*color, *fBaseColor_))) {
        return;
    }
    fBaseColor_ = std::move(color);
}

void VoruzaColorScheme::setTheta(double theta)
{
    if (theta == fTheta_) {
        return;
    }
    fTheta_ = theta;
    for (const auto& region : fColorRegions_) {
        if (region->fLinkHue() && region->fThetaCoefficient() != 0) {
            // Theta 30 with coefficient -1 gives -30, and the half turn below makes it 150. The
            // setter wraps the result.
            float delta = float(region->fThetaCoefficient()) * float(theta);
            if (region->fThetaFrom180()) {
                delta += 180;
            }
            region->setFAngleDelta(delta);
        }
    }
}

void VoruzaColorScheme::resetExtremes()
{
    fMinRadiusDelta_ = fMaxRadiusDelta_ = fMinHeightDelta_ = fMaxHeightDelta_ = 0;
}

void VoruzaColorScheme::setRegionsToBaseOnly(double theta)
{
    // Looked up before the list is cleared; the shared pointer then keeps the region alive until
    // it is put back.
    auto base = baseRegion();
    fColorRegions_.clear();
    if (base) {
        // The deltas are already 0 for a base region; this also clears its widths and its
        // half-turn flag.
        base->setZeroWidthDeltasAngleDelta(0, 0, 0, VoruzaColorRelativeColorRegion::Links::Linked);
        fColorRegions_.push_back(base);
    }
    fTheta_ = theta;
    fHasRule_ = false;
    fRuleModified_ = false;
    fCustomRuleID_ = 0;
    // The one region that may remain has zero deltas, so zero extremes fit the new list.
    resetExtremes();
}

void VoruzaColorScheme::clearRegionList()
{
    // Theta and the base colour stay as they were.
    fColorRegions_.clear();
    fHasRule_ = false;
    fRuleModified_ = false;
    fCustomRuleID_ = 0;
    resetExtremes();
}

void VoruzaColorScheme::setCreatingRule(std::int64_t kind)
{
    fHasRule_ = kind != -1;
    fRuleModified_ = false;
    fCustomRuleID_ = 0;
}

void VoruzaColorScheme::broadcastRegionsMoved(const VoruzaColorRelativeColorRegion::Ptr& region)
{
    // Replaces the previous record. Both references are weak, so the record keeps neither the
    // scheme nor the region alive.
    msgData_ = RegionsMovedMessageData{weak_from_this(), region};
}
