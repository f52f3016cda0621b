#pragma once
// The fixed constants of the installations the document repairs, reconciliations and report
// corrections were made for, in one place.

// bSolo: the headers from this one on point this many rows further.
inline constexpr int kShiftFromHeader = 750;
inline constexpr int kShiftRowsBy = 1019;
// bPVDatum: the issue numbers of these headers are lowered.
inline constexpr int kRenumberFirstHeader = 37;
inline constexpr int kRenumberLastHeader = 178;
inline constexpr int kRenumberBy = 2257;
// Button12: the documents of this warehouse are removed.
inline constexpr const char* kRemovedWarehouse = "15000";
// Button4: the totals of this warehouse.
inline constexpr const char* kTotalledWarehouse = "10293";
// bPV501_504: the cost account moved, and the kind the moved headers get.
inline constexpr const char* kMovedFromAccount = "501000";
inline constexpr const char* kMovedToAccount = "504000";
inline constexpr const char* kMovedToKind = "202";
// Button16/17: the list of receipt numbers, how many it may hold, the kind of the listed
// receipts and the date their copies get.
inline constexpr const char* kReturnListFile = "SKA\\ztorna.txt";
inline constexpr int kReturnListLimit = 100;
inline constexpr const char* kReturnedKind = "100";
inline constexpr const char* kReturnDate = "280612";
// Button3: documents dated after this YYMMDD are compared.
inline constexpr const char* kComparedAfter = "171231";
// Button14: the documents it can keep count of; Button20/21: the lines of the inner listing.
inline constexpr int kCountedDocumentsLimit = 5000;
inline constexpr int kListingLinesLimit = 10000;
// bkontrCen: the closing whose item archive is compared, and how many items it may restore.
inline constexpr const char* kComparedArchive = "skn3.125";
inline constexpr int kRestoreLimit = 1000;
