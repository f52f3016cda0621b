#pragma once
// The waste movements summed by waste code and handling method: =sk04.wrk -> =SK05.wrk (a
// detail record per movement, a subtotal per handling method, a head and a tail per waste code,
// each with nine quantities) -> =SK06.wrk, the same records in key order for the report.
// Records of equal keys keep the order the framework's sort gives them (the reverse of the order
// put); two sorts in a row thus bring the details of one handling method in =sk04.wrk order.
// Both return false after "Chyba pri sortu" when the sort or the write failed; the output file
// is then left as it was.
bool SummarizeWasteMovements();
bool ResortWasteSummary();
