/*
 * Edits the headers of the consumption norms and keeps their keys tied to the stock items.
 * OpenNormRegister binds the buffers and fields and starts the register; BeforeHeaderEdit then
 * notes the state that later checks compare with. A changed key field opens the stock register for
 * a choice, and leaving a field runs its check, which may mark fields wrong or load a norm that
 * already exists. The checks share FieldWrong, IsNew and the remembered key and type, so whatever
 * replaces the header in the editor must bring these up to date too.
 */
#include "production/norm_register.h"

#include "documents/editor_boxes.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/norm_rows.h"
#include "production/register_listings.h"
#include "runtime/czech_text.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/text_format.h"
#include "stock/item_register.h"

#include <cstdlib>

namespace {

// The numbers index the field descriptors, states, wrong marks and help topics, and follow the
// order of the members of tNormHeader. A field added in the middle shifts them all.
enum tNormRegisterNormField {
    kNormRegisterWarehouse = 1, kNormRegisterProduct, kNormRegisterName, kNormRegisterUnit, kNormRegisterNomenclature, kNormRegisterDays, kNormRegisterProductType, kNormRegisterRowCount, kNormRegisterAddress,
};

const tRegisterTexts kNormTexts{"=rmr2.wrk", "=rmr1.wrk", "Zápis normy spotřeby"_utf8, "  Zapsat normu", "Nezapsat normu",
                                kNormRegisterRowCount};

// In this warehouse a product need not be a stock item, so its name, unit and nomenclature are not
// filled in from stock.
constexpr const char* kNormRegisterNoWarehouse = "00000";

}  // namespace

// The season label stays hidden until OpenNormRegister has given it a text.
TfRMH::TfRMH() : TfPairRegister("fRMH", tPairKind::Norms, kNormTexts) { Label1.Visible = false; }

// One form for the whole program, built on the first call; its state therefore outlives a single
// opening.
TfRMH& fRMH() {
    static TfRMH form;
    return form;
}

// RecoverPairSwitch comes first, before the header file is opened below.
void TfRMH::OpenNormRegister(tPairLocking locking) {
    RecoverPairSwitch(Pair, locking);
    // The register works on raw bytes, so these must point at the form's own records, which live
    // as long as the form does.
    MainBuffer = reinterpret_cast<uint8_t*>(&Header);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tFieldList& f = FieldDescriptors;
    f.Allocate(9);
    // Three lines, so that every field and the OK button fit a screen of 80 columns; a blank
    // after each caption keeps it apart from its value.
    DefineField(f.Field(kNormRegisterWarehouse), ">Sklad ", 2, 1, "P", "00000", 0, 0, "");
    DefineField(f.Field(kNormRegisterProduct), ">Výrobek "_cp, 17, 1, "P", "000000000", 0, 0, "");
    DefineField(f.Field(kNormRegisterName), "Název "_cp, 38, 1, "X", Spaces(20), 0, 0, "");
    DefineField(f.Field(kNormRegisterUnit), "MJ ", 2, 2, "X", Spaces(4), 0, 0, "");
    DefineField(f.Field(kNormRegisterNomenclature), "Nomenklat ", 12, 2, "X", Spaces(9), 0, 0, "");
    DefineField(f.Field(kNormRegisterDays), "Dny výroby "_cp, 34, 2, "###W", Spaces(3), 0, 0, "");
    DefineField(f.Field(kNormRegisterProductType), "Typ výrobku "_cp, 51, 2, "X", " ", 0, 0, "");
    DefineField(f.Field(kNormRegisterRowCount), "Poč. položek "_cp, 2, 3, "###W", Spaces(3), 0, 0, "");
    DefineField(f.Field(kNormRegisterAddress), "Cel.Př "_cp, 40, 3, "######I", Spaces(6), 0, 0, "");
    CounterSetup = kCounterSetup;
    std::string caption = "Aktualizace norem spotřeby  "_cp;
    Caption = caption;
    OpenRecordWindow(kNormHeaderFile, caption, " F3-najdi   F4-Nová norma  F5-Opis normy  Mezera-oprav    Esc-Konec "_cp,
                     caption, " >Enter-Skladové položky Esc-nic "_cp, 1, 1, 99, 25, 0xFDFDD0, 0xFFD0D0, 1, 1, 70, 6,
                     0xA0FFFF, 0, 9999, sizeof(tNormHeader), 9, 1);
    FieldState[kNormRegisterRowCount] = 0;
    FieldState[kNormRegisterAddress] = -1;
    Header = tNormHeader{};
    StartRegister();
    EditMode = true;
    // Reads the same setting of the data folder as the norm listing: any value means summer, an
    // empty one winter.
    Label1.Caption = GetJobParamIn(DataPath(""), "SKLETNOR").empty() ? "Zimní normy"_cp : "Letní normy"_cp;
    Label1.Visible = true;
}

// Accents and case are removed from name and nomenclature, so a search text must be treated the
// same way to match. The warehouse is not part of it, and a header that cannot be read gives an
// empty text.
std::string TfRMH::SearchText(int n) {
    tNormHeader header;
    if (!HeaderAt(n, &header)) return {};
    return header.Product.Get() + UpperCz(StripAccents(header.Name.Get() + header.Nomenclature.Get()));
}

void TfRMH::KeyF5(int) {
    if (RecordCount < 1) return;
    tNormHeader header;
    if (!HeaderAt(CurrentRecord, &header)) return;
    const tRegisterListings& listings = RegisterListings();
    // The listing is reached through a table of functions, and the key does nothing when none is
    // entered there. It is handed the norm's key, warehouse and product.
    if (listings.Norm) listings.Norm(PairKey(Pair, &header));
}

void TfRMH::AfterRedraw() {
    // Placed two characters after the counter's text, so it has to be worked out again whenever
    // that text may have changed its length. Twelve characters hold either season's name.
    Label1.SetBounds(lKolik.Left + static_cast<int>(lKolik.Caption.size() + 2) * CharWidth, lhled.Top, 12 * CharWidth,
                     RowHeight);
}

// Keeps the type as it was before editing, for CheckProductType. Clearing PickedKey makes the
// stock register open at this norm's key and not at the last item chosen.
void TfRMH::BeforeHeaderEdit() {
    RememberedType = IsNew ? std::string() : Header.ProductType.Get();
    PickedKey.clear();
}

void TfRMH::RunRowEditor() {
    TfRMR& rows = fRMR();
    rows.OpenNormRows(*this);
    ShowAndClose(rows);
}

void TfRMH::FieldChanged(int field, std::string& text) {
    if (field == kNormRegisterWarehouse || field == kNormRegisterProduct) {
        TfSK& items = fSK();
        items.OpenItemRegister();
        // The register serves here only for choosing an item, so its editing is switched off.
        items.EditMode = false;
        std::string key = !PickedKey.empty() ? PickedKey : FieldBoxText(*this, kNormRegisterWarehouse) + FieldBoxText(*this, kNormRegisterProduct);
        // Only the position counts, so the sign of the result is dropped and the register opens
        // there.
        items.GoToRecord(std::abs(items.FindRecord(key)), 3);
        ShowAndClose(items, [&] {
            items.ReadRecord(items.CurrentRecord);
            const tStockItem& item = items.Item;
            SetFieldBox(*this, kNormRegisterWarehouse, item.Warehouse.Get());
            SetFieldBox(*this, kNormRegisterProduct, item.ItemNo.Get());
            // Both parts of the key come from one stock item, so marks left by an earlier check no
            // longer apply.
            FieldWrong[kNormRegisterWarehouse] = FieldWrong[kNormRegisterProduct] = 0;
            PickedKey = StockKey(&item);
            SetFieldBox(*this, kNormRegisterName, item.Name1.Get());
            SetFieldBox(*this, kNormRegisterUnit, item.Unit.Get());
            SetFieldBox(*this, kNormRegisterNomenclature, item.Nomenclature.Get());
            // The caller goes on with text and not with the box, so it must receive the chosen
            // value before FieldExit checks it.
            text = FieldBoxText(*this, field);
        });
    }
    // Runs even when nothing was chosen, so a key typed by hand is checked as well.
    FieldExit(field, text);
}

void TfRMH::FieldExit(int field, std::string& text) {
    // The common handling comes first, so the checks below see the text it leaves.
    TfPairRegister::FieldExit(field, text);
    switch (field) {
    case kNormRegisterWarehouse: CheckWarehouse(); break;
    case kNormRegisterProduct: CheckProduct(text); break;
    case kNormRegisterProductType: CheckProductType(text); break;
    default: break;
    }
}

// The norm's key is warehouse and product: leaving a changed warehouse never lets a missing
// item through. A key that is a stock item is taken as the product's check takes it; otherwise
// the product stays wrong, without a second message, until the product is checked again.
void TfRMH::CheckWarehouse() {
    FieldWrong[kNormRegisterWarehouse] = 0;
    std::string warehouse = FieldBoxText(*this, kNormRegisterWarehouse), product = FieldBoxText(*this, kNormRegisterProduct);
    // No lookup for an unchanged key: a norm stays editable even if its stock item is gone.
    if (!IsNew && warehouse + product == RememberedKey) return;  // the norm's own key, as it was
    // Whether the item was found is told by comparing its key with the one asked for.
    tStockItem item = LookUpStockItem(warehouse + product);
    if (warehouse == kNormRegisterNoWarehouse || StockKey(&item) == warehouse + product) CheckProduct(product);
    else FieldWrong[kNormRegisterProduct] = 1;
}

// The product must be a stock item, except in warehouse "00000": until it is, one of the key
// fields stays wrong and F2 is refused. A key that already has a norm brings that norm into
// the editor, so that one product never gets two norms from here.
void TfRMH::CheckProduct(std::string& text) {
    std::string warehouse = FieldBoxText(*this, kNormRegisterWarehouse);
    if (warehouse != kNormRegisterNoWarehouse) {
        tStockItem item = LookUpStockItem(warehouse + text);
        if (StockKey(&item) != warehouse + text) {
            // A product of all zeros counts as not filled in yet, so it is refused without a
            // message.
            if (text != "000000000")
                ShowWarning("Skladová položka "_cp + warehouse + "/" + text + " není založena"_cp);
            // The warehouse takes the cursor; leaving it marks the product again (CheckWarehouse).
            FieldWrong[kNormRegisterWarehouse] = 1;
            FieldWrong[kNormRegisterProduct] = 0;
            EditorFieldIndex = kNormRegisterWarehouse;
            return;
        }
        // Name, unit and nomenclature are taken from the stock item anew and replace what the
        // boxes held.
        SetFieldBox(*this, kNormRegisterName, item.Name1.Get());
        SetFieldBox(*this, kNormRegisterUnit, item.Unit.Get());
        SetFieldBox(*this, kNormRegisterNomenclature, item.Nomenclature.Get());
    }
    FieldWrong[kNormRegisterProduct] = 0;
    int found = FindHeader(warehouse + text);
    if (found >= 1) SwitchToExisting(found, text);
}

// If the header cannot be read, the editor state stays as it was. Otherwise the record is unpacked
// before its values go to the boxes, and the remembered key and type follow, so that later checks
// compare with this norm and no longer with a new one.
void TfRMH::SwitchToExisting(int position, std::string& text) {
    if (!HeaderAt(position, &Header)) return;
    UnpackRecord();
    ValuesToEditor();
    CurrentRecord = position;
    RememberedKey = PairKey(Pair, &Header);
    RememberedType = Header.ProductType.Get();
    IsNew = false;
    // The field being left would otherwise keep the typed text.
    text = Header.Product.Get();
}

// A finished product that goes into other norms as a material cannot turn into a
// semi-product here.
void TfRMH::CheckProductType(std::string& text) {
    text = UpperCz(text);
    SetFieldBox(*this, kNormRegisterProductType, text);
    FieldWrong[kNormRegisterProductType] = 0;
    // Accepted for a new norm, for one that was a semi-product already, or for any type other than
    // P. The refusal goes by the remembered type alone and does not look whether another norm uses
    // the product.
    if (IsNew || RememberedType == "P" || TrimRightBlanks(text) != "P") return;
    ShowWarning("Z výrobku nelze vytvořit polotovar"_cp);
    // The box is one character wide, so an empty remembered type is put back as a blank. The field
    // stays marked wrong until it is left again with an accepted type.
    text = RememberedType.empty() ? std::string(" ") : RememberedType;
    SetFieldBox(*this, kNormRegisterProductType, text);
    FieldWrong[kNormRegisterProductType] = 1;
}

void TfRMH::ShowFormHelp(int field) {
    static const char* const kTopics[] = {"Aktualizace norem spotřeby"_utf8, "Sklad", "Výrobek"_utf8, "Název výrobku"_utf8,
                                          "Měrná jednotka VýROBKU"_utf8, "Nomenklatura výrobku"_utf8, "Dny výroby"_utf8,
                                          "Typ výrobku"_utf8};
    // Topic 0 belongs to the form itself, 1 to 7 to the fields of the same number. Row count and
    // address have no topic, and the upper bound keeps them out of the table.
    if (field >= 0 && field <= kNormRegisterProductType) ShowHelpTopic("\\sk\\rm", Utf8ToCp1250(kTopics[field]));
}
