#pragma once

#include "platform/foundation/objects/Value.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace ns::detail {

// A prepared statement, finalised with its owner. Values are only ever bound, never spliced into the text.
class SQLiteStatement {
public:
    SQLiteStatement(sqlite3* db, const std::string& sql)
    {
        rc_ = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt_, nullptr);
    }
    ~SQLiteStatement() { sqlite3_finalize(stmt_); }
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    int prepareResult() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

    void bindNull(int index) { sqlite3_bind_null(stmt_, index); }
    void bindInt(int index, std::int64_t v) { sqlite3_bind_int64(stmt_, index, v); }
    void bindDouble(int index, double v) { sqlite3_bind_double(stmt_, index, v); }
    void bindText(int index, const std::string& v)
    {
        sqlite3_bind_text(stmt_, index, v.data(), int(v.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(stmt_); }
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// Identifiers come only from the model in code (checked as plain identifiers there); quoted all the same.
inline std::string quoted(const std::string& identifier)
{
    return "\"" + identifier + "\"";
}

inline constexpr const char* kPrimaryKeyColumn = "Z_PK";
inline constexpr const char* kMetadataTable = "Z_METADATA";

} // namespace ns::detail
