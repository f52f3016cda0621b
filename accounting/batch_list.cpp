/*
 * Shows a batch as rows of consecutive entries with one UP. OpenBatchList rebuilds Rows and sizes
 * the window to them, RowText formats row n from them, and MarkedUps turns marked row numbers into
 * UP numbers for the attach.
 */
#include "accounting/batch_list.h"

#include "accounting/journal_entry.h"
#include "platform/codepage.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"

TfSeznamUp::TfSeznamUp() : TfRol("fSeznamUp") {}

TfSeznamUp& fSeznamUp() {
    static TfSeznamUp form;
    return form;
}

void TfSeznamUp::OpenBatchList(const std::string& batch) {
    Rows.clear();
    for (const tJournalEntry& entry : ReadJournalEntries(DataPath(batch))) {
        std::string up = entry.Up.Get();
        // A UP that returns later gets a row of its own: 5, 5, 7, 5 gives the rows 5 (2), 7 (1), 5
        // (1).
        if (Rows.empty() || Rows.back().Up != up) Rows.push_back({up, 0});
        ++Rows.back().Count;
    }
    PresetHeads = true;
    ColumnCount = 3;
    ColumnHeads = {"Číslo ÚP"_cp, "Počet řádků"_cp, "Pořadí"_cp};
    Caption = "Seznam UP z "_cp + batch.substr(0, 2);
    InitListWindow(50, 2, 92, 22, static_cast<int>(Rows.size()), 1, Caption, " Insert-označte pro připojení"_cp,
                   0xF0F0F0, clBlue);
    // The rows are the batch's of now: the list starts at its first, not where it was left.
    if (!Rows.empty()) GoToRecord(1, 1);
}

std::set<std::string> TfSeznamUp::MarkedUps() const {
    std::set<std::string> ups;
    // Window rows are numbered from 1. Several marked rows of one UP give one member of the set.
    for (std::size_t k = 0; k < Rows.size(); ++k)
        if (IsMarked(static_cast<int>(k + 1))) ups.insert(Rows[k].Up);
    return ups;
}

std::string TfSeznamUp::RowText(int n) {
    LastPhysicalRecord = n;
    const tRow& row = Rows.at(static_cast<std::size_t>(n - 1));
    ColumnText[0] = row.Up;
    ColumnText[1] = FormatPicD("####", row.Count);
    ColumnText[2] = FormatPicD("   ####", n);
    return ColumnText[0] + " " + ColumnText[1] + " " + ColumnText[2] + " ";
}
