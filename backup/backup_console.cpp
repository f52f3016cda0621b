#include "backup/backup_console.h"

#include "backup/backup_schedule.h"
#include "backup/copy_engine.h"
#include "backup/copy_marker.h"
#include "backup/document_sync.h"
#include "backup/folder_tools.h"
#include "backup/unfinished_actions.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/lock_client.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/protocol.h"
#include "runtime/read_only_mode.h"
#include "runtime/session.h"
#include "runtime/session_watch.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <memory>

namespace {

const std::string kRunEnd = " @@@@@@@@@@@@@@@@@@@@@@@@@@@@@@";

std::string DataFolder() { return DataPath(""); }

// Read back after a run, then cleared for the next.
std::string TakeCopyOk() {
    std::string value = GetJobParamIn(DataFolder(), "COPYOK");
    SetJobParamIn(DataFolder(), "COPYOK", "");
    return value;
}

bool SuiteCopyRuns() { return !GetJobParam("KOPIEDAT").empty(); }

// Another workstation copies the data folder: the suite's copy marks its run in KOPIEDAT, ours
// holds the copy's turn. Without waitForServer a lock server that does not answer is not waited
// for, and names no copy.
bool CopyElsewhere(bool waitForServer = true) { return SuiteCopyRuns() || CopyRunsElsewhere(waitForServer); }

void RefuseCopyElsewhere() { ShowWarning("Nelze kopírovat, kopie dělá jiné pracoviště"_cp); }

// The drive letter the user types, asked again until the drive table names it; '' when left.
std::string AskDrive(const std::string& question) {
    std::string letters = DriveLetters();
    for (;;) {
        std::string answer = "A";
        if (!PromptText(0, 0, question, answer)) return "";
        std::string letter = UpperCz(TrimLeftBlanks(answer).substr(0, 1));
        if (!letter.empty() && letters.find(letter) != std::string::npos) return letter;
    }
}

// The first diskette of a restore: a copy of this kind, its cover note shown. The note starts
// at column 17 of the marker, a closing copy's at 18.
bool FirstDisketteIsCopy(const std::string& drive, bool closingCopy) {
    std::string word = closingCopy ? "UZAV" : "DATA";
    ShowWarning("Do mech. \""_cp + drive + "\" vložte první disketu "_cp + word);
    std::string marker = drive + ":\\" + kMarkerName;
    if (FileLength(marker) <= 0) {
        ShowWarning("Toto není kopie dat"_cp);
        return false;
    }
    std::string line = ReadFirstLine(marker);
    std::size_t from = closingCopy ? 17 : 16;
    std::string note = line.size() > from ? line.substr(from, 60) : "";
    ShowWarning("Průvodka: "_cp + note);
    if (note.rfind(word, 0) == 0) return true;
    ShowWarning("Toto není kopie "_cp + word);
    return false;
}

void CopyDocumentTree(const std::string& tree) {
    fKopieDokladu().Mode = tree;
    fKopieDokladu().ShowModal();
}

std::string ScheduleLabel(const std::string& time) { return "Kopie bude spuštěna v "_cp + time + std::string(23, ' '); }

}  // namespace

TfKopie::TfKopie() : tForm("fKopie"), LastTestDate(WorkDate()), LastTestMinute(TimeOfDay().substr(0, 5)) {
    Caption = "fKopie";
    KeyPreview = true;
    PlaceControls();
    KOPDAT.OnClick = [this](tControl&) { CopyData(); };
    OBNDAT.OnClick = [this](tControl&) { RestoreData("ORVENA"); };
    OBNDATUZ.OnClick = [this](tControl&) { RestoreData("UZAV"); };
    NEDOK.OnClick = [](tControl&) {
        fNedok().Show();
        CheckUnfinishedActions(fNedok(), "");
        fNedok().Close();
    };
    Button1.OnClick = [](tControl&) { fZab().ShowModal(); };
    const tFolderToolProgress progress{lSlozky, ProgressBar1, lSoub, ProgressBar2};
    bKopieDokladu.OnClick = [progress](tControl&) { CopyDocumentsOut(progress); };
    BoBNOVAdOKL.OnClick = [progress](tControl&) { CopyDocumentsBack(progress); };
    bCisDen.OnClick = [progress](tControl&) { CopyDailyPriceListsOut(progress); };
    bCisti.OnClick = [](tControl&) { CleanData(); };
    bDoklady.OnClick = [](tControl&) { CopyDocumentTree("DOKLADY"); };
    bDokladyP.OnClick = [](tControl&) { CopyDocumentTree("ZAKAZKY"); };
    OnMouseDown = [this](tControl& sender, tMouseButton button, tShiftState shift, int, int) {
        if (&sender == this && button == tMouseButton::Right && (shift & ssCtrl)) EnableHiddenTools();
    };
    b32bit.OnClick = [this](tControl&) { ChooseArchiver(false); };
    b64bit.OnClick = [this](tControl&) { ChooseArchiver(true); };
    fZab().OnSaved = [this](const std::string& time) { Label1.Caption = ScheduleLabel(time); };
    Timer5.OnTimer = [this](tTimer&) {
        Timer5.SetEnabled(false);
        (gArj64 ? b64bit : b32bit).Font.Style = fsBold;
        StartUp();
    };
    Timer1.OnTimer = [this](tTimer&) { WatchSessionPin(); };
    Timer4.OnTimer = [this](tTimer&) {
        Timer4.SetEnabled(false);
        Timer2.SetEnabled(true);
    };
    Timer2.OnTimer = [this](tTimer&) { TestSchedule(); };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        const std::pair<tButton*, const char*> topics[] = {
            {&KOPDAT, "Kopie dat"},
            {&OBNDAT, "Obnova dat"},
            {&NEDOK, "Regulérně"_utf8},
            {&OBNDATUZ, "Obnova dat z uzávěrkové"_utf8}};
        if (key == vkEscape) {
            Close();
        } else if (key == vkF1) {
            for (const auto& [button, topic] : topics)
                if (ActiveControl() == button) ShowHelpTopic("\\2\\copy", Utf8ToCp1250(topic));
        } else {
            return;
        }
        key = 0;
    };
}

// The schedule editor outlives the console; its saving must not reach a console gone.
TfKopie::~TfKopie() { fZab().OnSaved = nullptr; }

void TfKopie::PlaceControls() {
    SetBounds(60, 40, 640, 360);
    struct tPlace {
        tButton* Button;
        const char* Caption;
        bool Enabled;
    };
    const tPlace places[] = {
        {&KOPDAT, "Kopie dat", true}, {&OBNDAT, "Obnova dat", true},
        {&OBNDATUZ, "Obnova dat z uzávěrkové kopie"_utf8, true}, {&NEDOK, "Regulérně nedokončené akce"_utf8, true},
        {&Button1, "Automatické zabezpečení"_utf8, true}, {&bKopieDokladu, "Kopie dokladů"_utf8, false},
        {&BoBNOVAdOKL, "Obnova dokladů"_utf8, false}, {&bCisDen, "Kopie denních ceníků"_utf8, false},
        {&bCisti, "Čistič dat"_utf8, false}, {&b32bit, "ARJ 32 bit", true}, {&b64bit, "ARJ 64 bit", true},
        {&bDoklady, "Kopie řádků dokladů"_utf8, true}, {&bDokladyP, "Kopie zakázek"_utf8, true}};
    int row = 0;
    for (const tPlace& place : places) {
        place.Button->Caption = Utf8ToCp1250(place.Caption);
        place.Button->Enabled = place.Enabled;
        place.Button->SetBounds(row < 7 ? 16 : 330, 12 + 36 * (row % 7), 290, 25);
        ++row;
    }
    Label1.Caption = "Kdy kopírovat       "_cp;
    Label1.SetBounds(16, 270, 400, 18);
    Label2.Caption = "Verze 26.7.2024";
    Label2.SetBounds(450, 270, 170, 18);
    lSlozky.Caption = "Složky"_cp;
    lSlozky.SetBounds(16, 292, 290, 14);
    lSoub.Caption = "Soubory";
    lSoub.SetBounds(330, 292, 290, 14);
    ProgressBar1.SetBounds(16, 308, 290, 14);
    ProgressBar2.SetBounds(330, 308, 290, 14);
    ProgressBar1.Visible = ProgressBar2.Visible = false;
}

void TfKopie::EnableHiddenTools() {
    for (tButton* button : {&bKopieDokladu, &BoBNOVAdOKL, &bCisDen, &bCisti, &OBNDAT, &OBNDATUZ}) button->Enabled = true;
}

namespace {

std::unique_ptr<TfKopie>& Console() {
    static std::unique_ptr<TfKopie> console;
    return console;
}

}  // namespace

TfKopie& fKopie() {
    if (!Console()) Console() = std::make_unique<TfKopie>();
    return *Console();
}

void CreateBackupConsole() { fKopie(); }

void DestroyBackupConsole() { Console().reset(); }

void TfKopie::StartUp() {
    // The schedule first: its test runs from the start, also while the look below waits for a
    // reply.
    fZab().nabij();
    Label1.Caption = ScheduleLabel(fZab().ScheduledTime);
    // The lock-server connection belongs to the main form; with a server there is no watch.
    if (!gLockServerAddress.empty()) Timer1.SetEnabled(false);
    if (!GetJobParam("KOPW").empty()) KOPDAT.Enabled = false;
    if (!GetJobParam("PRENOS").empty()) OBNDAT.Enabled = OBNDATUZ.Enabled = false;
    if (gCashBookMode) OBNDATUZ.Visible = false;
    // Told only while another workstation really copies, and checked again whenever the console
    // is asked for: read-only working is no copy, and a copy that was running at the start ends.
    // A timer's look, which nobody asked for: a lock server that does not answer is not waited
    // for (its window would stand over the main form until it answers, for good where it does
    // not), and tells nothing.
    if (CopyElsewhere(false)) RefuseCopyElsewhere();
}

void TfKopie::ShowConsole() {
    if (ReadOnlyUser()) return ShowWarning("Nemáte práva na opravy dat"_cp);
    if (CopyElsewhere()) return RefuseCopyElsewhere();
    ShowModal();
}

void TfKopie::WatchSessionPin() {
    Timer1.SetEnabled(false);
    if (CheckSessionPin() == tPinCheck::Lost) {
        ShowWarning("Program \"Kopie\" byl opuštěn programem ORVENA"_cp);
        if (Visible) Close();
    }
    Timer1.SetEnabled(true);
}

void TfKopie::TestSchedule() {
    Timer2.SetEnabled(false);
    if (!Label1.Caption.empty()) Label1.Caption = Label1.Caption.substr(1) + Label1.Caption[0];
    // The console's guard holds for the schedule too: a read-only workstation starts no copy,
    // nor one while the suite copies (a copy of ours elsewhere keeps the copy's turn itself).
    std::string since = WorkDate() == LastTestDate ? LastTestMinute : "";
    LastTestDate = WorkDate();
    LastTestMinute = TimeOfDay().substr(0, 5);
    bool due = ScheduleDue(fZab().ScheduledDays, fZab().ScheduledTime, since);
    if (ReadOnlyUser() || SuiteCopyRuns() || (!due && !CopyPostponed)) {
        Timer2.SetEnabled(true);
        return;
    }
    // A copy the lock server kept from beginning (silent, or taking back its workstations'
    // locks after its start) is asked for again each minute, quietly, until it can begin.
    if (due || CopyTurnAnswered()) {
        bool postponedNow = fZab().spustKopii();
        if (postponedNow && !CopyPostponed)
            WriteProtocol("Plánovaná kopie začne, až to server ORVENA dovolí"_cp);
        CopyPostponed = postponedNow;
    }
    Timer4.SetEnabled(true);
}

void TfKopie::CopyData() {
    fNedok().Show();
    bool mayGoOn = CheckUnfinishedActions(fNedok(), "K");
    fNedok().Close();
    if (!mayGoOn) return;
    std::string period = gCashBookMode ? "  " : GetJobParamIn(DataFolder(), "UCDAT");
    std::string year = gCashBookMode ? "  " : GetJobParamIn(DataFolder(), "UCROK");
    std::string drive = AskDrive(" Vyberte zařízení kam se bude kopírovat "_cp + DriveLetters() + " ");
    if (drive.empty()) return;
    if (drive == "A" || drive == "B")
        ShowWarning("Vložte do mech. \""_cp + drive + "\" disketu pro zabezpečovací kopii dat"_cp);
    WriteCoverNote(period, year);
    SetJobParamIn(DataFolder(), "COPYOK", "A");
    WriteProtocol("START KOPIE DAT  na " + drive + ":" + kRunEnd);
    StartCopy("ORVENA", "out", drive, false, "");
    std::string outcome = TakeCopyOk();
    if (!outcome.empty() && outcome != "S") {
        WriteProtocol("Chyba při kopírování"_cp);
        ShowWarning("Chyba při kopírování"_cp);
    } else if (outcome.empty()) {
        WriteProtocol("STOP  KOPIE DAT  na " + drive + ":" + kRunEnd);
    }
}

void TfKopie::RestoreData(const std::string& code) {
    fNedok().Show();
    bool mayGoOn = CheckUnfinishedActions(fNedok(), "O");
    fNedok().Close();
    if (!mayGoOn) return;
    std::string drive = AskDrive(" Vyberte zařízení odkud se bude kopírovat: "_cp);
    if (drive.empty()) return;
    bool closingCopy = code == "UZAV";
    if ((drive == "A" || drive == "B") && !FirstDisketteIsCopy(drive, closingCopy)) return;
    std::string run = closingCopy ? "OBNOVA DAT z uzávěrkové kopie z "_cp : "OBNOVA DAT  z "_cp;
    SetJobParamIn(DataFolder(), "COPYOK", "A");
    WriteProtocol("START " + run + drive + ":" + kRunEnd);
    StartRestore(code, drive);
    std::string outcome = TakeCopyOk();
    if (outcome.empty() || outcome == "V") {
        for (const tActionLine& action : ActionList()) SetJobParamIn(DataFolder(), action.Key, "");
        KOPDAT.Enabled = true;
        if (!gCashBookMode)
            ShowWarning("Od tohoto momentu platí období "_cp + GetJobParamIn(DataFolder(), "UCDAT") + " !!!");
        WriteProtocol("STOP  " + run + drive + ":" + kRunEnd);
    } else if (outcome != "S") {
        WriteProtocol("Chyba při kopírování"_cp);
        ShowWarning("Chyba při kopírování"_cp);
    }
}

void TfKopie::ChooseArchiver(bool wide) {
    SetReg("arj.par", "arj64EXE", wide ? "A" : "");
    gArj64 = wide;
    b64bit.Font.Style = wide ? fsBold : 0;
    b32bit.Font.Style = wide ? 0 : fsBold;
}
