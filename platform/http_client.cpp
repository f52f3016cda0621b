/*
 * Runs one blocking libcurl transfer per call and turns its outcome into a plain reply. Each call
 * makes its own handle, header list and transfer state, so calls share nothing but libcurl's
 * one-time global setup. While the transfer runs, libcurl hands the received blocks to a callback
 * that appends them straight to the reply's body. Status and outcome are filled in afterwards.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

struct tTransfer {
    std::string* Body;
    std::size_t Cap;
    bool TooLarge = false;
};

std::size_t TakeBytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<tTransfer*>(user);
    std::size_t bytes = size * count;
    // A block that would pass the cap is dropped whole: with a cap of 10 and 6 bytes held, 5 more
    // leave the body at 6. Exactly 10 still fits.
    if (transfer->Body->size() + bytes > transfer->Cap) {
        transfer->TooLarge = true;
        return 0;  // stops the transfer
    }
    transfer->Body->append(data, bytes);
    return bytes;
}

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

tHttpReply HttpRequest(const tHttpRequest& request) {
    InitialiseCurlOnce();
    tHttpReply reply;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return reply;
    curl_slist* headers = nullptr;
    for (const std::string& header : request.Headers) headers = curl_slist_append(headers, header.c_str());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);
    tTransfer transfer{&reply.Body, request.MaxBodyBytes};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Local hosts are reached directly even when the environment names a proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.ConnectTimeoutMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.TimeoutMs);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, TakeBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // Any method but the exact "POST" goes out as a GET, without the body.
    if (request.Method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps this pointer without copying, so the request's body must stay unchanged
        // until the transfer ends. The explicit size lets it hold zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.Body.size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    CURLcode result = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.TooLarge = transfer.TooLarge;
    reply.Status = status;
    // A transfer cut at the cap, or broken after the status line, still had an answer.
    reply.Answered = status != 0 && (result == CURLE_OK || transfer.TooLarge || result == CURLE_PARTIAL_FILE ||
                                     result == CURLE_RECV_ERROR);
    return reply;
}

std::string PercentEncode(const std::string& utf8) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up index the table correctly: 0xC3 gives 12 and 3, hence
    // "%C3".
    for (unsigned char c : utf8) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
