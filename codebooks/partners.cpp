/*
 * Runs the list and editor of the partner register, a file of fixed-size tPartner records in which
 * a partner's number is its record number. The base class TfSoub works through two buffers, Record
 * for work and Shown for the list; AfterRead unscrambles the one just filled and BeforeWrite
 * scrambles Record on its way out. Editor input passes through FieldChanged and FieldExit, which
 * offer pick lists and fill fields from public registers. RunExclusive lets an action rewrite the
 * whole file, trading the shared lock for an exclusive one and giving it back afterwards.
 */
#include "codebooks/partners.h"

#include "codebooks/editor_values.h"
#include "codebooks/partner_pickers.h"
#include "codebooks/register_lookups.h"
#include "framework/column_sort.h"
#include "framework/flash_window.h"
#include "framework/help_calls.h"
#include "framework/options_list.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "reports/partner_scrambling.h"
#include "reports/text_scrambler.h"
#include "runtime/check_digits.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/run_leftovers.h"
#include "runtime/settings.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/users.h"

#include <cstring>
#include <fcntl.h>

const std::string kFileInUse = "Se souborem se pracuje";

namespace {

// Field numbers of the editor.
enum : int {
    // The numbers start at 1 and follow the order of kFields, so field i is described by kFields[i
    // - 1]: fDic is 3 and its entry has index 2. The cases of SortByColumn count the same way, so
    // a field put in the middle shifts them too.
    fNumber = 1, fIco, fDic, fAdr1, fAdr2, fAdr3, fAdr4, fPartnersPsc, fAdr5, fEan, fBankName, fBankCode, fAccount,
    fSwift, fContact, fPhone, fFax, fEmail, fPlace, fSalesCode, fPriceList, fPenalty, fDiscount, fDays,
    fOwnAccount, fOrderNo, fTaxOffice, fNote1, fNote2, fNote3
};

// One editor field as laid out on the form. The caption is kept in UTF-8 and turned into code page
// 1250 by DefinePartnerFields; Width also sets the blank initial value and the width of the column
// head in the list.
struct tFieldSpec {
    const char* Caption;  // UTF-8
    int Row, Column;
    const char* Type;
    int Width;
    int NoteColumn = 0, NoteRow = 0;
};

// The order must match the field enum above. Captions given here for fEan and fOrderNo are
// replaced for the VORTA customer in DefinePartnerFields.
const tFieldSpec kFields[kPartnerFields] = {
    {"Číslo firmy "_utf8, 1, 2, "@@@@@W", 5},   {">IČO"_utf8, 1, 22, "x", 8},
    {">DIČ "_utf8, 1, 37, "x", 16},             {">Adr1-název "_utf8, 2, 2, "m", 30},
    {"Adr2-jméno  "_utf8, 3, 2, "m", 30},       {"Adr3-ulice  ", 4, 2, "m", 30},
    {">Adr4-město "_utf8, 5, 2, "m", 30},       {">P S Č      "_utf8, 6, 2, " ", 5},
    {"> Adr5-stát "_utf8, 7, 2, " ", 30},       {"EAN firmy   ", 8, 2, "X", 20},
    {">Název banky"_utf8, 9, 2, " ", 20},       {">Kód banky  "_utf8, 9, 36, "P", 4},
    {"Čís.konta   "_utf8, 10, 2, "X", 19},      {"SWIFT Code  ", 10, 36, "X", 10},
    {"Jméno       "_utf8, 11, 2, "m", 24},      {"Telefon     ", 12, 2, " ", 24},
    {"Fax         ", 13, 2, " ", 24},      {"E-Mail      ", 14, 2, "m", 40},
    {"Místo fakt. "_utf8, 16, 2, "#####W", 5},  {"Kód prodeje "_utf8, 16, 21, " ", 10, 15, 33},
    {"     Ceník "_utf8, 16, 45, "Y", 3, 16, 34}, {"%penalizace ", 17, 2, "###.##R", 6},
    {"% slevy[-] ", 17, 25, "##.#-R", 5},  {"P.dnů spl. "_utf8, 17, 45, "###W", 3},
    {">P.č.konta  "_utf8, 18, 2, "##W", 2, 18, 20}, {"č.objednávky "_utf8, 19, 2, " ", 12},
    {"Č.fin. úřadu "_utf8, 19, 30, "X", 3},     {"Pozn.1 ", 20, 2, "X", 50},
    {"Pozn.2 ", 21, 2, "X", 50},           {"Pozn.3 ", 22, 2, "X", 50},
};

// Heads of the first eight columns only; OpenPartners appends the rest from the captions and
// widths of fields 9 and up.
const std::string kListHeader =
    " Čís. I Č O    D I Č            Název firmy                    J m é n o                      "
    "S í d l o                      M í s t o                      PSČ   "_cp;

// Transforms the used bytes of a fixed-size field in place. The stored length is capped at N, so a
// damaged length cannot make it read past Data, and the copy back is capped as well. Len itself is
// not changed, so the result is expected to be as long as the input.
template <std::size_t N>
CStr<N> Transformed(CStr<N> field, bool scramble) {
    std::string_view stored(field.Data, std::min<std::size_t>(field.Len, N));
    std::string result = scramble ? ScrambleText(stored, gScrambleKey) : UnscrambleText(stored, gScrambleKey);
    std::memcpy(field.Data, result.data(), std::min(result.size(), N));
    return field;
}

// The one list of fields that are scrambled, shared by both directions so that they cannot drift
// apart. Adding a field here changes how existing records are read: their plain value would be put
// through UnscrambleText.
void TransformPartner(tPartner& p, bool scramble) {
    p.Adr1 = Transformed(p.Adr1, scramble);
    p.Adr2 = Transformed(p.Adr2, scramble);
    p.Adr3 = Transformed(p.Adr3, scramble);
    p.Adr4 = Transformed(p.Adr4, scramble);
    p.Contact = Transformed(p.Contact, scramble);
    p.Email = Transformed(p.Email, scramble);
    p.Dic = Transformed(p.Dic, scramble);
    p.Ico = Transformed(p.Ico, scramble);
}

std::string Padded(const std::string& text, int width) { return PadStr(text, "L", " ", width); }

}  // namespace

// Both work in place and do not check the current state of the record, so the caller must know
// whether it holds plain or scrambled values. PartnerStoredPlain is the test for that.
void ScramblePartner(tPartner& partner) { TransformPartner(partner, true); }
void UnscramblePartner(tPartner& partner) { TransformPartner(partner, false); }

// Judges by the IČO alone. A plain one, such as "12345678", has digits only and turns into
// something else when unscrambled; a scrambled one already shows a non-digit as stored. A record
// counts as plain only if its stored IČO has no non-digit and the unscrambled one does.
bool PartnerStoredPlain(const tPartner& stored) {
    tPartner plain = stored;
    UnscramblePartner(plain);
    return !HasNonDigit(stored.Ico.Get()) && HasNonDigit(plain.Ico.Get());
}

// Scrambles the plain records from number `from` to the end of the file and returns how many it
// wrote. The caller must hold the exclusive lock. A read or write error throws tIoError with the
// records done so far already on disk; a further run skips those, as they no longer test as plain.
int ScramblePlainPartners(tHostFile& file, int from) {
    int64_t size = file.Size();
    // An unreadable size counts as no records, and an incomplete record at the end is left out by
    // the division.
    int count = size < 0 ? 0 : static_cast<int>(size / static_cast<int64_t>(sizeof(tPartner)));
    int written = 0;
    for (int n = count; n >= std::max(from, 1); --n) {
        tPartner record;
        // Record numbers start at 1 and file offsets at 0, so record 1 lies at offset 0 and record
        // 3 at twice the record size.
        int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof record);
        std::size_t got = 0;
        if (int error = file.ReadAt(&record, sizeof record, at, got)) throw tIoError(error, "org.dta");
        if (got != sizeof record || !PartnerStoredPlain(record)) continue;
        ScramblePartner(record);
        if (int error = file.WriteAt(&record, sizeof record, at)) throw tIoError(error, "org.dta");
        ++written;
        if (written % 100 == 0) SetWaitProgress(count, count - n);
    }
    return written;
}

// Compares just the first five characters of the firm name, whatever their case, so a longer name
// beginning with "Vorta" counts too.
bool IsVortaFirm() { return UpperCz(gFirmName.substr(0, 5)) == "VORTA"; }

// Adds the service items to the popup menu and binds them to their methods. They start disabled;
// CtrlClick is what enables them.
TfOrg::TfOrg()
    : TfSoub("fOrg"),
      TiskPoukazek1(PopupMenu1.Add("TiskPoukazek1", "Tisk Poukazek")),
      OpravLV1(PopupMenu1.Add("OpravLV1", "Oprav LV")),
      ZvetsiOrg(PopupMenu1.Add("ZvetsiOrg", "Zvětši Organizace"_cp)),
      Mezeradoozn1(PopupMenu1.Add("Mezeradoozn1", "Mezera do ozn.")),
      Vorta20171(PopupMenu1.Add("Vorta20171", "Vorta2017")),
      Mezerujozn1(PopupMenu1.Add("Mezerujozn1", "Mezeruj označené"_cp)),
      Zasifruj1(PopupMenu1.Add("Zasifruj1", "Šifruj označené"_cp)),
      Desifruj1(PopupMenu1.Add("Desifruj1", "Dešifruj označené"_cp)),
      NaberCSV21(PopupMenu1.Add("NaberCSV21", "Naber CSV2 Orlina")),
      NaberCSVQuarn1(PopupMenu1.Add("NaberCSVQuarn1", "Naber CSV Quarn")),
      OpisLV1(PopupMenu1.Add("OpisLV1", "Opis LV")),
      Mailadresy1(PopupMenu1.Add("Mailadresy1", "Mail adresy")),
      DUVAOPRAVA1(PopupMenu1.Add("DUVAOPRAVA1", "DUVA-OPRAVA")) {
    A1.Caption = "Třízení - Klik na hlavičku"_cp;
    d1.Caption = "Překóduj"_cp;
    e1.Caption = "Překóduj Dič na CZ"_cp;
    f1.Caption = "Export do DBF DEMPA";
    g1.Caption = "Prevod z MIRDO";
    h1.Caption = "Oprava IČA (/)"_cp;
    i1.Caption = "Sraz označené, ostatní zruš"_cp;
    j1.Caption = "Přidej SK"_cp;
    k1.Caption = "Oprav CEO";
    // Binds menu items to methods that take no arguments. A new service action needs its line
    // here, or its item would do nothing when clicked.
    std::pair<tMenuItem*, void (TfOrg::*)()> actions[] = {
        {&d1, &TfOrg::RecodeNames},
        {&e1, &TfOrg::NormaliseAllDic},
        {&f1, &TfOrg::ExportEshopPartners},
        {&g1, &TfOrg::ConvertFromMirdo},
        {&h1, &TfOrg::RemoveSlashFromDic},
        {&i1, &TfOrg::CompactMarked},
        {&j1, &TfOrg::ListShortPostcodes},
        {&k1, &TfOrg::RenumberPartners},
        {&OpravLV1, &TfOrg::MovePriceListToNote},
        {&ZvetsiOrg, &TfOrg::GrowFile},
        {&Mezeradoozn1, &TfOrg::BlankBeforeMarkedNames},
        {&Vorta20171, &TfOrg::RenumberVorta2017},
        {&Mezerujozn1, &TfOrg::BlankMarked},
        {&Zasifruj1, &TfOrg::ScrambleMarkedPartners},
        {&Desifruj1, &TfOrg::UnscrambleMarkedPartners},
        {&NaberCSV21, &TfOrg::ImportCsvOrlina},
        {&NaberCSVQuarn1, &TfOrg::ImportCsvQuarn},
        {&OpisLV1, &TfOrg::PrintMemberList},
        {&Mailadresy1, &TfOrg::WriteMailAddresses},
        {&DUVAOPRAVA1, &TfOrg::DuvaOpravaOrg},
    };
    // The lambda holds its own copy of the method pointer, because the loop variable is gone by
    // the time the user clicks.
    for (auto [item, action] : actions) item->OnClick = [this, action = action](tMenuItem&) { (this->*action)(); };
    // Bound apart from the table, as the print is reached through the picker interface and not
    // through a method of this form.
    TiskPoukazek1.OnClick = [this](tMenuItem&) { PartnerPickers().PrintPostalOrders(*this); };
    for (tMenuItem& item : PopupMenu1.Items()) {
        item.Visible = &item != &b1 && &item != &c1;
        item.Enabled = false;
    }
}

// Gives the base class its field descriptors, from kFields and the customer's own captions. It
// must run before OpenPartners builds the list header, which reads the captions and widths back.
void TfOrg::DefinePartnerFields() {
    FieldDescriptors.Allocate(kPartnerFields);
    bool vorta = IsVortaFirm();
    for (int i = 1; i <= kPartnerFields; ++i) {
        const tFieldSpec& spec = kFields[i - 1];
        std::string caption = Utf8ToCp1250(spec.Caption);
        // For the VORTA customer OrderNo holds the municipality code, which is why FieldChanged
        // offers the municipalities on that field and the F5 check fills it.
        if (vorta && i == fEan) caption = "Provoz      ";
        if (vorta && i == fOrderNo) caption = ">IČ ZUJ obce "_cp;
        // The initial text has the full width of the field: "00000" for the number, blanks for the
        // others.
        std::string initial = i == fNumber ? std::string(5, '0') : std::string(static_cast<std::size_t>(spec.Width), ' ');
        DefineField(FieldDescriptors.Field(i), caption, spec.Column, spec.Row, spec.Type, initial, spec.NoteColumn,
                    spec.NoteRow, i == fSalesCode ? "1234567890" : "");
    }
}

void TfOrg::OpenPartners(const std::string& fileName) {
    // The base class sees the records as raw bytes through these two pointers, so the layout of
    // tPartner is the layout of the file.
    MainBuffer = reinterpret_cast<uint8_t*>(&Record);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = kPartnerFields;
    DefinePartnerFields();
    std::string header = kListHeader;
    for (int i = 9; i <= kPartnerFields; ++i) {
        const tFieldDescriptor& field = FieldDescriptors.Field(i);
        header += PadStr(field.Caption, "L", " ", field.Width) + " ";
    }
    // The grid shows the town in column 5 and the second name in column 7.
    PresetHeads = true;
    ColumnCount = kPartnerFields;
    ColumnHeads.clear();
    for (int i = 1; i <= kPartnerFields; ++i) ColumnHeads.push_back(FieldDescriptors.Field(i).Caption);
    // Indexes 4 and 6 are columns 5 and 7. RowText swaps the cell texts in the same way and
    // SortByColumn its keys; the three must stay in step, or a head would stand over the wrong
    // data.
    std::swap(ColumnHeads[4], ColumnHeads[6]);
    OpenRecordWindow(fileName, header,
                     " Enter=Výběr  F1=Help  Mezera=Oprava  F3=Hledej  F4=Přidej F8=Zruš  "
                     "Klik_na_hlavicku=Třízení F5=kontrola PSČ a IČZUJ  F7=Poznámky"_cp,
                     " Obchodní partneři "_cp,
                     " F2=Zápis Esc=Konec    ENTER_na [ IČO=Obce DIČ=Spolehlivý_plátce ADR1=Náhled_do_RES ] "_cp, 1, 1,
                     80, 20, 0xD0FFFF, clBlack, 15, 1, 80, 25, 0xD0F0FF, clBlack, 1,
                     static_cast<int>(sizeof(tPartner)) + kWithSortIndexes, kPartnerFields, -1);
    Caption = " Obchodní partneři "_cp;
    FieldState[fNumber] = 0;  // shown, never edited: the number is the record's place
    // Builds the empty partner. Template is taken after PackRecord and is what BlankRecord,
    // NewRecord and ReadDisplayRecord start from.
    Record = tPartner{};
    PackRecord();
    Template = Record;
    DeleteAllowed = false;
    SortColumn = 1;
    // Switched off again on each opening, so the service actions need a new CtrlClick.
    ActionsEnabled = false;
    for (tMenuItem& item : PopupMenu1.Items()) item.Enabled = false;
    // The repair runs only in the installation whose number equals the setting, 321 if the setting
    // is not given.
    int repairInstallation = StrToInt0(InstallationSetting("PartnerRepairInstallNo", "321"));
    if (gInstallNo == repairInstallation) RepairPlainRecords();
}

// Another program of the suite may have stored partners in plain while scrambling was on.
// Only the end of a large file is looked at, as that program appends there.
void TfOrg::RepairPlainRecords() {
    // Does nothing unless scrambling is on and the file has at least 15000 records.
    if (!gScrambleOutput || RecordCount < 15000) return;
    tPartner last;
    std::size_t got = 0;
    int64_t at = static_cast<int64_t>(RecordCount - 1) * static_cast<int64_t>(sizeof last);
    // The last record serves as a cheap probe: if it is not plain or cannot be read, the file is
    // neither locked nor scanned.
    if (DataFile.ReadAt(&last, sizeof last, at, got) != 0 || got != sizeof last || !PartnerStoredPlain(last)) return;
    if (!LockExclusive(DataFilePath)) return;
    try {
        // With 20000 records this looks at numbers 20000 down to 15000 and leaves the earlier ones
        // alone.
        ScramblePlainPartners(DataFile, 15000);
    } catch (const tIoError& error) {
        Messages().ShowMessage(UserPrefix() + "pise soubor: " + DataFileName + " err " + FormatPicD("######", error.Code));
    }
    // Runs after a failed write as well, since the error is caught above; the exclusive lock must
    // go before the ordinary one is taken back.
    UnlockFile(DataFilePath);
    LockFile(DataFilePath, "");
}

// Only fills the Record buffer; the caller still has to write it. The number is kept because it
// states the record's place in the file.
void TfOrg::BlankRecord(int number) {
    Record = Template;
    Record.Number = static_cast<uint16_t>(number);
}

void TfOrg::ReadDisplayRecord(int n) {
    TfSoub::ReadDisplayRecord(n);
    // A name starting with two blanks marks an emptied partner, such as DeleteRecord leaves
    // behind. The list then shows an empty row with just the number, whatever else the record may
    // still hold.
    if (Shown.Adr1.Get().starts_with("  ")) {
        Shown = Template;
        Shown.Number = static_cast<uint16_t>(n);
    }
}

// The buffer keeps the plain values after a write, whatever the scrambling.
void TfOrg::WriteRecord(int n) {
    tPartner plain = Record;
    TfSoub::WriteRecord(n);
    Record = plain;
}

// The base call is made for ColumnText, which it fills; its own text is dropped and rebuilt after
// the swap of columns 5 and 7.
std::string TfOrg::RowText(int n) {
    TfSoub::RowText(n);
    std::swap(ColumnText[4], ColumnText[6]);
    std::string text;
    for (int i = 1; i <= FieldCount; ++i) text += ColumnText[static_cast<std::size_t>(i - 1)] + " ";
    return text;
}

// Adds the three notes, with their blanks removed, to what the base class searches. The column
// swap in RowText does not touch their places, 27 to 29.
std::string TfOrg::SearchText(int n) {
    std::string text = TfSoub::SearchText(n);
    for (int i : {fNote1, fNote2, fNote3}) text += RemoveSpaces(ColumnText[static_cast<std::size_t>(i - 1)]);
    return text;
}

// Scrambles the Record buffer itself, which is why WriteRecord keeps a copy and puts it back.
// Without that the caller would go on with scrambled values, and a second write would scramble
// them again.
void TfOrg::BeforeWrite() { ScramblePartner(Record); }

// Only the buffer just read may be unscrambled; the other already holds plain values, which a
// second pass would spoil.
void TfOrg::AfterRead() {
    if (ReadingForDisplay) UnscramblePartner(Shown);
    else UnscramblePartner(Record);
}

// Appends a partner under the next number. The number lock is held until the method returns, so
// two users adding at once cannot be given the same number.
void TfOrg::NewRecord(int key) {
    tFileLock numbers(DataPath(kPartnerNumberLock), "W");
    Record = Template;
    // Reopened under the lock so that RecordCount includes partners that others have added
    // meanwhile.
    ReopenDataFile();
    if (RecordCount >= kMaxPartners) {
        Messages().ShowMessage("Nelze přidat, číslo firmy by přesáhlo 65535"_cp);
        return;
    }
    // With 120 records the new partner gets number 121, and is its own invoicing place until the
    // user enters another. The limit above matters here: 65536 would wrap to 0 in the 16-bit
    // number.
    Record.Number = static_cast<uint16_t>(RecordCount + 1);
    Record.InvoicingPlace = Record.Number;
    TfSoub::NewRecord(key);
}

// Deleting overwrites the record with the empty one and keeps its number. The file does not get
// shorter, because removing a record would shift the numbers of the partners after it. With marks
// set, the marked records are emptied; otherwise just the current one.
void TfOrg::DeleteRecord(int) {
    if (RecordCount < 1 || !AskYesNo(40, 20, "Skutečně zrušit"_cp)) return;
    if (MarkedCount == 0) {
        if (CurrentRecord >= 1 && CurrentRecord <= RecordCount) {
            // The record is read first so that its own number goes into the empty one: in a sorted
            // list CurrentRecord is a row and need not equal it.
            ReadRecord(CurrentRecord);
            BlankRecord(Record.Number);
            WriteRecord(CurrentRecord);
        }
    } else {
        tFileOrder fileOrder(*this);  // marks belong to records, whatever order the list shows
        for (int n = 1; n <= RecordCount; ++n) {
            if (!IsMarked(n)) continue;
            ReadRecord(n);
            BlankRecord(Record.Number);
            WriteRecord(n);
            UnmarkRecord(n);
        }
        MarkedCount = 0;
    }
    DataChanged = true;
    Redraw();
    sgRol.SetFocus();
}

// Sorts by the clicked column. Column 1 returns to the file order by dropping the sort indexes;
// the others build a key for each record and sort by that text. Building the keys reads through
// Record, so its earlier content is lost.
void TfOrg::SortByColumn(int column) {
    if (column < 1 || column > kPartnerFields) return;
    auto sorted = [this, column](int n) {
        ReadRecord(n);
        const tPartner& p = Record;
        // Numbers are brought to a fixed width because the keys are compared as text; without it
        // 10 would come before 9.
        auto number = [](int value) { return FormatPic("######", value); };
        auto czech = [](const std::string& text) { return CzechSortKey(text); };
        switch (column) {
        case 2: return p.Ico.Get();
        case 3: return p.Dic.Get();
        case 4: return czech(p.Adr1.Get());
        // Columns 5 and 7 take the town and the second name, following the swap made for the
        // display.
        case 5: return czech(p.Adr4.Get());
        case 6: return czech(p.Adr3.Get());
        case 7: return czech(p.Adr2.Get());
        case 8: return p.Psc.Get();
        case 9: return czech(p.Adr5.Get());
        case 10: return p.Ean.Get();
        case 11: return p.BankName.Get();
        case 12: return p.BankCode.Get();
        case 13: return p.Account.Get();
        case 14: return p.Swift.Get();
        case 15: return p.Contact.Get();
        case 16: return p.Phone.Get();
        case 17: return czech(p.Fax.Get());
        case 18: return czech(p.Email.Get());
        case 19: return number(p.InvoicingPlace);
        case 20: return p.SalesCode.Get();
        case 21: return p.PriceList.Get();
        case 22: return FormatPic("###.##-", p.Penalty.ToDouble());
        case 23: return FormatPic("###.##-", p.Discount.ToDouble());
        case 24: return FormatPic("###", p.DaysToPay);
        case 25: return FormatPic("##", p.OwnAccount);
        case 26: return p.OrderNo.Get();
        case 27: return p.TaxOffice.Get();
        case 28: return czech(p.Note1.Get());
        case 29: return czech(p.Note2.Get());
        case 30: return czech(p.Note3.Get());
        default: return number(p.Number);
        }
    };
    if (column == 1) {
        // The file order: the partner number is the record number.
        if (!LockHolder(DataFilePath).empty()) {
            Messages().ShowMessage(kFileInUse);
            return;
        }
        // The row must be turned into a record number while the sort index still exists; the
        // cursor can then return to the same partner in the file order.
        int current = RowToRecord(CurrentRecord);
        CloseSortIndexes();
        SortIndexState = {};
        // The record number at the end of the key breaks ties, so partners with equal values keep
        // their file order.
        if (current >= 1) GoToRecord(current, 0);
    } else if (!SortListByKey(*this, [&](int n) { return sorted(n) + FormatPic("######", n); },
                              [](int) { return 0; })) {
        return;
    }
    SortColumn = column;
    ListColour = column == 4 ? 0xE0FFE0 : 0xA0FFFF;
    Redraw();
}

void TfOrg::KeyF5(int) {
    if (IsVortaFirm()) PartnerPickers().CheckPostcodes(*this);
}

// The notes of a partner are a text file of the data folder that the user writes in the viewer.
void TfOrg::KeyF7(int) {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    // The file name is built from the record number and not from the row, so the notes stay with
    // their partner however the list is sorted.
    int record = RowToRecord(CurrentRecord);
    std::string name = DataPath("POZNAMKY") + "\\ORG" + FormatPic("@@@@@", record);
    MakeDirPath(name);
    // A missing or empty file is first given a heading with the number and the name; existing
    // notes are opened as they are.
    if (FileLength(name + ".txt") <= 0) {
        ReadRecord(CurrentRecord);
        OpenReport("*" + name, 100);
        PrintLine(FormatPic("#####", record) + " " + Record.Adr1.Get());
        PrintLine("**********************************");
        PrintLine("");
        CloseReport();
    }
    ShowReport(name);
}

void TfOrg::PrintList(int) {
    LastKey = 0;  // the menu opens here, not at the list's default place
    PopupMenu1.Popup(200, 200);
}

void TfOrg::ShowFormHelp(int) { ShowHelpTopic("\\CI\\ORG", EditorForm && EditorForm->Showing() ? "ICO" : "Seznam"); }

// The service actions rewrite or renumber the whole register: only for those who may lift the
// installation's restrictions.
void TfOrg::CtrlClick() {
    if (!MayEditRestrictions()) return;
    ActionsEnabled = true;
    for (tMenuItem& item : PopupMenu1.Items()) item.Enabled = &item != &A1;
}

std::string TfOrg::EditorValue(int field) { return ::EditorValue(*this, field); }

void TfOrg::ShowEditorValue(int field, const std::string& value) { ::ShowEditorValue(*this, field, value); }

void TfOrg::OpenRegisterPage(const std::string& key, const std::string& value) {
    std::string url = RegisterPageUrl(key, value);
    if (url.empty()) return;
    ShowRegisterPage(url);
}

// Handles the field's own action: a register page or a pick list. `text` carries the new value in
// and out. What is chosen is stored in the descriptor and then passed to FieldExit, so a picked
// value gets the same checks as a typed one.
void TfOrg::FieldChanged(int field, std::string& text) {
    TfSoub::FieldChanged(field, text);
    FieldDescriptors.Field(field).Value = text;
    bool vorta = IsVortaFirm();
    tMunicipalityChoice place;
    std::string name, code;
    int row = 0;
    switch (field) {
    case fIco: {
        std::string ico = TrimRightBlanks(TrimLeftBlanks(text));
        if (ico.empty()) break;
        if (!IsValidIco(ico)) {
            Messages().ShowMessage(kBadIco);
            // FieldExit is called at the end of this method and would show the same message again;
            // the flag tells it not to.
            IcoRefusalShown = true;
            break;
        }
        Application().SetClipboardText(ico);
        OpenRegisterPage("ico", ico);
        break;
    }
    case fAdr1: OpenRegisterPage("obchodniJmeno", text); break;
    case fAdr4:
        if (vorta && PartnerPickers().PickMunicipality(place)) {
            text = Padded(place.Name, 30);
            ShowEditorValue(fPartnersPsc, place.Postcode);
            ShowEditorValue(fOrderNo, place.Code);
        }
        break;
    case fPartnersPsc:
        // VORTA is offered the municipalities first, which also fill the town. If nothing is
        // chosen there, the ordinary postcode list follows.
        if (vorta && PartnerPickers().PickMunicipality(place)) {
            text = Padded(place.Postcode, 5);
            ShowEditorValue(fAdr4, place.Name);
            break;
        }
        if (PartnerPickers().PickPostcode(Record.Adr4.Get(), name)) text = Padded(name, 5);
        break;
    case fAdr5:
        if (PartnerPickers().PickCountry(name)) text = Padded(name, 30);
        break;
    case fBankName:
    case fBankCode:
        if (PartnerPickers().PickBank(field == fBankCode, TrimRightBlanks(text), name, code)) {
            ShowEditorValue(fBankName, name);
            ShowEditorValue(fBankCode, code);
            // ShowEditorValue has just set both bank fields. The text is read back from the
            // descriptor because the assignment after the switch would otherwise overwrite the
            // choice with the old text.
            text = field == fBankCode ? FieldDescriptors.Field(fBankCode).Value : FieldDescriptors.Field(fBankName).Value;
        }
        break;
    case fOwnAccount:
        if (PartnerPickers().PickOwnAccount(row, name)) {
            text = FormatPic("@@", row);
            if (EditorControls.size() > fOwnAccount && EditorControls[fOwnAccount].Note)
                EditorControls[fOwnAccount].Note->Caption = name;
        }
        break;
    case fOrderNo:
        if (vorta && PartnerPickers().PickMunicipality(place)) text = Padded(place.Code, 12);
        break;
    default: break;
    }
    FieldDescriptors.Field(field).Value = text;
    FieldExit(field, text);
}

// Checks a field as it is left. The messages only warn: the value entered is kept.
void TfOrg::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    switch (field) {
    case fIco: {
        std::string ico = TrimRightBlanks(TrimLeftBlanks(text));
        // Taken and cleared before the early exits, so that an old refusal cannot silence the
        // message for a later wrong IČO.
        bool refusalShown = IcoRefusalShown;
        IcoRefusalShown = false;
        // The registers are asked only while the name is blank, so passing through the IČO of a
        // filled partner does not overwrite its data.
        if (ico.empty() || !TrimRightBlanks(EditorValue(fAdr1)).empty()) break;
        if (!IsValidIco(ico)) {
            if (!refusalShown) Messages().ShowMessage(kBadIco);
            break;
        }
        ApplyRegisterLookups(ico);
        break;
    }
    case fDic: {
        text = UpperCz(text);
        // A slash means a birth number: "123456/7890" is checked as "1234567890". A DIČ without
        // one is only put in upper case.
        if (text.find('/') == std::string::npos) break;
        std::string birthNumber = text;
        std::erase(birthNumber, '/');
        if (!IsValidBirthNumber(TrimRightBlanks(birthNumber))) Messages().ShowMessage("Chybné rodné číslo"_cp);
        break;
    }
    case fAccount:
        if (!TrimRightBlanks(text).empty() && !CheckBankAccount(text)) Messages().ShowMessage("Chybné číslo konta"_cp);
        break;
    default: break;
    }
}

// Refreshes the label beside the sales code and the own account. Fields without such a label are
// left at the guard, which also keeps the index inside EditorControls.
void TfOrg::FieldChecked(int field, std::string& text) {
    TfSoub::FieldChecked(field, text);
    if (static_cast<std::size_t>(field) >= EditorControls.size() || !EditorControls[field].Note) return;
    if (field == fSalesCode) EditorControls[field].Note->Caption = FieldDescriptors.Field(field).HelpText;
    if (field == fOwnAccount) EditorControls[field].Note->Caption = PartnerPickers().OwnAccountBankName(StrToInt0(text));
}

// Both registers are asked before the editor changes, so that the fields never show half of an
// answer.
void TfOrg::ApplyRegisterLookups(const std::string& ico) {
    tRegisterRecord found;
    bool haveRecord = FetchRegisterRecord(ico, found);
    tVatPayerStatus payer;
    bool havePayer = CheckVatPayerReliability(ico, payer);
    if (haveRecord) {
        ShowEditorValue(fDic, found.Dic);
        ShowEditorValue(fAdr1, found.Name);
        ShowEditorValue(fAdr3, found.Street);
        ShowEditorValue(fAdr4, found.Town);
        ShowEditorValue(fPartnersPsc, found.Psc);
        ShowEditorValue(fAdr5, found.Country);
        ShowEditorValue(fTaxOffice, found.TaxOffice);
    }
    if (havePayer) {
        if (payer.HasAccount) {
            ShowEditorValue(fBankCode, payer.BankCode);
            ShowEditorValue(fAccount, payer.Account);
        }
        // A status without "NE" puts the warning into note 3, and one containing it blanks the
        // note. Either way, text entered there earlier is replaced.
        ShowEditorValue(fNote3, payer.Status.find("NE") == std::string::npos ? "NESPOLEHLIVÝ PLÁTCE DPH"_cp : "");
    }
}

// Runs an action with the file locked for this program alone and shown in file order. Returns
// false if the lock is refused or the action throws tIoError, after telling the user. Records
// written before an error stay written, and exceptions of other types pass to the caller.
bool TfOrg::RunExclusive(const std::string& caption, const std::function<void()>& action) {
    if (!LockExclusiveForRewrite(DataFilePath)) {
        Messages().ShowMessage(kFileInUse);
        return false;
    }
    bool done = false;
    {
        // The shared lock and a fresh view of the file come back on every way out.
        struct tBackToShared {
            TfOrg& Window;
            ~tBackToShared() {
                UnlockFile(Window.DataFilePath);
                Window.ReopenDataFile();
                LockFileToTheEnd(Window.DataFilePath, "");
            }
        } backToShared{*this};
        tWaitWindowShown wait(TrimLeftBlanks(caption));
        tFileOrder fileOrder(*this);
        try {
            action();
            done = true;
        } catch (const tIoError& error) {
            Messages().ShowMessage(UserPrefix() + "pise soubor: " + error.what() + " err " +
                                   FormatPicD("######", error.Code));
        }
    }
    // Stands after the inner block so that the list is drawn from the reopened file.
    Redraw();
    return done;
}

// The single form of the register, built on first use; the free functions below work on it.
TfOrg& fOrg() {
    static TfOrg form;
    return form;
}

void OpenPartners(const std::string& fileName) { fOrg().OpenPartners(fileName); }

void OpenPartnersToRead() {
    // A negative length means that the file is missing, which throws; an empty file passes and
    // opens as an empty list.
    if (FileLength(DataPath("org.dta")) < 0) throw tIoError(kErrFileMissing, DataPath("org.dta"));
    OpenPartners("org.dta");
}

namespace {

// The partner step before the switch goes on: every record stored in plain is scrambled,
// whatever the switch says (a switch that is on says nothing of records stored before it), and
// a scrambled one is left as it is, so a second run changes nothing.
class tOrgScrambling : public tPartnerScrambling {
public:
    bool ScrambleAllPartners() override {
        std::string path = DataPath("org.dta");
        if (!LockExclusive(path)) {
            Messages().ShowMessage(kFileInUse);
            return false;
        }
        // Declared before `file`, so on each way out the file object is destroyed first and the
        // lock released after it.
        struct tRelease {
            std::string Path;
            ~tRelease() { UnlockFile(Path); }
        } release{path};
        tHostFile file;
        // A missing register leaves nothing to scramble and counts as success; another open error
        // gives false.
        if (int error = file.Open(path, O_RDWR)) return error == kErrFileMissing;
        try {
            ScramblePlainPartners(file, 1);
        } catch (const tIoError& error) {
            Messages().ShowMessage(UserPrefix() + "pise soubor: org.dta err " + FormatPicD("######", error.Code));
            return false;
        }
        return true;
    }
};

// A static object, so the pointer handed over by InstallPartnerRegister stays valid while the
// program runs.
tOrgScrambling gOrgScrambling;

}  // namespace

void InstallPartnerRegister() { SetPartnerScrambling(&gOrgScrambling); }
