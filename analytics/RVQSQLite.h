#pragma once

#include "platform/data/SQLiteStatement.h"

#include <memory>
#include <string>

// The pieces both of the client's SQLite stores (hits, timed actions) open and prepare with.

// Opens the file, creating it when missing, with extended result codes; nullptr (and the error
// "Analytics - Unable to open database (<path>)") when it cannot be opened.
sqlite3* RVQOpenDatabase(const std::string& path);
// The prepared statement, or nullptr after logging `failure`.
std::unique_ptr<ns::detail::SQLiteStatement> RVQPrepareStatement(sqlite3* db, const char* sql, const char* failure);
// Removes the file and its journals.
void RVQRemoveDatabaseFiles(const std::string& path);
// Whether the connection's file was deleted or replaced since it was opened. In a write-ahead log SQLite does not
// notice that itself: writes go on into the log of a file nobody can open again.
[[nodiscard]] bool RVQDatabaseFileMoved(sqlite3* db);
