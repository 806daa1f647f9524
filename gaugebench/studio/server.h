// The studio's server: the page's files and one WebSocket per open page, on 127.0.0.1 only, on a thread
// of its own. A plain front over the one file that holds the network code (server_beast.cpp, Boost.Beast
// and Boost.Asio), so that its compile cost is paid once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace gaugebench {

struct ServerHandlers {
    // The first message a page gets when its WebSocket opens: the whole state.
    std::function<std::string()> greeting;
    // A text message from a page; what it returns (if not empty) goes back to that page alone. Called on
    // the server's thread.
    std::function<std::string(const std::string& text)> message;
    // The panel's bitmap of that number: its bytes, or false when there is none. Called on the server's
    // thread.
    std::function<bool(std::size_t id, std::string& bytes)> bitmap;
};

struct ServerOptions {
    std::string token;
    std::uint16_t port = 0; // 0: a free one
};

struct StudioServer;

// Starts listening on 127.0.0.1. Null with the reason when it cannot.
StudioServer* StartServer(const ServerOptions& options, ServerHandlers handlers, std::string& error);
std::uint16_t ServerPort(const StudioServer& server);
// Pages open now.
int OpenPages(const StudioServer& server);
// To every open page: a text message, or binary bytes (the mix). A page that does not keep up loses
// binary messages, never text ones, and never holds the caller.
void SendToPages(StudioServer& server, std::string message, bool binary);
// Closes every page and the listener, and ends the server's thread.
void StopServer(StudioServer* server);

} // namespace gaugebench
