// A receipt entered in a terminal (tmux): the header editor, the rows and the totals on the way.
#include "entry_fixture.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DocumentEntryTerminal, AReceiptIsEnteredRowByRow) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/documents/document_entry_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_entry_tmux");
    for (const auto& [name, bytes] : EntryFiles()) std::ofstream(folder.Path / name, std::ios::binary) << bytes;

    tTmux tmux("entry");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "132", "-y", "43", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("předem stanovené ceny")) << tmux.Screen();
    for (int field = 1; field < 8; ++field) tmux.Send({"Down"});
    ASSERT_TRUE(tmux.WaitFor("PR0042")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" PŘÍJEMKA")) << tmux.Screen();
    for (auto [item, quantity, price] : {std::tuple{"123", "4", "13"}, std::tuple{"456", "2", "5"}}) {
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("zápis řádku")) << tmux.Screen();
        for (const char* value : {item, quantity, price}) {
            tmux.Send({"C-a"});
            tmux.Send({"-l", value});
            tmux.Send({"Down"});
        }
        ASSERT_TRUE(tmux.WaitFor(std::string("00000") + item + "      ")) << tmux.Screen();
    }
    EXPECT_TRUE(tmux.WaitFor("60.00")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Cen.odch.        2.00")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << tmux.Screen();

    tDocHeader header = RecordsOf<tDocHeader>(FileBytes(folder.Path / "skh01.dta")).at(0);
    EXPECT_EQ(header.DocNo.Get(), "PR0042");
    EXPECT_DOUBLE_EQ(header.Amount, 60);
    EXPECT_DOUBLE_EQ(header.PriceDeviation, 2);
    EXPECT_EQ(header.RowCount, 2);
    std::vector<tEditRow> rows = RecordsOf<tEditRow>(FileBytes(folder.Path / "skr01.dta"));
    ASSERT_EQ(rows.size(), 99u);
    tEditRow first = TestEditRow("000000123", 4, 13, 50, "1");
    first.Name.Set("Šroub M8            "_cp);
    first.PriceDeviation = 2.0;
    EXPECT_EQ(BytesOf(rows[0]), BytesOf(first));
    EXPECT_EQ(rows[1].ItemNo.Get(), "000000456");
    EXPECT_DOUBLE_EQ(rows[1].Amount, 10);
}

}  // namespace
