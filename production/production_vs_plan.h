#pragma once
// Report RM24 "Porovnání produkce s plánem": the quantities a plan or composite plan asks for
// against those the receipts chosen before produced (=plhpr.wrk / =plrpr.wrk), per product,
// optionally in the tracked unit of measure.
void PrintProductionVsPlanReport();
