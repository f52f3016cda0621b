#pragma once
// The open-items ledger over a data folder with its own chart: 311000 an open-item account of
// code "0", 321000 of code "3", 604000 and 131000 none; cost centres 00001, 00200 and 12345.
#include "tests/accounting/journal_editor_fixture.h"

#include "accounting/open_items.h"
#include "accounting/open_items_window.h"

inline tAccount OpenItemAccount(const std::string& number, const std::string& code) {
    tAccount account = Account(number, "Účet "_cp + number);
    account.OpenItem.Set(code);
    return account;
}

// A ledger item of agenda "SA" on counter account 311000 (centre 00200), text as given.
inline OpenItem LedgerItem(const std::string& up, const std::string& line, double crowns, const std::string& text = "Položka") {
    OpenItem item{};
    item.Agenda.Set("SA");
    item.Up.Set(up);
    item.Line.Set(line);
    item.Text.Set(Padded(text, 30));
    item.Account.Set("604000");
    item.Centre.Set("00001");
    item.Job.Set(std::string(20, ' '));
    item.CounterAccount.Set("311000");
    item.CounterCentre.Set("00200");
    item.CounterJob.Set(std::string(20, ' '));
    item.Amount = Currency::FromDouble(crowns).Raw;
    item.Date.Set("150724");
    item.PairingKey.Set("000000000PR0001");
    item.Period.Set("2407");
    item.Side = 1;
    return item;
}

class OpenItemsTest : public JournalEditorTest {
protected:
    void SetUp() override {
        JournalEditorTest::SetUp();
        ForgetOpenItemAccounts();
        WriteBytes(Data / "CI10.DTA", Bytes(std::vector<tAccount>{
            OpenItemAccount("131000", " "), OpenItemAccount("311000", "0"), OpenItemAccount("321000", "3"),
            OpenItemAccount("501000", " "), OpenItemAccount("604000", " ")}));
        WriteBytes(Data / "CI30.DTA", Bytes(std::vector<tCostCentre>{Centre("00001", "Dílna"_cp), Centre("00200", "Sklad"),
                                                                      Centre("12345", "Prodejna")}));
        SetJob("UCROK", "24");
        SetJob("UCDAT", "07");
    }
    void TearDown() override {
        fSA().CloseList();
        fSALink().CloseList();
        OpenItemsLink() = {};
        ForgetOpenItemAccounts();
        JournalEditorTest::TearDown();
    }
    // The installation keeps its ledger in the data file given (none when empty).
    void LedgerSetting(const std::string& file) {
        WriteBytes(Settings, file.empty() ? "" : "SaldoLedgerFile=" + file + "\n");
        ResetGlobalSettings();
        gPageLines = 60;
        InstallOpenItemsLink();
    }
    std::vector<OpenItem> Ledger() { return Records<OpenItem>(FileBytes("saldo.dta")); }
    void WriteLedger(const std::vector<OpenItem>& items) { WriteBytes(Data / "saldo.dta", Bytes(items)); }
};
