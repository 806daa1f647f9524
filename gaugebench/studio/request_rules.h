// What the studio's server answers to a request, decided apart from the network code so that the
// contract can be tested without sockets: the page's files only from the program, nothing without the
// session's token, nothing for another origin or another host name (a page elsewhere that reaches
// 127.0.0.1, or a name rebound to it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gaugebench {

// A file of the page, built into the program.
struct PageFile {
    std::string_view path; // "/", "/studio.js", ...
    std::string_view type; // its Content-Type
    std::string_view body;
};
// The page's file at that path (without the query), or null.
const PageFile* FindPageFile(std::string_view path);

struct RequestFacts {
    std::string_view method;
    std::string_view target; // path and query, as requested
    std::string_view host;   // the Host header
    std::string_view origin; // the Origin header; empty when none
    bool webSocket = false;  // an upgrade to a WebSocket
};

struct RequestVerdict {
    int status = 200; // 200 (a file or a bitmap), 101 (the WebSocket), 403, 404, 405
    const PageFile* file = nullptr;
    // "/bitmap?id=N": the panel's bitmap N, of the table the studio keeps; -1: no bitmap asked. Only a
    // number is taken from the request, never a path.
    std::int32_t bitmap = -1;
    std::string reason; // for a refusal: what the answer says
};

RequestVerdict JudgeRequest(const RequestFacts& request, const std::string& token, std::uint16_t port);

// The value of a query parameter of a target ("/ws?token=abc" → "abc"); empty when absent.
std::string_view QueryValue(std::string_view target, std::string_view name);
// A new random token of 32 hexadecimal digits.
std::string NewToken();
// The page's HTML with the token in the links to its other files.
std::string PageWithToken(std::string_view html, const std::string& token);

} // namespace gaugebench
