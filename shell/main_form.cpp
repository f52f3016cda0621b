/*
 * Builds the shell's main window and carries it from activation to close. The constructor takes
 * captions from a table parallel to Buttons(), places the controls and wires clicks to menus,
 * table routines or direct chains. The first activation connects the lock server, decides which
 * buttons show, runs the recoveries and only then loads the current closing; later ones refresh
 * the caption and reapply the restrictions. Withheld, filled there for read-only users, is
 * consulted again by click handlers. Timers drive the session watch, the lock server and the batch
 * run, which ends by closing the form with an exit status.
 */
#include "shell/main_form.h"

#include "framework/button_restrictions.h"
#include "framework/help_calls.h"
#include "framework/options_list.h"
#include "framework/prompt_window.h"
#include "framework/protocol_viewer.h"
#include "framework/record_window.h"
#include "framework/report_output.h"
#include "framework/sort_index_file.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/read_only_mode.h"
#include "runtime/session.h"
#include "runtime/session_watch.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "shell/batch_mode.h"
#include "shell/menus.h"
#include "shell/routine_table.h"

#include <array>

namespace {

// The date conversion's button shows until the conversion has marked the data folder done.
bool DateConversionPending() { return GetReg(DataPath("KONVERZE.DTA"), "Rok2000SK").empty(); }

// The texts are kept in UTF-8 and converted to code page 1250 where they are used. F1 and the
// right mouse button have separate fields because they can differ: SKINV has help on F1 and none
// on the right button.
struct tButtonLook {
    const char* Caption;
    const char* HelpFile;   // F1 on the focused button; '' = none
    const char* Topic;
    const char* RightFile;  // the right mouse button; '' = none
    const char* RightTopic;
};

// In the order of TFORM1::Buttons().
const std::array<tButtonLook, 25> kButtonLooks = {{
    {"*  Přehledy ze skladových položek"_utf8, "\\sk\\sk", "Přehledy ze skladových"_utf8, "\\sk\\sk", "Přehledy ze skladových"_utf8},
    {"*  Uzávěrkové sestavy"_utf8, "\\sk\\sk", "Uzávěrkové"_utf8, "\\sk\\sk", "Uzávěrkové"_utf8},
    {"*  Přehledy z příjemek-výdejek"_utf8, "\\sk\\sk", "Přehledy z příjemek"_utf8, "\\sk\\sk", "Přehledy z příjemek"_utf8},
    {"Výběr uzávěrky"_utf8, "\\sk\\sk", "Výběr uzávěrky"_utf8, "\\sk\\sk", "Výběr uzávěrky"_utf8},
    {"*  Ceníky"_utf8, "\\sk\\skcn", "Ceníky"_utf8, "\\sk\\skcn", "Ceníky"_utf8},
    {"*  Účetnictví ze skladu"_utf8, "\\sk\\sk", "Účetnictví"_utf8, "\\sk\\sk", "Účetnictví"_utf8},
    {"* Vstup dat", "\\sk\\sk", "Příjem"_utf8, "\\sk\\sk", "Příjem"_utf8},
    {"HELP", "\\sk\\sk", "Skladová evidence"_utf8, "\\sk\\sk", "Skladová evidence"_utf8},
    {"Tisky", "\\2\\spool", "", "\\2\\spool", "Tisky"},
    {"*  Propojení s maloobchodem"_utf8, "", "", "", ""},
    {"* Inventura", "\\sk\\sk", "Inventura", "", ""},
    {"*  Rozpisy materiálu na výrobu"_utf8, "\\sk\\rm", "Rozpisy", "", ""},
    {"Zakázky - limity"_utf8, "", "", "", ""},
    {"*  Nakládání s odpady"_utf8, "", "", "", ""},
    {"Brovalt - akce na konci měsíce"_utf8, "\\sk\\sk", "BROVALT - ", "", ""},
    {"Vytv. PV z předběž."_utf8, "", "", "", ""},
    {"* Ravoro - centrum", "", "", "", ""},
    {"Ravoro pro centrum", "", "", "", ""},
    {"Výdejky bílá hmota"_utf8, "", "", "", ""},
    {"Příjemky z DF"_utf8, "", "", "", ""},
    {"* Materiálové listy"_utf8, "", "", "", ""},
    {"S O S", "", "", "", ""},
    {"Rušení starých dat"_utf8, "", "", "", ""},
    {"Prijem taveb", "", "", "", ""},
    {"Konsignační sklad"_utf8, "", "", "", ""},
}};

// Finds the button by address in Buttons() and returns the look at the same index, so the two
// orders must change together. A button outside that list, such as bKonv21, gets the empty look,
// and ShowButtonHelp then does nothing.
const tButtonLook& LookOf(TFORM1& form, const tButton& button) {
    std::vector<tButton*> buttons = form.Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == &button) return kButtonLooks[i];
    // Static, because a reference to it leaves the function.
    static const tButtonLook none{"", "", "", "", ""};
    return none;
}

// Two columns of buttons under the title lines; a hidden button leaves its place empty.
constexpr int kButtonWidth = 38 * 8, kButtonHeight = 18, kFirstButtonTop = 4 * 18;

}  // namespace

TFORM1::TFORM1() : tForm("FORM1") {
    Caption = "ORVENA";
    BorderStyle = tBorderStyle::Single;
    // The form must see keys before the focused control does, or OnKey would miss Escape, F1 and
    // the Ctrl shortcuts while a button has the focus.
    KeyPreview = true;
    SetBounds(0, 0, 80 * 8, 22 * 18);
    Label1.Caption = "RAVORO";
    Label1.Font.Color = clTeal;
    Label1.Font.Style = fsBold;
    // The closing's line, once the start has read it.
    Label2.Caption.clear();
    Label2.Font.Color = clRed;
    Label2.Font.Style = fsBold;
    Label3.Caption = "Verze 22.1.2026";
    Label4.Font.Color = clGreen;
    Label4.Visible = false;
    LabSrt.Visible = false;
    BarSrt.Visible = false;
    bKonv21.Caption = "Konverze 21 století"_cp;
    bKonv21.Color = clYellow;
    std::vector<tButton*> buttons = Buttons();
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->Caption = Utf8ToCp1250(kButtonLooks[i].Caption);
    // Hidden by the form's design; the first activation or the restrictions show them.
    for (tButton* hidden : {&SKMOPR, &ML, &bSos, &bTavby, &bKonsig, &PREUCVY}) hidden->Visible = false;
    PREUCVY.Enabled = false;
    PlaceControls();
    WireButtons();
    OnActivate = [this](tForm&) { Activate(); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) { OnKey(key, shift); };
    OnMouseDown = [this](tControl&, tMouseButton button, tShiftState shift, int, int) {
        if (IsRestrictionEditorClick(button, shift)) EditDisabledButtons(*this, Withheld);
    };
    OnClose = [this](tForm&, tCloseAction&) { OnClosing(); };
    Timer1.OnTimer = [this](tTimer&) { Watchdog(); };
    Timer2.OnTimer = [](tTimer&) { LockServerTimer(); };
    Timer3.OnTimer = [this](tTimer&) { StartUpDispatch(); };
    SetMainFormControls(this);
}

// Withdraws the pointer registered at the end of the constructor, so that nothing reaches the
// form's controls through it after they are gone.
TFORM1::~TFORM1() { SetMainFormControls(nullptr); }

// The position in this list selects the look and the place on the form: SKMOPR, at index 9, takes
// the tenth look and the tenth row. A new button needs an entry in kButtonLooks at the same index,
// and it moves those after it.
std::vector<tButton*> TFORM1::Buttons() {
    return {&PREHLSKP, &UZSEST, &PREHLPV, &BVYBUZ, &SKCN, &UCSKL, &SKDATA, &BHELP, &TISKY,
            &SKMOPR, &SKINV, &ROZP, &ZAKMUV, &SROT, &PREUCVY, &PVPREDB, &SKCENT, &SKDOCENT,
            &VYDBH, &PRIJDF, &ML, &bSos, &Button1, &bTavby, &bKonsig};
}

void TFORM1::PlaceControls() {
    Label1.SetBounds(8, 0, 0, 18);
    Label3.SetBounds(60 * 8, 0, 0, 18);
    Label2.SetBounds(8, 18, 0, 18);
    Label4.SetBounds(60 * 8, 18, 0, 18);
    std::vector<tControl*> places;
    for (tButton* button : Buttons()) places.push_back(button);
    places.push_back(&bKonv21);
    for (std::size_t i = 0; i < places.size(); ++i) {
        // Thirteen rows make a column: index 12 ends the left one, index 13 starts the right one
        // at row 0, and bKonv21, at index 25, takes the last row there. A 27th place would begin a
        // third column.
        int column = static_cast<int>(i) / 13, row = static_cast<int>(i) % 13;
        places[i]->SetBounds(8 + column * (kButtonWidth + 16), kFirstButtonTop + row * kButtonHeight, kButtonWidth, 18);
    }
    // The button rows end at 72 + 13 * 18 = 306; the further 18 leave one empty line, so the
    // progress text and bar stand at 324.
    LabSrt.SetBounds(8, kFirstButtonTop + 13 * kButtonHeight + 18, 0, 18);
    BarSrt.SetBounds(30 * 8, kFirstButtonTop + 13 * kButtonHeight + 18, 40 * 8, 18);
}

void TFORM1::WireButtons() {
    // Keeps a pointer to the table's member, not the routine itself, so the entry is looked up at
    // each click. A routine installed after the form was built is therefore found.
    auto menu = [this](tButton& button, tShellAction tShellRoutines::*routine) {
        button.OnClick = [this, &button, routine](tControl&) {
            if (RefusedReadOnly(button)) return;
            RunOrStandIn(ShellRoutines().*routine, button.Caption);
        };
    };
    auto shellMenu = [this](tButton& button, std::function<void()> run) {
        button.OnClick = [this, &button, run](tControl&) {
            if (!RefusedReadOnly(button)) run();
        };
    };
    shellMenu(PREHLSKP, MenuPREHLSKP);
    shellMenu(UZSEST, MenuUZSEST);
    // The closing's line is read inside the handler, because it is still empty when the buttons
    // are wired.
    shellMenu(PREHLPV, [this] { MenuPREHLPV(Label2.Caption); });
    shellMenu(SKCN, MenuSKCN);
    shellMenu(UCSKL, MenuUCSKL);
    shellMenu(SKDATA, MenuSKDATA);
    shellMenu(SKMOPR, MenuSKMOPR);
    shellMenu(ROZP, MenuROZP);
    shellMenu(SROT, MenuSROT);
    shellMenu(SKCENT, MenuSKCENT);
    shellMenu(SKDOCENT, MenuSKDOCENT);
    shellMenu(ML, MenuML);
    menu(SKINV, &tShellRoutines::SKINV);
    menu(bSos, &tShellRoutines::bSos);
    menu(bKonsig, &tShellRoutines::bKonsig);
    bKonv21.OnClick = [this](tControl&) {
        if (RefusedReadOnly(bKonv21)) return;
        RunOrStandIn(ShellRoutines().bKonv21, bKonv21.Caption);
        // Asked again after the run: the button goes away once the conversion has left its mark,
        // and stays for another try if it has not.
        bKonv21.Visible = DateConversionPending();
    };
    menu(ZAKMUV, &tShellRoutines::ContractLimits);
    menu(Button1, &tShellRoutines::OldClosingsList);
    BHELP.OnClick = [](tControl&) { ShowHelpTopic("\\sk\\sk", "Skladová evidence"_cp); };
    BVYBUZ.OnClick = [this](tControl&) { ChooseClosing(); };
    TISKY.OnClick = [this](tControl&) { StoredReports(); };
    PVPREDB.OnClick = [this](tControl&) { if (!RefusedReadOnly(PVPREDB)) DocumentsFromPreliminary(); };
    VYDBH.OnClick = [this](tControl&) { IssuesFromWhiteMass(); };
    PRIJDF.OnClick = [this](tControl&) { ReceiptsFromFiles(); };
    // Opens the item register's files without its window: nothing to show while it is missing.
    Label2.OnClick = [](tControl&) {
        if (ShellRoutines().OpenItemRegister) ShellRoutines().OpenItemRegister();
    };
    for (tButton* button : Buttons()) {
        // Help shows on a disabled button too; its action never runs there.
        button->OnMouseDown = [this, button](tControl&, tMouseButton which, tShiftState, int, int) {
            if (which == tMouseButton::Right) ShowButtonHelp(*button, true);
        };
    }
}

// Only an empty file name means no help. An empty topic is passed on, as for F1 on TISKY, whose
// right button names a topic of its own.
void TFORM1::ShowButtonHelp(const tButton& button, bool rightButton) {
    const tButtonLook& look = LookOf(*this, button);
    std::string file = rightButton ? look.RightFile : look.HelpFile;
    if (file.empty()) return;
    ShowHelpTopic(Utf8ToCp1250(file), Utf8ToCp1250(rightButton ? look.RightTopic : look.Topic));
}

// A key handled here is set to 0 so that it goes no further, even when F1 finds no focused button
// or the user lacks the right to the viewer or the backup console. The comparison with ssCtrl
// accepts Ctrl alone: Ctrl+Shift+P passes through untouched.
void TFORM1::OnKey(uint16_t& key, tShiftState shift) {
    if (key == vkEscape) {
        key = 0;
        Close();
    } else if (key == vkF1) {
        auto* focused = dynamic_cast<tButton*>(ActiveControl());
        if (focused) ShowButtonHelp(*focused, false);
        key = 0;
    } else if (key == 'P' && (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
        key = 0;
        if (MayEditRestrictions()) ShowProtocolViewer();
    } else if (key == 'K' && (shift & (ssShift | ssAlt | ssCtrl)) == ssCtrl) {
        key = 0;
        if (MayEditRestrictions()) RunOrStandIn(ShellRoutines().BackupConsole, " Kopie dat "_cp);
    }
}

void TFORM1::Activate() {
    Caption = "ORVENA " + gUserCode;
    if (gFirstActivation) {
        FirstActivation();
        if (!Visible) return;  // the lock server could not be reached
    }
    // Comes after the first activation's set-up, which shows and enables buttons by itself;
    // applied earlier, the restrictions would be overwritten by it.
    ApplyDisabledButtons(*this, Withheld);
}

void TFORM1::FirstActivation() {
    if (!gLockServerAddress.empty()) {
        Timer1.SetEnabled(false);
        // Without an address this step is skipped. A failed connection ends the start before the
        // recoveries or the closing touch any data, and gFirstActivation stays true.
        if (ConnectLockServer() != 0) {
            ExitStatus = kExitCannotStart;
            Close();
            return;
        }
    }
    bKonv21.Visible = DateConversionPending();
    gCentralMode = false;
    std::string firm = UpperCz(GetJobParam("ZAK1"));
    std::string limitsPrefix = UpperCz(InstallationSetting("ContractLimitsFirmPrefix", "MUV"));
    std::string brovaPrefix = UpperCz(InstallationSetting("BrovaFirmPrefix", "BROVA"));
    // Exactly three characters are compared, so the setting must be three long: with MUV, a firm
    // starting "MUV" shows the button, while a shorter or longer setting matches no firm. The
    // Brova prefix below needs five in the same way.
    ZAKMUV.Visible = firm.size() >= 3 && firm.substr(0, 3) == limitsPrefix;
    gCustBrova = firm.size() >= 5 && firm.substr(0, 5) == brovaPrefix;
    if (gInstallNo == std::atoi(InstallationSetting("ConsignmentInstallNo", "187").c_str())) bKonsig.Visible = true;
    // Cleared before the recoveries, which may show messages: an activation that follows one of
    // them must not start this set-up again.
    gFirstActivation = false;
    gSelActive = false;
    gRetailMode = false;
    gClosingRangeFrom.clear();
    if (gCashBookMode) UCSKL.Visible = false;
    gFirstEntryCaption = " Příjem-Výdej-Přecenění"_cp;
    SKCN.Enabled = true;
    for (tButton* shown : {&ROZP, &SKCENT, &SKDOCENT, &SROT, &SKMOPR, &PVPREDB, &VYDBH, &ML, &PRIJDF})
        shown->Visible = true;
    PRIJDF.Enabled = false;
    // An empty SKLETNOR selects the winter label, and whatever else it holds selects the summer
    // one.
    SetNormsLabel(GetJobParamIn(DataPath(""), "SKLETNOR").empty() ? "Zimní normy"_cp : "Letní normy"_cp);
    // Only a negative length disables the button; an empty file has length 0 and leaves it
    // enabled.
    if (FileLength(DataPath("skpv.dta")) < 0) PVPREDB.Enabled = false;
    // Rebuilt from nothing, then filled only for a read-only user. SKDATA joins the list only if
    // that user may not enter data; the four buttons in the loop join it in either case.
    Withheld.clear();
    if (ReadOnlyUser()) {
        SKDATA.Enabled = ReadOnlyMayEnterData();
        if (!SKDATA.Enabled) Withheld.push_back(&SKDATA);
        for (tButton* button : {&UCSKL, &SKCN, &PREUCVY, &PVPREDB}) {
            button->Enabled = false;
            Withheld.push_back(button);
        }
    }
    // Every run that a crash cut off is finished or undone before anything reads its files. One
    // that fails says why, and the others and the set-up go on. What they look for was left
    // before the start: the data folder, thousands of files, is read once for all of them.
    const tShellRoutines& r = ShellRoutines();
    {
        // The names read here serve only the recoveries and the clean-up in this block. It closes
        // before the closing is loaded, so that later code does not look at a list older than the
        // recoveries' changes.
        tPinnedFolderNames dataFolder(MapHostPath(DataPath("")));
        for (const tShellAction& recover : {r.RecoverInterruptedPosting, r.RecoverInterruptedAccounting,
                                            r.RecoverInterruptedClosing, r.RecoverInterruptedRestore,
                                            r.RecoverInterruptedToolbox, r.RecoverInterruptedPlanning,
                                            r.RecoverInterruptedCodebooks, r.RecoverInterruptedItemMove,
                                            r.RecoverInterruptedPriceLists})
            if (recover) RunHandler(recover);
        RemoveSortIndexLeftovers();
    }
    // Must follow the recoveries: finishing or undoing an interrupted closing can change the data
    // that this reads.
    LoadCurrentClosing();
    if (ShellRoutines().ClearItemRegisterModes) ShellRoutines().ClearItemRegisterModes();
    // Revaluation is dropped from the caption at average prices. MenuSKDATA copies this text into
    // its first entry each time it shows.
    if (gAveragePrices) gFirstEntryCaption = " Příjem-Výdej"_cp;
    gListingItemFile = "sk03.dta";
    gSelOrder = '1';
    gCurrentItemFile = "sk03.dta";
}

// Checks the click itself, since EnableButton can switch a button on without looking at Withheld.
// The comparison is by address; a match shows the warning and returns true, and the caller must
// then do nothing.
bool TFORM1::RefusedReadOnly(const tButton& button) {
    for (const tButton* withheld : Withheld) {
        if (withheld != &button) continue;
        ShowWarning("Nemáte práva na opravy dat"_cp);
        return true;
    }
    return false;
}

void TFORM1::Watchdog() {
    // Stopped during the check, so that no second tick comes in while the warning waits for an
    // answer. It is started again only if the session is still there.
    Timer1.SetEnabled(false);
    if (CheckSessionPin() == tPinCheck::Lost) {
        ShowWarning("Proces PIN "_cp + gSessionPin + " byl ukončen, proto bude ukončen i program RAVORO"_cp);
        ExitStatus = kExitNormal;
        Close();
        return;
    }
    Timer1.SetEnabled(true);
}

void TFORM1::StartUpDispatch() {
    // Makes the timer fire once: the batch run can outlast the interval and must not be started a
    // second time. Without a parameter the program simply stays open for the user.
    Timer3.SetEnabled(false);
    if (!FirstParameter.empty()) RunBatchMode();
}

// Translates the batch result into the exit status. With no item file the window stays open for
// the user, unless the run is unattended, when nobody could close it and it ends with
// kExitNoItems. In the other branch, Failed is what remains after Done and BadParameter, giving
// kExitStepFailed.
void TFORM1::RunBatchMode() {
    InBatchRun = true;
    tBatchResult result = RunWasteBatch(FirstParameter);
    InBatchRun = false;
    if (result == tBatchResult::StayOpen) {
        if (!Unattended) return;
        ExitStatus = kExitNoItems;
    } else {
        ExitStatus = result == tBatchResult::Done           ? kExitNormal
                     : result == tBatchResult::BadParameter ? kExitBadParameter
                                                            : kExitStepFailed;
    }
    Close();
}

// The timers stop first, so that no tick arrives while things are being taken down. The lock
// server is disconnected last, which leaves the code lists and record windows their connection
// while they close.
void TFORM1::OnClosing() {
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    Timer3.SetEnabled(false);
    if (ShellRoutines().CloseCodeLists) ShellRoutines().CloseCodeLists();
    CloseOpenRecordWindows();
    DisconnectLockServer();
}

void TFORM1::SetClosingLabel(const std::string& text) { Label2.Caption = text; }

// The constructor hides this label, so it first appears when a text is set here.
void TFORM1::SetNormsLabel(const std::string& text) {
    Label4.Caption = text;
    Label4.Visible = true;
}

// Range and position are set before the bar is shown, so that it does not appear with the state of
// the run before. Positions given to SetProgress afterwards count from 0 to maximum.
void TFORM1::ShowProgress(const std::string& text, int maximum) {
    LabSrt.Caption = text;
    BarSrt.Max = maximum;
    BarSrt.Position = 0;
    LabSrt.Visible = BarSrt.Visible = true;
}

void TFORM1::SetProgress(int position) { BarSrt.Position = position; }

void TFORM1::HideProgress() { LabSrt.Visible = BarSrt.Visible = false; }

// Matches the control's name, not its caption, and an unknown name changes nothing. Since bKonv21
// is not in Buttons(), it cannot be switched from here.
void TFORM1::EnableButton(const std::string& name, bool enabled) {
    for (tButton* button : Buttons())
        if (button->Name == name) button->Enabled = enabled;
}
