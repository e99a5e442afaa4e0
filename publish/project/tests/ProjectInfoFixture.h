#pragma once

// The project info form as the facade or the module list shows it, over the loopback network, with the touch
// driver on the manual clock; its pickers pushed over it.
#include "ProjectEditorFixture.h"

#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableView.h"
#include "publish/kit/GXTextView.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/project/VoruzaPublishLicenseViewController.h"
#include "publish/project/VoruzaPublishProjectCreativeFieldViewController.h"
#include "publish/project/VoruzaPublishProjectInfoViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace info_testing {

class ProjectInfoTest : public project_testing::ProjectEditorTest {
protected:
    void SetUp() override
    {
        ProjectEditorTest::SetUp();
        VoruzaPublishRegisterProjectInfoScreen();
    }
    // A request with one page and a 4:3 cover, filled by the caller, opened on the form alone (root, Close).
    static std::shared_ptr<VoruzaPublishProjectSpecs> request()
    {
        auto specs = VoruzaPublishProjectSpecs::create();
        specs->setImages(std::vector<cg::Image>{project_testing::markedPage(64, 48)});
        specs->setCoverImage(project_testing::markedPage(400, 300));
        specs->setEditingOptions(VoruzaPublishProjectEditingOptionInfo);
        return specs;
    }
    std::shared_ptr<VoruzaPublishProjectInfoViewController>
    openForm(const std::shared_ptr<VoruzaPublishProjectSpecs>& specs)
    {
        VoruzaPublish::sharedInstance().continueShowingProjectEditorWithSpecs(specs, presenter, host);
        scope.advance(1);
        return form();
    }
    std::shared_ptr<ui::NavigationController> navigation() const
    {
        return std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    }
    // The form wherever it is in the publish stack.
    std::shared_ptr<VoruzaPublishProjectInfoViewController> form() const
    {
        auto stack = navigation();
        if (!stack)
            return nullptr;
        for (const auto& screen : stack->viewControllers())
            if (auto found = std::dynamic_pointer_cast<VoruzaPublishProjectInfoViewController>(screen))
                return found;
        return nullptr;
    }
    template <class T> std::shared_ptr<T> top() const
    {
        auto stack = navigation();
        return stack ? std::dynamic_pointer_cast<T>(stack->topViewController()) : nullptr;
    }
    // An alert the form shows.
    std::shared_ptr<ui::AlertController> alert() const
    {
        for (ui::ViewController* at = presenter.get(); at; at = at->presentedViewController().get())
            if (auto shown = std::dynamic_pointer_cast<ui::AlertController>(at->presentedViewController()))
                return shown;
        return nullptr;
    }
    // Types at the end, as the keyboard or a paste would; true when the field took it.
    static bool type(ui::TextField& field, const std::string& start, const std::string& typed)
    {
        field.setText(start);
        field.insertText(typed);
        return field.text() == start + typed;
    }
    static bool type(ui::TextView& view, const std::string& start, const std::string& typed)
    {
        view.setText(start);
        view.setSelectedRange({cg::AttributedString(start).length(), 0});
        view.insertText(typed);
        return view.text() == start + typed;
    }
    // Fills the four judged fields as a person would (the creative fields as the picker reports them).
    static void fill(VoruzaPublishProjectInfoViewController& form, const std::string& title,
                     const std::string& description, const std::vector<std::string>& fields, const std::string& tags)
    {
        form.titleField()->setText("");
        form.titleField()->insertText(title);
        form.descriptionView()->setText("");
        form.descriptionView()->insertText(description);
        VoruzaPublishCreativeFieldRows rows;
        long id = 1;
        for (const std::string& name : fields)
            rows.push_back(GXSearchParameterTableItem::itemWithValue(name, ns::Value(id++)));
        form.creativeFieldsChosen(rows);
        form.tagsField()->setText("");
        form.tagsField()->insertText(tags);
    }
    // Every visible window (alerts too) as drawn, into $PELLOC_TEST_PNG_DIR, after the animations end.
    void picture(const std::string& name)
    {
        scope.advance(0.5);
        std::string file = name;
        for (char& c : file)
            if (c == ' ' || c == ',')
                c = '_';
        png(file);
    }
    // The visible rows' texts with a "✓" after a checked one, section by section.
    static std::vector<std::string> checkedTexts(ui::TableView& table)
    {
        std::vector<std::string> out;
        table.layoutIfNeeded();
        for (const auto& cell : table.visibleCells())
            if (cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark)
                out.push_back(cell->textLabel()->text());
        return out;
    }
};

} // namespace info_testing
