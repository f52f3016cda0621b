// A receipt entered in a terminal (tmux): from the register's F4 through the editors, posted and
// shown as SK19 in the report viewer; then cancelled with F8.
#include "entry_fixture.h"
#include "receipt_terminal_walk.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string FileBytes(const std::filesystem::path& file) {
    return ::ReadBytes(file);
}

TEST(DocumentEntryTerminal, AReceiptIsEnteredPostedShownAsSK19AndCancelled) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/documents/document_entry_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_entry_tmux");
    for (const auto& [name, bytes] : EntryFiles()) std::ofstream(folder.Path / name, std::ios::binary) << bytes;

    tTmux tmux("entry");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "132", "-y", "43", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0041")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(EnterReceiptByKeys(tmux, "00.00.00", "Dodavka"));
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0042")) << tmux.Screen();
    EXPECT_NE(FileBytes(folder.Path / "SK19.TXT").find("PŘÍJEMKA PR0042"_cp), std::string::npos);

    // F8 on it: the storno's header confirmed field by field, Esc from its rows, and the choice
    // the menu remembers, "Zápis dokladu a tisk".
    tmux.Send({"F8"});
    ASSERT_TRUE(tmux.WaitFor("Enter-Číselník Esc-nic")) << tmux.Screen();
    for (int i = 0; i < 8; ++i) tmux.Send({"Down"});
    ASSERT_TRUE(tmux.WaitFor(" PŘÍJEMKA")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zápis dokladu a tisk")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("STORNO PŘÍJ. PR0042  |")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0043")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("STORNO PŘÍJ. PR0042")) << "the storno is the last row shown\n" << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << tmux.Screen();

    std::vector<tDocHeader> headers = RecordsOf<tDocHeader>(FileBytes(folder.Path / "sk01h.dta"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].DocNo.Get(), "PR0042");
    EXPECT_DOUBLE_EQ(headers[0].Amount, 60);
    EXPECT_EQ(headers[0].Indicator.Get(), "  S");
    EXPECT_EQ(headers[1].DocNo.Get(), "PR0043");
    EXPECT_DOUBLE_EQ(headers[1].Amount, -60);
    EXPECT_EQ(RecordsOf<tDocRow>(FileBytes(folder.Path / "sk01r.dta")).size(), 4u);
    EXPECT_DOUBLE_EQ(RecordsOf<tStockItem>(FileBytes(folder.Path / "sk03.dta")).at(0).Quantity, 10);
    EXPECT_FALSE(std::filesystem::exists(folder.Path / "skh01.dta"));
}

}  // namespace
