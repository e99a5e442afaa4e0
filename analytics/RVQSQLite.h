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
// Removes the file and its journal.
void RVQRemoveDatabaseFiles(const std::string& path);
