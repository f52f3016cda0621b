#pragma once
// Document entry, the generators of documents from lines, their report RM19 and the posting of
// the waiting set, put into the routine table at start.
void InstallGeneratedDocumentRoutines();
