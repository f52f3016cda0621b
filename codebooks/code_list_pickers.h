#pragma once
// The code fields of record editors all over the program: an account, a cost centre (also the
// warehouse code) or a job is picked from its code list, or a typed one is checked and the list
// offered while it is unknown. The result is the editor's wrong flag for the field: true while
// the code is no valid entry of its list.
#include <string>

bool PickAccount(std::string& code);
bool PickCostCentre(std::string& code);
// A job must be chosen: Esc shows the list again, unless the list holds no job to choose.
bool PickJob(std::string& code);
// "000000" is accepted without a lookup.
bool CheckAccount(std::string& code);
// An account of the classes 5 and 6 (costs, revenues) always needs a valid cost centre; any
// other account only when a cost centre was given (not "00000").
bool CheckCostCentre(std::string& code, const std::string& account);
// Closes the open code lists (chart of accounts, cost centres, activities, movement keys, in
// this order), sorting those that hold deleted records while nobody else has them open.
void CloseCodeLists();
