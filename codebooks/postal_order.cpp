/*
 * Prints postal order slips for the marked partners, one page each, by filling a form of named
 * edit boxes and drawing it to the printer. A run asks once for the print offset and the target,
 * then walks the partner file record by record: the amount comes from the partner's Note1, the
 * payee account from the first own-company record. One shared form serves the whole run, so each
 * partner's values overwrite those of the partner before. The box names tie the layout table to
 * the fill list, and a change must be made in both.
 */
#include "codebooks/postal_order.h"

#include "codebooks/own_company.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "platform/print/print_job.h"
#include "reports/form_printing.h"
#include "reports/print_settings.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "runtime/folders.h"

#include <cmath>

namespace {

struct tOrderEdit {
    const char* Name;
    int Left, Top, Width, Height;
    const char* Font;
    int Size;  // points
    int Tag;
};

// Left, top, width and height in the form's pixels; letter-spaced boxes (Tag 30) on the right.
const tOrderEdit kEdits[] = {
    {"hEdit1", 84, 128, 75, 20, "MS Sans Serif", 10, 100},   {"hEdit2", 196, 128, 21, 20, "MS Sans Serif", 10, 100},
    {"hEdit3", 12, 156, 215, 15, "MS Serif", 10, 100},       {"hEdit4", 12, 172, 157, 15, "MS Serif", 10, 100},
    {"hEdit5", 204, 172, 25, 15, "MS Serif", 10, 100},       {"hEdit6", 56, 318, 175, 13, "MS Serif", 10, 100},
    {"hEdit7", 56, 333, 175, 13, "MS Serif", 10, 100},       {"hEdit8", 10, 348, 31, 13, "MS Serif", 10, 100},
    {"hEdit9", 56, 348, 175, 13, "MS Serif", 10, 100},       {"hEdit10", 476, 18, 153, 20, "MS Sans Serif", 12, 30},
    {"hEdit17", 634, 18, 39, 20, "MS Sans Serif", 12, 30},   {"hPredc", 478, 52, 109, 20, "MS Sans Serif", 12, 30},
    {"hUcet", 596, 52, 181, 20, "MS Sans Serif", 12, 30},    {"hBK", 475, 84, 74, 21, "MS Sans Serif", 12, 30},
    {"hEdit11", 594, 84, 199, 21, "MS Sans Serif", 12, 30},  {"hKS", 475, 116, 74, 21, "MS Sans Serif", 12, 30},
    {"hEdit12", 594, 118, 197, 21, "MS Sans Serif", 12, 30}, {"hEdit13", 476, 176, 300, 26, "CourierPS", 12, 30},
    {"hEdit20", 476, 205, 300, 24, "CourierPS", 12, 30},     {"hEdit14", 476, 232, 300, 26, "CourierPS", 12, 30},
    {"hEdit15", 476, 260, 101, 26, "CourierPS", 12, 30},     {"hEdit16", 584, 260, 193, 26, "CourierPS", 12, 30},
    {"hEdit18", 56, 276, 167, 15, "MS Serif", 10, 100},      {"hEdit19", 56, 290, 167, 15, "MS Serif", 10, 100},
};

const char* const kHundreds[] = {"", "jednosto", "dvěstě"_utf8, "třista"_utf8, "čtyřista"_utf8, "pětset"_utf8, "šestset"_utf8, "sedmset",
                                 "osmset", "devětset"_utf8};
// Entry 1 only keeps the index equal to the tens digit: GroupWords takes 10 to 19 from kTeens,
// whose entry 0 is also "deset".
const char* const kTens[] = {"", "deset", "dvacet", "třicet"_utf8, "čtyřicet"_utf8, "padesát"_utf8, "šedesát"_utf8, "sedmdesát"_utf8,
                             "osmdesát"_utf8, "devadesát"_utf8};
const char* const kTeens[] = {"deset", "jedenáct"_utf8, "dvanáct"_utf8, "třináct"_utf8, "čtrnáct"_utf8, "patnáct"_utf8, "šestnáct"_utf8,
                              "sedmnáct"_utf8, "osmnáct"_utf8, "devatenáct"_utf8};
// Feminine forms count crowns, the masculine ones below count thousands and millions.
const char* const kUnitsFeminine[] = {"", "jedna", "dvě"_utf8, "tři"_utf8, "čtyři"_utf8, "pět"_utf8, "šest"_utf8, "sedm", "osm", "devět"_utf8};
const char* const kUnitsMasculine[] = {"", "jeden", "dva", "tři"_utf8, "čtyři"_utf8, "pět"_utf8, "šest"_utf8, "sedm", "osm", "devět"_utf8};

// Words for one group of three digits, written together; group must be 0 to 999, as each digit
// indexes a table. 215 gives "dvěstě" + "patnáct", 342 with masculine units "třista" + "čtyřicet"
// + "dva". Zero gives an empty string, by which the caller knows to leave out the group's noun as
// well. The tables are UTF-8 and the result CP1250, one byte per character, which the length test
// in AmountInWords relies on.
std::string GroupWords(int group, const char* const* units) {
    if (group == 0) return {};
    int a = group / 100, b = group / 10 % 10, c = group % 10;
    std::string words = kHundreds[a];
    words += b == 1 ? kTeens[c] : std::string(kTens[b]) + units[c];
    return Utf8ToCp1250(words);
}

std::string PostalOrderDigits(const std::string& text) { return RemoveSpaces(text); }

// Blanks go first, so that they don't take up places of the width.
std::string ZeroPadded(const std::string& text, int width) { return PadStr(RemoveSpaces(text), "P", "0", width); }

}  // namespace

TfPoukazkA::TfPoukazkA() : tForm("fPoukazkA") {
    Caption = "Poukazka A";
    SetBounds(0, 0, 860, 454);
    KeyPreview = true;
    Image1.SetBounds(0, 0, 835, 413);
    // Edits owns the boxes; the rest of the code reaches them by name through FindControl.
    for (const tOrderEdit& spec : kEdits) {
        auto edit = std::make_unique<tEdit>(this, spec.Name);
        edit->SetBounds(spec.Left, spec.Top, spec.Width, spec.Height);
        edit->Font.Name = spec.Font;
        edit->Font.Size = spec.Size;
        edit->Tag = spec.Tag;
        edit->SetText(" ");
        Edits.push_back(std::move(edit));
    }
}

// Null when the form has no control of that name or when it isn't an edit box.
tEdit* TfPoukazkA::Edit(const std::string& name) { return dynamic_cast<tEdit*>(FindControl(name)); }

TfPoukazkA& fPoukazkA() { return TheForm<TfPoukazkA>(); }

// Whole crowns in words; the sign and the hundredths are left out. Zero gives two empty lines.
void AmountInWords(double amount, std::string& line1, std::string& line2) {
    // The 0.005 makes the words agree with the digits, which are rounded to hundredths: 1234.996
    // prints as 1235 and 00, and floor(1235.001) gives 1235 here too.
    long long crowns = static_cast<long long>(std::floor(std::fabs(amount) + 0.005));
    int millions = static_cast<int>(crowns / 1000000 % 1000), thousands = static_cast<int>(crowns / 1000 % 1000),
        units = static_cast<int>(crowns % 1000);
    std::string millionWords = GroupWords(millions, kUnitsMasculine);
    if (!millionWords.empty()) millionWords += millions % 100 == 1 ? "milión"_cp : "miliónů"_cp;
    std::string thousandWords = GroupWords(thousands, kUnitsMasculine);
    if (!thousandWords.empty()) thousandWords += thousands >= 2 && thousands <= 4 ? "tisíce"_cp : "tisíc"_cp;
    std::string crownWords = GroupWords(units, kUnitsFeminine);
    if (!crownWords.empty()) {
        // The noun follows the last two digits: 101 takes "koruna", 103 "koruny", 111 and 234
        // "korun".
        int lastTwo = units % 100;
        crownWords += lastTwo == 1 ? "koruna" : lastTwo >= 2 && lastTwo <= 4 ? "koruny" : "korun";
    }
    line1 = millionWords + thousandWords + crownWords;
    line2.clear();
    // Over 30 characters the crowns move to the second line. 1234 makes 32 characters, so line1
    // becomes "jedentisíc" and line2 "dvěstětřicetčtyřikorun"; 150 makes 20 and stays whole in
    // line1.
    if (line1.size() > 30) {
        line1 = millionWords + thousandWords;
        line2 = crownWords;
    }
}

// Asks for the print offset, offering the stored one. Cancelling the prompt doesn't stop the
// print: the stored offset is then used and written back.
void PostalOrderSetup(TfPoukazkA& form) {
    std::string x = PadStr(GetReg("sek.par", "POSX"), "L", " ", 6), y = PadStr(GetReg("sek.par", "POSY"), "L", " ", 6);
    if (PromptFields(10, 10, NoDialogCallback, "Posunout o ", {"Souřadnice X "_cp, x, "Souřadnice Y "_cp, y})) {
        x = gAnswers[0];
        y = gAnswers[1];
    }
    SetReg("sek.par", "POSX", x);
    SetReg("sek.par", "POSY", y);
    form.PosX = StrToInt0(x);
    form.PosY = StrToInt0(y);
}

// A name without an edit box is passed over silently, so a misspelt name shows only as a box that
// keeps its old text.
void SetControlText(tForm& form, const std::string& name, const std::string& text) {
    if (auto* edit = dynamic_cast<tEdit*>(form.FindControl(name))) edit->SetText(text);
}

// Fills the form for one partner. On false the warning has been shown and the boxes still hold the
// previous partner's texts, so the form must not be drawn.
bool FillPostalOrder(TfPoukazkA& form, const tPartner& partner) {
    double amount = StrToReal(partner.Note1.Get());
    // The boxes hold eight digits of crowns: a larger or a negative sum would print as another.
    if (amount < 0 || amount >= 100000000.0) {
        Messages().ShowWarning("Poukázka pro firmu "_cp + FormatPic("#####", partner.Number) +
                               " nevytištěna: částka mimo rozsah"_cp);
        return false;
    }
    try {
        form.Image1.LoadFromFile(MapHostPath(ProgPath("\\of\\DoPoA.bmp")));
    } catch (...) {
        form.Image1.Clear();  // only a help on screen
    }
    OpenOwnCompany();
    // Stays zeroed when the own-company file has no record; the slip is then filled with an empty
    // account and bank code.
    tOwnCompany own{};
    if (fFMA().RecordCount >= 1) {
        fFMA().ReadRecord(1);
        // Copied out before the list is closed, as the values are used further down.
        own = fFMA().Record;
    }
    fFMA().CloseList();

    std::string line1, line2;
    AmountInWords(amount, line1, line2);
    // Ten places, the last two being hundredths: 1234.50 becomes 123450, split into crowns "1234"
    // and hundredths "50". The range check above keeps the crowns within the eight places left for
    // them.
    std::string digits = FormatPic("##########", std::round(amount * 100));
    std::string crowns = RemoveSpaces(digits.substr(0, 8)), hundredths = digits.substr(8, 2);
    // An account without a dash has no prefix and prints six zeros for it. With a dash, the part
    // before it is filled to 6 places and at most ten characters after it to 10.
    std::string account = own.Account.Get(), prefix = "000000", number;
    if (std::size_t dash = account.find('-'); dash != std::string::npos) {
        prefix = ZeroPadded(account.substr(0, dash), 6);
        number = ZeroPadded(account.substr(dash + 1, 10), 10);
    } else {
        number = ZeroPadded(account, 10);
    }
    std::string orderNo = PostalOrderDigits(partner.OrderNo.Get());
    // Boxes with nothing to print are listed with an empty text, since the form is reused and
    // would otherwise keep what they held. When the words fit one line they go to the lower box,
    // hEdit4, and the upper one is filled with 40 asterisks. hKS isn't listed and keeps its
    // content.
    const std::pair<const char*, std::string> values[] = {
        {"hEdit1", crowns},
        {"hEdit2", hundredths},
        {"hEdit3", line2.empty() ? std::string(40, '*') : line1},
        {"hEdit4", line2.empty() ? line1 : line2},
        {"hEdit5", hundredths},
        {"hEdit6", partner.Adr1.Get()},
        {"hEdit7", partner.Adr3.Get()},
        {"hEdit8", partner.Psc.Get()},
        {"hEdit9", partner.Adr4.Get()},
        {"hEdit10", PadStr(crowns, "P", "=", 8)},
        {"hEdit17", hundredths},
        {"hPredc", prefix},
        {"hUcet", number},
        {"hBK", own.BankCode.Get()},
        {"hEdit11", orderNo},
        {"hEdit12", ""},
        {"hEdit13", partner.Adr1.Get()},
        {"hEdit20", partner.Adr3.Get()},
        {"hEdit14", partner.Adr4.Get()},
        {"hEdit15", partner.Psc.Get()},
        {"hEdit16", partner.Adr5.Get()},
        {"hEdit18", orderNo},
        {"hEdit19", ""},
    };
    for (const auto& [name, text] : values) SetControlText(form, name, text);
    return true;
}

void DrawPostalOrder(TfPoukazkA& form, tPrintPage& page) {
    // The picture is hidden just for the drawing, then shown again for the screen.
    form.Image1.Visible = false;
    InitPrinterScale();
    DrawFormControls(form, page, form.PosX, form.PosY, 1.0, 1.0);
    form.Image1.Visible = true;
}

void PrintPostalOrders(TfOrg& partners) {
    TfPoukazkA& form = fPoukazkA();
    PostalOrderSetup(form);
    std::string printer;
    // Leaving here keeps all marks, so the same selection can be printed later; the offset is
    // already saved.
    if (!ChoosePrintTarget(printer)) return;
    tPrintTarget target = PrintTargetFor(printer, form.Caption, "fPoukazkA.pdf");
    tPrintJob job(target);
    {
        // Marks and ReadPartner go by record number, so the list's sort order is set aside for the
        // loop. The block ends before Redraw, which thus sees the sort order restored.
        tFileOrder fileOrder(partners);
        for (int n = 1; n <= partners.RecordCount; ++n) {
            if (!partners.IsMarked(n)) continue;
            // The mark goes before the amount is checked, so a refused partner loses it too: with
            // 3, 7 and 9 marked and 7 out of range, two pages print and no mark remains.
            partners.UnmarkRecord(n);
            tPrintPage page;
            if (!FillPostalOrder(form, partners.ReadPartner(n))) continue;
            DrawPostalOrder(form, page);
            job.PrintPage(page);
        }
    }
    FinishPrintJob(job, target);
    partners.Redraw();
}
