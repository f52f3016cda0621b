#include "shell/codebook_routines.h"

#include "codebooks/calendar.h"
#include "codebooks/code_list.h"
#include "codebooks/contract_limits.h"
#include "codebooks/countries.h"
#include "codebooks/municipalities.h"
#include "shell/routine_table.h"

void InstallCodebookRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.RecoverInterruptedCodebooks = RemoveCodebookRewriteLeftovers;
    // The working-day marks are read once, when the program starts: another workstation's
    // changes show after its next start.
    r.CreateCalendarForm = LoadCalendar;
    // The planning menu only keeps the marks: the date picked goes nowhere.
    r.WorkingDayCalendar = [] { DejDatum(""); };
    r.OpenCountries = [] {
        ::OpenCountries();
        fStaty().ShowModal();
        fStaty().CloseList();
    };
    r.OpenMunicipalities = [] {
        ::OpenMunicipalities();
        fObce().ShowModal();
        fObce().CloseList();
    };
    r.ContractLimits = [] {
        OpenContractLimits("zakmuv.dta");
        fZakMUV().ShowModal();
        fZakMUV().CloseList();
    };
}
