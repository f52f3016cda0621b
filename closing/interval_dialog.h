#pragma once
// The date interval of the interval reports ("Datum Příjmu-Výdeje"), remembered in par\Sklad.par
// as "Karty od" and "Karty do" (DDMMYY) for the next run.
#include <string>

// False on Esc. A bad or blank date opens the dialog again. from and to come back as YYMMDD.
bool AskCardInterval(std::string& from, std::string& to);
