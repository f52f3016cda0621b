#include "accounting/batch_edit.h"

#include "accounting/batch_attach.h"
#include "accounting/journal_entry.h"
#include "codebooks/code_list_pickers.h"
#include "runtime/file_switch.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/params.h"
#include "runtime/read_only_mode.h"
#include "runtime/text_format.h"

#include <vector>

namespace {

tBatchEditor& Editor() {
    static tBatchEditor editor;
    return editor;
}

// The entries whole through a replacement file: the target holds its old bytes or all of
// these.
void WriteEntries(const std::string& path, const std::vector<tJournalEntry>& entries, bool killPoints) {
    tReplacementFile file;
    if (int error = file.Create(path)) throw tIoError(error, path);
    if (!entries.empty())
        if (int error = file.Append(entries.data(), entries.size() * sizeof(tJournalEntry))) throw tIoError(error, path);
    if (killPoints) ReachSwitchPoint(tSwitchPoint::RunStep, kCorrectionSaving);
    if (int error = file.Commit()) throw tIoError(error, path);
    if (killPoints) ReachSwitchPoint(tSwitchPoint::RunStep, kCorrectionSaved);
}

// The entries as the editor takes them: a text of 28 characters is a posting template's and
// becomes "PO"; an agenda that only repeats the start of the text on a VAT account (343...), a
// missing one and "DL" go on from the entry before; a missing job is blank.
std::vector<tJournalEntry> Normalised(std::vector<tJournalEntry> entries) {
    std::string previous = "  ";
    for (tJournalEntry& entry : entries) {
        std::string text = entry.Text.Get(), agenda = entry.Agenda.Get();
        if (text.size() == 28) {
            entry.Text.Set(text + "  ");
            agenda = "PO";
        }
        if (agenda == entry.Text.Get().substr(0, 2) && entry.CreditAccount.Get().rfind("343", 0) == 0) agenda = previous;
        if (agenda.empty() || agenda == "  " || agenda == "DL") agenda = previous;
        entry.Agenda.Set(agenda);
        if (entry.DebitJob.Get().empty()) entry.DebitJob.Set(Spaces(20));
        if (entry.CreditJob.Get().empty()) entry.CreditJob.Set(Spaces(20));
        previous = agenda;
    }
    return entries;
}

// The editor until its sides agree or the user leaves them as they are; true to save.
bool Corrected() {
    for (;;) {
        if (OpenBatchEditor(kCorrectionWorkFile)) return true;
        if (!AskYesNo(10, 10, "Nesouhlasí strany, chcete je opravit"_cp)) return false;
    }
}

void SaveCorrected(const std::string& batch) {
    std::vector<tJournalEntry> kept;
    for (const tJournalEntry& entry : ReadJournalEntries(DataPath(kCorrectionWorkFile)))
        if (entry.Amount != 0) kept.push_back(entry);
    WriteEntries(DataPath(batch), kept, true);
}

}  // namespace

void InstallBatchEditor(tBatchEditor editor) { Editor() = std::move(editor); }

bool OpenBatchEditor(const std::string& workFile) { return Editor() && Editor()(workFile); }

void EditUnattachedEntries(const std::string& batch) {
    if (!Editor()) {
        Messages().ShowMessage("Opravy nepřipojených účetních předpisů není k dispozici"_cp);
        return;
    }
    if (ReadOnlyUser()) {
        ShowWarning("Nemáte práva na opravy dat"_cp);
        return;
    }
    if (FileLength(DataPath(batch)) < 3) {
        ShowWarning("Dávka je prázdná -> není co opravovat"_cp);
        return;
    }
    try {
        tBatchHold hold(batch, {});
        if (!hold.Held()) return;
        RemoveReplacementLeftovers(DataPath(kCorrectionWorkFile));  // of a copy killed before its rename
        WriteEntries(DataPath(kCorrectionWorkFile), Normalised(ReadJournalEntries(DataPath(batch))), false);
        SetReg("par\\dphint.par", "Agenda", batch);
        if (Corrected()) SaveCorrected(batch);
        CloseCodeLists();
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
    }
}
