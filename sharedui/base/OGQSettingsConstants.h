#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>
#include <string>

class OGQSettingsDelegate;
class OGQSettingsData;

// The metrics, greys, background and alert-button texts every settings menu and row shares (lengths in points).
class OGQSettingsConstants {
public:
    static double panelWidth() { return 332; }
    static double cellLeftInset() { return 15; }
    static double cellTopInset() { return 13; }
    static double aboutTextLeftInset() { return 15; }
    static double appDescriptionLeftInset() { return 8; }
    static double labelCellHeight() { return 47; }
    static double headerHeight() { return 33; }
    static cg::Color backgroundColor();
    static cg::Color textColor();
    static cg::Color textColorLight();
    static double labelFontSize() { return 17; }
    static double labelFontSizeSubtitle() { return 14; }
    static double textVerticalInset() { return 15; }
    static double textMinimumInset() { return 20; }
    // Resolved each time they are asked for.
    static std::string alertPresenterOkButton();
    static std::string alertPresenterCancelButton();
    static std::string alertPresenterYesButton();
    static std::string alertPresenterNoButton();
};

// One settings menu: the data source, delegate and flow-layout delegate of the collection view that shows it.
class OGQSettingsMenuCollectionProtocol : public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout {
public:
    // 0 main, 1 account, 2 about, 20 and above the host's own.
    virtual long menuType() const = 0;
    virtual std::string menuTitle() const = 0;
    // The view that shows this menu now; a menu that keeps cells drops them when it changes.
    virtual std::shared_ptr<ui::CollectionView> currentlyAssociatedCollectionView() const = 0;
    virtual void setCurrentlyAssociatedCollectionView(std::weak_ptr<ui::CollectionView> view) = 0;
    virtual std::shared_ptr<OGQSettingsDelegate> settingsDelegate() const = 0;
    virtual void setSettingsDelegate(std::weak_ptr<OGQSettingsDelegate> delegate) = 0;
    virtual std::shared_ptr<OGQSettingsData> settingsData() const = 0;
    virtual void setSettingsData(std::weak_ptr<OGQSettingsData> data) = 0;
    // The view over which the menu shows passing messages.
    virtual std::shared_ptr<ui::View> settingsView() const = 0;
    virtual void setSettingsView(std::weak_ptr<ui::View> view) = 0;
    // Each time the menu view showing it is about to appear or to disappear.
    virtual void willAppear() {}
    virtual void willDisappear() {}
};

// A menu's hold on the view that shows it, the host's delegate and data and the view for passing messages: all
// weak, the panel owns them.
class OGQSettingsMenuCollectionBase : public OGQSettingsMenuCollectionProtocol {
public:
    std::shared_ptr<ui::CollectionView> currentlyAssociatedCollectionView() const override
    {
        return collectionView_.lock();
    }
    void setCurrentlyAssociatedCollectionView(std::weak_ptr<ui::CollectionView> view) override
    {
        collectionView_ = std::move(view);
    }
    std::shared_ptr<OGQSettingsDelegate> settingsDelegate() const override { return settingsDelegate_.lock(); }
    void setSettingsDelegate(std::weak_ptr<OGQSettingsDelegate> delegate) override
    {
        settingsDelegate_ = std::move(delegate);
    }
    std::shared_ptr<OGQSettingsData> settingsData() const override { return settingsData_.lock(); }
    void setSettingsData(std::weak_ptr<OGQSettingsData> data) override { settingsData_ = std::move(data); }
    std::shared_ptr<ui::View> settingsView() const override { return settingsView_.lock(); }
    void setSettingsView(std::weak_ptr<ui::View> view) override { settingsView_ = std::move(view); }

protected:
    // Handed on to rows that follow the data themselves.
    const std::weak_ptr<OGQSettingsData>& settingsDataReference() const { return settingsData_; }

private:
    std::weak_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<OGQSettingsData> settingsData_;
    std::weak_ptr<OGQSettingsDelegate> settingsDelegate_;
    std::weak_ptr<ui::View> settingsView_;
};

// Every settings row and section header names the reuse identifier it is registered under with a static
// `identifier()`; this base says so in the type.
class OGQSettingsMenuCellProtocol {
public:
    virtual ~OGQSettingsMenuCellProtocol() = default;
};
