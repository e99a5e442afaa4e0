/*
 * Stands in for the ruler in tests of code that draws along it. Settings and queries work on plain
 * public fields, which a test sets beforehand or reads afterwards. Tracing has an order: the test
 * sets traceLine, beginDrawingUsingStravenAtPoint turns it into tracePath, the path queries
 * project points onto that, and endDrawingUsingStraven drops it again.
 */
#pragma once

#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace device_testing {

// A shape-stamp recogniser that never finds a shape: it fails on the first touch.
class NeverStamps : public ui::GestureRecognizer {
public:
    // std::make_shared cannot reach the protected constructor, hence the plain new.
    static std::shared_ptr<NeverStamps> create() { return std::shared_ptr<NeverStamps>(new NeverStamps()); }

protected:
    NeverStamps() = default;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { setState(ui::GestureRecognizerState::Failed); }
};

// The ruler seam as its callers drive it: it records its views and what it is switched to, vetoes nothing,
// lies on the screen when the test says so, has rings where the test says, and traces along a straight
// line the test sets (in the drawing view's points).
class RecordingStraven : public VoruzaDeviceStraven {
public:
    void addStravenGestureToView(const std::shared_ptr<ui::View>& view,
                                 const std::shared_ptr<ui::View>& presentIn) override
    {
        // Both views are held weakly, so recording them does not keep them alive. A null view
        // clears the record and adds no recogniser.
        gestureView = view;
        presentationView = presentIn;
        if (view) {
            view->addGestureRecognizer(stamp);
        }
    }
    void unregisterViews() override { ++unregistered; }
    bool touchStravenOn() const override { return touchOn; }
    void setTouchStravenOn(bool value) override { touchOn = value; }
    bool stravenOn() const override { return on; }
    void setStravenOn(bool value) override
    {
        on = value;
        // Repeated values are recorded too, so a test can see redundant calls as well as changes.
        stravenOnCalls.push_back(value);
    }
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return true; }
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch&) override { return true; }
    bool gestureRecognizerIsNotStraven(ui::GestureRecognizer&) override { return !fingersAreRuler; }
    bool touchIsOnTouchStravenRings(const ui::Touch& touch) const override
    {
        // Without a test function there are no rings; calling an empty std::function would throw.
        return rings && rings(touch.locationInView(nullptr));
    }
    std::shared_ptr<ui::GestureRecognizer> shapeStampGesture() const override { return stamp; }

    void beginDrawingUsingStravenAtPoint(cg::Point p, const ui::View*) override
    {
        drawingStarts.push_back(p);
        // Without a traceLine a start is still recorded, but no new path is made.
        if (traceLine) {
            tracePath = VoruzaDeviceVectorPath::pathWithSegments(
                {VoruzaDeviceVectorSegmentLine::lineForStartPoint(traceLine->first, traceLine->second)});
        }
    }
    void endDrawingUsingStraven() override
    {
        ++drawingEnds;
        tracePath.reset();
    }
    std::shared_ptr<VoruzaDeviceVectorPath> currentTracePath() const override { return tracePath; }
    std::shared_ptr<VoruzaDeviceVectorPath> pathTracedFromPoint(cg::Point a, cg::Point b) override
    {
        if (!tracePath) {
            return nullptr;
        }
        // Both points are moved to their nearest places on the line. With a trace from (0,0) to
        // (100,0), points (20,5) and (60,-3) give the line from (20,0) to (60,0).
        return VoruzaDeviceVectorPath::pathWithSegments({VoruzaDeviceVectorSegmentLine::lineForStartPoint(
            tracePath->pointForPathOffset(tracePath->closestPathOffestToPoint(a)),
            tracePath->pointForPathOffset(tracePath->closestPathOffestToPoint(b)))});
    }
    std::shared_ptr<VoruzaDeviceVectorPath> subPathOnTracedPathBeyondStartingPoint(cg::Point s, cg::Point q) override
    {
        if (!tracePath) {
            // Unlike pathTracedFromPoint, this returns an empty path and not null when there is no
            // trace.
            return VoruzaDeviceVectorPath::pathWithSegments({});
        }
        const VoruzaDevicePathOffset os = tracePath->closestPathOffestToPoint(s);
        const VoruzaDevicePathOffset oq = tracePath->closestPathOffestToPoint(q);
        // Equal offsets give no direction to extend in.
        if (os == oq) {
            return VoruzaDeviceVectorPath::pathWithSegments({});
        }
        const cg::Point from = tracePath->pointForPathOffset(os);
        // The piece runs from s to the end of the line that lies away from q: with s at 0.25 and q
        // at 0.75 it goes back to 0. Segment 0 is enough because the trace is a single line.
        const cg::Point to = tracePath->pointForPathOffset({0, os.t > oq.t ? 1.0f : 0.0f});
        return VoruzaDeviceVectorPath::pathWithSegments({VoruzaDeviceVectorSegmentLine::lineForStartPoint(from, to)});
    }

    std::weak_ptr<ui::View> gestureView, presentationView;
    int unregistered = 0;
    bool on = false;      // ruler support; the physical ruler lies on the screen
    bool touchOn = false; // the on-screen ruler
    std::vector<bool> stravenOnCalls;
    // When set, gestureRecognizerIsNotStraven answers false for every recogniser.
    bool fingersAreRuler = false;
    std::function<bool(ui::Point)> rings;
    std::optional<std::pair<cg::Point, cg::Point>> traceLine;
    // Null except between a start with a traceLine and the next end.
    std::shared_ptr<VoruzaDeviceVectorPath> tracePath;
    std::vector<cg::Point> drawingStarts;
    int drawingEnds = 0;
    std::shared_ptr<NeverStamps> stamp = NeverStamps::create();
};

} // namespace device_testing
