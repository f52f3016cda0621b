/*
 * Runs the real demo program in a tmux window and checks that a company number typed into a new
 * partner brings the name and address from a local register peer. The peer answers the first
 * look-up with a full record and the second with a failing reply, so an error message stands
 * between the typing and the filled fields. The program is a separate process, so the test waits
 * for text on the screen before it sends keys that depend on it.
 */
#include "register_peer.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(PartnerTerminal, NewPartnerGetsItsAddressFromTheRegister) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/codebooks/partner_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_org_tmux");
    tRegisterPeer peer;
    peer.Answer("/ares/", {200, "application/json",
                           R"({"obchodniJmeno":"Alfa, a.s.","sidlo":{"nazevObce":"Praha","nazevUlice":"Dlouhá",)"
                           R"("cisloDomovni":12,"psc":11000},"dic":"CZ45274649"})"});
    peer.Answer("/dph", {500, "text/xml", "<x/>"});
    std::string settings = (folder.Path / "ravoro.conf").string();
    std::ofstream(settings) << "AresUrl=" << peer.Base() << "/ares/\nDphUrl=" << peer.Base() << "/dph?SOAP\n";

    tTmux tmux("org");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "130", "-y", "40", demo, folder.Path.string(), settings}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Adr1-název")) << tmux.Screen();
    // With -l tmux sends the characters literally instead of looking them up as key names.
    tmux.Send({"-l", "45274649"});
    tmux.Send({"Tab"});
    EXPECT_TRUE(tmux.WaitFor("Chybná odpověď registru")) << tmux.Screen();
    tmux.Send({"Enter"});
    EXPECT_TRUE(tmux.WaitFor("Dlouhá 12")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Alfa, a.s.")) << tmux.Screen();
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << tmux.Screen();
}

}  // namespace
