#pragma once
// The copy root drive:\qz3\<data subpath><set code>\ with CISLO.TXT and its 20 copy folders
// kopie.001 .. kopie.020. A new copy is built whole in a temporary folder beside the slots and
// only then swapped with its slot, so a copy cut off at any moment leaves the slot's old copy
// or the new one, never an emptied slot or a half copy under a slot's name.
#include "backup/copy_set.h"
#include "backup/scratch_folder.h"

#include <optional>
#include <string>
#include <vector>

inline constexpr int kCopySlots = 20;

// The run's steps at which a test stops it (ReachSwitchPoint(RunStep, step)).
enum tCopyStep { kCopyFilled = 1, kCopySwapped = 2, kCopyBeforeNumber = 3 };

// The data folder path without its drive and first folder: F:\FIRMA\DATA2024\ gives
// "DATA2024\", F:\DATA\ gives ''.
std::string DataSubpath(const std::string& dataFolder);
std::string CopyRoot(char drive, const std::string& subpath, const std::string& code);
std::string CopyFolderName(int number);  // "kopie.007"
// The copy last made: the number CISLO.TXT holds, unless the copies themselves (the times of
// their markers) show it behind the ring, as a power cut after a copy's swap leaves it; without
// a number of a slot (1 to 20) there, the newest copy. 0 when there is neither number nor copy,
// so that no copy lands outside the ring.
int LastCopyNumber(const std::string& copyRoot);
// The data folder's host path, without a slash at its end.
std::string HostDataFolder();
// Free bytes of the file system holding the host folder, -1 when it cannot be told.
int64_t FreeBytes(const std::string& hostFolder);

struct tFolderCopyResult {
    bool Made = false;
    std::string Number;           // "001" .. "020"
    bool ArchiverFailed = false;  // the copy was made unpacked
};

// The set copied into the next copy folder of the root, its marker carrying the series and the
// waiting cover note (then removed). The caller holds the locks that keep writers out.
tFolderCopyResult CopyToFolder(const std::string& copyRoot, const std::string& code,
                               const std::vector<tCopyEntry>& entries, bool compress);
// The set packed for volumes: its data files packed into one archive in a private folder
// inside the data folder, the entry that then stands for the set. Nothing, with
// "Komprese skončila chybou" shown, when the archiver fails.
std::optional<tCopyEntry> PackCopySet(const std::vector<tCopyEntry>& entries, tScratchFolder& work);
// The pack folders that copies cut off left in the data folder; by the holder of the copy lock,
// which keeps out every other copy of the data folder.
void RemovePackLeftovers();
// Folders a copy cut off left in the root: its temporary folders removed, a slot moved aside by
// a swap of two renames put back.
void RecoverCopyRoot(const std::string& copyRoot);
