#pragma once
// " Opis nepřipojených účetních předpisů": a file of entries printed as the report <agenda>22
// (SK22 for the stock batch), entry by entry with each UP's totals, or one line per UP, with
// the debit, credit and entry totals of the selection and, when the installation asks for
// them (DF.par "PREDKONTACEprisp" "Ano"), the approval texts of a financial check.
#include <string>

// file: a data-file name, or a path after "=".
void PrintEntries(const std::string& file);
