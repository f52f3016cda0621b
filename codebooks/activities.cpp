/*
 * Sets up the code list of job orders kept in CI36.DTA and offers plain functions to open it and
 * to look up a code. The behaviour comes from TfCodeList; the constructor hands it the file, the
 * record layout and a few switches, and the functions at the end share the one form of fCis36().
 */
#include "codebooks/activities.h"

#include "platform/codepage.h"

TfCis36::TfCis36() : TfCodeList("fCis36", 36) {
    Caption = "Zakázky"_cp;
    ListFile = "CI36.DTA";
    ListRecordLength = sizeof(tActivity);
    // Offset and width within tActivity: Code takes 21 bytes for its 20 characters, so Name1
    // starts at 21.
    Key = {0, 20};
    NameField = {21, 50};
    DateOffset = offsetof(tActivity, ChangeDate);
    ShiftsStampDate = true;
    DeleteGoesToNextRow = false;
    SortWaitText = "Třídím zakázky"_cp;
    PrintTitle = "Činnosti (36)"_cp;
    AddMenuItem("Opis1", "Opis", [this] { PrintCodeList(); });
    AddMenuItem("Nacti1", "Načti z číselníků"_cp, [this] { Redraw(); }).Visible = false;
}

void TfCis36::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldDescriptors.Allocate(4);
    auto define = [this](int i, const char* caption, int width) {
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, " ",
                    std::string(static_cast<std::size_t>(width), ' '), 0, 0, "");
    };
    // The widths repeat the CStr sizes of tActivity, and the numbers its field order.
    define(1, "Zakázka     "_utf8, 20);
    define(2, "Název 1     "_utf8, 50);
    define(3, "Název 2     "_utf8, 50);
    define(4, "Datum změny "_utf8, 6);
}

tCodeListWindow TfCis36::WindowLayout() const {
    return {" Činnosti "_cp, " F1-Help  F10=Opis  F4-Nová "_cp, " CI36 ", " F2=zápis  Esc=nic "_cp,
            {1, 1, 80, 20}, {50, 1, 90, 8}};
}

TfCis36& fCis36() {
    static TfCis36 form;
    return form;
}

void OpenActivities() { fCis36().OpenList(); }

int FindActivity(const std::string& code) { return fCis36().FindCode(code); }

void ActivityName(const std::string& code, std::string& name) { name = fCis36().NameOf(code); }
