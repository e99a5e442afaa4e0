/*
 * Implements the factories of the plain rows: each makes a fresh shared row and moves its
 * arguments in, checking nothing, so a null model is stored as null. Fields that a factory does
 * not take keep their defaults until the caller sets them. The account row differs, having a
 * setter that also derives a value from its account.
 */
#include "publish/kit/items/GXHolderTableItems.h"

namespace {

// The four title factories differ only in the two flags given here: plain is false and false,
// indent sets the first, divider the second, and the last factory sets both.
std::shared_ptr<GXAdvancedSearchTableTitleItem> titleItem(std::string text, bool indent, GXSearchTitleHalfPadding half,
                                                          bool div)
{
    auto item = std::make_shared<GXAdvancedSearchTableTitleItem>();
    item->text = std::move(text);
    item->indentNeeded = indent;
    item->halfPadding = half == GXSearchTitleHalfPadding::Yes;
    item->divShown = div;
    return item;
}

} // namespace

std::shared_ptr<GXAdvancedSearchTableTitleItem>
GXAdvancedSearchTableTitleItem::itemWithText(std::string text, GXSearchTitleHalfPadding half)
{
    return titleItem(std::move(text), false, half, false);
}

std::shared_ptr<GXAdvancedSearchTableTitleItem>
GXAdvancedSearchTableTitleItem::itemWithIndentAndText(std::string text, GXSearchTitleHalfPadding half)
{
    return titleItem(std::move(text), true, half, false);
}

std::shared_ptr<GXAdvancedSearchTableTitleItem>
GXAdvancedSearchTableTitleItem::itemWithDivAndText(std::string text, GXSearchTitleHalfPadding half)
{
    return titleItem(std::move(text), false, half, true);
}

std::shared_ptr<GXAdvancedSearchTableTitleItem>
GXAdvancedSearchTableTitleItem::itemWithDivAndIndentAndText(std::string text, GXSearchTitleHalfPadding half)
{
    return titleItem(std::move(text), true, half, true);
}

// Left and right have the same types, so swapped groups compile and would show under the wrong
// side.
std::shared_ptr<GXStatTableItem> GXStatTableItem::itemWithLeftStat(std::string leftStatName, ns::Value leftStatValue,
                                                                   cg::Image leftStatIcon, std::string rightStatName,
                                                                   ns::Value rightStatValue, cg::Image rightStatIcon)
{
    auto item = std::make_shared<GXStatTableItem>();
    item->leftStatName = std::move(leftStatName);
    item->leftStatValue = std::move(leftStatValue);
    item->leftStatIcon = std::move(leftStatIcon);
    item->rightStatName = std::move(rightStatName);
    item->rightStatValue = std::move(rightStatValue);
    item->rightStatIcon = std::move(rightStatIcon);
    return item;
}

std::shared_ptr<GXUserAutocompleteTableItem>
GXUserAutocompleteTableItem::itemWithUser(std::shared_ptr<VoruzaPublishUser> user)
{
    auto item = std::make_shared<GXUserAutocompleteTableItem>();
    item->user = std::move(user);
    return item;
}

std::shared_ptr<GXTableTextFieldItem> GXTableTextFieldItem::itemWithText(std::string text)
{
    auto item = std::make_shared<GXTableTextFieldItem>();
    item->text = std::move(text);
    return item;
}

// Builds on the one-argument overload, which leaves the placeholder none; an empty placeholder
// given here is present but empty.
std::shared_ptr<GXTableTextFieldItem> GXTableTextFieldItem::itemWithText(std::string text, std::string placeholder)
{
    auto item = itemWithText(std::move(text));
    item->placeholder = std::move(placeholder);
    return item;
}

std::shared_ptr<GXWIPTagItem> GXWIPTagItem::itemWithText(std::string text)
{
    auto item = std::make_shared<GXWIPTagItem>();
    item->text = std::move(text);
    return item;
}

std::shared_ptr<GXNotificationTableItem>
GXNotificationTableItem::itemWithNotification(std::shared_ptr<VoruzaPublishNotification> notification)
{
    auto item = std::make_shared<GXNotificationTableItem>();
    item->notification = std::move(notification);
    return item;
}

// The row starts unselected, whatever the thread's state.
std::shared_ptr<GXThreadTableItem> GXThreadTableItem::itemWithThread(std::shared_ptr<VoruzaPublishThread> thread)
{
    auto item = std::make_shared<GXThreadTableItem>();
    item->thread = std::move(thread);
    return item;
}

// Does not look at the thread, so threadMultipleRecipient stays false until the caller sets it.
std::shared_ptr<GXMessageTableItem> GXMessageTableItem::itemWithMessage(std::shared_ptr<VoruzaPublishMessage> message)
{
    auto item = std::make_shared<GXMessageTableItem>();
    item->message = std::move(message);
    return item;
}

void GXSharingAccountTableItem::setAccount(std::shared_ptr<const ui::Account> account)
{
    account_ = std::move(account);
    // Reads account_ because the parameter has been moved from. Both tests are needed, as an
    // account may lack a type; in either case the earlier identifier remains, so after a null
    // account account() is null while accountTypeIdentifier may still hold the last type.
    if (account_ && account_->accountType())
        accountTypeIdentifier = account_->accountType()->identifier();
}
