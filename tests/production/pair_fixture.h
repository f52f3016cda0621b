/*
 * Turns short test descriptions into the exact bytes of a pair's header and row files, and gives
 * tests a fixture to write, sort and compare them. A tTestHeader passes through the tPairBuilder
 * of its kind into Headers, and row tags pass through it into Rows; WritePair puts both results
 * into the data folder. A test then calls SortUnderPairLock and sets PairFiles, the job keys and
 * the recorded messages against what it expects. Expected files come from the same builders, so
 * comparisons are byte for byte. NewPlansTest adds the work files and the range keys which the
 * plan merge needs.
 */
#pragma once
// The planning pairs for the tests: headers and rows of each of the four pairs built from one
// description (a key number, a name, rows tagged with the name), written into the test's own
// data folder, and each pair's sort run as its caller runs it, under the pair's lock.
#include "runtime/file_switch.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "production/pair_reader.h"
#include "production/pair_sort.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/golden_bytes.h"
#include "tests/record_bytes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A header as a fixture describes it; Name is stored in the header's name field and tags its rows.
struct tTestHeader {
    int Key = 0;  // 0 .. 9: the last digit of the product or plan number
    std::string Name;
    // Count and First go into the record unchecked, so a test can describe a header that points
    // outside its row file. First is the zero-based index of the header's first row: with rows
    // A.1, A.2, C.1, header C has Count 1 and First 2.
    uint16_t Count = 0;
    int32_t First = 0;
    // Where the mark goes depends on the kind: a norm's nomenclature, a plan's name or a sheet's
    // packing line. A deleted plan or composite plan therefore loses its Name in the record,
    // though its row tags can still carry it.
    bool Deleted = false;
};

// Header and row records of one pair as bytes.
struct tPairBuilder {
    tPairKind Kind;
    const char* Title;
    std::function<std::string(const tTestHeader&)> Header;
    std::function<std::string(const std::string& tag)> Row;
};

// Pads for one digit only: key 3 at width 9 gives 000000003, while key 10 would give ten
// characters.
inline std::string Digits(int key, std::size_t width) { return std::string(width - 1, '0') + std::to_string(key); }

// Built once, on the first call. BuilderOf picks an entry by its position, not by its Kind field,
// so the entries must stand in the order of the tPairKind values.
inline const std::vector<tPairBuilder>& PairBuilders() {
    static const std::vector<tPairBuilder> builders = {
        {tPairKind::Norms, "norms",
         [](const tTestHeader& h) {
             tNormHeader header;
             header.Warehouse.Set("00001");
             header.Product.Set(Digits(h.Key, 9));
             header.Name.Set(h.Name);
             header.Unit.Set("ks");
             header.Nomenclature.Set(h.Deleted ? std::string("ZRUSENO \x01") : "84213900");
             header.ProductionDays = 2;
             header.ProductType.Set("V");
             header.RowCount = h.Count;
             header.FirstRow = h.First;
             return Bytes(std::vector{header});
         },
         [](const std::string& tag) {
             tNormRow row;
             row.RowType.Set(" ");
             row.Warehouse.Set("00001");
             // The tag is what tells one row from another once a sort has moved it; the other
             // fields are the same in each row of this kind.
             row.ItemNo.Set(tag);
             row.Quantity = 1.5;
             return Bytes(std::vector{row});
         }},
        {tPairKind::Plans, "plans",
         [](const tTestHeader& h) {
             tPlanHeader header;
             header.PlanNo.Set("P" + Digits(h.Key, 5));
             // The mark fills 20 characters: eight of text with its blank, eleven dollar signs and
             // the byte 0x01.
             header.Name.Set(h.Deleted ? "ZRUSENO " + std::string(11, '$') + "\x01" : h.Name);
             header.RowCount = h.Count;
             header.FirstRow = h.First;
             return Bytes(std::vector{header});
         },
         [](const std::string& tag) {
             tPlanRow row;
             row.Warehouse.Set("00001");
             row.Product.Set(tag);
             row.Quantity = 10.0;
             row.CostCentre.Set("00000");
             row.Job.Set("ZAK0000001");
             return Bytes(std::vector{row});
         }},
        {tPairKind::CompositePlans, "composite plans",
         [](const tTestHeader& h) {
             tCompositePlanHeader header;
             header.PlanNo.Set("S" + Digits(h.Key, 5));
             header.Name.Set(h.Deleted ? "ZRUSENO " + std::string(11, '$') + "\x01" : h.Name);
             header.RowCount = h.Count;
             header.FirstRow = h.First;
             return Bytes(std::vector{header});
         },
         [](const std::string& tag) {
             tCompositePlanRow row;
             row.PlanNo.Set(tag);
             row.Count = 2.0;
             return Bytes(std::vector{row});
         }},
        {tPairKind::MaterialSheets, "material sheets",
         [](const tTestHeader& h) {
             tMaterialSheetHeader header;
             header.RecipeType.Set("L");
             header.Warehouse.Set("00001");
             header.Product.Set(Digits(h.Key, 9));
             header.Name.Set(h.Name);
             header.Unit.Set("ks");
             header.CostCentre.Set("00000");
             header.PackingLine.Set(h.Deleted ? "ZRUSENO" + std::string(12, ' ') + "\x01" : "Linka 1");
             header.Output = 120.0;
             header.RowCount = h.Count;
             header.FirstRow = h.First;
             return Bytes(std::vector{header});
         },
         [](const std::string& tag) {
             tMaterialSheetRow row;
             row.Type.Set("1");
             row.Warehouse.Set("00001");
             row.ItemNo.Set(tag);
             row.PerProduct = 0.25;
             row.Unit.Set("kg");
             row.Name.Set(tag);
             row.Per1000Kg = 250.0;
             row.LossPercent = 1.5;
             row.Pump.Set(" ");
             return Bytes(std::vector{row});
         }},
    };
    return builders;
}

inline const tPairBuilder& BuilderOf(tPairKind kind) { return PairBuilders()[static_cast<std::size_t>(kind)]; }

// Keeps the order of the list, so a test can write headers unsorted on purpose; an empty list
// gives an empty string.
inline std::string Headers(tPairKind kind, const std::vector<tTestHeader>& headers) {
    std::string bytes;
    for (const tTestHeader& header : headers) bytes += BuilderOf(kind).Header(header);
    return bytes;
}
// A tag's place in the list is the row index that First refers to.
inline std::string Rows(tPairKind kind, const std::vector<std::string>& tags) {
    std::string bytes;
    for (const std::string& tag : tags) bytes += BuilderOf(kind).Row(tag);
    return bytes;
}

// The pair's sort as its caller runs it: under "W" on RMxxx.DTA, the sheets' under "W" on
// ml01h.dta.
inline void SortUnderPairLock(tPairKind kind) {
    // Held until the function returns, so the lock spans the whole sort.
    tFileLock lock(DataPath(PairOf(kind).PairLock), "W");
    switch (kind) {
    case tPairKind::Norms: return SortNorms();
    // Besides sorting, this takes in the new plans waiting in plhl.wrk and plra.wrk.
    case tPairKind::Plans: return AppendAndSortPlans();
    case tPairKind::CompositePlans: return SortCompositePlans();
    case tPairKind::MaterialSheets: return SortMaterialSheets();
    }
}

// Takes the plan number as it is to be stored, for numbers such as 730600 that the builder's
// letter and padded digit cannot express.
inline tPlanHeader StoredPlanHeader(const std::string& planNo, const std::string& name, uint16_t count, int32_t first) {
    tPlanHeader header;
    header.PlanNo.Set(planNo);
    header.Name.Set(name);
    header.RowCount = count;
    header.FirstRow = first;
    return header;
}

class tPairTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        // These settings outlive a single test, so each test sets them again rather than
        // inheriting what the last one left.
        ResetShellState();
        ResetGlobalSettings();
        gJobCacheMode = 0;
        gProtocolOn = true;
        SetMessageSink(&Log);
    }
    void TearDown() override {
        // Log is a member of the fixture, so the sink must let go of it before the fixture is
        // destroyed.
        SetMessageSink(nullptr);
        tDataFolderTest::TearDown();
    }

    void WritePair(tPairKind kind, const std::vector<tTestHeader>& headers, const std::vector<std::string>& rows) const {
        WriteBytes(PairOf(kind).HeaderFile, Headers(kind, headers));
        WriteBytes(PairOf(kind).RowFile, Rows(kind, rows));
    }
    std::string Job(const std::string& key) const { return GetJobParamIn(DataPath(""), key); }
    void SetJob(const std::string& key, const std::string& value) const { SetJobParamIn(DataPath(""), key, value); }
    // Matches a part of a line, so a caller may include the "warning: " prefix or leave it out.
    bool Logged(const std::string& text) const {
        for (const std::string& line : Log.Log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string Protocol() const { return ReadBytes("PROTOKOL.PRT"); }
    // The data folder's files but the lock layer's, which every lock changes.
    std::map<std::string, std::string> PairFiles() const {
        // Maps names to contents, so comparing two snapshots also shows a file that appeared or
        // vanished.
        std::map<std::string, std::string> files = DataFiles();
        std::erase_if(files, [](const auto& file) { return file.first.starts_with("FOT."); });
        return files;
    }

    tRecordingMessages Log;
};

// Stored plans 730500, 730600, 730650 and 730700, and new plans 730600 .. 730602 for the range
// 730600 .. 730699, written when pl01r.dta held its 5 rows; 730601 carries the deleted mark.
class NewPlansTest : public tPairTest {
protected:
    void SetUp() override {
        tPairTest::SetUp();
        std::vector<tPlanHeader> stored = {StoredPlanHeader("730500", "a", 1, 0), StoredPlanHeader("730600", "b", 2, 1),
                                           StoredPlanHeader("730650", "c", 1, 3), StoredPlanHeader("730700", "d", 1, 4)};
        WriteBytes(kPlanHeaderFile, Bytes(stored));
        WriteBytes(kPlanRowFile, Rows(tPairKind::Plans, {"a.1", "b.1", "b.2", "c.1", "d.1"}));
        // First counts on from the five stored rows: n2 has 8, and 8 - 5 = 3 is the index of n2.1
        // in plra.wrk.
        std::vector<tPlanHeader> added = {StoredPlanHeader("730600", "n0", 2, 5), Deleted(StoredPlanHeader("730601", "n1", 1, 7)),
                                          StoredPlanHeader("730602", "n2", 1, 8)};
        // The work files go into the test's own folder, not through WriteBytes like the pair
        // itself.
        WriteLocal("plhl.wrk", Bytes(added));
        WriteLocal("plra.wrk", Rows(tPairKind::Plans, {"n0.1", "n0.2", "n1.1", "n2.1"}));
        SetJobParam("PLOD", "730600");
        SetJobParam("PLDO", "730699");
        SetJob("PL20", "A");
        SetJob("PL01H", "    1");
    }
    // Works on a copy and changes only the name; the row count and address stay, so a marked plan
    // still owns its rows.
    static tPlanHeader Deleted(tPlanHeader header) {
        header.Name.Set("ZRUSENO " + std::string(11, '$') + "\x01");
        return header;
    }
    void WriteLocal(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // The pair the merge gives: the range's stored plans replaced, the new plans' mark kept.
    std::string MergedHeaders() const {
        // Plans 730600 and 730650 lie in the range and go with their rows b.1, b.2 and c.1. The
        // addresses are then counted afresh: a takes row 0, n0 rows 1 and 2, n1 row 3, n2 row 4,
        // and d moves from 4 to 5.
        return Bytes(std::vector<tPlanHeader>{StoredPlanHeader("730500", "a", 1, 0), StoredPlanHeader("730600", "n0", 2, 1),
                                              Deleted(StoredPlanHeader("730601", "n1", 1, 3)), StoredPlanHeader("730602", "n2", 1, 4),
                                              StoredPlanHeader("730700", "d", 1, 5)});
    }
    std::string MergedRows() const { return Rows(tPairKind::Plans, {"a.1", "n0.1", "n0.2", "n1.1", "n2.1", "d.1"}); }
};
