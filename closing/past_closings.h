#pragma once
// The closing worked on and the deletion of old archives. Both first copy the open period under
// its own number (closing/open_period_copy.h), so that the list of closings ends with it.
//
// Choosing a past closing puts the main form into its read-only mode: the first data-entry
// entry corrects that closing's document headers and the buttons that write (UCSKL, SKINV,
// SKCENT, SKCN, ROZP) are disabled, until the open period is chosen again.

// "Výběr uzávěrky": one closing, or a range marked with Ctrl+Z and Ctrl+K, as the period that
// the reports read.
void ChooseWorkingClosing();
// " Výmaz minulých skladových uzávěrek ": the list, in which F8 deletes the marked closings.
void DeletePastClosings();
// "Rušení starých dat": the list alone, without the copy of the open period.
void ShowOldClosingsList();

// gFirstEntryCaption and the buttons of the open period ("CTENI" empty: the buttons enabled).
void OpenPeriodMode();
