#pragma once
// A user whose master.job sets CTENI may look but not change the data; SKUC still lets such a
// user enter documents. Every action that changes data asks here, not only the main form.
bool ReadOnlyUser();        // CTENI not empty
bool ReadOnlyMayEnterData(); // CTENI empty, or SKUC not empty
