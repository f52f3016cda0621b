#include "shell/stock_taking_routines.h"

#include "closing/stock_taking_menu.h"
#include "shell/routine_table.h"

void InstallStockTakingRoutines() { ShellRoutines().SKINV = SKINVClick; }
