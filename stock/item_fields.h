#pragma once
// The 26 fields of tStockItem as the item windows declare them: captions, pictures and places
// in the editor, and the list's column titles. The register, the second register and the
// lookup differ only in the few places tItemFieldStyle names.
#include <string>
#include <vector>

class TfSoub;

struct tItemFieldStyle {
    bool AveragePrices = false;   // "Prům. cena" instead of "Skl. cena"
    bool CashBookKey = false;     // the revenue field is the cash-book key "Klíč trž."
    bool Lookup = false;          // TfSK3: sales prices "#######.##", dates "d", price 2 at 25
    int LastIssueColumn = 22;     // 23 in the second register
    bool PastClosing = false;     // a past closing's items: "Daň.sazba", sales prices "#######.##R",
                                  // the spare text captioned "Rezerva"
};

// Allocates and declares the fields on the form (FieldCount, FieldDescriptors).
void DeclareItemFields(TfSoub& form, const tItemFieldStyle& style);
// The 26 column titles of the item lists.
std::vector<std::string> ItemColumnTitles(bool averagePrices, bool cashBookKey);

// Editor fields by number, as the checks name them.
enum tItemField {
    kFieldWarehouse = 1, kFieldItemNo = 2, kFieldName1 = 3, kFieldNomenclature = 4, kFieldQuantity = 5,
    kFieldUnit = 6, kFieldPrice = 7, kFieldValue = 8, kFieldSales1 = 9, kFieldSales2 = 10,
    kFieldVatRate = 11, kFieldDesignation = 12, kFieldLastReceipt = 13, kFieldLastIssue = 14,
    kFieldMin = 15, kFieldMax = 16, kFieldPendingReceipt = 17, kFieldPendingIssue = 18, kFieldName2 = 19,
    kFieldBarCode = 20, kFieldGroup = 21, kFieldExpiry = 22, kFieldRevenue = 23, kFieldRevenueCentre = 24,
    kFieldMoved = 25, kFieldSpare = 26, kItemFieldCount = 26
};
