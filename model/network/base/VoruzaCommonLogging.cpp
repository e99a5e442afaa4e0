#include "model/network/base/VoruzaCommonLogging.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"

namespace {

const char* prefixFor(std::int64_t level)
{
    switch (level) {
    case 2:
        return "FATAL: ";
    case 3:
        return "ERROR: ";
    case 4:
        return "WARNING: ";
    case 7:
        return "DEBUG: ";
    case 8:
        return "TRACE: ";
    default:
        return "";
    }
}

// The logger has already chosen what to write; the program's log only needs a severity that lets
// admitted lines through at its default threshold.
ns::LogLevel systemLevelFor(std::int64_t level)
{
    if (level <= 3)
        return ns::LogLevel::Error;
    if (level == 4)
        return ns::LogLevel::Warning;
    return ns::LogLevel::Info;
}

} // namespace

VoruzaCommonLogging::VoruzaCommonLogging() : level_(3) {}

std::shared_ptr<VoruzaCommonLogging> VoruzaCommonLogging::sharedLogger()
{
    static const auto logger = std::make_shared<VoruzaCommonLogging>();
    return logger;
}

void VoruzaCommonLogging::logLevel(std::int64_t level, const char* file, int line, std::string_view format,
                                   std::initializer_list<ns::FormatArg> args)
{
    if (!admits(level))
        return;
    // A format that does not fit its arguments is written as it stands rather than lost.
    auto message = ns::formatChecked(format, args);
    write(level, file, line, message ? *message : format);
}

void VoruzaCommonLogging::logLevel(std::int64_t level, const char* file, int line,
                                   const std::function<std::string()>& message)
{
    if (!admits(level) || !message)
        return;
    write(level, file, line, message());
}

void VoruzaCommonLogging::write(std::int64_t level, const char* file, int line, std::string_view message)
{
    std::string text = prefixFor(level);
    text += ns::path::lastComponent(file ? file : "");
    text += ':';
    text += std::to_string(line);
    text += ' ';
    text += message;
    ns::log(systemLevelFor(level), text);
}
