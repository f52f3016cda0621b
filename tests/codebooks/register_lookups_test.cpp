/*
 * Checks the look-ups that fill a new partner from two registers once the company number is typed,
 * against a local peer that records the requests it gets. The fixture points the settings at the
 * peer and prepares good answers, and a test replaces those it wants to go wrong. The editor is
 * driven by scripted keys and its boxes are read while it is still open. Further tests cover the
 * web page opened from the editor and the two parsers on their own.
 */
#include "codebooks/register_lookups.h"

#include "codebooks/partners.h"
#include "partner_fixture.h"
#include "platform/codepage.h"
#include "platform/ui/headless.h"
#include "register_peer.h"
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// House number and postcode are JSON numbers here, not strings, and the street box joins street
// and number into "Dlouhá 12".
const std::string kFound =
    R"({"ico":"45274649","obchodniJmeno":"Alfa, a.s.","sidlo":{"kodStatu":"CZ","nazevStatu":"Česká republika",)"
    R"("nazevObce":"Praha","nazevUlice":"Dlouhá","cisloDomovni":12,"psc":11000},"dic":"CZ45274649",)"
    R"("financniUrad":"007"})";

// The status becomes the nespolehlivyPlatce attribute, and account is the XML placed inside the
// ucet element; an empty one gives an answer without an account.
std::string PayerAnswer(const std::string& status, const std::string& account) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/">)"
           R"(<soapenv:Body><StatusNespolehlivyPlatceResponse xmlns="http://adis.mfcr.cz/rozhraniCRPDPH/">)"
           R"(<status statusCode="0" statusText="OK"/><statusPlatceDPH dic="45274649" nespolehlivyPlatce=")" +
           status + R"("><zverejneneUcty><ucet datumZverejneni="2013-04-01">)" + account +
           "</ucet></zverejneneUcty></statusPlatceDPH></StatusNespolehlivyPlatceResponse></soapenv:Body></soapenv:Envelope>";
}

const std::string kAccount19 = R"(<standardniUcet predcisli="19" cislo="2000145399" kodBanky="0800"/>)";

class RegisterLookupTest : public tPartnerTest {
protected:
    void SetUp() override {
        tPartnerTest::SetUp();
        // The time-out is put into the settings at this moment, so a derived fixture has to change
        // timeoutMs before it calls this set-up.
        Settings("AresUrl=" + peer.Base() + "/ares/\nDphUrl=" + peer.Base() +
                 "/dph?SOAP\nAresWebUrl=https://rejstrik.example/ekonomicke-subjekty\nRegistrTimeoutMs=" + timeoutMs + "\n");
        // Defaults for both registers; a later Answer for the same path takes their place.
        peer.Answer("/ares/", {200, "application/json", kFound});
        peer.Answer("/dph", {200, "text/xml", PayerAnswer("NE", kAccount19)});
    }

    // F4, the IČO typed and left with Tab; check runs while the editor still shows the answer.
    void NewPartnerWithIco(const std::string& ico, const std::function<void(tHeadless&)>& afterTab,
                           const std::function<void(TfOrg&)>& check) {
        tHeadless ui;
        TfOrg form;
        form.OpenPartners("org.dta");
        form.EditMode = true;
        ui.Key(vkF4).Text(ico).Key(vkTab);
        // Here the caller queues the keys that close the expected messages. Without them a message
        // would still cover the editor when check runs.
        afterTab(ui);
        // The first Escape leaves the editor and the second the list, so nothing is stored.
        ui.Do([&] { check(form); }).Key(vkEscape).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        // Kept in the fixture because the headless screen ends with this method, while the tests
        // look for messages afterwards.
        log = ui.Log;
    }
    // The box of a field without its padding (the current field shows its value trimmed).
    static std::string Box(TfOrg& form, int field) {
        return TrimRightBlanks(form.EditorControls[static_cast<std::size_t>(field)].Edit->Text());
    }
    bool Shown(const std::string& text) const {
        return std::find(log.begin(), log.end(), "message: " + text) != log.end();
    }

    std::string timeoutMs = "2000";
    tRegisterPeer peer;
    std::vector<std::string> log;
};

TEST_F(RegisterLookupTest, FoundFirmFillsTheEditorAndThePeerGetsWellFormedRequests) {
    // No keys after the Tab: a successful look-up shows no message.
    NewPartnerWithIco("45274649", [](tHeadless&) {}, [](TfOrg& form) {
        EXPECT_EQ(Box(form, 3), "CZ45274649");
        EXPECT_EQ(Box(form, 4), "Alfa, a.s.") << "the comma stays";
        EXPECT_EQ(Box(form, 6), "Dlouhá 12"_cp);
        EXPECT_EQ(Box(form, 7), "Praha");
        EXPECT_EQ(Box(form, 8), "11000");
        EXPECT_EQ(Box(form, 9), "Česká republika"_cp);
        // The tax office code is text and must keep its leading zeros.
        EXPECT_EQ(Box(form, 27), "007");
        EXPECT_EQ(Box(form, 12), "0800");
        EXPECT_EQ(Box(form, 13), "19-2000145399") << "prefix before the number";
        EXPECT_EQ(Box(form, 30), "") << "NE: a reliable payer";
    });
    auto requests = peer.Requests();
    // One request for each register and no repeats, since both answer at the first try.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Path, "/ares/45274649");
    EXPECT_EQ(requests[1].Method, "POST");
    EXPECT_EQ(requests[1].Path, "/dph?SOAP");
    EXPECT_NE(requests[1].Headers.find("SOAPAction:Get"), std::string::npos);
    EXPECT_NE(requests[1].Headers.find("Content-Type: text/xml;charset=UTF-8"), std::string::npos);
    // The payer register gets the bare digits, although the DIČ in the editor carries the prefix
    // CZ.
    EXPECT_NE(requests[1].Body.find("<dic>45274649</dic>"), std::string::npos);
}

TEST_F(RegisterLookupTest, UnreliablePayerAndAttributesInAnyOrder) {
    // The attributes come in the reverse order and the prefix is empty, so the account must be
    // "123457" with no hyphen before it.
    peer.Answer("/dph", {200, "text/xml",
                         PayerAnswer("ANO", R"(<standardniUcet kodBanky="0100" cislo="123457" predcisli=""/>)")});
    NewPartnerWithIco("45274649", [](tHeadless&) {}, [](TfOrg& form) {
        EXPECT_EQ(Box(form, 30), "NESPOLEHLIVÝ PLÁTCE DPH"_cp);
        EXPECT_EQ(Box(form, 12), "0100");
        EXPECT_EQ(Box(form, 13), "123457");
    });
}

TEST_F(RegisterLookupTest, BadAnswersChangeNoField) {
    struct Case {
        std::string path;
        tRegisterPeer::tReply reply;
        std::string message;
    };
    // The replies fail at different stages: a 404 whose own text is shown to the user, an HTML
    // error page, JSON cut after 60 bytes, a record without a name, a body of over a million
    // bytes, a SOAP fault and XML cut after 200 bytes.
    std::vector<Case> cases = {
        {"/ares/", {404, "application/json", R"({"kod":"NENALEZENO","subKod":"Subjekt nenalezen"})"}, "Subjekt nenalezen"},
        {"/ares/", {500, "text/html", "<html><body>Chyba</body></html>"}, kBadRegisterReply},
        {"/ares/", {200, "application/json", kFound.substr(0, 60)}, kBadRegisterReply},
        {"/ares/", {200, "application/json", R"({"ico":"45274649"})"}, kBadRegisterReply},
        {"/ares/", {200, "application/json", std::string(1100000, ' ') + "{}"}, kBadRegisterReply},
        {"/dph", {500, "text/xml", R"(<soapenv:Envelope xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/"><soapenv:Body><soapenv:Fault><faultcode>x</faultcode></soapenv:Fault></soapenv:Body></soapenv:Envelope>)"}, kBadRegisterReply},
        {"/dph", {200, "text/xml", PayerAnswer("NE", kAccount19).substr(0, 200)}, kBadRegisterReply},
    };
    for (const Case& c : cases) {
        peer.Answer("/ares/", {200, "application/json", kFound});
        // The good payer answer says ANO on purpose: if part of it were kept from the previous
        // case, field 30 would show the warning text instead of staying empty.
        peer.Answer("/dph", {200, "text/xml", PayerAnswer("ANO", kAccount19)});
        peer.Answer(c.path, c.reply);
        bool aresFails = c.path == "/ares/";
        NewPartnerWithIco("45274649", [](tHeadless& ui) { ui.Key(vkEnter); }, [&](TfOrg& form) {
            // A failed first register leaves even the name and the DIČ empty. When only the payer
            // register fails, the name already found stays, and the status and account remain
            // blank.
            if (aresFails) {
                EXPECT_EQ(Box(form, 4), "") << c.reply.Body.substr(0, 80);
                EXPECT_EQ(Box(form, 3), "");
            } else {
                EXPECT_EQ(Box(form, 30), "") << c.reply.Body.substr(0, 80);
                EXPECT_EQ(Box(form, 13), "");
                EXPECT_EQ(Box(form, 4), "Alfa, a.s.");
            }
        });
        // The message is tried both converted from UTF-8 and as it stands, so the table may hold
        // either encoding.
        EXPECT_TRUE(Shown(Utf8ToCp1250(c.message)) || Shown(c.message)) << ::testing::PrintToString(log);
    }
}

TEST_F(RegisterLookupTest, WrongIcoOrAFilledNameSendsNothing) {
    // The last digit of an IČO is a check digit. For 4527464 the weights 8 down to 2 give 156, the
    // remainder by 11 is 2, and 11 - 2 = 9, so 45274649 is valid and 45274648 is not. The other
    // two fail on length and on a letter.
    for (const char* ico : {"45274648", "4527464", "4527464x"}) {
        NewPartnerWithIco(ico, [](tHeadless& ui) { ui.Key(vkEnter); }, [&](TfOrg& form) {
            EXPECT_EQ(Box(form, 2), ico) << "the typed value stays";
        });
        EXPECT_TRUE(Shown(kBadIco)) << ico;
    }
    WritePartners({Partner(1, "Beta s.r.o.")});
    tHeadless ui;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.EditMode = true;
    // Space opens the existing partner and Ctrl+A selects the old number so that the typed one
    // replaces it. The number is valid this time, so only the filled name holds the look-up back.
    ui.Key(vkSpace).Key('A', ssCtrl).Text("45274649").Key(vkTab).Key(vkEscape).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    // The peer served the whole test, so this covers the three wrong numbers as well.
    EXPECT_TRUE(peer.Requests().empty());
}

class SlowRegisterTest : public RegisterLookupTest {
protected:
    void SetUp() override {
        // Set before the base set-up, which writes it into the settings.
        timeoutMs = "200";
        RegisterLookupTest::SetUp();
        // Set after the base set-up, which would otherwise put the prompt answers back. A delay of
        // 1500 ms is far beyond the 200 ms time-out.
        peer.Answer("/ares/", {200, "application/json", kFound, 1500});
        peer.Answer("/dph", {200, "text/xml", PayerAnswer("NE", kAccount19), 1500});
    }
};

TEST_F(SlowRegisterTest, NoAnswerGivesConnectionErrorAfterThreeTries) {
    auto start = std::chrono::steady_clock::now();
    // Three tries of 200 ms take 600 ms, so after 700 ms the first message is up and Enter closes
    // it. The same again serves the second register.
    NewPartnerWithIco("45274649", [](tHeadless& ui) { ui.Wait(700).Key(vkEnter).Wait(700).Key(vkEnter); },
                      [](TfOrg& form) { EXPECT_EQ(Box(form, 4), ""); });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(std::count(log.begin(), log.end(), "message: " + kNoConnection), 2);
    // The limit is 2 × 3 × 0.2 = 1.2 seconds of time-outs plus 1.5 for everything else, 2.7 in
    // all.
    EXPECT_LT(seconds, 2 * 3 * 0.2 + 1.5) << "three time-outs for each register";
}

TEST_F(RegisterLookupTest, WebPageGoesAsOneEncodedArgument) {
    std::filesystem::path bin = folder / "bin", out = folder / "opened.txt";
    std::filesystem::create_directories(bin);
    // A script named xdg-open, placed first in PATH, notes how many arguments it got and the first
    // of them. It writes to a .tmp file and renames it, so the waiting test never reads a
    // half-written result.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " << out.string() << ".tmp && mv "
                                    << out.string() << ".tmp " << out.string() << "\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    std::string savedPath = ::getenv("PATH") ? ::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    ::setenv("DISPLAY", ":99", 1);
    auto opened = [&] {
        // The script runs in another process, so the test polls for its file, at most 500 times 10
        // ms, or five seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::string count, url;
        std::getline(in, count);
        std::getline(in, url);
        // Removed so that the next call waits for a new file instead of reading this one again.
        std::filesystem::remove(out);
        return count + " " + url;
    };
    {
        tHeadless ui;
        TfOrg form;
        form.OpenPartners("org.dta");
        form.EditMode = true;
        ui.Key(vkF4).Key(vkTab).Key(vkTab).Text("Žák & syn"_cp).Key(vkEnter).Key(vkEscape).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        // The leading 1 is the argument count. The name is turned from code page 1250 into UTF-8
        // before it is encoded: Ž becomes %C5%BD, the blank %20 and the ampersand %26, which would
        // otherwise end the parameter.
        EXPECT_EQ(opened(), "1 https://rejstrik.example/ekonomicke-subjekty?obchodniJmeno=%C5%BD%C3%A1k%20%26%20syn");
        WritePartners({Partner(1, "Beta s.r.o.")});
        form.OpenPartners("org.dta");
        form.EditMode = true;
        ui.Key(vkSpace).Key('A', ssCtrl).Text("45274649").Key(vkEnter).Key(vkEscape).Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        // Enter on the company number also copies it to the clipboard, and the page is then asked
        // for by ico, not by name.
        EXPECT_EQ(ui.Clipboard, "45274649");
        EXPECT_EQ(opened(), "1 https://rejstrik.example/ekonomicke-subjekty?ico=45274649");
    }
    ::unsetenv("DISPLAY");
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(peer.Requests().empty()) << "a filled name: no look-up";
}

TEST(RegisterAnswers, ParsersTakeOnlyWhatAFoundRecordHolds) {
    tRegisterRecord record;
    std::string message;
    EXPECT_TRUE(ParseRegisterRecord(200, kFound, record, message));
    EXPECT_EQ(record.Name, "Alfa, a.s.");
    EXPECT_EQ(record.Street, "Dlouhá 12"_cp);
    // Letters that the old converter lost.
    EXPECT_TRUE(ParseRegisterRecord(200, R"({"obchodniJmeno":"Ďáblice Ťok Ňuk \"ä\""})", record, message));
    // The escaped quotation marks must come out as plain ones, and the letters must survive the
    // step from UTF-8 to code page 1250.
    EXPECT_EQ(record.Name, "Ďáblice Ťok Ňuk \"ä\""_cp);
    tVatPayerStatus status;
    // A payer that is not found is still a valid answer: the parser returns true, passes the
    // status text on and reports no account.
    EXPECT_TRUE(ParseVatPayerStatus(200, PayerAnswer("NENALEZEN", ""), status));
    EXPECT_FALSE(status.HasAccount);
    EXPECT_EQ(status.Status, "NENALEZEN");
    // An entity is never expanded, a DTD never loaded.
    std::string withEntity = R"(<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e SYSTEM "file:///etc/passwd">]>)"
                             R"(<r><statusPlatceDPH nespolehlivyPlatce="&e;"/></r>)";
    tVatPayerStatus leaked;
    // The return value is left unchecked, because the parser may accept or refuse such a document.
    // What counts is that no text of the named file reaches the status.
    ParseVatPayerStatus(200, withEntity, leaked);
    EXPECT_EQ(leaked.Status.find("root"), std::string::npos);
}

}  // namespace
