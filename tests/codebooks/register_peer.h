/*
 * Serves HTTP over a real socket from a background thread, so a test can run its client code
 * against it. The constructor binds, listens and starts the thread, which takes one connection at
 * a time: it reads a request, records it, replies and closes. Answer and Requests run on the
 * test's thread and share the replies and the received requests with the server thread under one
 * mutex. Destruction ends the accept loop and joins the thread.
 */
#pragma once
// A register of our own on 127.0.0.1 (a free port): it keeps every request it gets and answers
// each with the reply the test set for its path, after an optional delay.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class tRegisterPeer {
public:
    struct tReply {
        int Status = 200;
        std::string ContentType = "application/json";
        std::string Body;
        int DelayMs = 0;
    };
    struct tRequest {
        std::string Method, Path, Headers, Body;
    };

    tRegisterPeer() {
        Listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Port 0 was bound, so the kernel picked the number; it has to be read back before Base()
        // can name it.
        socklen_t length = sizeof address;
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
        ::listen(Listener, 8);
        Server = std::thread([this] { Serve(); });
    }
    ~tRegisterPeer() {
        Stopping = true;
        ::shutdown(Listener, SHUT_RDWR);
        ::close(Listener);
        Server.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(Port); }
    void Answer(const std::string& pathPrefix, tReply reply) {
        std::lock_guard<std::mutex> lock(Mutex);
        Replies[pathPrefix] = std::move(reply);
    }
    std::vector<tRequest> Requests() {
        std::lock_guard<std::mutex> lock(Mutex);
        // A copy, so the test can look through it while the server thread goes on appending.
        return Received;
    }

private:
    int Listener = -1;
    int Port = 0;
    std::atomic<bool> Stopping{false};
    std::thread Server;
    std::mutex Mutex;
    std::map<std::string, tReply> Replies;
    std::vector<tRequest> Received;

    void Serve() {
        while (!Stopping) {
            int client = ::accept(Listener, nullptr, nullptr);
            if (client < 0) return;
            Handle(client);
            ::close(client);
        }
    }
    void Handle(int client) {
        std::string data;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t bodyLength = 0;
        while (true) {
            // The 4 is the blank line's CR LF CR LF: with headerEnd 100 and a body of 20, reading
            // stops at 124 bytes.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            data.append(buffer, static_cast<std::size_t>(got));
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                std::size_t at = data.find("Content-Length: ");
                // The value starts 16 characters on, after the name, colon and blank; stoul stops
                // at the CR. Without this header the body counts as empty.
                if (at != std::string::npos && at < headerEnd) bodyLength = std::stoul(data.substr(at + 16));
            }
        }
        tRequest request;
        std::size_t space = data.find(' '), space2 = data.find(' ', space + 1);
        request.Method = data.substr(0, space);
        request.Path = data.substr(space + 1, space2 - space - 1);
        request.Headers = data.substr(0, headerEnd);
        request.Body = data.substr(headerEnd + 4, bodyLength);
        tReply reply;
        {
            std::lock_guard<std::mutex> lock(Mutex);
            Received.push_back(request);
            // The map runs in key order and a later match overwrites an earlier one, so "/a/b"
            // wins over "/a". A path without a match gets status 200 and an empty body.
            for (const auto& [prefix, r] : Replies)
                if (request.Path.rfind(prefix, 0) == 0) reply = r;
        }
        // The delay comes after the lock is released, so Answer and Requests do not wait for it.
        if (reply.DelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.DelayMs));
        std::string response = "HTTP/1.1 " + std::to_string(reply.Status) + " X\r\nContent-Type: " + reply.ContentType +
                               "\r\nContent-Length: " + std::to_string(reply.Body.size()) +
                               "\r\nConnection: close\r\n\r\n" + reply.Body;
        ::send(client, response.data(), response.size(), MSG_NOSIGNAL);
    }
};
