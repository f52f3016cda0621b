/*
 * Lays out the ten fields and the one heading line of the CI01.DTA window, opens it with changes
 * switched off, and gives its rows and joined values as text.
 */
#include "codebooks/generic_code_list.h"

#include "platform/codepage.h"

void TfCis01::SetupCodebookLayout() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    // Order and widths must follow tCodebookEntry, whose memory serves as the buffer: 47
    // characters in ten fields and one more byte for each make its 57 bytes.
    FieldDescriptors.Allocate(10);
    auto define = [this](int i, const char* caption, int column, const char* type, const std::string& initial) {
        DefineField(FieldDescriptors.Field(i), Utf8ToCp1250(caption), column, 1, type, initial, 0, 0, "");
    };
    define(1, "TS", 0, "P", "00");
    define(2, "Klíč"_utf8, 3, "P", "000000");
    define(3, "P", 10, "P", "0");
    define(4, "ČV"_utf8, 12, "P", "00");
    const char* const values[] = {"U1", "U2", "U3", "U4", "U5"};
    // A value takes six characters and a gap, so the five stand at columns 15, 22, 29, 36 and 43,
    // and the date follows at 50.
    for (int k = 0; k < 5; ++k) define(5 + k, values[k], 15 + 7 * k, " ", std::string(6, ' '));
    define(10, "RRMMDD", 50, " ", std::string(6, ' '));
    PresetHeads = true;
    ColumnCount = 1;
    ColumnHeads = {"TS Klíč   P ČV U1     U2     U3     U4     U5     RRMMDD"_cp};
    OpenRecordWindow("CI01.DTA", " Číselník "_cp, "12 345678 9 01 234567 890123 456789 012345 678901 345678",
                     "Číselník"_cp, " F2=zápis  Esc=nic "_cp, 2, 1, 80, 20, 0xFDFDF0, clBlack, 2, 4, 79, 7, 0xFDFDD0,
                     clBlack, 1, sizeof(tCodebookEntry), 10, -1);
    EditAllowed = NewAllowed = DeleteAllowed = false;
}

std::string TfCis01::RowText(int n) {
    std::string text = TfSoub::RowText(n);
    ColumnText[0] = text;
    return text;
}

std::string TfCis01::Values() const {
    std::string values;
    for (const CStr<6>& u : Record.U) values += u.Get();
    return values;
}
