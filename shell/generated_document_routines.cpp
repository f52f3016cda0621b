/*
 * Connects the document modules to the shell. The shared routine table receives their entry,
 * generation, printing, posting and import functions, and callers such as the main form's document
 * chains reach them through it without including those modules. Before a chain starts, it tests
 * that the entries it needs are filled.
 */
#include "shell/generated_document_routines.h"

#include "documents/consignment.h"
#include "documents/document_entry.h"
#include "documents/document_generator.h"
#include "documents/exchange_run.h"
#include "documents/external_import.h"
#include "documents/generated_posting.h"
#include "documents/generated_report.h"
#include "documents/preliminary_lines.h"
#include "documents/production_lines.h"
#include "documents/sales_issues.h"
#include "documents/text_imports.h"
#include "documents/warehouse_parameters.h"
#include "production/plan_receipt_lines.h"
#include "shell/routine_table.h"

void InstallGeneratedDocumentRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.RunDocumentEntry = RunDocumentEntry;
    r.GenerateIssueDocuments = GenerateIssueDocuments;
    r.GenerateReceiptIssueDocuments = GenerateReceiptIssueDocuments;
    r.PrintGeneratedDocuments = PrintGeneratedDocuments;
    r.PostGeneratedDocuments = PostGeneratedDocuments;
    r.AddGeneratedIssuesToStock = AddGeneratedIssuesToStock;
    InstallPostingRecovery();
    // One entry serves two recoveries, the posting first and the exchange run after it. The main
    // form runs it at its first activation, and the generated-document chains run it again before
    // they test for an unfinished posting.
    r.RecoverInterruptedPosting = [] {
        RecoverGeneratedPosting();
        RecoverExchangeRun();
    };
    r.ExternalWarehouseImport = ShowExternalImport;
    r.bKonsig = ShowConsignmentStore;
    r.CreateIssuesFromSales = CreateIssuesFromSales;
    r.CollectPreliminaryLines = CollectPreliminaryLines;
    r.ImportIssueLinesFromText = ImportIssueLinesFromText;
    r.ImportReceiptLinesFromText = ImportReceiptLinesFromText;
    r.CollectProductionReceiptLines = CollectProductionReceiptLines;
    r.CollectPlanReceiptLines = CollectPlanReceiptLines;
    r.CreateIssuesFromPlanEvaluation = CreateIssuesFromPlanEvaluation;
    r.EditWarehouseParameters = EditWarehouseParameters;
    r.SwitchToAveragePrices = SwitchToAveragePrices;
}
