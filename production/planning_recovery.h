#pragma once
// At start-up, before anything reads the planning files: every run of them that a crash cut off
// is finished or undone. A sort or rebuild of one of the four pairs, or a new archive of the
// norms, that reached its commit is finished, one cut off before it loses its temporaries (each
// under its pair's lock, taken only when it left something); the rows of new plans left without
// their headers go; the requests of new plans that were merged are marked planned.
void RecoverInterruptedPlanning();
