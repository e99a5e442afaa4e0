#pragma once

#include "color/ui/wheel/VoruzaColorMarkerTailView.h"
#include "color/ui/wheel/VoruzaColorSingleMarkerView.h"
#include "platform/ui/kernel/GestureRecognizer.h"

#include <vector>

// The wheel picker's side of the markers: it places them and works out their colours.
class MarkerViewDelegate {
public:
    virtual ~MarkerViewDelegate() = default;
    // A dragged marker's new centre, in the marker view's superview, for a point of the marker view.
    virtual ui::Point markerOfIndex(unsigned long index, ui::Point movingToPosition) = 0;
    // One drag step of that marker is complete.
    virtual void markerColorChanged(unsigned long index) = 0;
    // A drag ended.
    virtual void markerColorSet() = 0;
    // A drag began on that marker, or it was tapped.
    virtual void setSelectedMarker(unsigned long index) = 0;
    // Part of the protocol; the marker view never sends it.
    virtual void updateSliderForMarkerAtIndex(long index) = 0;
};

// The five markers over the colour wheel and their tails, turning drags and taps into delegate calls.
class VoruzaColorMarkerView : public ui::View {
public:
    static std::shared_ptr<VoruzaColorMarkerView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaColorMarkerView"; }

    std::shared_ptr<MarkerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MarkerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::vector<std::shared_ptr<VoruzaColorSingleMarkerView>>& mMarkers() const { return markers_; }
    const std::vector<std::shared_ptr<VoruzaColorMarkerTailView>>& mTails() const { return tails_; }

    // Once, when the picker's view loads: five markers above five tails.
    void createMarkerAndTail();
    void addGestureRecognizerToMarker(const std::shared_ptr<VoruzaColorSingleMarkerView>& marker);
    // A point of the superview.
    void updatemarkerPosition(ui::Point position, unsigned long index);
    void updateMarkerColor(const ui::Color& color, unsigned long index);
    // The wheel's centre, for every tail.
    void updateCenter(ui::Point center);
    void setTailsFrameWithColorWheelDiameter(double diameter);
    void setSelected(bool selected, unsigned long index);
    void setBase(bool base, unsigned long index);
    // Only that marker, unselected and without its tail.
    void showOneMarker(unsigned long index);
    void showAllMarkers();
    // Asks the delegate again for the marker where it is, so its colour is worked out anew.
    void sliderMovedUpdateMarkerOfIndex(unsigned long index);

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaColorMarkerView() = default;

private:
    void handleMarkerMoved(ui::GestureRecognizer& recognizer);
    void handleMarkerTapped(ui::GestureRecognizer& recognizer);
    std::optional<std::size_t> indexOfMarker(const ui::View* view) const;
    // Moves marker i's centre to a point of the superview and its tail with it.
    void placeMarker(std::size_t index, ui::Point position);

    std::weak_ptr<MarkerViewDelegate> delegate_;
    std::vector<std::shared_ptr<VoruzaColorSingleMarkerView>> markers_;
    std::vector<std::shared_ptr<VoruzaColorMarkerTailView>> tails_;
};
