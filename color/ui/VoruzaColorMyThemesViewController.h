#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class VoruzaColor;

// What the my-themes list tells the panel's root.
class VoruzaColorMyThemesDelegate {
public:
    virtual ~VoruzaColorMyThemesDelegate() = default;
    virtual void editMyTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    // The title its library menu shows now.
    virtual void libraryChanged(const std::string& title) = 0;
    virtual void designerColorSet(const std::shared_ptr<VoruzaColor>& color) = 0;
    virtual void setColorTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    virtual void setColorSwatch(const std::shared_ptr<VoruzaColorSwatch>& swatch) = 0;
    virtual void colorChosen() = 0;
};

// The my-themes tab: the themes and swatches of the current design library. The panel's root makes it when
// it is made and sets it up with these members; its list comes with the theme lists.
class VoruzaColorMyThemesViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboardID = "myThemes";
    static std::shared_ptr<VoruzaColorMyThemesViewController> create();
    const char* className() const override { return "VoruzaColorMyThemesViewController"; }

    std::shared_ptr<VoruzaColorMyThemesDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorMyThemesDelegate> delegate) { delegate_ = std::move(delegate); }
    std::uint64_t colorPickerOptions() const { return colorPickerOptions_; }
    void setColorPickerOptions(std::uint64_t options) { colorPickerOptions_ = options; }
    std::uint64_t harmonyOptions() const { return harmonyOptions_; }
    void setHarmonyOptions(std::uint64_t options) { harmonyOptions_ = options; }

    void loadView() override;

protected:
    friend class ui::ViewController;
    VoruzaColorMyThemesViewController() = default;

private:
    std::weak_ptr<VoruzaColorMyThemesDelegate> delegate_;
    std::uint64_t colorPickerOptions_ = 0;
    std::uint64_t harmonyOptions_ = 0;
};
