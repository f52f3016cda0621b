// The document register's status lines on the smallest terminal and on a large one: every
// figure they carry is seen whole, with its caption, however wide the figures are.
#include "documents/document_entry.h"
#include "documents/document_register.h"
#include "entry_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class RegisterStatusLinesTest : public tReportingEntryTest {};

TEST_F(RegisterStatusLinesTest, EveryFigureOfTheStatusLinesIsSeenWhole) {
    for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(name, bytes);
    tWarehouseState state = OnePostedState();
    state.ClosingNo.Set("123");
    state.LastReceiptNo.Set("PR9876");
    state.LastIssueNo.Set("VY5432");
    state.LastReceiptDate.Set("281224");
    state.LastIssueDate.Set("301224");
    state.DocCount = 98765;
    state.RowCount = 876543;
    for (int i = 0; i < 4; ++i) {
        state.ReceiptCounter[static_cast<std::size_t>(i)] = 1111111.11 * (i + 1);
        state.IssueCounter[static_cast<std::size_t>(i)] = 5555555.55 + 1111111.11 * i;
    }
    state.AccountingPending.Set("U ");
    tDocumentsTest::WriteState(state);
    // Each figure with the caption before it, as the squeezed line shows them.
    const std::vector<std::string> figures = {
        "Čís. uzáv.: 123"_cp, "Posl.přijemka: PR9876"_cp, "28.12.24", "Posl.výdejka: VY5432"_cp, "30.12.24",
        "Počet dokladů/vyřazeno:"_cp, "98765/", "Poč. řádků:"_cp, "876543", "P1:", "1111111.11", "P2:", "2222222.22",
        "P3:", "3333333.33", "P4:", "4444444.44", "V1:", "5555555.55", "V2:", "6666666.66", "V3:", "7777777.77",
        "V4:", "8888888.88", "Nejsou vytvořeny ÚP"_cp};
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        std::string where = std::to_string(columns) + " x " + std::to_string(rows);
        tHeadless ui(columns, rows);
        ui.Do([&] {
              ASSERT_EQ(ui.ActiveFormName(), "fPVHS") << ui.Dump();
              for (const std::string& figure : figures)
                  EXPECT_TRUE(ui.ScreenContains(figure)) << Cp1250ToUtf8(figure) << " at " << where << "\n" << ui.Dump();
          })
            .Key(vkEscape);
        RunDocumentEntry();
        EXPECT_TRUE(ui.ScriptDone()) << where;
    }
}

}  // namespace
