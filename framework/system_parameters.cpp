/*
 * Drives the parameter window from one table, kParameters, which ties a field number to a caption,
 * a width and a place on file. EditSystemParameters reads the values, packs them into Buffer as
 * one record and points the inherited window code at it. When the window is released without a
 * cancel, BufferValues unpacks that record and StoreValues corrects the values, writes them back
 * and refreshes the globals. The font form works apart from this: it writes straight to the font
 * file of the chosen item whenever a size is left, another item is chosen or the form closes.
 */
#include "framework/system_parameters.h"

#include "framework/dialog_results.h"
#include "framework/help_calls.h"
#include "framework/pick_list.h"
#include "framework/printer_fonts.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "runtime/codecs.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <array>
#include <span>

namespace {

constexpr const char* kLocalJob = "";  // the current folder's master.job
constexpr const char* kLedgerFile = "UCPARAM.DTA";
constexpr const char* kPrinterFile = "sys.par";

// Selects the file for a value; ReadParameter and StoreParameter switch on it alike. Ledger and
// DataLedger share a file name, but DataLedger goes through DataPath. None marks the row that
// opens the font form and has nothing on file.
enum class tSource { LocalJob, Ledger, DataLedger, Windows, Printer, None };

// Width counts characters without the length byte, so a field takes Width + 1 bytes in the packed
// record. BufferValues relies on that.
struct tParameter {
    const char* Caption;  // UTF-8
    int Width;
    tSource Source;
    const char* Key;
};

// In field order; field 3's caption is built from the currencies.
const std::array<tParameter, TfParSys::kFieldCount> kParameters = {{
    {"                         Měna "_utf8, 4, tSource::LocalJob, "MENA"},
    {"Přepočítávat na měnu          "_utf8, 3, tSource::Ledger, "MenaEU"},
    {"", 14, tSource::Ledger, "KursEU"},
    {"         DPH základní sazba % "_utf8, 4, tSource::LocalJob, "DAN2"},
    {"          DPH snížená sazba % "_utf8, 4, tSource::LocalJob, "DAN1"},
    {"    DPH druhá snížená sazba % "_utf8, 4, tSource::LocalJob, "DAN3"},
    {"          Délka stránky řádků "_utf8, 3, tSource::LocalJob, "LIMRAD"},
    {"           Levý okraj stránky "_utf8, 3, tSource::LocalJob, "TAB"},
    {"          Horní okraj stránky "_utf8, 2, tSource::LocalJob, "TOPLIST"},
    {"     Výpočet DPH (nahoru nic) "_utf8, 4, tSource::LocalJob, "DAN_DOLU"},
    {"                          LPT ", 1, tSource::LocalJob, "LPT"},
    {" Odstránkování na konci tisku "_utf8, 1, tSource::LocalJob, "F10FF"},
    {">  Úprava vel. fontu pro tisk "_utf8, 4, tSource::None, ""},
    {"> Tiskárna pro DOSovské tisky "_utf8, 8, tSource::LocalJob, "TISKARNA"},
    {"Diakritika LPT \"K\",\"L\",\" \",\"N\"", 1, tSource::LocalJob, "DIAKTISK"},
    {"DPH účtovat dle údajů o firmě "_utf8, 1, tSource::LocalJob, "FMA343"},
    {"Výška písmen                  "_utf8, 3, tSource::Windows, "Vyska pismen"},
    {"Šířka písmen                  "_utf8, 3, tSource::Windows, "Sirka pismen"},
    {"Tisky začínat novou stránkou  "_utf8, 1, tSource::LocalJob, "NovyList"},
    {"Kontr. stř. jen u úč.tř. 5 a 6"_utf8, 1, tSource::DataLedger, "Kontr56"},
    {"Účetní rok pro kontrolu       "_utf8, 2, tSource::Ledger, "UcRok"},
    {"Účetní období pro kontrolu    "_utf8, 2, tSource::Ledger, "UcObd"},
    {"Odstranit problém tisků       "_utf8, 1, tSource::Windows, "CencTisk"},
    {"Vybrana tiskárna pro ORVENU   "_utf8, 1, tSource::Printer, "TiskDefault"},
}};

// Numbers count from 1 and must follow the rows of kParameters: kEuroRate is 3 and stands for
// kParameters[2], "KursEU". A row added to the table needs its name at the same place here, and
// kFieldCount raised.
enum : int { kCurrency = 1, kEuroCurrency, kEuroRate, kVat2, kVat1, kVat3, kPageLines, kLeftMargin,
             kTopMargin, kVatRounding, kLpt, kFormFeed, kPrintFonts, kDosPrinter, kDiacritics, kVatByFirm,
             kLetterHeight, kLetterWidth, kNewPage, kCheck56, kLedgerYear, kLedgerPeriod, kPrintFix,
             kDefaultPrinter };

// The field must lie between 1 and kFieldCount; nothing checks it, and 0 would wrap to a huge
// index.
const tParameter& Parameter(int field) { return kParameters[static_cast<std::size_t>(field - 1)]; }

// Must name the same file for a source as StoreParameter does, or a stored value would not be
// found at the next opening.
std::string ReadParameter(const tParameter& p) {
    switch (p.Source) {
    case tSource::LocalJob: return GetJobParamIn(kLocalJob, p.Key);
    case tSource::Ledger: return GetReg(kLedgerFile, p.Key);
    case tSource::DataLedger: return GetReg(DataPath(kLedgerFile), p.Key);
    case tSource::Windows: return GetReg(kWindowSettingsFile, p.Key);
    case tSource::Printer: return GetReg(kPrinterFile, p.Key);
    case tSource::None: return {};
    }
    // Reached only when Source holds none of the listed values.
    return {};
}

void StoreParameter(const tParameter& p, const std::string& value) {
    switch (p.Source) {
    case tSource::LocalJob: SetJobParamIn(kLocalJob, p.Key, value); break;
    case tSource::Ledger: SetReg(kLedgerFile, p.Key, value); break;
    case tSource::DataLedger: SetReg(DataPath(kLedgerFile), p.Key, value); break;
    case tSource::Windows: SetReg(kWindowSettingsFile, p.Key, value); break;
    case tSource::Printer: SetReg(kPrinterFile, p.Key, value); break;
    case tSource::None: break;
    }
}

// Cut to 30 characters, the length to which the captions in the table are padded. "EUR" and "CZK"
// give "Kurs EUR k CZK".
std::string RateCaption(const std::string& first, const std::string& second) {
    return ("Kurs " + first + " k " + second).substr(0, 30);
}

// Fills a value with blanks to the field's width. The ledger year and period are padded on a
// different side from the other fields, and StoreValues removes their blanks again before they
// reach the globals.
std::string Padded(const std::string& value, int field) {
    const char* side = field == kLedgerYear || field == kLedgerPeriod ? "P" : "L";
    return PadStr(value, side, " ", Parameter(field).Width);
}

// Replaces a number below the minimum by the minimum, written in three places; a value that
// reaches it is returned as typed, blanks included.
std::string AtLeast(const std::string& value, int least) {
    return StrToInt0(value) < least ? FormatPicD("###", least) : value;
}

}  // namespace

// ---- TfParSys ----

TfParSys::TfParSys() : TfOkno("fParSys") {
    // The captions are aligned with blanks, which works only in a font whose characters share one
    // width.
    Font.Name = "Fixedsys";
}

// Reads all the values before it defines a field, because the caption of field 3 is made from the
// values of fields 1 and 2. The fields must be defined before the record is sized and packed from
// them.
void TfParSys::EditSystemParameters() {
    OknoFieldCount = kFieldCount;
    Fields.Allocate(kFieldCount);
    // One element more than there are fields, since fields count from 1 and element 0 stays
    // unused; the same holds for values below.
    FieldState.assign(kFieldCount + 1, 1);
    FieldState[kLetterHeight] = FieldState[kLetterWidth] = -1;
    std::vector<std::string> values(kFieldCount + 1);
    for (int i = 1; i <= kFieldCount; ++i) values[i] = ReadParameter(Parameter(i));
    // Nothing on file shows as height 15 and width 8, written with leading blanks to fill the
    // three places. Both satisfy the minimums that StoreValues applies.
    if (values[kLetterHeight].empty()) values[kLetterHeight] = " 15";
    if (values[kLetterWidth].empty()) values[kLetterWidth] = "  8";
    // StoreValues compares this value with a capital "A", so a small letter on file is raised
    // here.
    values[kPrintFix] = UpperCz(values[kPrintFix]);
    values[kDefaultPrinter].assign(1, ' ');  // read, but the field always starts blank
    for (int i = 1; i <= kFieldCount; ++i) {
        // The table's captions are UTF-8 and need converting for the window; the rate caption is
        // put together from values as read and is not converted.
        std::string caption = i == kEuroRate ? RateCaption(values[kCurrency], values[kEuroCurrency])
                                             : Utf8ToCp1250(Parameter(i).Caption);
        // The font row has no stored value, so four blanks fill its width of 4 and the record
        // keeps the layout the table describes.
        DefineOknoField(Fields.Field(i), caption, 2, i, i == kPrintFonts ? " " : "X",
                        i == kPrintFonts ? std::string(4, ' ') : Padded(values[i], i), 0, 0, "");
    }
    Buffer.assign(PackedRecordSize(Fields), 0);
    PackRecord(Fields, Buffer);
    // Points into Buffer's own storage, so Buffer must not be resized or reassigned while the
    // window uses it.
    RecordBuffer = Buffer.data();
    InitOknoWindow(" Parametry systému "_cp, " F2=zápis parametrů  >Enter-Výběr varianty  ESC=ven "_cp, 50, 2, 100,
                   22, 0xF0F0F0, clBlack, 0, 0);
    UnpackOknoRecord();
    WrapFields = 0;
}

// The two special rows act first and the inherited handling follows for all fields, so it already
// sees a printer type picked here in value.
void TfParSys::FieldEnterKey(int field, std::string& value) {
    if (field == kPrintFonts) fFontyTisky().ShowModal();
    else if (field == kDosPrinter) PickPrinterType(value);
    TfOkno::FieldEnterKey(field, value);
}

// Offers the names of at most 20 files. A slot is 101 bytes, a length byte and up to 100
// characters, so the block holds 2020 bytes and slot i starts at i * 101.
void TfParSys::PickPrinterType(std::string& value) {
    std::vector<uint8_t> slots(20 * 101);
    int count = ListFiles(ProgPath("\\2\\*.dst"), slots.data(), 101, 20);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        std::string name = GetCountedString(slots.data() + static_cast<std::size_t>(i) * 101, 100);
        // Cuts at the first dot: "abc.dst" becomes "abc", and "a.b.dst" becomes "a". A name
        // without a dot is kept whole.
        names.push_back(name.substr(0, name.find('.')));
    }
    int chosen = PickFromList(10, 10, NoDialogCallback, "Typ tiskárny"_cp, names);
    // Choices count from 1 while names counts from 0; a result of 0 or less leaves the field's
    // value as it was.
    if (chosen > 0) value = names[static_cast<std::size_t>(chosen - 1)];
}

// The inherited exit runs first and may change value; the captions and the rounding word below are
// worked out from what it leaves.
void TfParSys::OknoFieldExit(int field, std::string& value) {
    TfOkno::OknoFieldExit(field, value);
    if (field == kCurrency || field == kEuroCurrency) {
        Captions[kEuroCurrency]->Caption = "Přepočítávat na měnu"_cp;
        // The currency of the field being left comes from value, the other one from its edit.
        std::string first = field == kCurrency ? value : Edits[kCurrency]->Text();
        std::string second = field == kEuroCurrency ? value : Edits[kEuroCurrency]->Text();
        Captions[kEuroRate]->Caption = RateCaption(second, first);
    } else if (field == kVatRounding && !TrimRightBlanks(value).empty()) {
        // Whatever is typed turns into this word, which exactly fills the field's width of 4; a
        // blank entry stays blank.
        value = "DOLU";
    }
}

void TfParSys::OknoHelp(int) { ShowHelpTopic("\\2\\serv", "Parametry"); }

// Walks the packed record by the table's widths. Fields 1 and 2 are 4 and 3 characters wide, so
// field 1 starts at byte 0, field 2 at 5 and field 3 at 9. Element 0 of the result stays empty.
std::vector<std::string> TfParSys::BufferValues() const {
    std::vector<std::string> values(kFieldCount + 1);
    std::size_t at = 0;
    for (int i = 1; i <= kFieldCount; ++i) {
        std::size_t width = static_cast<std::size_t>(Parameter(i).Width);
        values[i] = GetCountedString(Buffer.data() + at, width);
        at += width + 1;
    }
    return values;
}

// Cancelled is saved before the inherited release, so nothing done there can alter the decision.
// Buffer belongs to this class and is read afterwards, so it includes whatever the release puts
// into the record.
void TfParSys::ReleaseOknoWindow() {
    bool confirmed = Cancelled == 0;
    TfOkno::ReleaseOknoWindow();
    if (confirmed) StoreValues(BufferValues());
}

// Corrects a copy first, then uses that copy for both the files and the globals, so the running
// program works with the same values that were written.
void TfParSys::StoreValues(const std::vector<std::string>& values) {
    std::vector<std::string> stored = values;
    // A page needs at least one line: "0" is stored as "64 ", filled to the field's width of 3.
    stored[kPageLines] = StrToInt0(values[kPageLines]) < 1 ? "64 " : values[kPageLines];
    // A height of 12 is stored as 15 and a width of 5 as 6.
    stored[kLetterHeight] = AtLeast(values[kLetterHeight], 15);
    stored[kLetterWidth] = AtLeast(values[kLetterWidth], 6);
    // Raised so that a typed "a" passes the comparison with "A" that sets gPrintNewPage.
    stored[kNewPage] = UpperCz(values[kNewPage]);
    stored[kCheck56] = UpperCz(values[kCheck56]);
    // An empty value goes to TiskDefault, whatever the field holds.
    stored[kDefaultPrinter].clear();
    // Unchanged values are written too; the font row falls through tSource::None without a write.
    for (int i = 1; i <= kFieldCount; ++i) StoreParameter(Parameter(i), stored[i]);

    gEuroRate = StrToReal(stored[kEuroRate]);
    gEuroCurrency = stored[kEuroCurrency];
    gVatByFirmData = stored[kVatByFirm] == "A";
    gLeftMargin = StrToInt0(stored[kLeftMargin]);
    gPageLines = StrToInt0(stored[kPageLines]);
    gVatRate1 = StrToReal(stored[kVat1]);
    gVatRate2 = StrToReal(stored[kVat2]);
    // The field is 4 characters wide, but the global takes the first three.
    gCurrency = stored[kCurrency].substr(0, 3);
    gPrintNewPage = stored[kNewPage] == "A";
    // Padded filled the year and period to two places; the globals hold them without blanks.
    gLedgerYear = RemoveSpaces(stored[kLedgerYear]);
    gLedgerPeriod = RemoveSpaces(stored[kLedgerPeriod]);
    gPrintFix = stored[kPrintFix] == "A";
}

// ---- TfFontyTisky ----

TfFontyTisky::TfFontyTisky() : tForm("fFontyTisky") {
    Caption = "Nastavení velikosti fontů pro tisky"_cp;
    BorderStyle = tBorderStyle::Dialog;
    // Lets the form's own key handler see Escape while an edit has the focus.
    KeyPreview = true;
    SetBounds(200, 120, 360, 200);
    Label4.Caption = "Počet znaků na řádek"_cp;
    Label4.SetBounds(8, 8, 170, 18);
    ComboBox1.Style = tComboBox::tStyle::DropDownList;
    ComboBox1.SetBounds(180, 8, 140, 21);
    Label3.Caption = "Název fontu"_cp;
    Label3.SetBounds(8, 44, 170, 18);
    Edit3.SetBounds(180, 44, 160, 21);
    Label1.Caption = "Výška fontu"_cp;
    Label1.SetBounds(8, 80, 170, 18);
    Edit1.SetBounds(180, 80, 40, 21);
    Label2.Caption = "Šířka fontu"_cp;
    Label2.SetBounds(8, 116, 170, 18);
    Edit2.SetBounds(180, 116, 40, 21);

    OnShow = [this](tForm&) { Activated(); };
    ComboBox1.OnChange = [this](tControl&) { ItemChosen(); };
    Edit1.OnExit = [this](tControl&) { SizeLeft(Edit1); };
    Edit2.OnExit = [this](tControl&) { SizeLeft(Edit2); };
    Edit3.OnClick = [this](tControl&) { ChooseFont(); };
    Edit3.OnKeyDown = KeyAction(vkEnter, [this] { ChooseFont(); });
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
    // Closing stores the edits, and Escape closes too, so unlike the parameter window this form
    // has no way out that discards them.
    OnClose = [this](tForm&, tCloseAction&) { StoreKeys(); };
}

// The item indexes the file table directly, so it must be one of the combo's positions, 0 to 2; -1
// has to be kept out by the caller.
std::string TfFontyTisky::FontFile(int item) { return kPrinterFontFiles[item]; }

// ShownItem is -1 while the combo is refilled, so a change event raised meanwhile makes ItemChosen
// return and old edit texts reach no file. The font files are ensured before ShowKeys reads them.
void TfFontyTisky::Activated() {
    ShownItem = -1;
    ComboBox1.Items = {" 80 zn/řádek"_cp, "100 zn/řádek"_cp, "130 zn/řádek"_cp};
    EnsurePrinterFontFiles();
    ComboBox1.SetItemIndex(0);
    ShownItem = 0;
    ShowKeys();
}

void TfFontyTisky::ItemChosen() {
    if (ShownItem < 0 || ComboBox1.ItemIndex() < 0) return;
    // Must run before ShownItem moves on. Going from item 0 to item 2, the edits still hold item
    // 0's values and would otherwise land in item 2's file.
    StoreKeys();
    ShownItem = ComboBox1.ItemIndex();
    ShowKeys();
}

void TfFontyTisky::ShowKeys() {
    Edit1.SetText(GetReg(FontFile(ShownItem), "Height"));
    Edit2.SetText(GetReg(FontFile(ShownItem), "Width"));
    Edit3.SetText(GetReg(FontFile(ShownItem), "FaceName"));
}

// An empty edit is skipped and its key keeps the value on file, so clearing a field does not erase
// the setting.
void TfFontyTisky::StoreKeys() {
    if (ShownItem < 0) return;
    const std::string file = FontFile(ShownItem);
    if (!Edit1.Text().empty()) SetReg(file, "Height", Edit1.Text());
    if (!Edit2.Text().empty()) SetReg(file, "Width", Edit2.Text());
    if (!Edit3.Text().empty()) SetReg(file, "FaceName", Edit3.Text());
}

// A refused size empties the edit, which StoreKeys then skips: typing "8" clears the field and the
// earlier size stays on file.
void TfFontyTisky::SizeLeft(tEdit& edit) {
    std::string text = RemoveSpaces(edit.Text());
    edit.SetText(AcceptedFontSize(text) ? text : std::string());
    StoreKeys();
}

// Takes just the face name from the dialog; height and width come from the two edits. The name
// reaches the file at the next StoreKeys.
void TfFontyTisky::ChooseFont() {
    FontDialog1.Font.Name = Edit3.Text();
    if (FontDialog1.Execute()) Edit3.SetText(FontDialog1.Font.Name);
}

// The length test keeps the number small before it is converted. Writing the number back refuses
// leading zeros: "012" gives 12, which is not the same text. "100" passes the length test and
// fails the upper limit.
bool AcceptedFontSize(const std::string& text) {
    if (text.empty() || HasNonDigit(text) || text.size() > 3) return false;
    int n = StrToInt0(text);
    return n >= 9 && n <= 99 && std::to_string(n) == text;
}

TfParSys& fParSys() { return TheForm<TfParSys>(); }

TfFontyTisky& fFontyTisky() { return TheForm<TfFontyTisky>(); }
