#pragma once
// The two one-time layout conversions of the suite's issued-invoice files (OF and ZF + year code
// + series + ".dta", exactly ten characters, side files OFA, OFU, OFK, OFZ, ZFA and ZFU left
// out), each in place through the layout descriptions of the program folder's dlib\ and
// remembered in its marker file of the data folder. EditInvoiceSeries runs them while their
// markers are absent; how each file is taken and when the marker is written: invoice_files.h.
//
// 2015 adds the second reduced VAT rate. 2016 adds the VAT identification and the tax document
// number, and fills the VAT identification that the invoices of 2016 lack from their VAT
// supplements: the supplement whose document is the invoice's number (both as 10 characters,
// blanks as zeros), the first of them that has one; an invoice without such a supplement stays
// as it is.
#include <string>

inline constexpr const char* kMarker2015 = "OFKonv.dta";
inline constexpr const char* kKey2015 = "Konverze2015";
inline constexpr const char* kMarker2016 = "OFKonv16.dta";
inline constexpr const char* kKey2016 = "Konverze2016";

// The files a conversion may rewrite, side files included: the masks of their names.
inline constexpr const char* kIssuedInvoiceFiles = "OF*.dta";
inline constexpr const char* kAdvanceInvoiceFiles = "ZF*.dta";

// The layout descriptions in the program folder.
inline constexpr const char* kIssuedLayout = "\\dlib\\of.pol";
inline constexpr const char* kIssuedLayout2014 = "\\dlib\\of2014.pol";
inline constexpr const char* kIssuedLayout2016 = "\\dlib\\of2016.pol";

// "Přidání druhé snížené daně provedeno OK" when a file was converted.
void ConvertInvoices2015();
// Under the wait window "Čekejte, provádím rozšíření o DIC a CDD"; "Rozšíření o DIC a CDD
// provedeno OK" when a file was converted.
void ConvertInvoices2016();
