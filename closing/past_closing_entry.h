#pragma once
// Entering documents into a past closing: the open period archived under its own number first
// (when it has documents), the closing chosen in the list of closings, and the documents of its
// work copies (documents/document_register.h, RunPastClosingDocuments). The whole store is held
// exclusively from the archiving to the end, so nobody posts or closes meanwhile. Nothing is
// copied back into any archive.

// " Zápis P-V do minulých uzávěrek": refused while another user works in the warehouses or an
// update of the items is unfinished (master.job SK03).
void WriteDocumentsIntoPastClosing();
