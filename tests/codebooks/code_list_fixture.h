#pragma once
// The code-list tests: a data folder of their own (tests/framework/data_folder_fixture.h), the
// working date 15.03.26 on the headless front end's clock, and the code lists really closed at
// the end, since their windows live for the whole test program as they do for the program.
#include "codebooks/activities.h"
#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "codebooks/movement_keys.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/users.h"
#include "tests/codebooks/account_records.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/golden_bytes.h"
#include "tests/record_bytes.h"
#include "tests/runtime/other_holder.h"
#include "tests/typed_text.h"

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

inline tMovementKey MovementKey(const std::string& code, const std::string& name, const std::string& date = "250101") {
    tMovementKey key;
    key.Code.Set(code);
    key.Name.Set(Padded(name, 30));
    for (tMovementAccounts& row : key.Rows) {
        row.StockAccount.Set("      ");
        row.Account.Set("      ");
        row.DeviationAccount.Set("      ");
        row.CentreFlag.Set(" ");
    }
    key.ChangeDate.Set(date);
    return key;
}

inline tActivity Activity(const std::string& code, const std::string& name, const std::string& date = "250101") {
    tActivity activity;
    activity.Code.Set(Padded(code, 20));
    activity.Name1.Set(Padded(name, 50));
    activity.Name2.Set(std::string(50, ' '));
    activity.ChangeDate.Set(date);
    return activity;
}

class tCodeListTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        gCodeListState.fill(0);
        // master.job of the last test's folder may still be cached (a CTENI would make this
        // user read-only).
        gJobCacheMode = -1;
        gJobTable.fill(0);
        ui.Clock.SetNow({2026, 3, 15, 9, 0, 0, 0});
    }
    void TearDown() override {
        CloseCodeLists();
        tDataFolderTest::TearDown();
    }
    template <typename T>
    void WriteList(const std::string& name, const std::vector<T>& records) {
        WriteBytes(name, Bytes(records));
    }
    bool Shown(const std::string& form) const {
        return std::count(ui.Log.begin(), ui.Log.end(), "show: " + form) > 0;
    }
    int ShownCount(const std::string& form) const {
        return static_cast<int>(std::count(ui.Log.begin(), ui.Log.end(), "show: " + form));
    }

    tHeadless ui;
};
