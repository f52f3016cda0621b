/*
 * Shows the invoices of one series in a record window, and finds the supplier's IČO for a pairing
 * datum without any window. OpenReceivedInvoices declares the fields of the record form and the
 * columns of the list; UnpackDisplayRecord then fills those columns from Shown. tSupplierReader
 * works on its own: it takes the series and the record number out of the datum and keeps each
 * series file open for later lookups until it is destroyed. The file name check and the conversion
 * serve the series list, which calls them before it reads the files.
 */
#include "accounting/received_invoices.h"

#include "accounting/invoice_files.h"
#include "platform/codepage.h"
#include "platform/ui/form.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <vector>

namespace {

constexpr const char* kReceivedInvoicesAmount = "#########.##-R";
constexpr int kReceivedInvoicesAmountWidth = 13;

// Built anew on each call, so the captions carry the VAT rates and the field set fits the cash
// book mode in force when the window opens. In that mode a document number stands in place of the
// account, with the same width of 6.
std::vector<tInvoiceField> ReceivedInvoiceFields() {
    const int amount = kReceivedInvoicesAmountWidth;
    return {
        {"číslo faktury  "_cp, "P", 4},
        {"přij.fakt. - VS"_cp, "Y", 10},
        {"číslo org.     "_cp, "@@@@@W", 5},
        {"Konst.symb.    ", "P", 4},
        {"Dat.vystavení  "_cp, "d", 8},
        {"Dat.zd.plnění  "_cp, "d", 8},
        {"Dat.plnění     "_cp, "d", 8},
        {"Dat.splatnosti ", "d", 8},
        {"Dat.přijetí    "_cp, "d", 8},
        {"Dat.zaplacení  "_cp, "d", 8},
        {"Předmět dodav. "_cp, "X", 40},
        {"Základ "_cp + gVatRateText2 + "% ", kReceivedInvoicesAmount, amount},
        {"Daň "_cp + gVatRateText2 + "%    ", kReceivedInvoicesAmount, amount},
        {"Základ "_cp + gVatRateText1 + "% ", kReceivedInvoicesAmount, amount},
        {"Daň "_cp + gVatRateText1 + "%    ", kReceivedInvoicesAmount, amount},
        {"Základ "_cp + gVatRateText3 + "% ", kReceivedInvoicesAmount, amount},
        {"Daň "_cp + gVatRateText3 + "%    ", kReceivedInvoicesAmount, amount},
        {"Bez daně   "_cp, kReceivedInvoicesAmount, amount},
        {"Celkem     ", kReceivedInvoicesAmount, amount},
        {"Příkaz     "_cp, kReceivedInvoicesAmount, amount},
        {"Zaplaceno  ", kReceivedInvoicesAmount, amount},
        {"Blokování  "_cp, "X", 1},
        {"IND        ", " ", 5},
        gCashBookMode ? tInvoiceField{"Doklad     ", "X", 6} : tInvoiceField{"Účet 321   "_cp, "L", 6, "000000"},
        {"Středisko  "_cp, "P", 5, "00000"},
        {"IČO        "_cp, "X", 8},
        {"DIČ        "_cp, "X", 16},
        {"Firma      ", " ", 30},
        {"Adr2-jméno "_cp, " ", 30},
        {"Adr3-ulice ", " ", 30},
        {"Adr4-město "_cp, " ", 30},
        {"PSC ", "X", 5},
        {"Čís.konta   "_cp, "X", 19},
        {"/", "P", 4},
        {"Spec.symbol ", "X", 10},
        {"Č.fin.úřadu "_cp, "X", 3},
        {"Pozn.1     ", "X", 50},
        {"Pozn.2     ", "X", 50},
    };
}

// The columns of the list: the titles it is offered under, and what each shows of a record.
const std::vector<std::string>& ColumnTitles() {
    // The titles match the values in UnpackDisplayRecord by position, 16 of each; a column added,
    // dropped or moved here needs the same change there.
    static const std::vector<std::string> titles = {
        "č.f."_cp,     "VS přij.f."_cp, "Č.f."_cp,    "Firma               ", "Předmět dodávky     "_cp,
        "Celkem     ", "B",             "IND ",       "Uhrazeno   ",          "Příkaz     "_cp,
        "Zbývá     "_cp, "Dat DPH",     "Splatná"_cp, "Zaplaceno",            "Účet              "_cp,
        "DIČ               "_cp};
    return titles;
}

std::string ReceivedInvoicesAmount(double value) { return FormatPic("#######.##-", value); }

}  // namespace

bool IsReceivedInvoiceFile(const std::string& name) {
    // Three letters, four characters of series and ".DTA" make 11. The length is tested first
    // because substr throws when its start lies beyond the end of a shorter name.
    return name.size() == 11 && UpperCz(name.substr(0, 3)) == "DFD" && UpperCz(name.substr(7)) == ".DTA" &&
           FitsFileName(name.substr(3, 4));
}

void ConvertReceivedInvoices2014() {
    const char* marker = "2011Konv.dta";
    const char* key = "Konverze2014";
    // Called each time the series list opens; once the conversion is recorded as done, it returns
    // before the folder is listed.
    if (ConversionDone(marker, key)) return;
    std::vector<std::string> names;
    for (const tFolderEntry& file : ListFileEntries(DataPath("dfd*.dta")))
        if (file.Size > 0 && IsReceivedInvoiceFile(file.Name)) names.push_back(file.Name);
    ConvertFiles(names, "\\dlib\\df2014.pol", "\\dlib\\df.pol", marker, key);
}

TfDFD::TfDFD() : TfSoub("fDFD") {}

TfDFD& fDFD() { return TheForm<TfDFD>(); }

void TfDFD::OpenReceivedInvoices(const std::string& fileName) {
    // "DFD15AB.DTA" gives "15AB", for the captions only; the file is opened by its full name.
    std::string series = TextPart(fileName, 3, 4);
    Caption = "Řada faktur přijatých "_cp + series;
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    DeclareInvoiceFields(*this, ReceivedInvoiceFields());
    PresetHeads = true;
    ColumnHeads = ColumnTitles();
    ColumnCount = static_cast<int>(ColumnHeads.size());
    OpenRecordWindow(ExistingDataFile(fileName), "Řada faktur přijatých č. "_cp + series,
                     "  F3=najdi    Mezera=oprav    Enter=výběr   F9,Alt+F9=úhrady   Esc=zpět  "_cp,
                     " Přijatá faktura "_cp, " F2=zápis  Esc=nic "_cp, 1, 1, 80, 20, clWhite, clBlack, 1, 1, 80, 24,
                     clWhite, clBlack, 9999, sizeof(tReceivedInvoice), kReceivedInvoiceFields, -1);
    NewAllowed = DeleteAllowed = false;
    EditMode = false;
}

void TfDFD::UnpackDisplayRecord() {
    // The values stand in the order of ColumnTitles. What remains to be paid is worked out here
    // and not stored: a total of 1210.00 with 1000.00 paid shows 210.00, and amounts in payment
    // orders are not taken off.
    ColumnText = {Shown.Number.Get(),
                  Shown.SupplierNumber.Get(),
                  FormatPic("#####", Shown.Partner),
                  Shown.Firm.Get(),
                  Shown.Subject.Get(),
                  ReceivedInvoicesAmount(Shown.Total),
                  Shown.Blocked.Get(),
                  Shown.Indicator.Get(),
                  ReceivedInvoicesAmount(Shown.Paid),
                  ReceivedInvoicesAmount(Shown.InPaymentOrders),
                  ReceivedInvoicesAmount(Shown.Total - Shown.Paid),
                  FormatDate6(Shown.TaxDate.Get()),
                  FormatDate6(Shown.DueDate.Get()),
                  FormatDate6(Shown.PaymentDate.Get()),
                  Shown.Account.Get(),
                  Shown.Dic.Get()};
}

tSupplierReader::tSupplierReader() = default;

// A series whose file was not found or did not open has an empty pointer here and needs no
// closing.
tSupplierReader::~tSupplierReader() {
    for (auto& [series, file] : Files)
        if (file) CloseRecFile(*file);
}

std::optional<std::string> tSupplierReader::Ico(const std::string& pairing) {
    // "0015AB0037" holds the series "15AB" at position 2 and the record number 37 at position 6.
    // The series becomes part of a file name, so one that is too short or does not fit a file name
    // ends the search.
    std::string series = TextPart(pairing, 2, 4);
    if (series.size() != 4 || !FitsFileName(series)) return std::nullopt;
    // The entry is made before the file is looked for, so a failure is remembered as well: a
    // series without a usable file keeps its empty pointer and is not tried again by this reader.
    auto [place, added] = Files.try_emplace(series);
    if (added) {
        std::string name = ExistingDataFile("DFD" + series + ".DTA");
        if (!name.empty()) {
            auto file = std::make_unique<tRecFile>();
            OpenRecFile(*file, name, "i", sizeof(tReceivedInvoice));
            // Only an open file is kept, so a pointer that is not empty can be read from and has
            // to be closed.
            if (file->IsOpen()) place->second = std::move(file);
        }
    }
    tRecFile* file = place->second.get();
    int n = StrToInt0(TextPart(pairing, 6, 4));
    // Records count from 1, so number 0 and numbers beyond the file's count find no invoice.
    if (!file || n < 1 || n > file->RecCount) return std::nullopt;
    tReceivedInvoice invoice{};
    SeekRec(*file, n);
    ReadRec(*file, &invoice);
    // No value means that no invoice was reached; an invoice whose IČO field is blank still
    // returns that field.
    return invoice.Ico.Get();
}
