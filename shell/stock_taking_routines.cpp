#include "shell/stock_taking_routines.h"

#include "closing/stock_taking_menu.h"
#include "shell/routine_table.h"

// A fake the test program put behind the button stays there.
void InstallStockTakingRoutines() {
    if (!ShellRoutines().SKINV) ShellRoutines().SKINV = SKINVClick;
}
