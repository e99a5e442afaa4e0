#pragma once

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaSelection.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class Label;
} // namespace ui

// What a browser page lists: its target folder, here a library.
class VoruzaAssetDataSource {
public:
    virtual ~VoruzaAssetDataSource() = default;
    const std::shared_ptr<VoruzaAssetLibrary>& targetFolder() const { return targetFolder_; }
    void setTargetFolder(std::shared_ptr<VoruzaAssetLibrary> folder) { targetFolder_ = std::move(folder); }
    std::shared_ptr<VoruzaAssetDataSourceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaAssetDataSourceDelegate> delegate) { delegate_ = std::move(delegate); }

private:
    std::shared_ptr<VoruzaAssetLibrary> targetFolder_;
    std::weak_ptr<VoruzaAssetDataSourceDelegate> delegate_;
};

// The list the one-up viewer pages through.
class VoruzaAssetBrowserDesignLibraryDataSource {
public:
    using Items = std::vector<std::shared_ptr<VoruzaAssetLibraryItem>>;
    const Items& arraySource() const { return arraySource_; }
    void setArraySource(Items items) { arraySource_ = std::move(items); }

private:
    Items arraySource_;
};

// The base of every browser page.
class VoruzaAssetBrowserViewController : public ui::ViewController {
public:
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation)
    {
        navigation_ = std::move(navigation);
    }
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return browserDelegate_.lock();
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate)
    {
        browserDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaAssetDataSource>& dataSource() const { return dataSource_; }
    void setDataSource(std::shared_ptr<VoruzaAssetDataSource> source) { dataSource_ = std::move(source); }

private:
    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> browserDelegate_;
    std::shared_ptr<VoruzaAssetDataSource> dataSource_;
};

// A grid cell of a title under a thumbnail.
class VoruzaDesignLibraryImageCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ImageCollectionCell";
    static std::shared_ptr<VoruzaDesignLibraryImageCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryImageCollectionCell"; }
    void layoutSubviews() override;
    void prepareForReuse() override;
    void setTitle(const std::string& title);
    std::string title() const;
    // Centred when smaller than the thumbnail view both ways, else filling it.
    void setImage(const cg::Image& image);
    cg::Image image() const;
    void setImageAlpha(double alpha);

    std::shared_ptr<ui::ImageView> thumbnailView;
    std::shared_ptr<ui::Label> titleLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryImageCollectionCell() = default;
};

// The grid's only cell of an empty library: a sign and a text, which say "offline" while offline.
class VoruzaDesignLibraryEmptyCollectionCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "EmptyCollectionCell";
    static std::shared_ptr<VoruzaDesignLibraryEmptyCollectionCell> create();
    const char* className() const override { return "VoruzaDesignLibraryEmptyCollectionCell"; }
    void layoutSubviews() override;
    void refreshMessage();
    static bool isOnline();

    std::shared_ptr<ui::ImageView> iconView;
    std::shared_ptr<ui::Label> messageLabel;

protected:
    friend class ui::View;
    VoruzaDesignLibraryEmptyCollectionCell() = default;
};

// The one-up viewer: one item large with its name; swipes page left and right through the list.
class VoruzaCommonAssetOneUpViewController : public VoruzaAssetBrowserViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaCommonAssetOneUpViewControllerStoryboardID";
    static std::shared_ptr<VoruzaCommonAssetOneUpViewController> create();
    static void registerScene();
    void setShowInfoButton(bool show) { showInfoButton_ = show; }
    void setShowMultiSelect(bool show) { showMultiSelect_ = show; }
    void setOneUpDataSource(std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource> source);
    const std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource>& oneUpDataSource() const { return source_; }
    long startingIndex() const { return startingIndex_; }
    void setStartingIndex(long index) { startingIndex_ = index; }
    long currentIndex() const { return current_; }
    void showNext();
    void showPrevious();
    std::string shownName() const;

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void show(long index);
    std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource> source_;
    long startingIndex_ = 0, current_ = 0;
    bool showInfoButton_ = true, showMultiSelect_ = true;
    std::shared_ptr<ui::ImageView> picture_;
    std::shared_ptr<ui::View> swatch_;
    std::shared_ptr<ui::Label> name_;
};
