/*
 * Compares the current norms with an archived copy, prints the differences as a report and, if the
 * user agrees, makes the current norms the new archive. CompareNormsWithArchive takes the planning
 * lock, recovers the archive pair and then either makes a first archive or runs tNormComparison.
 * The comparison walks the current headers, finds each readable norm in the archive by key and
 * compares rows by position. Its result decides whether the user is asked to replace the archive,
 * which happens through one file switch.
 */
#include "production/norm_archive.h"

#include "closing/report_pages.h"
#include "runtime/file_switch.h"
#include "framework/flash_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/listing_basics.h"
#include "production/pair_reader.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/protocol.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kArchiveHeaders = "rm01ho.dta";
constexpr const char* kArchiveRows = "rm01ro.dta";
constexpr const char* kNormArchivePlanningLock = "RMxxx.DTA";

// Copies the whole file into the switch. A source that cannot be opened throws, which leaves
// ArchiveNorms before its Commit.
void StageCopy(tFileSwitch& run, const char* from, const char* to) {
    tHostFile source;
    if (int error = source.Open(DataPath(from), O_RDONLY)) throw tIoError(error, DataPath(from));
    run.Stage(to).AppendRange(source, 0, source.Size());
}

// Both archive files replaced by copies of the norms, as one step.
void ArchiveNorms(const std::string& protocolLine) {
    tFileSwitch run(kNormArchiveSwitch);
    StageCopy(run, kNormHeaderFile, kArchiveHeaders);
    StageCopy(run, kNormRowFile, kArchiveRows);
    run.Commit();
    // Written after Commit, so the protocol does not record an archive whose staging failed.
    WriteProtocol(protocolLine);
}

// Works under the lock its caller holds. Archived headers are found through the pair reader, while
// archived rows are read by record number from a file of their own, so that ArchivedRow can answer
// for numbers past its end.
class tNormComparison {
public:
    // True when a change was printed.
    bool Run();

private:
    tPairFile<tNormHeader> Norms{tPairLocking::UnderPairLock};
    tPairReader Archive{NormArchivePair(), tPairLocking::UnderPairLock};
    tRecFile ArchiveRows;
    tReportPages Pages{80, 5, [this] { Heading(); }};
    bool Changed = false;

    void Heading();
    void Report(const tNormHeader& norm, const std::string& what);
    bool RowsDiffer(const tNormHeader& norm, const tNormHeader& archived);
    tNormRow ArchivedRow(int32_t n);
};

void tNormComparison::Heading() {
    PrintLine(gFirmName + "  Změny norem               "_cp + "      Datum: " + WorkDate() + "  L:" + IntToStrW(Pages.Page, 3));
    PrintLine("");
    PrintLine("Sklad Norma     Název                   Změna"_cp);
    PrintLine(std::string(80, '='));
    PrintLine("");
}

void tNormComparison::Report(const tNormHeader& norm, const std::string& what) {
    Pages.Line(norm.Warehouse.Get() + " " + norm.Product.Get() + " " + norm.Name.Get() + what);
    // Besides ending up as the return value of Run, this suppresses the line saying that no
    // changes were found.
    Changed = true;
}

// Record n of the archive's rows; one beyond its end counts as a blank row of quantity 0.
tNormRow tNormComparison::ArchivedRow(int32_t n) {
    tNormRow row{};
    row.Quantity = 0.0;
    if (n < 1 || n > ArchiveRows.RecCount) return row;
    SeekRec(ArchiveRows, n);
    ReadRec(ArchiveRows, &row);
    return row;
}

// Expects equal row counts, which Run checks first. Rows are matched by position, so the same rows
// in another order count as a change; only warehouse, item and quantity are compared.
bool tNormComparison::RowsDiffer(const tNormHeader& norm, const tNormHeader& archived) {
    std::vector<tNormRow> rows = Norms.Rows(norm);
    for (int32_t i = 0; i < norm.RowCount; ++i) {
        // FirstRow counts from 0 and records from 1: with FirstRow 20 the first row is record 21.
        tNormRow old = ArchivedRow(archived.FirstRow + i + 1);
        const tNormRow& row = rows[static_cast<std::size_t>(i)];
        if (row.Warehouse.Get() != old.Warehouse.Get() || row.ItemNo.Get() != old.ItemNo.Get() ||
            double(row.Quantity) != double(old.Quantity))
            return true;
    }
    return false;
}

bool tNormComparison::Run() {
    OpenRecFile(ArchiveRows, kArchiveRows, "i", sizeof(tNormRow));
    OpenReport("RM17", 80);
    {
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu RM17"_cp);
        Norms.ForEachHeader([this](int32_t, const void* bytes) {
            tNormHeader norm;
            std::memcpy(&norm, bytes, sizeof norm);
            // A norm whose rows cannot be read is passed over and reported neither as new nor as
            // changed.
            if (!RowsReadable(Norms, &norm)) return;
            tNormHeader archived;
            // The walk covers current norms only, so one that exists just in the archive is not
            // listed. A differing row count, say 5 against 4, settles the matter without reading
            // rows.
            if (Archive.FindHeader(PairKey(Norms.Pair(), &norm), &archived) < 1) Report(norm, "    Nová norma"_cp);
            else if (archived.RowCount != norm.RowCount || RowsDiffer(norm, archived)) Report(norm, "    Změna"_cp);
        });
    }
    if (!Changed) Pages.Line(" Nenalezeny změny"_cp);
    // The archive files are let go here because the caller may replace them right after Run
    // returns.
    CloseRecFile(ArchiveRows);
    Norms.Release();
    Archive.Release();
    CloseReport();
    ShowReport("RM17");
    return Changed;
}

}  // namespace

// Starts from the norms' own pair, so whatever is not overridden here stays the same as for the
// norms. It is built once, on the first call.
const tPair& NormArchivePair() {
    static const tPair archive = [] {
        tPair pair = PairOf(tPairKind::Norms);
        pair.HeaderFile = kArchiveHeaders;
        pair.RowFile = kArchiveRows;
        pair.CounterKey = "";
        pair.SwitchName = kNormArchiveSwitch;
        return pair;
    }();
    return archive;
}

void CompareNormsWithArchive() {
    // Held until the function returns, hence also while the question is open, so the norms
    // archived are those just compared as far as others respect this lock.
    tFileLock planning(DataPath(kNormArchivePlanningLock), "W");
    // Has to come before the archive's length is tested or its records read, as an interrupted
    // replacement may still be pending.
    RecoverPairSwitch(NormArchivePair(), tPairLocking::UnderPairLock);
    if (!FileHoldsRecords(kNormRowFile, "Nejsou vytvořeny normy spotřeby"_cp)) return;
    if (FileLength(DataPath(kArchiveRows)) < 1) {
        ArchiveNorms("Normy uloženy pro další porovnani"_cp);
        return;
    }
    if (!tNormComparison().Run()) return;
    // On a refusal the old archive stays, and the next run reports the same differences again.
    if (AskYesNo(0, 0, "Uložit aktuální normy do archivu pro další porovnání"_cp))
        ArchiveNorms("Normy ulozeny pro dalsi porovnani");
}
