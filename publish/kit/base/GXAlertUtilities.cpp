#include "publish/kit/base/GXAlertUtilities.h"

#include "platform/ui/controls/TextField.h"

#include <map>

namespace {

// The handlers, keyed by the field itself. An entry lives exactly as long as its field: the field's own
// editing action holds the registration that removes it, so neither a reused address nor a dead capture
// can answer for another field. Main thread only, like the fields.
std::map<const ui::TextField*, GXAlertUtilities::TextDidChangeHandler>& handlers()
{
    static std::map<const ui::TextField*, GXAlertUtilities::TextDidChangeHandler> table;
    return table;
}

class Registration {
public:
    explicit Registration(const ui::TextField* field) : field_(field) {}
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { handlers().erase(field_); }

private:
    const ui::TextField* field_;
};

} // namespace

std::shared_ptr<ui::AlertController>
GXAlertUtilities::okButtonAlertControllerWithTitle(const std::string& title, const std::string& message,
                                                   ui::AlertControllerStyle preferredStyle)
{
    return okButtonAlertControllerWithTitle(title, message, std::nullopt, preferredStyle);
}

std::shared_ptr<ui::AlertController>
GXAlertUtilities::okButtonAlertControllerWithTitle(const std::string& title, const std::string& message,
                                                   const std::optional<std::string>& cancelButtonTitle,
                                                   ui::AlertControllerStyle preferredStyle)
{
    auto alert = ui::AlertController::create(title, message, preferredStyle);
    // "OK" is the same in every language.
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Default));
    if (cancelButtonTitle) {
        alert->addAction(ui::AlertAction::create(*cancelButtonTitle, ui::AlertActionStyle::Cancel));
    }
    return alert;
}

void GXAlertUtilities::addTextDidChangeCompletion(TextDidChangeHandler handler, ui::AlertController& alert)
{
    addTextFieldWithConfigurationHandler(nullptr, std::move(handler), alert);
}

void GXAlertUtilities::addTextFieldWithConfigurationHandler(const std::function<void(ui::TextField&)>& configuration,
                                                            TextDidChangeHandler handler, ui::AlertController& alert)
{
    alert.addTextFieldWithConfigurationHandler([&configuration, &handler](ui::TextField& field) {
        if (configuration) {
            configuration(field);
        }
        registerTextField(field, std::move(handler));
    });
}

void GXAlertUtilities::registerTextField(ui::TextField& field, TextDidChangeHandler handler)
{
    const bool known = handlers().count(&field) != 0;
    handlers()[&field] = std::move(handler);
    if (known) {
        return; // the field's action is in place; only its handler changes
    }
    auto registration = std::make_shared<Registration>(&field);
    std::weak_ptr<ui::TextField> weak = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
    field.addTarget(ns::Selector(&typeid(GXAlertUtilities), "textFieldDidChange",
                                 [weak, registration] {
                                     if (auto f = weak.lock()) {
                                         GXAlertUtilities::textFieldDidChange(*f);
                                     }
                                 }),
                    ui::ControlEventEditingChanged);
}

void GXAlertUtilities::textFieldDidChange(ui::TextField& field)
{
    auto it = handlers().find(&field);
    if (it == handlers().end() || !it->second) {
        return;
    }
    // A copy: the handler may register the field again.
    auto handler = it->second;
    handler(field);
}

bool GXAlertUtilities::hasHandlerForTextField(const ui::TextField& field)
{
    return handlers().count(&field) != 0;
}
