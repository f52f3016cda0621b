#pragma once
// The demo installation in a 132 x 43 terminal (tmux) with entries in the batch SKuc.dta, as the
// journal editor's terminal tests start from.
#include "tests/shell/demo_terminal_fixture.h"

#include "accounting/journal_entry.h"
#include "accounting/posting_templates.h"
#include "platform/codepage.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"

#include <string>
#include <vector>

class tJournalTerminalTest : public tDemoTerminalTest {
protected:
    // An entry of the batch: 250 from 131000 against the given account.
    static tJournalEntry BatchEntry(const std::string& line, const std::string& text, const std::string& creditAccount) {
        tJournalEntry e = BlankJournalEntry();
        e.Agenda.Set("SK");
        e.Up.Set("SK0101");
        e.Line.Set(line);
        e.Text.Set(text);
        e.DebitAccount.Set("131000");
        e.DebitCentre.Set("00001");
        e.CreditAccount.Set(creditAccount);
        e.CreditCentre.Set("00000");
        e.Amount = Currency::FromDouble(250).Raw;
        e.Date.Set("150724");
        e.Pairing.Set("0000PR0001");
        return e;
    }

    void WriteBatch(const std::vector<tJournalEntry>& batch) { WriteBytes(Data() / "SKuc.dta", Bytes(batch)); }

    // The posting template 001 (112000 against 321000) that the entry's text field offers.
    void WriteTemplate(const std::string& name) {
        tPostingTemplate t{};
        t.Number.Set("001");
        t.Name.Set(name);
        t.Lines[0].DebitAccount.Set("112000");
        t.Lines[0].DebitCentre.Set("00001");
        t.Lines[0].CreditAccount.Set("321000");
        t.Lines[0].CreditCentre.Set("00000");
        t.ChangeDate.Set("240701");
        WriteBytes(Data() / "CI11.DTA", Bytes(std::vector<tPostingTemplate>{t}));
        fs::create_directories(Demo / "start" / "par");
        WriteBytes(Demo / "start" / "par" / "dphint.par", "UP DoTextu : 4\r\n");
    }

    // From the main form to the journal editor over the batch, as a person gets there.
    static void OpenBatchEditor(tTmux& tmux) {
        ASSERT_TRUE(tmux.Click("*  Účetnictví ze skladu")) << tmux.Screen();
        ASSERT_TRUE(tmux.WaitFor("Opravy nepřipojených účetních předpisů")) << tmux.Screen();
        ASSERT_TRUE(tmux.Click("Opravy nepřipojených účetních předpisů")) << tmux.Screen();
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam")) << tmux.Screen();
    }

    fs::path Data() const { return Demo / "data"; }
};
