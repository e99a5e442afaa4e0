#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/system/Accounts.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXTableItem.h"
#include "publish/people/VoruzaPublishNotification.h"
#include "publish/people/VoruzaPublishThread.h"

#include <memory>
#include <optional>
#include <string>

// The plain rows of the kit's network screens: each holds what its row shows. Their factories always make their
// own class.

// Whether an advanced-search title is indented, uses half padding, or shows a divider.
enum class GXSearchTitleHalfPadding { No, Yes };

// A title row of an advanced-search form.
class GXAdvancedSearchTableTitleItem : public GXTableItem {
public:
    static std::shared_ptr<GXAdvancedSearchTableTitleItem>
    itemWithText(std::string text, GXSearchTitleHalfPadding halfPadding = GXSearchTitleHalfPadding::No);
    static std::shared_ptr<GXAdvancedSearchTableTitleItem>
    itemWithIndentAndText(std::string text, GXSearchTitleHalfPadding halfPadding = GXSearchTitleHalfPadding::No);
    static std::shared_ptr<GXAdvancedSearchTableTitleItem>
    itemWithDivAndText(std::string text, GXSearchTitleHalfPadding halfPadding = GXSearchTitleHalfPadding::No);
    static std::shared_ptr<GXAdvancedSearchTableTitleItem>
    itemWithDivAndIndentAndText(std::string text, GXSearchTitleHalfPadding halfPadding);

    std::optional<std::string> text;
    bool indentNeeded = false;
    [[nodiscard]] bool isIndentNeeded() const { return indentNeeded; }
    bool halfPadding = false;
    bool divShown = false;
    [[nodiscard]] bool isDivShown() const { return divShown; }
};

// Two named counters with their icons, side by side.
class GXStatTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXStatTableItem> itemWithLeftStat(std::string leftStatName, ns::Value leftStatValue,
                                                             cg::Image leftStatIcon, std::string rightStatName,
                                                             ns::Value rightStatValue, cg::Image rightStatIcon);

    std::optional<std::string> leftStatName;
    ns::Value leftStatValue;
    cg::Image leftStatIcon;
    std::optional<std::string> rightStatName;
    ns::Value rightStatValue;
    cg::Image rightStatIcon;
};

// One person of an autocomplete list; the caller sets the text shown.
class GXUserAutocompleteTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXUserAutocompleteTableItem> itemWithUser(std::shared_ptr<VoruzaPublishUser> user);

    std::shared_ptr<VoruzaPublishUser> user;
    std::optional<std::string> autocompleteText;
};

// A text with a local (a file name) or a remote image.
class GXTableImageItem : public GXTableItem {
public:
    std::optional<std::string> text;
    std::optional<std::string> imageFilename;
    std::optional<ns::URL> imageURL;
};

// An editable text field row.
class GXTableTextFieldItem : public GXTableItem {
public:
    static std::shared_ptr<GXTableTextFieldItem> itemWithText(std::string text);
    static std::shared_ptr<GXTableTextFieldItem> itemWithText(std::string text, std::string placeholder);

    std::optional<std::string> text;
    std::optional<std::string> placeholder;
};

// One tag of a work in progress.
class GXWIPTagItem : public GXTableItem {
public:
    static std::shared_ptr<GXWIPTagItem> itemWithText(std::string text);
    std::optional<std::string> text;
};

class GXNotificationTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXNotificationTableItem>
    itemWithNotification(std::shared_ptr<VoruzaPublishNotification> notification);
    std::shared_ptr<VoruzaPublishNotification> notification;
};

// One inbox thread.
class GXThreadTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXThreadTableItem> itemWithThread(std::shared_ptr<VoruzaPublishThread> thread);
    std::shared_ptr<VoruzaPublishThread> thread;
    bool selected = false;
    [[nodiscard]] bool isSelected() const { return selected; }
};

// One message of a thread.
class GXMessageTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXMessageTableItem> itemWithMessage(std::shared_ptr<VoruzaPublishMessage> message);
    std::shared_ptr<VoruzaPublishMessage> message;
    // The message's thread has several recipients.
    bool threadMultipleRecipient = false;
    [[nodiscard]] bool isThreadMultipleRecipient() const { return threadMultipleRecipient; }
};

// One account of the system's store.
class GXSharingAccountTableItem : public GXTableItem {
public:
    [[nodiscard]] const std::shared_ptr<const ui::Account>& account() const { return account_; }
    // Also takes the account's type identifier; none keeps the identifier it had.
    void setAccount(std::shared_ptr<const ui::Account> account);
    std::optional<std::string> accountTypeIdentifier;

private:
    std::shared_ptr<const ui::Account> account_;
};
