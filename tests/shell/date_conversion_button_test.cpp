// The main form's "Konverze 21 století": shown while the data folder is not converted, it runs
// the conversion of the backup subsystem and is gone once the conversion has marked the folder.
#include "tests/shell/shell_fixture.h"

#include "runtime/params.h"
#include "shell/backup_routines.h"

TEST_F(ShellTest, TheCenturyConversionButtonRunsTheConversionAndHides) {
    WriteState("007", "A");
    InstallBackupRoutines();
    WriteBytes(Data / "sk03.dta", "");
    TFORM1& form = Form1();
    Ui().Wait(200).Do([&] { EXPECT_TRUE(form.bKonv21.Visible); });
    Ui().Click("bKonv21").Do([&] { EXPECT_FALSE(form.bKonv21.Visible); });
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(GetReg(DataPath("KONVERZE.DTA"), "Rok2000SK"), "ANO");
    EXPECT_TRUE(std::find(Log.Log.begin(), Log.Log.end(), "message: Archívy OK"_cp) != Log.Log.end());
}
