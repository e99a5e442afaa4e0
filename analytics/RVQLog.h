#pragma once

#include "platform/foundation/text/Format.h"

#include <initializer_list>
#include <string_view>

// The client's log functions. Each formats its message with the program's checked formatter and writes one line:
// errors and notes always, warnings and debug lines only while debug logging is on.
void RVQLogErrorFormat(std::string_view format, std::initializer_list<ns::FormatArg> args = {});
// What a normal start says about itself (a build without a configuration file, whose analytics stay off), at info
// level: no fault to report.
void RVQLogInfoFormat(std::string_view format, std::initializer_list<ns::FormatArg> args = {});
void RVQLogWarningFormat(std::string_view format, std::initializer_list<ns::FormatArg> args = {});
void RVQLogDebugFormat(std::string_view format, std::initializer_list<ns::FormatArg> args = {});

// The debug-logging switch the warning and debug lines follow; never stored, so off at each start.
bool RVQLogDebugLogging();
void RVQLogSetDebugLogging(bool enabled);
