/*
 * Plays the application behind the layers panel, so that panel tests can run against a model that
 * answers back. Each command is logged first; adding, duplicating, deleting and merging then
 * change the layer count and the active index through observed setters, which is how the panel
 * hears of the result. Flips, transforms, moves, showing, hiding and opacity changes leave the
 * layer data as it is. Calls that carry pictures go to the embedded receiver and leave no entry in
 * the command log.
 */
#pragma once

#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "imagepanel/testing/RecordingImageReceiver.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <string>
#include <vector>

namespace myr::testing {

// The layers panel's host: a stack of layers it really changes (the photo layer 0 and drawing layers above),
// with every command logged as its selector reads, and the pictures of the image-source menu passed to a
// recording receiver. Its three observable properties notify on every set, as the host's do.
class RecordingLayersHost : public MYRLayersPanelDelegate {
public:
    // The two tables are declared before count_ and so are initialised before it, which is why
    // they are sized from the parameter and not from the field. They hold at least 16 entries: a
    // host made with 3 layers can grow by 13 before an index falls outside them.
    explicit RecordingLayersHost(unsigned long count = 3, long active = 1, unsigned long max = 8)
        : visible(std::max(count, 16UL), true), opacity(std::max(count, 16UL), 1.0), count_(count), active_(active),
          max_(max)
    {
    }

    unsigned long layerCount() override { return count_; }
    void setLayerCount(unsigned long n) { setObservedValue("layerCount", count_, n); }
    long activeLayerIndex() override { return active_; }
    void setActiveLayerIndex(long i) { setObservedValue("activeLayerIndex", active_, i); }
    long editInProgressTouchedValue() const { return touched_; }
    // Counts up so that each touch also gives a new value; the number itself has no other use
    // here.
    void touchEditInProgress() { setObservedValue("editInProgressTouched", touched_, touched_ + 1); }
    unsigned long maxLayerCount() override { return max_; }
    // A plain assignment that notifies nobody. The maximum is only reported: adding a layer does
    // not check it.
    void setMaxLayerCount(unsigned long n) { max_ = n; }
    bool imageLayerHasImage() override { return hasImage; }
    // An index past the table reads as hidden, while the opacity below reads as 1.0.
    bool layerVisible(unsigned long i) override { return i < visible.size() && visible[i]; }
    double layerOpacity(unsigned long i) override { return i < opacity.size() ? opacity[i] : 1.0; }
    // A swatch of the layer's own colour, none for the photo layer without a picture.
    std::shared_ptr<ui::View> thumbnailView(const ui::Rect& frame, unsigned long i) override
    {
        if (i == 0 && !hasImage)
            return nullptr;
        auto view = ui::View::create(frame);
        // The colour depends on the index alone and repeats every eight layers. Layer 4 gives t =
        // 0.5 and so red 0.7, green 0.55, blue 0.6; layers 1 and 9 look the same.
        const double t = double(i % 8) / 8.0;
        view->setBackgroundColor(i == 0 ? ui::Color{0.45, 0.62, 0.8, 1}
                                        : ui::Color{0.95 - 0.5 * t, 0.55, 0.3 + 0.6 * t, 1});
        return view;
    }

    void layersPanelWillAppear(MYRLayersPanel&, bool) override { log.push_back("willAppear"); }
    void layersPanelClosed(MYRLayersPanel&) override { log.push_back("closed"); }
    void layersPanelAddLayer(MYRLayersPanel&) override
    {
        log.push_back("addLayer");
        insertAbove(active_);
    }
    void layersPanelDuplicateLayerWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("duplicateLayerWithIndex:" + std::to_string(i));
        insertAbove(i);
    }
    void layersPanelTransformLayerWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("transformLayerWithIndex:" + std::to_string(i));
    }
    void layersPanelDeleteLayerWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("deleteLayerWithIndex:" + std::to_string(i));
        // The index moves before the count shrinks, so an observer of the count does not meet an
        // index that has just lost its layer. With three layers, deleting 2 sets the index to 1
        // and then the count to 2. The lower bound of 1 keeps the photo layer from becoming
        // active; deleting layer 1 sets 1 again, which still notifies.
        setActiveLayerIndex(std::max(1L, i - 1));
        setLayerCount(count_ - 1);
    }
    void layersPanelDeleteImage(MYRLayersPanel&) override
    {
        log.push_back("deleteImage");
        // Cleared before the touch, so an observer that asks about the picture on that notice gets
        // the new answer. Neither the count nor the active index changes here, so the touch is the
        // only notice.
        hasImage = false;
        touchEditInProgress();
    }
    void layersPanelFlipLayerHorizontallyWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("flipLayerHorizontallyWithIndex:" + std::to_string(i));
    }
    void layersPanelFlipLayerVerticallyWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("flipLayerVerticallyWithIndex:" + std::to_string(i));
    }
    void layersPanelMergeDownLayerWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("mergeDownLayerWithIndex:" + std::to_string(i));
        // The layer below takes over, and here that may be the photo layer: merging 1 makes 0
        // active. As with deletion, the index is set before the count.
        setActiveLayerIndex(i - 1);
        setLayerCount(count_ - 1);
    }
    // Sets the index as a host would, so its observers hear the set.
    void layersPanelSetActiveLayerWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("setActiveLayerWithIndex:" + std::to_string(i));
        if (echoActiveLayer)
            setActiveLayerIndex(i);
    }
    void layersPanelShowLayerWithIndex(MYRLayersPanel&, long i) override
    {
        log.push_back("showLayerWithIndex:" + std::to_string(i));
    }
    void layersPanelHideLayerWithIndex(MYRLayersPanel&, long i) override
    {
        // Only logged. The flag in the table stays as it was, so a test that wants the layer to
        // read as hidden changes the table itself.
        log.push_back("hideLayerWithIndex:" + std::to_string(i));
    }
    void layersPanelChangeOpacity(MYRLayersPanel&, double value, long i) override
    {
        // Kept apart because the log entry holds the index but not the value.
        lastOpacity = value;
        log.push_back("changeOpacity forLayerWithPellocIndex:" + std::to_string(i));
    }
    void layersPanelMoveLayerFromIndex(MYRLayersPanel&, long from, long to) override
    {
        log.push_back("moveLayerFromIndex:" + std::to_string(from) + " toIndex:" + std::to_string(to));
    }

    // The pictures of the image-source menu.
    void addImage(const cg::Image& image, const std::optional<std::string>& name) override
    {
        receiver.addImage(image, name);
    }
    void addImage(const std::shared_ptr<VoruzaAssetFile>& f, const std::shared_ptr<TWKCommandResponder>& r) override
    {
        receiver.addImage(f, r);
    }
    void addMarketImage(const std::shared_ptr<VoruzaMarketAsset>& a,
                        const std::shared_ptr<TWKCommandResponder>& r) override
    {
        receiver.addMarketImage(a, r);
    }
    void addLumaroImage(const std::shared_ptr<VoruzaPhotoAsset>& p,
                        const std::shared_ptr<TWKCommandResponder>& r) override
    {
        receiver.addLumaroImage(p, r);
    }
    void showProgressIndicator() override { receiver.showProgressIndicator(); }
    void hideProgressIndicator() override { receiver.hideProgressIndicator(); }
    void trackImageAnalytics(long source, long count) override { receiver.trackImageAnalytics(source, count); }
    std::shared_ptr<void> imageMenuStrategy() const override { return receiver.imageMenuStrategy(); }
    void setImageMenuStrategy(std::shared_ptr<void> s) override { receiver.setImageMenuStrategy(std::move(s)); }

    // The commands in order, with their layer indices.
    std::vector<std::string> log;
    // Matches whole entries, index included: "deleteLayerWithIndex:2" does not count a deletion of
    // layer 1.
    long count(const std::string& entry) const { return long(std::count(log.begin(), log.end(), entry)); }
    bool hasImage = false;
    // When false, choosing a layer is logged but the index stays put, as with a host that does not
    // follow the request.
    bool echoActiveLayer = true;
    std::vector<bool> visible;
    std::vector<double> opacity;
    // Stays -1 until the first opacity command.
    double lastOpacity = -1;
    RecordingImageReceiver receiver;

private:
    // The new layer lies right above and becomes the active one.
    void insertAbove(long i)
    {
        // The count grows first, so the new index already has a layer when its observers hear of
        // it. With three layers and index 1, the count becomes 4 and then the index 2. The
        // visibility and opacity tables are not shifted; their entries stay with the index.
        setLayerCount(count_ + 1);
        setActiveLayerIndex(i + 1);
    }

    unsigned long count_;
    long active_;
    unsigned long max_;
    long touched_ = 0;
};

} // namespace myr::testing
