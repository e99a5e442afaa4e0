#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/lists/TableView.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class VoruzaDeviceStravenPack;
namespace ns {
class Operation;
class OperationQueue;
} // namespace ns
namespace ui {
class BezierPath;
class Button;
} // namespace ui

class MYRShapesDefaultTableViewDelegate {
public:
    virtual ~MYRShapesDefaultTableViewDelegate() = default;
    virtual void didSelectStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack, long shapeIndex) = 0;
};

// The ruler's default packs in two sections, trace and stamp: each row a pack's name over a strip of its shapes as
// buttons, drawn on a shared queue and shown as they arrive. The ruler's current shape is highlighted and brought
// towards the middle of its strip. Table work on the main thread; the drawings on "Shape Rendition Queue".
class MYRShapesDefaultTableView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();
    using Packs = std::vector<std::shared_ptr<VoruzaDeviceStravenPack>>;

    static std::shared_ptr<MYRShapesDefaultTableView>
    initWithFrame(const ui::Rect& frame, Packs defaultTraceableShapes, Packs defaultStampableShapes,
                  std::weak_ptr<MYRShapesDefaultTableViewDelegate> delegate);
    const char* className() const override { return "MYRShapesDefaultTableView"; }

    void clearSelectedShape();
    std::shared_ptr<VoruzaDeviceStravenPack> stravenPackForIndexPath(const ns::IndexPath& path) const;
    void stravenPackButtonPressed(ui::Button& button);
    const std::optional<ns::IndexPath>& selectedStravenPack() const { return selectedStravenPack_; }
    std::size_t selectedShapeIndex() const { return selectedShapeIndex_; }

    // The outline and the filled parts of a shape at half size, built once per process.
    static std::shared_ptr<ui::BezierPath> strokedPathForShapeAtIndex(std::size_t index,
                                                                      const VoruzaDeviceStravenPack& pack);
    static std::shared_ptr<ui::BezierPath> filledPathForShapeAtIndex(std::size_t index,
                                                                     const VoruzaDeviceStravenPack& pack);
    // The fill in black under a 1-point black outline, at the main screen's scale.
    static cg::Image renditionForShapeAtIndex(std::size_t index, const VoruzaDeviceStravenPack& pack,
                                              ui::Size withSize);
    static const std::shared_ptr<ns::OperationQueue>& shapeRenditionQueue();
    // The drawings still to be delivered, each under the button it is for (main thread).
    static std::size_t pendingRenditionCount();
    static std::shared_ptr<ns::Operation> pendingRenditionForButton(const ui::Button& button);

    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return 100;
    }
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override { return 30; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
    void tableViewDidEndDisplayingCell(ui::TableView&, ui::TableViewCell&, const ns::IndexPath&) override;

protected:
    friend class ui::View;
    MYRShapesDefaultTableView() = default;

private:
    static cg::Image renditionAtScale(std::size_t index, const VoruzaDeviceStravenPack& pack, ui::Size size,
                                      double scale);
    void startRendition(const std::shared_ptr<ui::Button>& button, std::size_t index,
                        const std::shared_ptr<VoruzaDeviceStravenPack>& pack);

    std::weak_ptr<MYRShapesDefaultTableViewDelegate> delegate_;
    Packs defaultTraceableShapes_;
    Packs defaultStampableShapes_;
    std::optional<ns::IndexPath> selectedStravenPack_;
    std::size_t selectedShapeIndex_ = kNotFound;
};
