/*
 * Keeps five markers and their tails in two parallel vectors and turns touches on a marker into
 * delegate calls by index. During a drag the delegate decides where the marker goes; placeMarker
 * then moves marker and tail together. createMarkerAndTail has to run first, since the
 * index-taking methods do nothing while the vectors are empty. Positions from the delegate and the
 * owner are superview points, whereas touches and marker centres are in this view's own
 * coordinates.
 */
#include "color/ui/wheel/VoruzaColorMarkerView.h"

#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

namespace {
constexpr std::size_t kMarkerCount = 5;
}

std::shared_ptr<VoruzaColorMarkerView> VoruzaColorMarkerView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaColorMarkerView>();
    view->setFrame(frame);
    return view;
}

void VoruzaColorMarkerView::createMarkerAndTail()
{
    for (std::size_t i = 0; i < kMarkerCount; ++i) {
        auto marker = VoruzaColorSingleMarkerView::init();
        auto tail = VoruzaColorMarkerTailView::initWithFrame({});
        tail->setBackgroundColor(ui::Color{0, 0, 0, 0});
        markers_.push_back(marker);
        tails_.push_back(tail);
        addGestureRecognizerToMarker(marker);
        marker->setAccessibilityLabel("Color Marker #" + std::to_string(i));
        addSubview(marker);
        addSubview(tail);
    }
    // Each tail was added after its marker and so lies above it; this second pass lifts the
    // markers over all the tails, the last marker ending on top.
    for (const auto& marker : markers_) {
        bringSubviewToFront(marker.get());
    }
}

void VoruzaColorMarkerView::addGestureRecognizerToMarker(const std::shared_ptr<VoruzaColorSingleMarkerView>& marker)
{
    // The recognizers hang on markers this view owns, so their actions hold it weakly to avoid a
    // cycle.
    std::weak_ptr<VoruzaColorMarkerView> weakSelf = std::static_pointer_cast<VoruzaColorMarkerView>(shared_from_this());
    auto pan = ui::PanGestureRecognizer::create();
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    pan->addTarget(this, "handleMarkerMoved:", [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = weakSelf.lock()) {
            self->handleMarkerMoved(g);
        }
    });
    auto tap = ui::TapGestureRecognizer::create();
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->addTarget(this, "handleMarkerTapped:", [weakSelf](ui::GestureRecognizer& g) {
        if (auto self = weakSelf.lock()) {
            self->handleMarkerTapped(g);
        }
    });
    for (const std::shared_ptr<ui::GestureRecognizer>& g :
         {std::shared_ptr<ui::GestureRecognizer>(pan), std::shared_ptr<ui::GestureRecognizer>(tap)}) {
        g->setDelaysTouchesBegan(true);
        g->setDelaysTouchesEnded(true);
        g->setCancelsTouchesInView(true);
        marker->addGestureRecognizer(g);
    }
}

std::optional<std::size_t> VoruzaColorMarkerView::indexOfMarker(const ui::View* view) const
{
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        if (markers_[i].get() == view) {
            return i;
        }
    }
    return std::nullopt;
}

// Takes the frame's origin off to get from superview to own coordinates: with this view at (10,
// 20), position (110, 120) becomes (100, 100). The index is not checked here, so callers must pass
// one in range.
void VoruzaColorMarkerView::placeMarker(std::size_t index, ui::Point position)
{
    const ui::Point origin = frame().origin;
    const ui::Point inHere{position.x - origin.x, position.y - origin.y};
    markers_[index]->setCenter(inHere);
    tails_[index]->redrawWithPoints(inHere);
}

void VoruzaColorMarkerView::handleMarkerMoved(ui::GestureRecognizer& recognizer)
{
    auto marker = recognizer.view();
    const auto index = indexOfMarker(marker.get());
    auto delegate = delegate_.lock();
    if (!index) {
        return;
    }
    switch (recognizer.state()) {
    case ui::GestureRecognizerState::Began:
        if (delegate) {
            delegate->setSelectedMarker(*index);
        }
        break;
    case ui::GestureRecognizerState::Changed: {
        bringSubviewToFront(marker.get());
        // Shown before the delegate is asked, so the loop's middle ring takes the colour the
        // marker had before this step; later steps find the loop visible and leave that ring
        // alone.
        markers_[*index]->showColorMarkerLoop(true);
        if (!delegate) {
            break;
        }
        // The marker goes where the delegate answers, which need not be under the finger. Without
        // a delegate it stays put.
        const ui::Point position = delegate->markerOfIndex(*index, recognizer.locationInView(this));
        placeMarker(*index, position);
        // The harmony colours follow every step, not only the end.
        delegate->markerColorChanged(*index);
        break;
    }
    case ui::GestureRecognizerState::Ended:
        markers_[*index]->showColorMarkerLoop(false);
        if (delegate) {
            delegate->markerColorSet();
        }
        break;
    default:
        break;
    }
}

void VoruzaColorMarkerView::handleMarkerTapped(ui::GestureRecognizer& recognizer)
{
    const auto index = indexOfMarker(recognizer.view().get());
    if (auto delegate = delegate_.lock(); index && delegate) {
        delegate->setSelectedMarker(*index);
    }
}

void VoruzaColorMarkerView::updatemarkerPosition(ui::Point position, unsigned long index)
{
    if (index >= markers_.size()) {
        return;
    }
    // This restores the 60-point frame but takes the superview point as it stands, so placeMarker
    // has to follow to set the converted centre and move the tail.
    markers_[index]->updateCenter(position);
    placeMarker(index, position);
}

void VoruzaColorMarkerView::updateMarkerColor(const ui::Color& color, unsigned long index)
{
    if (index < markers_.size()) {
        markers_[index]->updateColor(color);
    }
}

// The point is passed on unconverted, so it has to be in the tails' coordinates, unlike the one
// given to updatemarkerPosition.
void VoruzaColorMarkerView::updateCenter(ui::Point center)
{
    for (const auto& tail : tails_) {
        tail->setWheelCenter(center);
    }
}

// Holds until the next layout pass, when layoutSubviews sets the tails to this view's bounds.
void VoruzaColorMarkerView::setTailsFrameWithColorWheelDiameter(double diameter)
{
    for (const auto& tail : tails_) {
        tail->setFrame({0, 0, diameter, diameter});
    }
}

void VoruzaColorMarkerView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // A tail that fills this view shares its coordinates, which lets placeMarker give marker and
    // tail the same point.
    for (const auto& tail : tails_) {
        tail->setFrame(bounds());
    }
}

// The marker comes to the front on deselection too, so when the selection moves, deselect the old
// one first for the new one to end on top.
void VoruzaColorMarkerView::setSelected(bool selected, unsigned long index)
{
    if (index < markers_.size()) {
        markers_[index]->setSelected(selected);
        bringSubviewToFront(markers_[index].get());
    }
}

void VoruzaColorMarkerView::setBase(bool base, unsigned long index)
{
    if (index < markers_.size()) {
        markers_[index]->setBase(base);
    }
}

// An index out of range leaves every marker hidden. showAllMarkers brings markers and tails back
// but does not reselect the marker deselected here.
void VoruzaColorMarkerView::showOneMarker(unsigned long index)
{
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        markers_[i]->setHidden(true);
        tails_[i]->setHidden(true);
    }
    if (index < markers_.size()) {
        markers_[index]->setHidden(false);
        markers_[index]->setSelected(false);
    }
}

void VoruzaColorMarkerView::showAllMarkers()
{
    for (std::size_t i = 0; i < markers_.size(); ++i) {
        markers_[i]->setHidden(false);
        tails_[i]->setHidden(false);
    }
}

// The centre is already in this view's coordinates, as markerOfIndex expects; its answer would be
// a superview point.
void VoruzaColorMarkerView::sliderMovedUpdateMarkerOfIndex(unsigned long index)
{
    if (auto delegate = delegate_.lock(); delegate && index < markers_.size()) {
        // Only the colour is wanted; the marker stays where it is.
        static_cast<void>(delegate->markerOfIndex(index, markers_[index]->center()));
    }
}
