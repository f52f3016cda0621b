#pragma once
// The document trees of the data folder (DOKLADY, scans of documents; ZAKAZKY, of jobs) kept in
// step with a twin tree on a backup drive, drive:\QZ3\<data folder name>\<tree>\ (the copy
// root of the data copies, one folder whatever its spelling). Folder by folder, each file of at
// least one byte that is missing on the other side, or older there, is copied over with its
// date, in both directions. Dates are compared as the packed file dates the suite keeps (two-
// second steps), so a target on a file system of coarser times is not copied again each run.
// Deleting a file on one side never deletes it on the other: the next run brings it back.
//
// A symbolic link in either tree is never followed (it could lead the copy out of the tree): it
// is left alone and named at the end, as is every file that could not be copied.
#include "platform/codepage.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <functional>
#include <string>
#include <vector>

struct tTreeSyncResult {
    std::vector<std::string> Failed;  // files not copied (program paths)
    std::vector<std::string> Links;   // symbolic links left alone (program paths)
};

// What a run shows: each copied file's line, and the folder being worked with the number of
// folders still waiting.
struct tTreeSyncDisplay {
    std::function<void(const std::string& line)> Copied;
    std::function<void(std::size_t waiting, const std::string& folder)> Folder;
};

// The two-way copy of the trees under the two roots (program paths ending in "\").
tTreeSyncResult SyncTrees(const std::string& root1, const std::string& root2, const tTreeSyncDisplay& display);

// TfKopieDokladu "Kopie dokladů": the drive of the backup tree chosen in Drive1, Start runs the
// copy of the tree Mode ("DOKLADY" or "ZAKAZKY"), ListBox1 gathers the copied files, ListBox2
// shows the folders and at the end "Hotovo".
class TfKopieDokladu : public tForm {
public:
    explicit TfKopieDokladu(const std::string& name = "fKopieDokladu", const std::string& caption = "Kopie dokladů"_utf8);
    std::string Mode = "DOKLADY";
    tLabel Label1{this, "Label1"};
    tComboBox Drive1{this, "Drive1"};
    tButton bStart{this, "bStart"};
    tListBox ListBox1{this, "ListBox1"};
    tListBox ListBox2{this, "ListBox2"};
    tLabel lRoot1{this, "lRoot1"}, lRoot2{this, "lRoot2"}, lSoubor{this, "lSoubor"};

    void bStartClick();
    // The tree of this data folder on the drive: drive:\QZ3\<data folder name>\<tree>\.
    std::string BackupRoot(const std::string& tree) const;

protected:
    virtual void RunCopy();
    void ShowEnd(const tTreeSyncResult& result);

private:
    bool Loaded = false;
    void LoadStoredFiles();
    void PickStoredFile(tLabel& label, const std::string& key);
};
TfKopieDokladu& fKopieDokladu();

// TfKopieDokladuP "Kopie dokladů přenesená pov.": its Start brings the row files (*.rad) of the
// transferred series back from the backup tree of DOKLADY: the received-invoice series marked
// "P" in DFPOZN.DTA (folders DF + the series) and the issued-invoice files OF????.DTA with "P"
// as their fifth character (folders of their first six characters).
class TfKopieDokladuP : public TfKopieDokladu {
public:
    TfKopieDokladuP();

protected:
    void RunCopy() override;
};
TfKopieDokladuP& fKopieDokladuP();
