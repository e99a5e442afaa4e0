/*
 * Creates the composer, passes its result to the delegate, and answers whether mail can be sent
 * from one process-wide provider kept under a mutex.
 */
#include "platform/ui/system/MailComposeViewController.h"

#include <mutex>

namespace ui {

namespace {
std::mutex gAccountsMutex; // guards gAccounts
std::shared_ptr<const MailAccountProvider> gAccounts;
} // namespace

std::shared_ptr<MailComposeViewController> MailComposeViewController::create()
{
    return make<MailComposeViewController>();
}

bool MailComposeViewController::canSendMail()
{
    std::shared_ptr<const MailAccountProvider> accounts;
    {
        // Held only for the copy: the provider is asked outside the lock, and the copy keeps it
        // alive if another is installed meanwhile.
        std::lock_guard lock(gAccountsMutex);
        accounts = gAccounts;
    }
    return accounts && accounts->canSendMail();
}

void MailComposeViewController::setMailAccountProvider(std::shared_ptr<const MailAccountProvider> provider)
{
    std::lock_guard lock(gAccountsMutex);
    gAccounts = std::move(provider);
}

void MailComposeViewController::finishWithResult(MailComposeResult result)
{
    if (auto d = mailComposeDelegate())
        d->mailComposeControllerDidFinishWithResult(*this, result);
}

} // namespace ui
