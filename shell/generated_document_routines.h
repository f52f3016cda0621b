#pragma once
// Document entry, the generators of documents from lines and their report RM19, put into the
// routine table at start.
void InstallGeneratedDocumentRoutines();
