/*
 * Looks a firm up in two public registers over HTTP and builds or opens its register web page. A
 * lookup checks the IČO, sends the request through Ask, which repeats it while no answer comes,
 * and hands status and body to a parser that does no network or window work of its own. The
 * parsers fill a local value and assign the caller's only at the end, so a failed lookup leaves it
 * unchanged. Failures are shown to the user where the lookup runs, and the caller gets just false.
 */
#include "codebooks/register_lookups.h"

#include "platform/codepage.h"
#include "platform/http_client.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "runtime/check_digits.h"
#include "runtime/dates.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>

const std::string kBadIco = "Chybné IČO"_cp;
const std::string kBadRegisterReply = "Chybná odpověď registru"_cp;
const std::string kNoConnection = "Chyba spojení"_cp;

namespace {

constexpr int kTries = 3;

std::string Setting(const char* name, const char* defaultValue) { return InstallationSetting(name, defaultValue); }

// Zero, a negative number or text without leading digits falls back to the default, so a bad
// setting cannot give a zero timeout.
long SettingMs(const char* name, const char* defaultValue) {
    long ms = std::strtol(Setting(name, defaultValue).c_str(), nullptr, 10);
    return ms > 0 ? ms : std::strtol(defaultValue, nullptr, 10);
}

// Up to three tries while no HTTP answer comes, with a short wait between.
bool Ask(tHttpRequest request, tHttpReply& reply) {
    request.ConnectTimeoutMs = SettingMs("RegistrConnectMs", "5000");
    request.TimeoutMs = SettingMs("RegistrTimeoutMs", "15000");
    for (int t = 0; t < kTries; ++t) {
        reply = HttpRequest(request);
        if (reply.Answered) return true;
        // The wait grows with each try: 100 ms after the first, 200 ms after the second. Esc ends
        // the current wait, not the series of tries.
        fCekej().Wait((t + 1) * 100);
    }
    Messages().ShowMessage(kNoConnection);
    return false;
}

// A JSON value as text: strings as they are, numbers written out.
std::string JsonText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    // Null, booleans, fractions, arrays and objects read as empty, the same as a missing key.
    return {};
}

std::string Trimmed(const std::string& text) { return TrimRightBlanks(TrimLeftBlanks(text)); }

// A missing attribute and an empty one both give an empty string; HasAttribute tells them apart.
// The value from libxml2 is a copy the caller owns, hence xmlFree.
std::string XmlAttribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool HasAttribute(xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// Searches the node, its descendants and its following siblings, depth first in document order.
// libxml2 keeps the namespace prefix out of the name, so an element is found whatever prefix the
// service gives it. A null node gives null.
xmlNode* FindElement(xmlNode* node, const char* localName) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (std::strcmp(reinterpret_cast<const char*>(node->name), localName) == 0) return node;
        if (xmlNode* inner = FindElement(node->children, localName)) return inner;
    }
    return nullptr;
}

// Only a valid IČO goes into a request or an address.
bool IcoRefused(const std::string& ico) {
    if (IsValidIco(ico)) return false;
    Messages().ShowMessage(kBadIco);
    return true;
}

}  // namespace

bool ParseRegisterRecord(long httpStatus, const std::string& body, tRegisterRecord& record, std::string& message) {
    // Set first, so that each early return below carries a text to show.
    message = kBadRegisterReply;
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of
    // throwing.
    nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return false;
    // Checked only after parsing, because an error answer can carry its own text in subKod, which
    // then replaces the general message.
    if (httpStatus != 200) {
        std::string subKod = JsonText(answer, "subKod");
        if (!subKod.empty()) message = Utf8ToCp1250(subKod);
        return false;
    }
    // The name is the one value a record must have; the others may be missing and are then empty.
    auto name = answer.find("obchodniJmeno");
    if (name == answer.end() || !name->is_string()) return false;
    nlohmann::json seat = answer.contains("sidlo") ? answer["sidlo"] : nlohmann::json::object();
    tRegisterRecord found;
    found.Name = Utf8ToCp1250(name->get<std::string>());
    found.Dic = UpperCz(Utf8ToCp1250(JsonText(answer, "dic")));
    found.TaxOffice = Utf8ToCp1250(JsonText(answer, "financniUrad"));
    found.Country = Utf8ToCp1250(JsonText(seat, "nazevStatu"));
    found.Psc = Utf8ToCp1250(JsonText(seat, "psc"));
    found.Town = Utf8ToCp1250(JsonText(seat, "nazevObce"));
    found.HouseNumber = Utf8ToCp1250(JsonText(seat, "cisloDomovni"));
    // A street "Dlouhá" with house number 12 gives "Dlouhá 12"; the number may arrive as a JSON
    // number or as text.
    found.Street = Trimmed(Utf8ToCp1250(JsonText(seat, "nazevUlice"))) + " " + Trimmed(found.HouseNumber);
    record = found;
    message.clear();
    return true;
}

bool ParseVatPayerStatus(long httpStatus, const std::string& body, tVatPayerStatus& status) {
    if (httpStatus != 200 || body.empty()) return false;
    // No network, no entities, no DTD: the answer is data, never a way to reach other files.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return false;
    xmlNode* payer = FindElement(xmlDocGetRootElement(doc.get()), "statusPlatceDPH");
    // The status attribute must be present for the answer to count, though its value is passed on
    // as it stands.
    if (!payer || !HasAttribute(payer, "nespolehlivyPlatce")) return false;
    tVatPayerStatus found;
    found.Status = XmlAttribute(payer, "nespolehlivyPlatce");
    // Starting at the payer's children keeps the search inside this payer.
    if (xmlNode* account = FindElement(payer->children, "standardniUcet")) {
        std::string prefix = XmlAttribute(account, "predcisli"), number = XmlAttribute(account, "cislo");
        found.HasAccount = !number.empty();
        // Prefix "19" and number "2000" give "19-2000"; without a prefix the number stands alone.
        found.Account = prefix.empty() ? number : prefix + "-" + number;
        found.BankCode = XmlAttribute(account, "kodBanky");
    }
    status = found;
    return true;
}

bool FetchRegisterRecord(const std::string& ico, tRegisterRecord& record) {
    if (IcoRefused(ico)) return false;
    tHttpRequest request;
    request.Url = Setting("AresUrl", "https://ares.gov.cz/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/") + ico;
    request.Headers = {"Accept: application/json"};
    tHttpReply reply;
    if (!Ask(request, reply)) return false;
    std::string message;
    // An oversized answer is refused before parsing. message is then still empty, which is why the
    // text shown is chosen by TooLarge.
    if (reply.TooLarge || !ParseRegisterRecord(reply.Status, reply.Body, record, message)) {
        Messages().ShowMessage(reply.TooLarge ? kBadRegisterReply : message);
        return false;
    }
    return true;
}

bool CheckVatPayerReliability(const std::string& ico, tVatPayerStatus& status) {
    if (IcoRefused(ico)) return false;
    tHttpRequest request;
    request.Method = "POST";
    request.Url = Setting("DphUrl", "https://adisrws.mfcr.cz/adistc/axis2/services/rozhraniCRPDPH.rozhraniCRPDPHSOAP?SOAP");
    request.Headers = {"Content-Type: text/xml;charset=UTF-8", "SOAPAction:Get"};
    // The IČO goes into the dic element exactly as passed, with no country prefix added.
    request.Body = "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
                   "<StatusNespolehlivyPlatceRequest xmlns=\"" +
                   Setting("DphNamespace", "http://adis.mfcr.cz/rozhraniCRPDPH/") + "\"><dic>" + ico +
                   "</dic></StatusNespolehlivyPlatceRequest></soapenv:Body></soapenv:Envelope>";
    tHttpReply reply;
    if (!Ask(request, reply)) return false;
    if (reply.TooLarge || !ParseVatPayerStatus(reply.Status, reply.Body, status)) {
        Messages().ShowMessage(kBadRegisterReply);
        return false;
    }
    return true;
}

std::string RegisterPageUrl(const std::string& key, const std::string& value) {
    std::string text = TrimRightBlanks(value);
    if (key == "ico") {
        // Blanks at the front are dropped only for an IČO; other values keep them.
        text = TrimLeftBlanks(text);
        if (IcoRefused(text)) return {};
    }
    // The text is turned into UTF-8 before encoding, so "ř", one byte in code page 1250, is
    // encoded as the two bytes C5 99.
    return Setting("AresWebUrl", "https://ares.gov.cz/ekonomicke-subjekty") + "?" + key + "=" +
           PercentEncode(Cp1250ToUtf8(text));
}

void ShowRegisterPage(const std::string& url) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no graphical session. When xdg-open cannot be
    // started, control falls through to showing the address.
    if ((display && *display) || (wayland && *wayland)) {
        pid_t pid = 0;
        if (SpawnProgram({"xdg-open", url}, pid) == 0) return;
    }
    Messages().ShowMessage(url);
}

TfCekej::TfCekej() : tForm("fCekej") {
    BorderStyle = tBorderStyle::None;
    KeyPreview = true;
    SetBounds(0, 0, 10, 10);
    Timer1.OnTimer = [this](tTimer&) {
        // Switched off before closing, so the timer fires once per wait.
        Timer1.SetEnabled(false);
        Close();
    };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState) {
        if (key != vkEscape) return;
        Timer1.SetEnabled(false);
        Cancelled = true;
        Close();
        // Zeroing the key marks Esc as used up, so it is not handled a second time.
        key = 0;
    };
}

void TfCekej::Wait(int milliseconds) {
    Cancelled = false;
    Timer1.SetInterval(milliseconds);
    // The timer must run before ShowModal, which returns only once the form is closed by the timer
    // or by Esc.
    Timer1.SetEnabled(true);
    SetBounds(Left, Top, 10, 10);
    Caption = TimeOfDay();
    ShowModal();
}

TfCekej& fCekej() {
    static TfCekej form;
    return form;
}
