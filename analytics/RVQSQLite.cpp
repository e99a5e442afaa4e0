#include "analytics/RVQSQLite.h"

#include "analytics/RVQLog.h"
#include "platform/foundation/FileManager.h"

sqlite3* RVQOpenDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        RVQLogErrorFormat("Analytics - Unable to open database (%s)", {path});
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

std::unique_ptr<ns::detail::SQLiteStatement> RVQPrepareStatement(sqlite3* db, const char* sql, const char* failure)
{
    auto statement = std::make_unique<ns::detail::SQLiteStatement>(db, sql);
    if (statement->ok())
        return statement;
    RVQLogErrorFormat(failure);
    return nullptr;
}

void RVQRemoveDatabaseFiles(const std::string& path)
{
    auto files = ns::FileManager::defaultManager();
    for (const char* suffix : {"", "-journal"}) {
        std::string file = path + suffix;
        if (files->fileExistsAtPath(file))
            (void)files->removeItemAtPath(file);
    }
}
