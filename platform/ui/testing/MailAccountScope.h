#pragma once

#include "platform/ui/system/MailComposeViewController.h"

namespace ui::testing {

// For a test's lifetime: the device has a mail account, so `MailComposeViewController::canSendMail` is true;
// the machine's answer comes back when the scope ends.
class MailAccountScope {
public:
    MailAccountScope();
    ~MailAccountScope();
    MailAccountScope(const MailAccountScope&) = delete;
    MailAccountScope& operator=(const MailAccountScope&) = delete;
};

} // namespace ui::testing
