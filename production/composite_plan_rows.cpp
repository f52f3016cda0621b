/*
 * Edits the rows of one composite plan, with the plan register as the picker. Opening widens each
 * stored row to an editor row with the plan's name, and StoredRow narrows it again, so the name is
 * looked up anew each time. A picked plan passes through the same check as a typed one, while F6
 * writes whole rows directly. The picker is a form shared with the rest of the program: it has to
 * be open before names are looked up, and ClosePicker closes it.
 */
#include "production/composite_plan_rows.h"

#include "documents/editor_boxes.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/composite_plan_register.h"
#include "production/plan_register.h"
#include "runtime/czech_text.h"
#include "runtime/text_format.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kPlan = 1, kCompositePlanRowsCount = 2, kCompositePlanRowsName = 3;
constexpr int kRowFields = 3;
// Marks a blank row. It is the default of the plan field, and SortKey, Used, CheckPlan and AddPlan
// all recognise an empty row by this same text.
constexpr const char* kNoPlan = "000000";
constexpr const char* kPickerHelp = "  Enter-Výběr plánu  [Plány výroby]  F3-Hledej  "_utf8;

}  // namespace

TfPLSR::TfPLSR() : TfPairRows("fPLSR", 6) {}

TfPLSR& fPLSR() {
    static TfPLSR form;
    return form;
}

void TfPLSR::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tFieldList& f = FieldDescriptors;
    f.Allocate(kRowFields);
    DefineField(f.Field(kPlan), ">Plán        "_cp, 2, 1, "P", kNoPlan, 0, 0, "");
    DefineField(f.Field(kCompositePlanRowsCount), "Počet        "_cp, 2, 2, "######-R", Spaces(7), 0, 0, "");
    DefineField(f.Field(kCompositePlanRowsName), "Název plánu  "_cp, 2, 3, "X", Spaces(20), 0, 0, "");
}

void TfPLSR::OpenCompositePlanRows(TfPLSH& composites) {
    Register = &composites;
    PickedPlan.clear();
    TfPLH& plans = fPLH();
    plans.OpenPlanRegister(tPairLocking::UnderPairLock);  // the composite register holds the planning lock
    plans.UseAsPicker(Utf8ToCp1250(kPickerHelp), true);
    DeclareFields();
    // The fields must be declared by now, because the blank row is packed from their declarations.
    // Its bytes are both the filler of the editor file and the starting point of each row below.
    Row = tCompositePlanEditRow{};
    ::PackRecord(FieldDescriptors, std::span<uint8_t>(MainBuffer, sizeof Row));
    std::string blank = RecordBytes(Row);
    std::vector<std::string> rows;
    for (const tCompositePlanRow& stored : WorkRecords<tCompositePlanRow>(composites.Texts.RowsWork)) {
        tCompositePlanEditRow row = RecordFrom<tCompositePlanEditRow>(blank);
        row.PlanNo = stored.PlanNo;
        row.Count = stored.Count;
        tPlanHeader plan;
        // FindHeader answers with a position in the register, and below 1 means not found. A row
        // whose plan has been deleted stays, with its number and count, and shows a text in place
        // of the name.
        int found = plans.FindHeader(stored.PlanNo.Get());
        if (found >= 1 && plans.HeaderAt(found, &plan)) row.Name = plan.Name;
        else row.Name.Set("Není plán ??????    "_cp);
        rows.push_back(RecordBytes(row));
    }
    CreateEditorFile(rows, blank);
    Caption = "Složený plán"_cp;
    ShowHeading("     Plán     Počet   Název plánu"_cp);
    OpenRecordWindow(composites.Texts.EditorWork, Caption,
                     "   Mezera-Výběr řádku    [Řádky složeného plánu]   F6-hromadný výběr plánů  F8-Výmaz řádku   Esc-Zápis plánu  "_cp,
                     "Složený plán - zápis řádku  "_cp, "  >Enter-Plány výroby "_cp, 1, 6, 112, 25, 0xF0F0F0, 0, 2, 9, 39, 14,
                     0xFDFDD0, 0, 9999, sizeof(tCompositePlanEditRow), kRowFields, -1);
    FieldState[kCompositePlanRowsName] = 0;
    StartRows();
}

void TfPLSR::ClosePicker() { fPLH().CloseList(); }

void TfPLSR::PresetWrongFields() {
    // Fields count from 1. Only the plan starts as wrong; the mark goes once CheckPlan accepts a
    // number.
    for (int i = 1; i <= kRowFields; ++i) FieldWrong[static_cast<std::size_t>(i)] = 0;
    FieldWrong[kPlan] = 1;
}

// Blank rows sort after every plan.
std::string TfPLSR::SortKey(const std::string& row) const {
    std::string plan = RecordFrom<tCompositePlanEditRow>(row).PlanNo.Get();
    // Strings compare as unsigned bytes, so six 0xFF bytes rank above every plan number, whereas
    // "000000" itself would put the blank rows first.
    return plan == kNoPlan ? std::string(6, '\xFF') : plan;
}

bool TfPLSR::Used(const std::string& row) const {
    tCompositePlanEditRow r = RecordFrom<tCompositePlanEditRow>(row);
    // Both parts are needed: plan 000012 with count 0 is not a used row.
    return r.PlanNo.Get() != kNoPlan && static_cast<double>(r.Count) != 0;
}

std::string TfPLSR::StoredRow(const std::string& row) const {
    tCompositePlanEditRow r = RecordFrom<tCompositePlanEditRow>(row);
    // Only the number and the count go into the stored row; the name stays behind in the editor.
    tCompositePlanRow stored{};
    stored.PlanNo = r.PlanNo;
    stored.Count = r.Count;
    return RecordBytes(stored);
}

std::string TfPLSR::CountLabel() const {
    return "  Počet řádků složeného plánu:"_cp + IntToStrW(Register->EditedRows, 4);
}

std::string TfPLSR::SearchText(int n) {
    tCompositePlanEditRow r = RecordFrom<tCompositePlanEditRow>(RowAt(n));
    return r.PlanNo.Get() + UpperCz(StripAccents(r.Name.Get()));
}

std::string TfPLSR::RecordKey(int position) { return RecordFrom<tCompositePlanEditRow>(RowAt(position)).PlanNo.Get(); }

// For the plan field this opens the picker, copies the chosen plan into the row's boxes and then
// runs the ordinary exit check; other fields go straight to the check.
void TfPLSR::FieldChanged(int field, std::string& text) {
    if (field == kPlan) {
        TfPLH& plans = fPLH();
        // The picker starts at the plan chosen last in this editor, or at the row's own plan
        // before the first choice. FindRecord can answer with a negative position, and abs makes
        // it one to go to.
        plans.GoToRecord(std::abs(plans.FindRecord(!PickedPlan.empty() ? PickedPlan : FieldBoxText(*this, kPlan))), 3);
        plans.ShowModal();
        tPlanHeader plan;
        // With an empty register or an unreadable header the boxes keep what they held, and the
        // check below judges that.
        if (plans.CurrentRecord >= 1 && plans.CurrentRecord <= plans.RecordCount && plans.HeaderAt(plans.CurrentRecord, &plan)) {
            SetFieldBox(*this, kPlan, plan.PlanNo.Get());
            // A picked plan starts with count 1, that is, taken once.
            SetFieldBox(*this, kCompositePlanRowsCount, FormatPic(FieldDescriptors.Field(kCompositePlanRowsCount).Picture, 1));
            SetFieldBox(*this, kCompositePlanRowsName, plan.Name.Get());
            FieldWrong[kPlan] = 0;
            PickedPlan = plan.PlanNo.Get();
            text = plan.PlanNo.Get();
        }
    }
    // Picking a plan that already stands on another row is refused here: CheckPlan sets the wrong
    // mark again that was cleared above.
    FieldExit(field, text);
}

void TfPLSR::FieldExit(int field, std::string& text) {
    TfPairRows::FieldExit(field, text);
    if (field == kPlan) CheckPlan(text);
    if (field == kCompositePlanRowsCount) CountRows();
}

// Ends in one of three ways: the blank number clears count and name and is accepted, a plan used
// on another row or not in the register is marked wrong with a warning, and any other plan gets
// its name filled in.
void TfPLSR::CheckPlan(std::string& text) {
    text = UpperCz(text);
    SetFieldBox(*this, kPlan, text);
    if (text == kNoPlan) {
        tCompositePlanEditRow blank = RecordFrom<tCompositePlanEditRow>(Blank());
        SetFieldBox(*this, kCompositePlanRowsCount, FormatPic(FieldDescriptors.Field(kCompositePlanRowsCount).Picture, 0));
        SetFieldBox(*this, kCompositePlanRowsName, blank.Name.Get());
        FieldWrong[kPlan] = 0;
        return;
    }
    // The current row is left out of the search, otherwise a plan would clash with itself.
    int other = RowWhere([&](const std::string& row) { return RecordFrom<tCompositePlanEditRow>(row).PlanNo.Get() == text; },
                         CurrentRecord);
    if (other != 0) {
        ShowWarning("PLán "_cp + text + " je už uveden na řádku "_cp + IntToStrW(other, 3));
        FieldWrong[kPlan] = 1;
        return;
    }
    TfPLH& plans = fPLH();
    tPlanHeader plan;
    int found = plans.FindHeader(text);
    if (found < 1 || !plans.HeaderAt(found, &plan)) {
        ShowWarning("Plán "_cp + text + " nenalezen"_cp);
        FieldWrong[kPlan] = 1;
        return;
    }
    SetFieldBox(*this, kCompositePlanRowsName, plan.Name.Get());
    FieldWrong[kPlan] = 0;
    CountRows();
}

// ---- Bulk selection ----

bool TfPLSR::AddPlan(const tPlanHeader& plan) {
    // The whole list is searched before anything is written, since the plan may stand below the
    // first blank row. A plan already present counts as added and keeps its count, so marking it
    // again does not change the row.
    int blank = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        std::string held = RecordFrom<tCompositePlanEditRow>(RowAt(n)).PlanNo.Get();
        if (held == plan.PlanNo.Get()) return true;
        if (blank == 0 && held == kNoPlan) blank = n;
    }
    if (blank == 0) return false;
    tCompositePlanEditRow row = RecordFrom<tCompositePlanEditRow>(Blank());
    row.PlanNo = plan.PlanNo;
    row.Count = 1.0;
    row.Name = plan.Name;
    PutRow(blank, RecordBytes(row));
    return true;
}

void TfPLSR::KeyF6(int) {
    TfPLH& plans = fPLH();
    Hide();
    // The same picker form also serves the single choice, so its help line is changed only for
    // this show and put back right after it.
    plans.ListHelpLine = " Ins - označ plány  Ctrl-Z a Ctrl-K Označení začátku a konce intervalu pro výběr   Esc-konec výběru "_cp;
    plans.ShowModal();
    plans.ListHelpLine = Utf8ToCp1250(kPickerHelp);
    for (int n = 1; n <= plans.RecordCount; ++n) {
        tPlanHeader plan;
        // Marks belong to records and not to places in the list, so the place is translated for
        // IsMarked, while HeaderAt takes the place itself.
        if (!plans.IsMarked(plans.RowToRecord(n)) || !plans.HeaderAt(n, &plan)) continue;
        bool added = AddPlan(plan);
        // Sorting after each plan moves the new row to its place and keeps the blank rows at the
        // end.
        SortRows();
        GoToRecord(1, 1);
        CountRows();
        // No blank row is left, so no further plan could be put in; those added so far stay.
        if (!added) break;
    }
    Show();
    Redraw();
    FocusControl(&sgRol);
}

void TfPLSR::ShowFormHelp(int field) {
    // Indexed by field number, with 0 for the general topic. The name field has no entry, and the
    // bound below keeps it out of the table.
    static const char* const kTopics[] = {"Složené plány"_utf8, "Plán"_utf8, "Počet"_utf8};
    if (field >= 0 && field <= kCompositePlanRowsCount) ShowHelpTopic("\\sk\\rm", Utf8ToCp1250(kTopics[field]));
}
