#pragma once
// The suite's received (supplier) invoices: one file per numbering series in the data folder,
// "DFD" + series of 4 characters + ".DTA", owned by the suite's module for received invoices.
// The journal pairs an entry with one of them by the pairing datum "00" + series + record number
// in 4 digits; the export reads the supplier's IČO back through it.
#include "framework/record_window.h"
#include "runtime/codecs.h"
#include "runtime/record_file.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#pragma pack(push, 1)
struct tReceivedInvoice {         // one received invoice, 485 bytes, 38 fields
    CStr<4> Number;               // within the series
    CStr<10> SupplierNumber;      // the supplier's invoice number, the variable symbol
    uint16_t Partner;             // the supplier's record number in org.dta, 0 = none
    CStr<4> ConstantSymbol;
    CStr<6> IssueDate;            // dates DDMMYY
    CStr<6> TaxDate;
    CStr<6> SupplyDate;
    CStr<6> DueDate;
    CStr<6> ReceivedDate;
    CStr<6> PaymentDate;
    CStr<40> Subject;
    Real6 BaseCode2, TaxCode2;    // VAT code 2 first, then 1, then 3
    Real6 BaseCode1, TaxCode1;
    Real6 BaseCode3, TaxCode3;
    Real6 WithoutTax, Total, InPaymentOrders, Paid;
    CStr<1> Blocked;
    CStr<5> Indicator;
    CStr<6> Account;              // or the cash-book document number
    CStr<5> CostCentre;
    CStr<8> Ico;
    CStr<16> Dic;
    CStr<30> Firm, Adr2, Adr3, Adr4;
    CStr<5> Postcode;
    CStr<19> BankAccount;
    CStr<4> BankCode;
    CStr<10> SpecificSymbol;
    CStr<3> TaxOffice;
    CStr<50> Note1, Note2;
};
#pragma pack(pop)
static_assert(sizeof(tReceivedInvoice) == 485);
static_assert(offsetof(tReceivedInvoice, Partner) == 16);
static_assert(offsetof(tReceivedInvoice, BaseCode2) == 106);
static_assert(offsetof(tReceivedInvoice, Blocked) == 166);
static_assert(offsetof(tReceivedInvoice, Ico) == 187);
static_assert(offsetof(tReceivedInvoice, Note2) == 434);

inline constexpr int kReceivedInvoiceFields = 38;

// A file name of the series files: "DFD" + 4 characters that FitsFileName takes + ".DTA", in
// any case. The series of other names cannot be told, so they are passed over.
bool IsReceivedInvoiceFile(const std::string& name);

// Once per data folder (2011Konv.dta "Konverze2014"): the series files brought from the layout
// \dlib\df2014.pol to \dlib\df.pol of the program folder, silently (see invoice_files.h).
void ConvertReceivedInvoices2014();

class TfDFD : public TfSoub {
public:
    TfDFD();
    tReceivedInvoice Record{}, Shown{};

    // The window on a series file (a data-file name), on its last record; a missing file gives
    // an empty list. Field 24 is the cash-book document in the cash-book mode. The caller shows
    // it (Enter picks), or reads records with LoadRecord; then CloseList.
    void OpenReceivedInvoices(const std::string& fileName);

    void UnpackDisplayRecord() override;
    // A sort would write its index beside the module's file (DFDxxxx.DT1), where the module
    // keeps its own: the list keeps the file's order.
    void SortByColumn(int) override {}
};

TfDFD& fDFD();

// The supplier's IČO of the entries of an export, one pairing datum after another. Characters
// 3-6 name the series, 7-10 the record. Each series file is opened when its first entry comes,
// read by record and kept open until the reader ends: an export whose entries go from one
// series to another and back would otherwise open a file for every entry.
class tSupplierReader {
public:
    tSupplierReader();
    ~tSupplierReader();
    tSupplierReader(const tSupplierReader&) = delete;
    tSupplierReader& operator=(const tSupplierReader&) = delete;

    // Field 26 of the record; nothing when the series is not a file name (no file is opened
    // then), its file is missing, or the record is not from 1 to the file's count.
    std::optional<std::string> Ico(const std::string& pairing);

private:
    std::map<std::string, std::unique_ptr<tRecFile>> Files;  // by series; null for a missing file
};
