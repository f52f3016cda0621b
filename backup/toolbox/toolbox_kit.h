#pragma once
// What every action of the service toolbox shares: its rounding to hundredths, the guard of a
// writing action (the question, the store locks, the files held alone, the dated backup), the
// markers of the actions that must not run twice unasked, and the valuation flag of the
// warehouse state.
#include "runtime/locks.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class tBackupCopies;
class tFileFigures;

// The amount rounded to hundredths through the fixed-point currency: x 10000 to whole
// ten-thousandths, two decimals kept (RoundCurr2), back to a number.
double RoundedHundredths(double value);

// A delivered file refused whole while it is read, the text naming the file and its line
// ("Soubor sklad.csv, řádek 5: chybná cena"): the take-over that reads it changes nothing.
struct tDeliveryRefused {
    std::string Text;
};
// The line of a delivered file being read (File as the reader names it, Number from 1), and the
// figures of that file when they are read one way (tFileFigures, ReadFiguresOneWay).
struct tDeliveredLine {
    std::string File;
    int Number = 0;
    tFileFigures* Figures = nullptr;
    [[noreturn]] void Refuse(const std::string& what) const;
    // A number of the line as every import reads a figure (through Figures, else alone:
    // ReadImportFigure); else the line is refused with what (in code page 1250, "chybné
    // množství"), or with the words of a figure that contradicts its file.
    double Figure(const std::string& text, const std::string& what) const;
    // The same rounded to hundredths, as the item fields keep it; a figure that is not zero but
    // rounds to zero is refused with what too, not stored as 0.
    double Rounded(const std::string& text, const std::string& what) const;
};

// The valuation flag of sk02.dta in the data folder (its first record, offset 98): "A" means
// average prices. The program's I/O error when the file is missing or shorter than a record.
bool AveragePricesInState();

// Held for the whole run of one writing action. Begin asks "Opravdu provést: <caption> ?",
// waits for the whole store ("SKxxx.DTA") and the posting ("ZAPIS P-V"), neither of which the
// user may skip, holds each file the action writes alone (another holder: refused, named),
// and copies those files into a new dated backup folder, each copy checked by its size. False
// when the user declined or something stood in the way, after telling why: then nothing is held
// and nothing was changed. The destructor lets everything go.
//
// Files are data-file names as DataPath takes them ("=" names and other roots included). While
// the guard holds a file the action reads and rewrites it directly (ReadWholeRecords,
// tReplacementFile), never through a record file or window that would lock it a second time.
class tToolboxGuard {
public:
    tToolboxGuard();
    ~tToolboxGuard();
    tToolboxGuard(const tToolboxGuard&) = delete;
    tToolboxGuard& operator=(const tToolboxGuard&) = delete;

    bool Begin(const std::string& caption, const std::vector<std::string>& files);
    // Begin for an action that works out its new files at length before it replaces them: the
    // copies are made (synced and named, each checked by its size) on a thread of their own
    // while the action computes, so that their wait on the disk does not hold it up. The action
    // changes none of its files before it calls SecureBackup.
    bool BeginBackingUpBehind(const std::string& caption, const std::vector<std::string>& files);
    // Waits until the copies of BeginBackingUpBehind are on the disk under their names. False,
    // after the warning of a failed backup, when one could not be made: the action then stops
    // with nothing replaced.
    bool SecureBackup();
    // The folder of the copies, relative to the current folder ("2612140905\"); '' before Begin.
    const std::string& BackupFolder() const { return Folder; }

private:
    bool BeginWith(const std::string& caption, const std::vector<std::string>& files, bool behind);
    bool HoldFiles(const std::vector<std::string>& files);
    bool BackUp(const std::string& caption, const std::vector<std::string>& files, bool behind);
    void WarnBackupFailed(const std::string& file) const;
    void LogBackup();
    void Release();

    std::optional<tUnskippableLock> Store, Posting;
    std::vector<std::string> Held;  // DataPath of every file held alone
    std::string Folder;
    std::unique_ptr<tBackupCopies> Behind;  // the copies of BeginBackingUpBehind
    std::optional<std::string> Caption;     // the action's, until its backup is in the protocol
};

// The marker of an action that must not run twice on one input, in SOSAKCE.PAR of the data
// folder: the key is the button's name, the value the input file's size, date and time.
// MayRunAgain: true when the action has not run on this input yet, or the user answers
// "Akce již byla provedena, opakovat ?" with yes.
bool MayRunAgain(const std::string& button, const std::string& inputFile);
void RecordApplied(const std::string& button, const std::string& inputFile);

// The actions that replace several files as one step do it through one tFileSwitch of this
// name. A switch a crash cut off is finished (or its temporaries removed) under the store and
// posting locks: at start-up, and whenever the whole store is taken once the recovery is
// installed. Temporaries of files outside the data folder are the action's own to remove.
inline constexpr const char* kToolboxSwitch = "SOS";
void InstallToolboxRecovery();
// At start-up also the temporaries of the item file's rewrite (where nobody holds the file) and
// of backup copies that a kill left; the next guarded action removes the latter too.
void RecoverInterruptedToolbox();
// The item file the rebuilds and stornos rewrite whole, holding it alone.
inline constexpr const char* kToolboxItemFile = "sk03.dta";

// The end of a single step: the wait window with "OK", left on the screen.
void ShowDoneWindow();
