#pragma once
// Document entry, the first line of the data-entry menu: in the open period it takes the
// warehouse lock "SKxxx.DTA" (shared: every user in document entry holds it, so work that needs
// the warehouse alone sees them), finishes what a crash left, resumes this user's parked
// document, clears pending quantities nobody owns, and shows the document register until Esc.
// For a past closing it only shows that closing's documents, without a lock.
void RunDocumentEntry();
