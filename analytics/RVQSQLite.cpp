#include "analytics/RVQSQLite.h"

#include "analytics/RVQLog.h"
#include "platform/foundation/files/FileManager.h"

sqlite3* RVQOpenDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        RVQLogErrorFormat("Analytics - Unable to open database (%s)", {path});
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // Opening a log left by a killed run, or meeting a reader of the file, waits for its lock a while rather than
    // failing at once: a store that fails to open is started afresh, and its queued hits with it.
    sqlite3_busy_timeout(db, 5000);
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
    // A log left beside a new file would be played into it.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::string file = path + suffix;
        if (files->fileExistsAtPath(file))
            (void)files->removeItemAtPath(file);
    }
}

bool RVQDatabaseFileMoved(sqlite3* db)
{
    int moved = 0;
    // A connection whose file cannot be asked counts as still in place: its next statement reports its own error.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}
