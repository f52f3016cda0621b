#pragma once
// Document entry, the generators of documents from lines, their report RM19 and the posting of
// the waiting set, the import from an external warehouse and the recovery of an interrupted
// posting or exchange run, put into the routine table at start.
void InstallGeneratedDocumentRoutines();
