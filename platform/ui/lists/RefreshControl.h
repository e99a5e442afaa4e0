#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/controls/Control.h"

#include <memory>
#include <optional>

namespace ui {

class ActivityIndicatorView;
class ScrollView;

// Pull to refresh, added to a table or collection view as a subview. Pulled past its height while the
// finger is down it starts refreshing and sends value-changed once; on release the list rests with the
// control showing until endRefreshing() scrolls the room away again. beginRefreshing() sends nothing.
class RefreshControl : public Control {
public:
    static constexpr double kHeight = 60;
    static std::shared_ptr<RefreshControl> create();
    ~RefreshControl() override;
    const char* className() const override { return "RefreshControl"; }

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    // The spinner's colour; nothing is the default grey.
    std::optional<Color> refreshTintColor() const { return tint_; }
    void setTintColor(std::optional<Color> color);
    const std::shared_ptr<ActivityIndicatorView>& indicator() const { return spinner_; }

    void willMoveToSuperview(View* superview) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    // Told by its scroll view as a drag ends, before the rest offset is chosen.
    void scrollViewWillEndDragging(ScrollView& scroll);

protected:
    friend class View;
    RefreshControl() = default;

private:
    ScrollView* scroll() const;
    void offsetChanged();
    void openRoom(ScrollView& scroll);

    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::optional<Color> tint_;
    bool refreshing_ = false;
    bool roomOpen_ = false;
    // The control may outlive its scroll view (a table view controller keeps it): the connection holds it weakly.
    ns::Connection offsetObserver_;
};

} // namespace ui
