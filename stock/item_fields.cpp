/*
 * Declares the stock item's 26 fields on a form and supplies the matching list titles. The form
 * gets its field count and descriptors first, then each field its caption, place, picture and
 * starting value. The style flags change single captions, pictures and columns, while the field
 * numbers stay the same in every window. The checks address fields by these numbers, so a field
 * must not be moved to another one.
 */
#include "stock/item_fields.h"

#include "framework/record_window.h"
#include "platform/codepage.h"

namespace {
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
}  // namespace

void DeclareItemFields(TfSoub& form, const tItemFieldStyle& style) {
    form.FieldCount = kItemFieldCount;
    tFieldList& f = form.FieldDescriptors;
    // The descriptors must be allocated before the first DefineField, which writes into them.
    f.Allocate(kItemFieldCount);
    // The final R takes no place in the value, so the blanks below are one fewer than the
    // picture's length: "#######.##R" has 11 characters and gets 10 blanks.
    std::string salesPicture = style.Lookup || style.PastClosing ? "#######.##R" : "#######.####R";
    std::string dateType = style.Lookup ? "d" : "X";
    std::string priceCaption = style.AveragePrices && !style.Lookup ? "Prům. cena "_cp : "Skl. cena  ";
    bool cashKey = style.CashBookKey && !style.Lookup;
    DefineField(f.Field(1), "Sklad      ", 2, 1, "P", "00000", 2, 17, "");
    DefineField(f.Field(2), "Skl.pol. ", 21, 1, "P", "000000000", 0, 0, "");
    DefineField(f.Field(3), "Název-1    "_cp, 2, 2, "X", Blanks(20), 0, 0, "");
    DefineField(f.Field(4), "Nomenklat  ", 2, 3, "X", Blanks(9), 0, 0, "");
    DefineField(f.Field(5), "Množství   "_cp, 2, 4, "########.###-R", Blanks(13), 0, 0, "");
    DefineField(f.Field(6), "MJ ", 30, 4, "X", Blanks(4), 0, 0, "");
    DefineField(f.Field(7), priceCaption, 2, 5, "#######.##R", Blanks(10), 0, 0, "");
    DefineField(f.Field(8), "Hodnota ", 25, 5, "#########.##-R", Blanks(13), 0, 0, "");
    DefineField(f.Field(9), "Prod.cena1 ", 2, 6, salesPicture, Blanks(static_cast<int>(salesPicture.size()) - 1), 0,
                0, "");
    DefineField(f.Field(10), "P.cena2 ", style.Lookup ? 25 : 28, 6, salesPicture,
                Blanks(static_cast<int>(salesPicture.size()) - 1), 0, 0, "");
    DefineField(f.Field(11), style.PastClosing ? "Daň.sazba  "_cp : "Čí.saz.DPH "_cp, 2, 7, "P", "00", 0, 0, "");
    DefineField(f.Field(12), "Označení        "_cp, 2, 8, "X", Blanks(15), 0, 0, "123456789012345");
    DefineField(f.Field(13), "Posl.příj. "_cp, 2, 9, dateType, Blanks(6), 0, 0, "");
    DefineField(f.Field(14), "Posl.výd. "_cp, style.LastIssueColumn, 9, dateType, Blanks(6), 0, 0, "");
    DefineField(f.Field(15), "Min.mn.    ", 2, 10, "#######.##-R", Blanks(11), 0, 0, "");
    DefineField(f.Field(16), "Max.mn. ", 27, 10, "#######.##-R", Blanks(11), 0, 0, "");
    DefineField(f.Field(17), "R.mn.pří.  "_cp, 2, 11, "######.###-R", Blanks(11), 0, 0, "");
    DefineField(f.Field(18), "R.mn.vý. "_cp, 26, 11, "######.###-R", Blanks(11), 0, 0, "");
    DefineField(f.Field(19), "Název-2    "_cp, 2, 12, "X", Blanks(30), 0, 0, "");
    DefineField(f.Field(20), "Čár. kód   "_cp, 2, 13, "X", Blanks(16), 0, 0, "");
    DefineField(f.Field(21), "Skupina    ", 2, 14, "Y", Blanks(3), 0, 0, "");
    DefineField(f.Field(22), "Dny expirace ", 19, 14, "Y", Blanks(3), 0, 0, "");
    // Field 23 has two forms of the same width: a text key that starts blank, or an account that
    // starts as zeros. The lookup shows the account form even when the cash-book flag is set.
    if (cashKey)
        DefineField(f.Field(23), "Klíč trž.  "_cp, 2, 15, "X", Blanks(6), 0, 0, "");
    else
        DefineField(f.Field(23), "Účet trž.  "_cp, 2, 15, "L", "000000", 0, 0, "");
    DefineField(f.Field(24), "Střed. trž. "_cp, 25, 15, "P", "00000", 0, 0, "");
    DefineField(f.Field(25), "Pohyb ", 38, 14, "X", " ", 0, 0, "");
    DefineField(f.Field(26), style.PastClosing ? "Rezerva  " : "     ", 2, 16, "X", Blanks(5), 0, 0, "");
}

// The titles stand in field order, so title n belongs to field n. The last is empty but must stay,
// or the list would be one short of the 26 fields.
std::vector<std::string> ItemColumnTitles(bool averagePrices, bool cashBookKey) {
    return {"Sklad", "Skl.pol.", "Název-1"_cp, "Nomenklat", "Množství"_cp, "MJ",
            averagePrices ? "Prům. cena"_cp : "Skl. cena", "Hodnota", "Prod.cena1", "Prod.cena2", "DPH",
            "Označení"_cp, "P.příj."_cp, "P.výd."_cp, "Min.množ."_cp, "Max.množ."_cp, "R.mn.pří."_cp,
            "R.mn.vý."_cp, "Název-2"_cp, "Čár. kód"_cp, "Sku", "D.exp", cashBookKey ? "Klíč"_cp : "Účet"_cp, "Střed"_cp,
            "P", ""};
}
