#pragma once

#include "color/model/VoruzaColor.h"
#include "color/ui/VoruzaColorPickerColorDesigning.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace colorui::testing {

// Logs what a picker tells the designer, with the colour's hex.
class RecordingDesigner : public VoruzaColorDesignerDelegate {
public:
    void designerColorChanged(const std::shared_ptr<VoruzaColor>& color) override
    {
        note("changed", color);
        if (onChanged) {
            onChanged();
        }
    }
    void designerColorSet(const std::shared_ptr<VoruzaColor>& color) override { note("set", color); }
    void designerClearColorHistory() override { log.push_back("clear"); }
    void colorChosen() override { log.push_back("chosen"); }
    bool implementsDesignerSaveSwatch() const override { return true; }
    void designerSaveSwatch(const std::shared_ptr<VoruzaColor>& color) override { note("save", color); }

    std::vector<std::string> log;
    std::shared_ptr<VoruzaColor> last;
    // Runs as each change is told, to see what the picker shows at that moment.
    std::function<void()> onChanged;

private:
    void note(const char* what, const std::shared_ptr<VoruzaColor>& color)
    {
        log.push_back(what);
        last = color;
    }
};

} // namespace colorui::testing
