#pragma once
// One HTTP(S) request to a public service, through libcurl. Certificates are verified, no
// redirect is followed, only http and https are spoken, and the answer is kept in memory up to
// a cap: a bigger one is cut off and reported as too large, never read whole.
#include <string>
#include <utility>
#include <vector>

struct tHttpRequest {
    std::string Method = "GET";  // "GET" or "POST"
    std::string Url;
    std::vector<std::string> Headers;  // "Name: value"
    std::string Body;                  // sent with POST
    long ConnectTimeoutMs = 5000;
    long TimeoutMs = 15000;
    std::size_t MaxBodyBytes = 1 << 20;
};

struct tHttpReply {
    bool Answered = false;  // an HTTP status came back; false for no connection or a time-out
    bool TooLarge = false;  // the body passed MaxBodyBytes; Body holds what came before
    long Status = 0;
    std::string Body;
};

tHttpReply HttpRequest(const tHttpRequest& request);

// The text with every byte outside the unreserved characters as %XX, for a query value.
std::string PercentEncode(const std::string& utf8);
