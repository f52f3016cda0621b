#include "production/pair_sort.h"

#include "runtime/file_switch.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/pair_reader.h"
#include "production/replacement_locks.h"
#include "runtime/codecs.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// The key a material sheet is compared with before the first one is written.
constexpr std::string_view kKeyBeforeFirstSheet = "0" "00000" "000000000";

// The plans made outside the plan register and the stored plans they replace.
struct tNewPlans {
    std::string From, To;  // PLOD, PLDO
    bool Replaces(const std::string& planNo) const { return !(planNo < From) && !(planNo > To); }
};

// The plans' pair as the new plans lie in the work files: their addresses count from the
// first one's, the record count of pl01r.dta when they were written.
tPair NewPlanPair() {
    tPair pair = PairOf(tPairKind::Plans);
    pair.HeaderFile = kNewPlanHeaderFile;
    pair.RowFile = kNewPlanRowFile;
    pair.CounterKey = "";
    pair.SwitchName = "";
    return pair;
}

void ShowSortFailure(int32_t status) { ShowWarning("Třízení skončilo chybou "_cp + FormatPic("###", status)); }

void ClearPairKeys(const tPair& pair) {
    SetJobParamIn(DataPath(""), pair.FlagKey, "");
    SetJobParamIn(DataPath(""), pair.CounterKey, "");
}

// One sort of a pair. The rows are copied from where the headers point, inside the kernel: the
// stored headers' from the row file, the new plans' from =plra.wrk. For the sort both lie in one
// range of addresses, the new plans' after the row file's records.
class tPairSort {
public:
    tPairSort(const tPair& pair, const tNewPlans* newPlans) : Pair(pair), Plans(newPlans) {
        if (Plans) Added.emplace(AddedPair, tPairLocking::UnderPairLock);
    }

    // True when the pair was replaced; false after the message.
    bool Run() {
        tFileSwitch run(Pair.SwitchName);
        if (int32_t status = Sort(run)) {
            ShowSortFailure(status);
            return false;
        }
        Stored.Release();
        if (Added) Added->Release();
        run.DeleteAfter(Pair.IndexFile);
        run.SetDataKeyAfter(Pair.FlagKey, "");
        run.SetDataKeyAfter(Pair.CounterKey, "");
        return Commit(run);
    }

private:
    const tPair& Pair;
    const tNewPlans* Plans;
    tPairReader Stored{Pair, tPairLocking::UnderPairLock};
    tPair AddedPair = NewPlanPair();
    std::optional<tPairReader> Added;
    tSrtRecord Sorter;
    std::string Record;  // the header, then its key as a counted string
    bool HandedOver = false;
    tStagedFile* HeaderOut = nullptr;
    tStagedFile* RowOut = nullptr;
    int32_t RowsWritten = 0;
    // Rows gathered for one copy: consecutive blocks of one file.
    std::shared_ptr<const tHostFile> StretchFile;
    int64_t StretchFrom = 0, StretchCount = 0;

    // 0 or the sort's status; an I/O error of the files is raised.
    int32_t Sort(tFileSwitch& run) {
        tWaitWindowShown wait(Utf8ToCp1250(Pair.WaitText));
        Record.assign(static_cast<std::size_t>(Pair.HeaderSize + 1 + Pair.KeyCapacity), ' ');
        Sorter.SortInput = [this] { Input(); };
        Sorter.SortLess = tCountedKeyLess{Pair.HeaderSize, Pair.KeyCapacity};
        Sorter.SortOutput = [this, &run] { Output(run); };
        return Sorter.RunSort(static_cast<int32_t>(Record.size()));
    }

    void Input() {
        Stored.ForEachHeader([this](int32_t, const void* header) {
            if (IsDeletedHeader(Pair, header)) return;
            if (Plans && Plans->Replaces(PairKey(Pair, header))) return;
            Put(header, Stored.RowCount(), 0, 0);
        });
        if (!Added || Added->HeaderCount() == 0) return;
        std::string first(static_cast<std::size_t>(AddedPair.HeaderSize), '\0');
        Added->ReadHeader(1, first.data());
        int32_t base = FirstRowOf(AddedPair, first.data());
        Added->ForEachHeader([&](int32_t, const void* header) { Put(header, Added->RowCount(), base, Stored.RowCount()); });
    }

    // The header to the sort, its address made one of the sort's range: its block lies in a row
    // source of rowsInSource records from address - base, which starts at sourceStart.
    void Put(const void* header, int32_t rowsInSource, int32_t base, int32_t sourceStart) {
        std::memcpy(Record.data(), header, static_cast<std::size_t>(Pair.HeaderSize));
        std::string key = PairKey(Pair, header);
        if (uint16_t count = RowCountOf(Pair, header); count > 0) {
            int64_t first = int64_t{FirstRowOf(Pair, header)} - base;
            if (RowsInside(first, count, rowsInSource)) {
                SetFirstRow(Pair, Record.data(), static_cast<int32_t>(sourceStart + first));
            } else {
                SetRowCount(Pair, Record.data(), 0);
                WriteProtocol("Chybná adresa řádků "_cp + key);
            }
        }
        std::memset(Record.data() + Pair.HeaderSize, ' ', static_cast<std::size_t>(1 + Pair.KeyCapacity));
        PutCountedString(Record.data() + Pair.HeaderSize, static_cast<std::size_t>(Pair.KeyCapacity), key);
        Sorter.SortPut(Record.data());
        HandedOver = true;
    }

    void Output(tFileSwitch& run) {
        if (HandedOver || !Pair.HeaderDeletedWhenEmpty) HeaderOut = &run.Stage(Pair.HeaderFile);
        else run.DeleteAfter(Pair.HeaderFile);
        RowOut = &run.Stage(Pair.RowFile);
        std::string previous(kKeyBeforeFirstSheet);
        std::string header(static_cast<std::size_t>(Pair.HeaderSize), '\0');
        while (!Sorter.SortDone()) {
            const char* record = static_cast<const char*>(Sorter.SortTake());
            if (Pair.DropsRepeatedKeys) {
                std::string key = GetCountedString(record + Pair.HeaderSize, static_cast<std::size_t>(Pair.KeyCapacity));
                if (key == previous) continue;
                previous = std::move(key);
            }
            std::memcpy(header.data(), record, header.size());
            if (uint16_t count = RowCountOf(Pair, header.data()); count > 0) {
                CopyRows(FirstRowOf(Pair, header.data()), count);
                SetFirstRow(Pair, header.data(), RowsWritten);
                RowsWritten += count;
            }
            HeaderOut->Append(header);
        }
        CopyRows(0, 0);
    }

    // count rows from address of the sort's range to the new row file; count 0 writes what
    // was gathered.
    void CopyRows(int32_t address, int64_t count) {
        std::shared_ptr<const tHostFile> file = Stored.RowFile();
        int64_t from = address;
        if (address >= Stored.RowCount() && Added) {
            file = Added->RowFile();
            from -= Stored.RowCount();
        }
        if (count > 0 && file == StretchFile && from == StretchFrom + StretchCount) {
            StretchCount += count;
            return;
        }
        if (StretchCount > 0) RowOut->AppendRange(*StretchFile, StretchFrom * Pair.RowSize, StretchCount * Pair.RowSize);
        StretchFile = std::move(file);
        StretchFrom = from;
        StretchCount = count;
    }

    // The new files in place while nobody else holds them; the sheets' header file is held by
    // the caller.
    bool Commit(tFileSwitch& run) {
        tReplacementLocks locks;
        for (const char* file : {Pair.HeaderFile, Pair.RowFile}) {
            if (UpperCz(file) == UpperCz(Pair.PairLock)) continue;
            if (!locks.Take(DataPath(file))) {
                ShowWarning("Se souborem se pracuje"_cp);
                return false;
            }
        }
        run.Commit();
        return true;
    }
};

bool StartHolds(const tPair& pair, const tNewPlans* newPlans) {
    if (pair.StartsOnHeaderBytes) return FileLength(DataPath(pair.HeaderFile)) >= 2;
    return FileLength(DataPath(pair.RowFile)) >= 1 || (newPlans && FileLength(DataPath(kNewPlanRowFile)) >= 1);
}

// The common run of every sort: what a crashed one left finished (under the caller's lock),
// then the sort when there is something to sort. True unless it failed.
bool SortPair(tPairKind kind, const tNewPlans* newPlans = nullptr) {
    const tPair& pair = PairOf(kind);
    if (SwitchLeftovers(pair.SwitchName)) RecoverFileSwitch(pair.SwitchName);
    if (StartHolds(pair, newPlans)) {
        try {
            return tPairSort(pair, newPlans).Run();
        } catch (const tIoError& error) {
            // Nothing was replaced, or the commit record was written and the next sort or reader
            // of the pair finishes the switch. A file of a wrong length is named: the user must
            // mend it before any sort writes it back.
            if (error.Code == kErrRecordLength) {
                ShowWarning(IoErrorText(error));
            } else {
                ShowSortFailure(error.Code);
            }
            return false;
        }
    }
    if (pair.IndexDeletedUnsorted) DeleteFiles(DataPath(pair.IndexFile));
    ClearPairKeys(pair);
    return true;
}

// The new plans' work files go as one step that a later run finishes: the headers first, as
// they alone make a sort merge new plans; rows without headers are what a run cut off between
// the two left.
void RemoveNewPlanFiles() {
    DeleteFiles(DataPath(kNewPlanHeaderFile));
    ReachSwitchPoint(tSwitchPoint::RunStep, kNewPlanHeadersRemoved);
    DeleteFiles(DataPath(kNewPlanRowFile));
}

// A missing file created empty, as the suite's other programs expect to find it.
void CreateIfMissing(const std::string& name) {
    if (FileLength(DataPath(name)) >= 0) return;
    tHostFile file;
    if (int error = file.Open(DataPath(name), O_RDWR | O_CREAT)) throw tIoError(error, DataPath(name));
}

}  // namespace

void SortNorms() { SortPair(tPairKind::Norms); }

void FinishNewPlanRemoval() {
    if (FileLength(DataPath(kNewPlanHeaderFile)) < 1) DeleteFiles(DataPath(kNewPlanRowFile));
}

void AppendAndSortPlans() {
    FinishNewPlanRemoval();
    CreateIfMissing(kPlanHeaderFile);
    std::optional<tNewPlans> newPlans;
    if (FileLength(DataPath(kNewPlanHeaderFile)) >= 1) newPlans = tNewPlans{GetJobParam("PLOD"), GetJobParam("PLDO")};
    if (!SortPair(tPairKind::Plans, newPlans ? &*newPlans : nullptr)) return;
    // Not in the switch's tail: a recovery on another workstation must not touch the work
    // files of this one's folder.
    if (newPlans) {
        ReachSwitchPoint(tSwitchPoint::RunStep, kNewPlansMerged);
        RemoveNewPlanFiles();
    }
    SetJobParam("PLOD", "");
    SetJobParam("PLDO", "");
}

void SortCompositePlans() { SortPair(tPairKind::CompositePlans); }

void SortMaterialSheets() { SortPair(tPairKind::MaterialSheets); }
