/*
 * Runs the window of countries and looks up a country's name by its code. Opening binds the
 * buffers of the one shared form, declares its fields and keeps a blank template, from which new
 * and deleted records are filled. CountryName searches with the same Record buffer, so it replaces
 * the record that was there.
 */
#include "codebooks/countries.h"

#include "framework/field_declarations.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/text_format.h"

#include <algorithm>

TfStaty::TfStaty() : TfSoub("fStaty") { Caption = "Seznam států"_cp; }

std::string TfStaty::RecordKey(int n) {
    if (n >= 1 && n <= RecordCount) ReadRecord(n);
    return Record.Code.Get();
}

// Upper case without accents; the text searched for must be in the same form to match.
std::string TfStaty::SearchText(int n) { return UpperCz(StripAccents(RowText(n))); }

void TfStaty::NewRecord(int key) {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    TfSoub::NewRecord(key);
    DataChanged = true;
}

void TfStaty::MarkDeleted() {
    std::copy(BlankTemplate.begin(), BlankTemplate.end(), MainBuffer);
    // The rest was blanked first, so only this code marks the emptied record.
    Record.Code.Set("....");
}

TfStaty& fStaty() {
    static TfStaty form;
    return form;
}

void OpenCountries() {
    TfStaty& f = fStaty();
    f.MainBuffer = reinterpret_cast<uint8_t*>(&f.Record);
    f.DisplayBuffer = reinterpret_cast<uint8_t*>(&f.Shown);
    f.FieldDescriptors.Allocate(10);
    auto define = [&f](int i, const char* caption, const char* type, std::size_t width) {
        DefineField(f.FieldDescriptors.Field(i), Utf8ToCp1250(caption), 2, i, type, std::string(width, ' '), 0, 0, "");
    };
    define(1, "Označení země "_utf8, "X", 5);
    define(2, "Název země    "_utf8, " ", 30);
    define(3, "Patří do EU   "_utf8, "X", 2);
    define(4, "Nižší % daně  "_utf8, "##R", 2);
    define(5, "Vyšší % daně  "_utf8, "##R", 2);
    define(6, "Limit v EU    ", "### ### ###.##-R", 15);
    define(7, "DIČ v EU      "_utf8, "X", 20);
    define(8, "Pozn.1 ", " ", 50);
    define(9, "Pozn.2 ", " ", 50);
    define(10, "Pozn.3 ", " ", 50);
    f.OpenRecordWindow("Staty.dta", " Seznam států "_cp, " F1-Help F4-Nová "_cp, " Staty ", " F2=zápis  Esc=nic "_cp, 1, 1,
                       80, 20, 0xFDFDF0, 0xFF0000, 30, 1, 100, 15, 0xFDFDD0, 0xFF0000, 1, sizeof(tCountry), 10, -1);
    f.PackRecord();
    f.BlankTemplate.assign(f.MainBuffer, f.MainBuffer + sizeof(tCountry));
}

void CountryName(const std::string& code, std::string& name) {
    TfStaty& f = fStaty();
    // A list that was already open stays open; it is closed at the end only when it was opened
    // here.
    bool opened = !f.DataFile.IsOpen();
    if (opened) OpenCountries();
    name = std::string(5, ' ');
    for (int n = 1; n <= f.RecordCount; ++n) {
        std::string stored = f.RecordKey(n);
        // Stored codes lose their blanks, so "DE   " matches "DE" and the caller has to pass the
        // code without blanks. An unknown code leaves five blanks as the name.
        stored.erase(std::remove(stored.begin(), stored.end(), ' '), stored.end());
        if (stored == code) {
            name = f.Record.Name.Get();
            break;
        }
    }
    if (opened) f.CloseList();
}
