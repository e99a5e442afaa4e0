/*
 * Answers whether mail can be sent from a process-wide flag, false until setCanSendMailForTesting
 * changes it, and passes the result of composing to the delegate when there is one.
 */
#include "platform/ui/MailComposeViewController.h"

#include <atomic>

namespace ui {

namespace {
std::atomic<bool> gCanSendMail{false};
}

std::shared_ptr<MailComposeViewController> MailComposeViewController::create()
{
    return make<MailComposeViewController>();
}

bool MailComposeViewController::canSendMail()
{
    return gCanSendMail.load();
}

void MailComposeViewController::setCanSendMailForTesting(bool can)
{
    gCanSendMail.store(can);
}

void MailComposeViewController::finishWithResult(MailComposeResult result)
{
    if (auto d = mailComposeDelegate())
        d->mailComposeControllerDidFinishWithResult(*this, result);
}

} // namespace ui
