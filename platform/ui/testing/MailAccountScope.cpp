/*
 * Installs a mail provider that always says mail can be sent, and replaces it with null when the
 * scope ends.
 */
#include "platform/ui/testing/MailAccountScope.h"

namespace ui::testing {

namespace {
class OneAccount final : public MailAccountProvider {
public:
    bool canSendMail() const override { return true; }
};
} // namespace

MailAccountScope::MailAccountScope()
{
    MailComposeViewController::setMailAccountProvider(std::make_shared<OneAccount>());
}

MailAccountScope::~MailAccountScope()
{
    MailComposeViewController::setMailAccountProvider(nullptr);
}

} // namespace ui::testing
