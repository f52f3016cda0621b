#pragma once
// The stock cards, the checks of closings and the item register's stock card (F5), put into the
// routine table at start.
void InstallClosingCheckRoutines();
