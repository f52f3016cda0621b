#pragma once
// A copy on a series of volumes: diskettes in drive A or B, or a folder the user names, handled
// like one diskette that never fills up. Files are written one after the other; a file that
// does not fit goes on in a file of the same name on the next volume. Each volume carries the
// marker "__ORVENA.NNN" (copy_marker.h); only the last of a series ends with " P ", written once
// its last file is.
#include "backup/copy_set.h"

#include <functional>
#include <string>
#include <vector>

// Free bytes of a volume, or -(error number): 19 write-protected, 21 no medium. The real device
// asks the file system; tests put a fake one here.
using tVolumeSpace = std::function<int64_t(const std::string& hostRoot)>;
void SetVolumeSpace(tVolumeSpace space);  // empty: the file system's
int64_t VolumeFreeBytes(const std::string& hostRoot);

struct tVolumeRun {
    char Drive = 'A';
    std::string Folder;       // as the caller gave it, '' for the drive's root
    bool CallerRun = false;   // the first volume is not asked for
    std::string Code;
    std::string Series;
    int Counter = 0;          // volumes prepared or read so far
    std::string VolumeRoot() const;  // drive:folder\ (program path)
};

// The set written to volumes: 0, or the code of the step that failed (19, 21, 77 or an I/O
// error number), shown as the diskette error.
int CopyToVolumes(tVolumeRun& run, const std::vector<tCopyEntry>& entries);
// The series read back, volume after volume, into a private folder beside the data folder and
// restored from there when its last volume was read. 0 when restored; the code that ended it
// otherwise (the data unchanged), or kVolumesRefused when the series was refused in words of its
// own (a damaged copy, no room for it), which the diskette error would only repeat.
inline constexpr int kVolumesRefused = -1;
int RestoreFromVolumes(tVolumeRun& run);
