#pragma once

#include "platform/ui/kernel/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class MailComposeViewController;

// How a composer ended (MFMailComposeResult, with the platform's values).
enum class MailComposeResult : int { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };
// How the message body is to be read.
enum class MailBodyFormat { PlainText, HTML };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MailComposeViewController&, MailComposeResult) {}
};

// Whether the device has a mail account to send from. This machine has none; a test installs an answer with
// ui::testing::MailAccountScope.
class MailAccountProvider {
public:
    virtual ~MailAccountProvider() = default;
    virtual bool canSendMail() const = 0;
};

// The mail composer: `canSendMail` asks the installed account provider, and nothing is ever sent.
class MailComposeViewController : public ViewController {
public:
    static std::shared_ptr<MailComposeViewController> create();
    const char* className() const override { return "MailComposeViewController"; }

    static bool canSendMail();
    // Installs who answers `canSendMail`; nullptr puts back the machine's answer (no account).
    static void setMailAccountProvider(std::shared_ptr<const MailAccountProvider> provider);

    const std::vector<std::string>& toRecipients() const { return toRecipients_; }
    void setToRecipients(std::vector<std::string> recipients) { toRecipients_ = std::move(recipients); }
    const std::string& subject() const { return subject_; }
    void setSubject(std::string subject) { subject_ = std::move(subject); }
    const std::string& messageBody() const { return messageBody_; }
    MailBodyFormat messageBodyFormat() const { return messageBodyFormat_; }
    void setMessageBody(std::string body, MailBodyFormat format)
    {
        messageBody_ = std::move(body);
        messageBodyFormat_ = format;
    }
    const Color& barTintColor() const { return barTint_; }
    void setBarTintColor(const Color& color) { barTint_ = color; }

    std::shared_ptr<MailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> d) { delegate_ = std::move(d); }

    // The user ended the composer: tells the delegate.
    void finishWithResult(MailComposeResult result);

protected:
    friend class ViewController;
    MailComposeViewController() = default;

private:
    std::vector<std::string> toRecipients_;
    std::string subject_;
    std::string messageBody_;
    MailBodyFormat messageBodyFormat_ = MailBodyFormat::PlainText;
    Color barTint_;
    std::weak_ptr<MailComposeViewControllerDelegate> delegate_;
};

} // namespace ui
