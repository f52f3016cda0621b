#pragma once
// Fills the routine table's entries that the shared codebooks serve.
void InstallCodebookRoutines();
