#include "closing/inventory_list.h"

#include "platform/messages.h"

void PrintInventoryList() { Messages().ShowMessage("Podklady pro inventuru nejsou k dispozici"); }
