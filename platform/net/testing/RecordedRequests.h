#pragma once

#include <gtest/gtest.h>

#include <vector>

// Checked reads of what a loopback server (or a double) recorded: where nothing was, the case fails and reads an
// empty record, so the test program runs on rather than ending on an empty list.
namespace ns::testing {

template <class Record> Record firstOf(const std::vector<Record>& records)
{
    if (records.empty()) {
        ADD_FAILURE() << "nothing was recorded";
        return Record{};
    }
    return records.front();
}

template <class Record> Record lastOf(const std::vector<Record>& records)
{
    if (records.empty()) {
        ADD_FAILURE() << "nothing was recorded";
        return Record{};
    }
    return records.back();
}

// The server's last request, from its lastRequest() (none when none came).
template <class Server> auto lastRequestOf(const Server& server)
{
    auto last = server.lastRequest();
    if (!last)
        ADD_FAILURE() << "no request reached the server";
    return last.value_or(typename decltype(last)::value_type{});
}

} // namespace ns::testing
