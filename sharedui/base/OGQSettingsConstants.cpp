/*
 * Supplies the colours and alert-button texts of the settings screens. The texts are keyed
 * strings, looked up in the library's bundle on each call.
 */
#include "sharedui/base/OGQSettingsConstants.h"

#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"

cg::Color OGQSettingsConstants::backgroundColor()
{
    return {1, 1, 1, 1};
}

cg::Color OGQSettingsConstants::textColor()
{
    return OGQUIColorWithHexGray(103, 1);
}

cg::Color OGQSettingsConstants::textColorLight()
{
    return OGQUIColorWithHexGray(153, 1);
}

std::string OGQSettingsConstants::alertPresenterOkButton()
{
    // Without a table entry for the key, the result is the part after the "=", here "OK". The
    // other button texts work the same way.
    return OGQLocalizeZString("$$$/OGQSettings/AlertDialog/OK=OK");
}

std::string OGQSettingsConstants::alertPresenterCancelButton()
{
    return OGQLocalizeZString("$$$/OGQSettings/AlertDialog/Cancel=Cancel");
}

std::string OGQSettingsConstants::alertPresenterYesButton()
{
    return OGQLocalizeZString("$$$/OGQSettings/AlertDialog/Yes=Yes");
}

std::string OGQSettingsConstants::alertPresenterNoButton()
{
    return OGQLocalizeZString("$$$/OGQSettings/AlertDialog/No=No");
}
