#pragma once
// The exports for the outside costing system VELM: TAB-separated lines ended by CR LF, in code
// page 1250, numbers with a decimal comma, item and product numbers with their leading zeros as
// blanks. They go to the folder of "Disk ExpVelm" in par\sys.par (a drive letter is mapped), or
// to the program folder's velm\, under fixed names. Deleted sheets are not exported.
#include <string>

// kalk_cista.txt (consumption per product) and kalk.txt (with the material loss added) from the
// material sheets valid in the current period; the periods are asked for and kept in VELM.PAR.
void ExportSheetsForCosting();
// zasoby.txt from the stock movements the turnover summary left in =skvelm.wrk, one line per
// warehouse, item, date and movement kind. The items are those of sk03.dta, or of the closing
// archive skn3.NNN when branch is the three digits of one that exists.
void ExportStockForCosting(const std::string& branch = "");
