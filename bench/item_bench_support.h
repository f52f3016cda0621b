#pragma once
// What the benchmarks over an item file share: the plain ReadRec pass they are measured
// against, and the SQLite table of the same items that look-ups and postings are compared with.
#include "runtime/record_file.h"
#include "stock/stock_item.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

// One ReadRec pass over sk03.dta per iteration.
inline void BM_ReadRecPass(benchmark::State& state) {
    tStockItem item;
    for (auto _ : state) {
        tRecFile f;
        OpenRecFile(f, "sk03.dta", "i", sizeof item);
        while (!RecEof(f)) ReadRec(f, &item);
        CloseRecFile(f);
    }
}

// Inserts the items 0 .. count - 1 in one transaction through `insertSql`, whose first parameter
// is the 14-character key and whose second the record, then indexes the key column `k`.
template <class KeyOf, class ItemOf>
void InsertItems(sqlite3* db, const char* insertSql, int count, KeyOf keyOf, ItemOf itemOf) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, insertSql, -1, &insert, nullptr);
    for (int i = 0; i < count; ++i) {
        tStockItem item = itemOf(i);
        std::string key = keyOf(i);
        sqlite3_bind_text(insert, 1, key.data(), 14, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, &item, sizeof item, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT; CREATE INDEX items_k ON items(k);", nullptr, nullptr, nullptr);
}
