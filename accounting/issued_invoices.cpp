/*
 * Opens issued invoices and their VAT supplements as record windows laid directly over packed
 * structs. BrowseInvoices first has the supplement window opened on the matching file, then points
 * its own buffers at Record and Shown, declares the fields and opens the invoice file. Loaded
 * records can then be read as struct members. BrowsedFile remembers which file is open, so that
 * CustomerPartnerField can keep the window for further numbers of the same file.
 */
#include "accounting/issued_invoices.h"

#include "accounting/invoice_files.h"
#include "accounting/invoice_options.h"
#include "platform/codepage.h"
#include "platform/ui/form.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <vector>

namespace {

// The amount pictures, with the widths of their texts.
constexpr const char* kAmount = "#########.##-R";
// The characters of the picture without its closing R: nine digits, point, two decimals and sign
// make 13. The supplement picture has two blanks more, hence 15.
constexpr int kAmountWidth = 13;
constexpr const char* kSupplementAmount = "### ### ###.##-R";
constexpr int kSupplementAmountWidth = 15;

// The order must follow tIssuedInvoice member by member, 39 entries in all, because fields are
// matched to the record by position. Built anew at each call, so the captions follow the currency,
// cash-book mode and buyer option of that moment.
std::vector<tInvoiceField> InvoiceFields() {
    const int amount = kAmountWidth;
    return {
        {"Číslo faktury  "_cp, "Y", 10},
        {"Dod.list/Objedn", "X", 12},
        {"D.zdan.plnění  "_cp, "Y", 6},
        {" Dat.vystavení "_cp, "Y", 6},
        {"D.splatnosti   ", "Y", 6},
        {"D.zaplacení    "_cp, "Y", 6},
        {" Středisko     "_cp, "P", 5},
        {">Čís.odběr.    "_cp, "#####W", 5},
        {"Odběratel      "_cp, "X", 30},
        {"Adr2 - jméno   "_cp, "X", 30},
        {"Adr3 - ulice   ", "X", 30},
        {"Adr4 - místo   "_cp, "X", 30},
        {"Adr5 - stát    "_cp, "X", 30},
        {"P S Č          "_cp, "X", 5},
        {"Předmět faktur."_cp, "X", 30},
        {">Základní sazba - základ "_cp, kAmount, amount},
        {">               - d a ň  "_cp, kAmount, amount},
        {">1.Snížená saz. - základ "_cp, kAmount, amount},
        {">               - d a ň  "_cp, kAmount, amount},
        {">2.Snížená saz. - základ "_cp, kAmount, amount},
        {">               - d a ň  "_cp, kAmount, amount},
        {">Nulové zdanit. plnění   "_cp, kAmount, amount},
        {">Osvobozené zdan.plnění  "_cp, kAmount, amount},
        {"Celkem " + gCurrency, kAmount, amount},
        {"Zaplaceno ", kAmount, amount},
        {"Měna      "_cp, "X", 3},
        {"Kurz      ", "######.######R", 13},
        {"Celkem cm ", kAmount, amount},
        {"Zaplaceno ", kAmount, amount},
        {"% penal.  ", "###.###R", 7},
        {"Ind       ", " ", 4},
        gCashBookMode ? tInvoiceField{"Č.dokladu  "_cp, "X", 6} : tInvoiceField{"Účet       "_cp, "L", 6},
        {"Středisko "_cp, "P", 5},
        {gInvoiceOptions.BuyerField ? "Nákupce   "_cp : "Rezerva    ", " ", 10},
        {">Vyjímky KH"_cp, " ", 30},
        {"DIČ "_cp, "X", 16},
        {"Č.daň.dokl."_cp, "X", 60},
        {"Rezerva 2  ", " ", 30},
        {"Rezerva 3  ", " ", 60},
    };
}

// Gives 3 + 10 * 4 + 4 = 47 fields, which must agree with kVatSupplementFields and the order of
// tVatSupplement.
std::vector<tInvoiceField> SupplementFields() {
    const int amount = kSupplementAmountWidth;
    std::vector<tInvoiceField> fields = {
        {"Doklad ", "P", 10},
        {">Stát "_cp, "X", 5},
        {"Celkem ", kSupplementAmount, amount},
    };
    // Row r takes fields 4r to 4r + 3: row 1 has 4 to 7, row 10 has 40 to 43, so the closing
    // fields start at 44.
    for (int row = 1; row <= 10; ++row) {
        fields.push_back({FormatPic("##", row) + ". ", "Y", 3});
        fields.push_back({"", kSupplementAmount, amount});
        fields.push_back({"", kSupplementAmount, amount});
        fields.push_back({"", " ", 5});
    }
    fields.push_back({">Kód plnění "_cp, " ", 1});
    fields.push_back({"DIČ "_cp, "X", 16});
    fields.push_back({">Kód plnění "_cp, "Y", 2});
    fields.push_back({"filler ", " ", 0});
    return fields;
}

}  // namespace

// "OF1501.dta" becomes "OFA1501.dta". The min keeps substr from throwing on a name shorter than
// two characters.
std::string SupplementFileName(const std::string& invoiceFile) {
    return invoiceFile.substr(0, 2) + "A" + invoiceFile.substr(std::min<std::size_t>(2, invoiceFile.size()));
}

TfOFA::TfOFA() : TfSoub("fOFA") {}

void TfOFA::EditVatSupplement(const std::string& fileName) {
    // The window works on raw bytes, so both buffers must point at this object's structs before
    // the file is opened.
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    DeclareInvoiceFields(*this, SupplementFields());
    OpenRecordWindow(ExistingDataFile(fileName), " Seznam dodatků "_cp, "", " Dodatek k DPH ", "", 1, 1, 80, 20, clWhite,
                     clBlack, 1, 1, 80, 24, clWhite, clBlack, 99999, sizeof(tVatSupplement), kVatSupplementFields, -1);
    // Field 44 is the one-character supply code and 47 the empty filler.
    FieldState[44] = -1;
    FieldState[47] = -1;
    NewAllowed = DeleteAllowed = false;
}

TfOF::TfOF() : TfSoub("fOF") {}

void TfOF::BrowseInvoices(const std::string& fileName) {
    // A missing supplement file does not stop the invoices from opening; that window just has no
    // records.
    fOFA().EditVatSupplement(SupplementFileName(fileName));
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    DeclareInvoiceFields(*this, InvoiceFields());
    OpenRecordWindow(ExistingDataFile(fileName), "", "", " Vystavená faktura "_cp, "", 1, 1, 80, 20, clWhite, clBlack, 1, 1,
                     80, 24, clWhite, clBlack, 1, sizeof(tIssuedInvoice), kIssuedInvoiceFields, -1);
    FieldState[1] = 0;
    FieldState[38] = -1;
    FieldState[39] = -1;
    // Records are found by their position in the file, so adding or deleting one here would upset
    // the numbers FindInvoice derives.
    NewAllowed = DeleteAllowed = false;
    // Set last, and to the name asked for even when the file is missing. CustomerPartnerField then
    // does not reopen it, and its check against RecordCount rejects the record.
    BrowsedFile = fileName;
}

// Without the clearing, CustomerPartnerField would take the closed file for open and load from it.
// The supplement window is not closed here; CloseInvoiceFiles closes both.
void TfOF::CloseList() {
    TfSoub::CloseList();
    BrowsedFile.clear();
}

TfOF& fOF() { return TheForm<TfOF>(); }
TfOFA& fOFA() { return TheForm<TfOFA>(); }
