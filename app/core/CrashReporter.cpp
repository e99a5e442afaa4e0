/*
 * Starts and steers the crash-reporting kit and keeps a small text log for it to collect. The
 * start parameters are remembered so that a later opt-in can start the kit; the opt-in itself
 * lives in the analytics client's privacy status. Messages are appended to the log file, and the
 * delegate hands the text over and empties the file. One mutex covers each read and write, and new
 * text is made valid UTF-8 and capped in size before it is written.
 */
#include "app/core/CrashReporter.h"

#include "analytics/RVQMobile.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/StringEncoding.h"

#include <cmath>
#include <ctime>
#include <mutex>

struct CrashReporter::State {
    std::optional<std::string> identifier;
    bool sendUserEmail = false;
    std::optional<std::string> userEmail;
    // Never goes back to false: opting out after a start only sets the kit's status to disabled,
    // and opting in again sets it back to sending.
    bool started = false;
    std::shared_ptr<CrashReporterDelegate> delegate;
};

CrashReporter::CrashReporter() : state_(std::make_unique<State>()) {}

CrashReporter::~CrashReporter() = default;

ns::SharedSlot<CrashReporter>& CrashReporter::sharedSlot()
{
    // Allocated once and never deleted, so the slot still exists while other static objects are
    // destroyed at exit.
    static auto* slot = new ns::SharedSlot<CrashReporter>();
    return *slot;
}

CrashReporter::State& CrashReporter::state()
{
    return *sharedSlot().get([] { return std::shared_ptr<CrashReporter>(new CrashReporter()); })->state_;
}

namespace {

// The log is read and emptied from the kit's thread while the main thread appends to it.
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

// The date as the platform describes it without a locale: "2001-01-01 00:00:00 +0000".
std::string dateDescription(ns::Date date)
{
    // Rounding down rather than towards zero keeps times before 1970 in the right second: -0.5
    // becomes -1, which is 23:59:59.
    std::time_t t = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

// Invalid bytes become U+FFFD: one bad message must not make the whole log unreadable.
std::string validUTF8(const std::string& text)
{
    if (ns::isValidUTF8(text))
        return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length, 0 for a byte that cannot start a character. On failure
        // one byte is replaced and the scan moves on by one, so a cut-off E2 82 at the end of the
        // text becomes two U+FFFD, while valid characters around bad bytes are kept.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len && i + len <= text.size() && ns::isValidUTF8(std::string_view(text).substr(i, len))) {
            out.append(text, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Drops whole entries from the front until the text fits; a single entry too long is cut at a
// character boundary.
std::string capped(std::string text)
{
    const std::size_t cap = CrashReporter::kMaxExtraLogBytes;
    if (text.size() <= cap)
        return text;
    // With a cap of 10 and 15 bytes of text the search starts at index 4: a line feed there leaves
    // bytes 5 to 14, exactly 10, and a later one leaves fewer.
    std::size_t lf = text.find('\n', text.size() - cap - 1);
    if (lf != std::string::npos)
        return text.substr(lf + 1);
    // Here the last entry alone is over the cap, so the older ones go and its beginning is kept.
    // What remains is still longer than the cap, so text[cut] exists.
    std::size_t last = text.rfind('\n');
    if (last != std::string::npos)
        text.erase(0, last + 1);
    std::size_t cut = cap;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    return text;
}

// The caller holds logMutex(), here and in writeLocked; the mutex is not recursive, so neither may
// lock it again. A missing file and invalid UTF-8 both read as empty.
std::string readLocked()
{
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(CrashReporter::extraLogFilePath());
    if (!bytes)
        return {};
    std::string text = bytes->toString();
    return ns::isValidUTF8(text) ? text : std::string();
}

void writeLocked(const std::string& text)
{
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager()->writeString(text, CrashReporter::extraLogFilePath(), true, &error))
        ns::logDebug("Extra crash log not written: " + (error ? error->localizedDescription() : std::string()));
}

} // namespace

// The parameters are stored even when the user has not opted in; a later setOptIn(true) finds the
// identifier and starts the kit with them.
void CrashReporter::startCrashReporter(const std::string& identifier, bool isSendUserEmail,
                                       const std::optional<std::string>& userEmail)
{
    auto& s = state();
    s.identifier = identifier;
    s.sendUserEmail = isSendUserEmail;
    s.userEmail = userEmail;
    if (optIn())
        startCrashReporterNow();
}

void CrashReporter::setOptIn(bool optIn)
{
    // Analytics and crash reporting share the analytics client's privacy status as their one switch.
    RVQMobile::setPrivacyStatus(optIn ? RVQMobilePrivacyStatusOptIn : RVQMobilePrivacyStatusOptOut);
    auto& s = state();
    if (optIn) {
        if (s.started)
            CrashReporterKit::sharedManager()->setCrashManagerStatus(CrashManagerStatusAutoSend);
        else if (s.identifier)
            startCrashReporterNow();
    } else if (s.started) {
        CrashReporterKit::sharedManager()->setCrashManagerStatus(CrashManagerStatusDisabled);
    }
}

bool CrashReporter::optIn()
{
    return RVQMobile::privacyStatus() == RVQMobilePrivacyStatusOptIn;
}

void CrashReporter::startCrashReporterNow()
{
    auto& s = state();
    if (s.started)
        return;
    if (!s.delegate)
        s.delegate = std::make_shared<CrashReporterDelegate>();
    auto kit = CrashReporterKit::sharedManager();
    kit->configureWithIdentifier(s.identifier.value_or(""), s.delegate);
    if (s.sendUserEmail)
        kit->setUserEmail(s.userEmail.value_or(kSignedOutUserEmail));
    kit->setCrashManagerStatus(CrashManagerStatusAutoSend);
    kit->startManager();
    s.started = true;
}

void CrashReporter::logAdditionalCrashInfo(const std::string& message)
{
    std::string entry = dateDescription(ns::Date::now()) + ": " + validUTF8(message);
    std::lock_guard lock(logMutex());
    std::string text = readLocked();
    if (!text.empty())
        text += '\n';
    text += entry;
    writeLocked(capped(std::move(text)));
}

std::string CrashReporter::extraLogFilePath()
{
    auto fm = ns::FileManager::defaultManager();
    std::string dir = ns::path::appendingComponent(fm->documentsDirectory(), "CrashReporter");
    // A folder that cannot be made shows in the failure of whatever writes or reads the file.
    (void)fm->createDirectoryAtPath(dir, true);
    return ns::path::appendingComponent(dir, "ExtraCrashLog.txt");
}

std::string CrashReporter::readExtraLogFile()
{
    std::lock_guard lock(logMutex());
    return readLocked();
}

void CrashReporter::writeExtraLogFile(const std::string& text)
{
    std::lock_guard lock(logMutex());
    // The repair comes before the cap: a bad byte grows to three, and the cut in capped() relies
    // on valid UTF-8.
    writeLocked(capped(validUTF8(text)));
}

// Reading and emptying under one lock means that a message logged in between is not wiped unread.
// Text that is not valid UTF-8 is cleared from the file too, but returned as an empty string.
std::string CrashReporter::takeExtraLogFile()
{
    std::lock_guard lock(logMutex());
    auto fm = ns::FileManager::defaultManager();
    auto bytes = fm->contentsAtPath(extraLogFilePath());
    std::string text = bytes ? bytes->toString() : std::string();
    // An empty file is left alone, so a kit that asks often does not rewrite it each time.
    if (!bytes || !text.empty())
        writeLocked("");
    return ns::isValidUTF8(text) ? text : std::string();
}

std::optional<std::string> CrashReporterDelegate::applicationLogForCrashManager()
{
    std::string text = CrashReporter::takeExtraLogFile();
    if (text.empty())
        return std::nullopt;
    return text;
}
