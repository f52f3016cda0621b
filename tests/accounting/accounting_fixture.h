#pragma once
// The accounting menu UCSKL of the main form over a data folder with posted documents waiting
// for accounting: sk02.dta flagged "U ", the batch and the main journal as a test writes them,
// the real report files and the accounting routines, an installation settings file of its own.
#include "tests/shell/shell_fixture.h"

#include "accounting/batch_attach.h"
#include "accounting/entry_creation.h"
#include "accounting/journal_entry.h"
#include "codebooks/code_list_pickers.h"
#include "documents/document_records.h"
#include "runtime/file_switch.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/text_format.h"
#include "shell/accounting_routines.h"
#include "tests/record_bytes.h"

#include <cstdlib>
#include <map>

using namespace std::string_literals;

// A posted header; texts as given (not padded), accounts MD 131000, DAL 321000, deviation 111000.
struct tHeaderSpec {
    std::string Kind, Number, Text;
    double Amount = 0, Deviation = 0;
    std::string Flags = "   ";
    std::string Debit = "131000";
    std::string Outside = "", Job = "";
};

inline tDocHeader PostedHeader(const tHeaderSpec& spec, uint16_t seq) {
    tDocHeader h = NewDocHeader();
    h.Warehouse.Set("00001");
    h.CostCentre.Set(spec.Kind[0] == '1' ? "00200" : "00300");
    h.MovementKind.Set(spec.Kind);
    h.DocNo.Set(spec.Number);
    h.DocDate.Set("150724");
    h.Text.Set(spec.Text);
    if (!spec.Job.empty()) h.Job.Set(Padded(spec.Job, 10));
    if (!spec.Outside.empty()) h.OutsideDocNo.Set(spec.Outside);
    h.Amount = spec.Amount;
    h.PriceDeviation = spec.Deviation;
    h.DebitAccount.Set(spec.Debit);
    h.CreditAccount.Set(spec.Kind[0] == '1' ? "321000" : "131000");
    h.DeviationAccount.Set("111000");
    h.Indicator.Set(spec.Flags);
    h.FirstRow = seq - 1;
    h.RowCount = 1;
    h.Seq = seq;
    return h;
}

inline std::string Headers(const std::vector<tHeaderSpec>& specs) {
    std::vector<tDocHeader> headers;
    for (const tHeaderSpec& spec : specs) headers.push_back(PostedHeader(spec, static_cast<uint16_t>(headers.size() + 1)));
    return Bytes(headers);
}

// An entry of a batch: UP, line, accounts (MD, Dal), amount in crowns, agenda.
inline tJournalEntry Entry(const std::string& up, const std::string& line, const std::string& debit,
                           const std::string& credit, double crowns, const std::string& agenda = "SK") {
    tJournalEntry e = BlankJournalEntry();
    e.Agenda.Set(agenda);
    e.Up.Set(up);
    e.Line.Set(line);
    e.Text.Set("DP 101 Nákup"_cp);
    e.DebitAccount.Set(debit);
    e.DebitCentre.Set("00001");
    e.DebitJob.Set(std::string(20, ' '));
    e.CreditAccount.Set(credit);
    e.CreditCentre.Set("00200");
    e.CreditJob.Set(std::string(20, ' '));
    e.Amount = Currency::FromDouble(crowns).Raw;
    e.Date.Set("150724");
    e.Pairing.Set("0000PR0001");
    return e;
}

class AccountingTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        Ui().Clock.SetNow({2024, 7, 31, 10, 0, 0, 0});
        Settings = Root / "ravoro.conf";
        WriteBytes(Settings, "");
        setenv("RAVORO_SETTINGS", Settings.string().c_str(), 1);
        ResetGlobalSettings();
        gPageLines = 60;
        WriteBytes(Data / "sk03.dta", std::string(216, ' '));
        WritePending("U ");
        InstallReportFiles();
        InstallAccountingRoutines();
    }
    void TearDown() override {
        SetFileSwitchHook({});
        ClearStoreLockChecks();
        CloseCodeLists();
        SetReportOutput(nullptr);
        unsetenv("RAVORO_SETTINGS");
        ShellTest::TearDown();
    }

    void WritePending(const std::string& flag) {
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set("007");
        state.AccountingPending.Set(flag);
        WriteBytes(Data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
    }
    std::string Pending() { return Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0).AccountingPending.Get(); }
    // A data file by its name in any letter case; empty when there is none.
    std::string FileBytes(const std::string& name) {
        for (const auto& entry : fs::directory_iterator(Data))
            if (UpperCz(entry.path().filename().string()) == UpperCz(name)) return ReadBytes(entry.path());
        return "";
    }
    std::string Job(const std::string& key) { return GetJobParamIn(DataPath(""), key); }
    void SetJob(const std::string& key, const std::string& value) { SetJobParamIn(DataPath(""), key, value); }
    void PairByJob(bool on) {
        WriteBytes(Settings, on ? "PairReceiptsByJob=A\n" : "");
        ResetGlobalSettings();
        gPageLines = 60;
    }

    // The data folder's files (the share table, protocol and session files aside), master.job as
    // the keys the accounting writes.
    std::map<std::string, std::string> DataFiles() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Data)) {
            std::string name = entry.path().filename().string();
            if (name == "master.job" || name == "PROTOKOL.PRT" || name.rfind("FOT.", 0) == 0) continue;
            files[name] = ReadBytes(entry.path());
        }
        for (const char* key : {"SKUP", "UC01"}) files[key] = Job(key);
        return files;
    }

    // UCSKL, then line k of its menu (the script goes on from there).
    tHeadless& Line(int k) {
        Ui().Click("UCSKL");
        return Ui().Click("Entry" + std::to_string(k)).Key(vkEnter);
    }
    // Ctrl+A and the text: a field typed anew.
    tHeadless& Type(const std::string& text) { return Ui().Key('A', ssCtrl).Text(text); }
    // Creation from line 1: "Ano", the numbering as proposed, the menu left.
    int Create() {
        Line(1).Key('A').Key(vkF2).Key(vkEscape);
        return Run();
    }

    fs::path Settings;
};
