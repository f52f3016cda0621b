#pragma once
// The journal editor's popup items that leave the open file as it is: the print of all or the
// marked entries, the two conversions into ucfonda.dta for an outside accounting program, the
// copy of a date interval, the copy of the editor's spreadsheet export, the report of pairing
// data whose sides disagree, and the column widths fitted to the fields.
//
// Every file they write (OPrava.wrk, ucfonda.dta, the interval's file) is written whole beside
// itself and put in place in one step, so a kill leaves no file half written.
void InstallJournalCopies();
