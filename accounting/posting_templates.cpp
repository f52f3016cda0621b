/*
 * Lets the user browse, change and print a file of fixed-length records kept in number order.
 * Adding, editing and deleting all fill Record and end in PlaceTemplate, which reads the whole
 * file, moves the one changed record to its place and writes everything anew through
 * RewriteWindowFile. Editing and deleting first copy the record's bytes into RecordBeforeEditing,
 * which PlaceTemplate compares with the file before it replaces anything. Deleting leaves a record
 * with a blank number at the front; CloseList looks for one there and has SortTemplates drop it.
 */
#include "accounting/posting_templates.h"

#include "accounting/file_rewrite.h"
#include "codebooks/code_list.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/locks.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Blanks sort below digits, so a deleted template moves ahead of the numbered ones, to where
// CloseList looks.
constexpr const char* kDeletedNumber = "   ";
// The number, the name, ten account lines of four fields and the change date: 2 + 40 + 1.
constexpr int kPostingTemplatesFieldCount = 43;

std::string PostingTemplatesBlanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string NumberOf(const tPostingTemplate& t) { return t.Number.Get(); }

// The sort record: the template and its record number behind it, so that equal numbers keep
// their order from one sort to the next.
struct tTemplateSortRecord {
    tPostingTemplate Template;
    int32_t RecordNo;
};

// Moves the template at position at (from 0) towards the front while the one before it has a
// greater number, or else towards the end while the one after it has a smaller one; its new
// position.
std::size_t MoveToPlace(std::vector<tPostingTemplate>& all, std::size_t at) {
    // Copied out first, because the shifting below overwrites its slot.
    tPostingTemplate moving = all[at];
    std::size_t n = at;
    // Numbers 001, 003, 005 and then 002 at position 3: 005 and 003 each move one back and 002
    // lands at position 1. An equal number stops the loop, so a template moved forward lands
    // behind those that already have its number.
    while (n > 0 && NumberOf(all[n - 1]) > NumberOf(moving)) {
        all[n] = all[n - 1];
        --n;
    }
    // The others are taken to be in order, so a template that has moved forward cannot also belong
    // further back.
    if (n == at) {
        while (n + 1 < all.size() && NumberOf(all[n + 1]) < NumberOf(moving)) {
            all[n] = all[n + 1];
            ++n;
        }
    }
    all[n] = moving;
    return n;
}

}  // namespace

TfCis11::TfCis11() : TfSoub("fCis11") {
    tMenuItem& print = PopupMenu1.Add("Opis1", "Opis");
    print.OnClick = [this](tMenuItem&) { PrintTemplates(); };
}

TfCis11& fCis11() {
    static TfCis11 form;
    return form;
}

void TfCis11::DeclareFields() {
    // The window works on raw bytes; these are the bytes of Record itself, so ReadRecord and
    // PackRecord change Record directly.
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = kPostingTemplatesFieldCount;
    tFieldList& f = FieldDescriptors;
    f.Allocate(kPostingTemplatesFieldCount);
    DefineField(f.Field(1), "číslo "_cp, 2, 1, "P", "000", 0, 0, "");
    DefineField(f.Field(2), "", 12, 1, "X", PostingTemplatesBlanks(30), 0, 0, "");
    for (int k = 1; k <= 10; ++k) {
        std::string line = IntToStrW(k, 2);
        int field = 3 + 4 * (k - 1);
        DefineField(f.Field(field), line + ".Účet M "_cp, 2, k + 1, "X", PostingTemplatesBlanks(6), 0, 0, "");
        DefineField(f.Field(field + 1), line + ".Stř. M "_cp, 20, k + 1, "Y", PostingTemplatesBlanks(5), 0, 0, "");
        DefineField(f.Field(field + 2), line + ".Účet D "_cp, 37, k + 1, "X", PostingTemplatesBlanks(6), 0, 0, "");
        DefineField(f.Field(field + 3), line + ".Stř. D "_cp, 55, k + 1, "Y", PostingTemplatesBlanks(5), 0, 0, "");
    }
    DefineField(f.Field(kPostingTemplatesFieldCount), "Datum změny "_cp, 6, 12, "X", PostingTemplatesBlanks(6), 0, 0, "");
}

void TfCis11::OpenPostingTemplates() {
    DeclareFields();
    OpenRecordWindow(kPostingTemplateFile, " Účetní osnova "_cp, " F1-Help F10=Opis F4-Nová "_cp, " CI11 ",
                     " F2=zápis  Esc=nic "_cp, 1, 1, 100, 20, 0xE0FFE0, clBlack, 30, 1, 105, 15, 0xD0FFD0, clBlack,
                     99999, static_cast<int>(sizeof(tPostingTemplate)), kPostingTemplatesFieldCount, -1);
    // The bytes packed right after opening are kept as the blank form that NewRecord and
    // DeleteRecord copy back into MainBuffer.
    TfSoub::PackRecord();
    BlankTemplate.assign(MainBuffer, MainBuffer + RecordLength);
}

std::string TfCis11::RecordKey(int n) {
    // Reading overwrites Record. A number out of range reads nothing and gives the key of whatever
    // Record holds.
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return NumberOf(Record);
}

std::string TfCis11::SearchText(int n) { return UpperCz(StripAccents(RowText(n))); }

bool TfCis11::PlaceTemplate(int replaced) {
    // Record is also the window's read buffer, so the template to be written is held apart from
    // it.
    tPostingTemplate placed = Record;
    std::size_t landed = 0;
    bool written = RewriteWindowFile(*this, [&](tReplacementFile& out) {
        std::vector<tPostingTemplate> all(static_cast<std::size_t>(RecordCount));
        std::size_t got = 0, size = all.size() * sizeof(tPostingTemplate);
        if (int error = DataFile.ReadAt(all.data(), size, 0, got)) return error;
        // A short read ends the rewrite here, before a partly filled list could be appended.
        if (got != size) return static_cast<int>(kErrReadPastEnd);
        if (replaced > 0) {
            // Held alone now: the template is replaced only when it is still the one the
            // change began from.
            std::size_t at = static_cast<std::size_t>(replaced - 1);
            // The sizes are compared before memcmp, which reads a full template from both sides. A
            // position beyond the records read counts as a change by another user too.
            if (at >= all.size() || RecordBeforeEditing.size() != sizeof(tPostingTemplate) ||
                std::memcmp(&all[at], RecordBeforeEditing.data(), sizeof(tPostingTemplate)) != 0) {
                Messages().ShowMessage(kChangedByOtherUser);
                return kRewriteAbandoned;
            }
            all[at] = placed;
            landed = MoveToPlace(all, at);
        } else {
            // A new template starts at the end, so MoveToPlace can only bring it forward.
            all.push_back(placed);
            landed = MoveToPlace(all, all.size() - 1);
        }
        return out.Append(all.data(), all.size() * sizeof(tPostingTemplate));
    });
    if (!written) return false;
    DataChanged = true;
    // Positions count from 0 and records from 1: a template landed at 4 is record 5.
    GoToRecord(static_cast<int>(landed) + 1, 0);
    Redraw();
    return true;
}

void TfCis11::EditRecord() {
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount || UpdateBanned()) return;
    if (RewriteRefusedToReader()) return;
    EditingExisting = true;
    ReopenDataFile();
    ReadRecord(CurrentRecord);
    // Taken from the record just read again, before the editor can alter the buffer, since
    // PlaceTemplate compares these bytes with the file.
    RecordBeforeEditing.assign(MainBuffer, MainBuffer + RecordLength);
    UnpackRecord();
    SaveOriginalValues();
    ShowRecordEditor();
    if (EditorCancelledFlag) return;
    PackRecord();
    // The date moves only when the packed bytes differ from those read. It is set after the
    // comparison, which it would otherwise upset.
    if (!std::equal(RecordBeforeEditing.begin(), RecordBeforeEditing.end(), MainBuffer))
        Record.ChangeDate.Set(ChangeDateToday());
    if (PlaceTemplate(CurrentRecord)) SaveStoredValues();
}

void TfCis11::NewRecord(int) {
    if (UpdateBanned() || RewriteRefusedToReader()) return;
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    EditingExisting = false;
    UnpackRecord();
    ShowRecordEditor();
    // Set back before the cancel check, so that both ways out leave the window in its usual state.
    EditingExisting = true;
    if (EditorCancelledFlag) return;
    PackRecord();
    Record.ChangeDate.Set(ChangeDateToday());
    if (PlaceTemplate(0)) SaveStoredValues();
}

// The template stays as a record with a blank number, which goes to the front.
void TfCis11::DeleteRecord(int) {
    if (RecordCount < 1 || CurrentRecord < 1 || CurrentRecord > RecordCount || UpdateBanned()) return;
    if (RewriteRefusedToReader()) return;
    ReopenDataFile();
    ReadRecord(CurrentRecord);
    RecordBeforeEditing.assign(MainBuffer, MainBuffer + RecordLength);
    // Every field goes back to the blank form, then the number is replaced by the blanks that mark
    // a deletion.
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    Record.Number.Set(kDeletedNumber);
    PlaceTemplate(CurrentRecord);
}

void TfCis11::SortTemplates() {
    tWaitWindowShown wait("Třídím seznam účtů"_cp);
    RewriteWindowFile(*this, [&](tReplacementFile& out) {
        tSrtRecord sort;
        int error = 0;
        // SortInput has no result to return, so a failed read leaves it as an exception, which the
        // catch around RunSort turns back into a code.
        sort.SortInput = [&] {
            tTemplateSortRecord item{};
            for (int n = 1; n <= RecordCount; ++n) {
                std::size_t got = 0;
                int64_t offset = static_cast<int64_t>(n - 1) * RecordLength;
                if (int e = DataFile.ReadAt(&item.Template, sizeof(tPostingTemplate), offset, got)) throw tIoError(e, DataFilePath);
                if (got != sizeof(tPostingTemplate)) throw tIoError(kErrReadPastEnd, DataFilePath);
                item.RecordNo = n;
                if (NumberOf(item.Template) != kDeletedNumber) sort.SortPut(&item);
            }
        };
        sort.SortLess = [](const void* a, const void* b) {
            // The sort hands over untyped bytes; copying them into real records avoids relying on
            // their alignment.
            tTemplateSortRecord x, y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            std::string nx = NumberOf(x.Template), ny = NumberOf(y.Template);
            return nx != ny ? nx < ny : x.RecordNo < y.RecordNo;
        };
        sort.SortOutput = [&] {
            tTemplateSortRecord item{};
            while (!sort.SortDone()) {
                sort.SortGet(&item);
                // After a failed write the rest is still drawn from the sort but no longer
                // written, and the first error is kept.
                if (error == 0) error = out.Append(&item.Template, sizeof(tPostingTemplate));
            }
        };
        int status = 0;
        try {
            status = sort.RunSort(static_cast<int32_t>(sizeof(tTemplateSortRecord)));
        } catch (const tIoError& e) {
            status = e.Code;
        }
        // A failure of the sort itself goes before a write error.
        return status != 0 ? status : error;
    });
    if (sgRol.Showing()) Redraw();
}

void TfCis11::CloseList() {
    if (DataFile.IsOpen() && RecordCount > 0 && !ReadOnlyUser()) {
        ReadRecord(1);
        // Looking at record 1 is enough, as deleted templates stand first. The sort has to come
        // before the base class closes the file it reads.
        if (NumberOf(Record) == kDeletedNumber && LockHolder(DataFilePath).empty()) SortTemplates();
    }
    TfSoub::CloseList();
}

void TfCis11::PrintTemplates() {
    if (RecordCount < 1) return;
    std::string heads;
    for (int i = 1; i <= FieldDescriptors.Count(); ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        heads += FitText(field.Caption, field.Width) + " ";
    }
    OpenReport("CI_OPIS", 100);
    // Starting above the page length makes the first template print the page heading.
    int lines = gPageLines + 1, page = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (lines > gPageLines) {
            if (++page > 1) PrintLine("\f");
            PrintLine("");
            PrintLine("");
            PrintLine(gFirmName + PostingTemplatesBlanks(13) + "Předkontace (11)"_cp + PostingTemplatesBlanks(10) + "List:" + IntToStrW(page, 3) +
                      " Datum: " + WorkDate());
            PrintLine("");
            PrintLine(heads);
            PrintLine(std::string(heads.size(), '='));
            PrintLine("");
            // The heading takes seven lines, blank ones included. With 60 lines to a page, 54
            // templates follow it.
            lines = 7;
        }
        PrintLine(RowText(n));
        ++lines;
    }
    CloseReport();
    ShowReport("CI_OPIS");
}
