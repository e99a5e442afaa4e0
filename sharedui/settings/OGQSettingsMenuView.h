#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <string>

class OGQSettingsData;
class OGQSettingsMenuCollectionProtocol;
class OGQSettingsMenuView;
namespace ui {
class Button;
class CollectionView;
class Label;
} // namespace ui

// Hears the back button of a menu view's header (the panel).
class OGQSettingsMenuViewDelegate {
public:
    virtual ~OGQSettingsMenuViewDelegate() = default;
    virtual void backButtonTappedInView(OGQSettingsMenuView& view) = 0;
};

// One column of the settings: a header bar with the menu's title (and, on a phone, a back button) over a
// collection view whose rows come from one menu collection at a time. Every settings row and header class is
// registered with it.
class OGQSettingsMenuView : public ui::View {
public:
    static std::shared_ptr<OGQSettingsMenuView> initWithFrame(const ui::Rect& frame,
                                                              std::weak_ptr<OGQSettingsMenuViewDelegate> menuDelegate,
                                                              std::weak_ptr<OGQSettingsData> settingsData);
    const char* className() const override { return "OGQSettingsMenuView"; }

    const std::shared_ptr<OGQSettingsMenuCollectionProtocol>& menuCollection() const { return menuCollection_; }
    // The former collection loses its view; the new one becomes the rows' data source and delegate.
    void setMenuCollection(std::shared_ptr<OGQSettingsMenuCollectionProtocol> collection);
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return menuCollectionView_; }
    void reloadData();
    // Scroll-to-top is on only between the two; the collection hears of each.
    void viewWillAppear();
    void viewWillDisappear();
    // Labels the title and the rows after the label; the view itself keeps none.
    void setAccessibilityLabel(const std::string& label);
    void backButtonTapped();

    const std::shared_ptr<ui::View>& headerContainer() const { return headerContainer_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    // Null on a pad.
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<ui::View>& statusBarStrip() const { return statusBarStrip_; }

protected:
    friend class ui::View;
    OGQSettingsMenuView() = default;

private:
    void build(const ui::Rect& frame);
    void registerCells();

    std::shared_ptr<ui::View> statusBarStrip_;
    std::shared_ptr<ui::View> headerContainer_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Button> backButton_;
    std::shared_ptr<ui::CollectionView> menuCollectionView_;
    std::weak_ptr<OGQSettingsMenuViewDelegate> menuDelegate_;
    std::weak_ptr<OGQSettingsData> settingsData_;
    std::shared_ptr<OGQSettingsMenuCollectionProtocol> menuCollection_;
};
