// The studio's server over Boost.Beast (see server.h): every connection reads one HTTP request, which
// request_rules.h judges; a page's file is answered and the connection closed, a WebSocket stays open
// for the page's messages and the studio's state and mix.
#include "gaugebench/studio/server.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "gaugebench/studio/page_messages.h"
#include "gaugebench/studio/request_rules.h"

namespace gaugebench {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Binary messages (the mix) a page may have waiting before more are dropped: about half a second.
constexpr std::size_t MOST_WAITING_BINARY = 9;
// A WebSocket message larger than this closes the page's socket; up to it, the parser says what is wrong.
constexpr std::size_t MOST_SOCKET_MESSAGE = 16 * MAX_PAGE_MESSAGE;

// Declared ahead because Page holds a shared_ptr to Shared while Shared lists the pages as
// weak_ptrs.
struct Shared;

// One open WebSocket, kept alive only by the handlers that capture shared_from_this; once no read
// or write is pending it is destroyed and its entry in Shared::pages expires.
struct Page : std::enable_shared_from_this<Page> {
    websocket::stream<beast::tcp_stream> socket;
    std::shared_ptr<Shared> shared;
    beast::flat_buffer buffer;
    struct Outgoing {
        std::string bytes;
        bool binary = false;
    };
    // The front is the message being written; only one async_write is pending at a time.
    std::deque<Outgoing> waiting;
    // Counts the binary messages in waiting, the one being written included, for the cap in Send.
    std::size_t waitingBinary = 0;

    Page(tcp::socket&& s, std::shared_ptr<Shared> shared) : socket(std::move(s)), shared(std::move(shared)) {}
    void Start(http::request<http::string_body> request);
    void Read();
    void Send(std::string bytes, bool binary);
    void Write();
};

struct Shared {
    explicit Shared(asio::io_context& context) : context(context), acceptor(context) {}
    asio::io_context& context;
    tcp::acceptor acceptor;
    ServerOptions options;
    ServerHandlers handlers;
    // Weak so that the list keeps no closed page alive; expired entries are pruned in SendToPages.
    std::vector<std::weak_ptr<Page>> pages; // on the server's thread only
    // Atomic because OpenPages reads it from other threads while the handlers change it.
    std::atomic<int> open{0};
};

void Page::Start(http::request<http::string_body> request) {
    socket.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // A larger message makes the read fail, which ends the page in Read.
    socket.read_message_max(MOST_SOCKET_MESSAGE);
    socket.auto_fragment(false); // a chunk of the mix is one frame
    // Each update's few small messages go out at once: with Nagle's algorithm a write waits for the
    // page's delayed acknowledgement (up to 40 ms) whenever the previous one is still unacknowledged.
    beast::error_code ignored;
    beast::get_lowest_layer(socket).socket().set_option(tcp::no_delay(true), ignored);
    // The upgrade request was already read by Request's parser; only after the handshake does the
    // page join the list and the count, and it gets the greeting before any read starts.
    socket.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        if (ec) return;
        self->shared->pages.push_back(self);
        ++self->shared->open;
        self->Send(self->shared->handlers.greeting(), false);
        self->Read();
    });
}

void Page::Read() {
    socket.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        // The page is not taken out of pages here; its weak entry expires once its last write
        // handler is done.
        if (ec) {
            --self->shared->open;
            return; // closed, or a message past every bound: the page goes, the studio stays
        }
        std::string text = beast::buffers_to_string(self->buffer.data());
        // The buffer is emptied so that the next message does not start with this one's bytes.
        self->buffer.consume(self->buffer.size());
        std::string reply = self->socket.got_text()
                                ? self->shared->handlers.message(text)
                                : std::string(R"({"type":"error","error":"binary messages are not read"})");
        if (!reply.empty()) self->Send(std::move(reply), false);
        self->Read();
    });
}

void Page::Send(std::string bytes, bool binary) {
    // With 9 binary messages waiting, a tenth is dropped; text is always queued, so the greeting
    // and replies are never lost.
    if (binary && waitingBinary >= MOST_WAITING_BINARY) return;
    waitingBinary += binary ? 1 : 0;
    waiting.push_back({std::move(bytes), binary});
    // A size of 1 means no write was running, so one is started; otherwise the completion handler
    // takes the next.
    if (waiting.size() == 1) Write();
}

void Page::Write() {
    // The text or binary flag is set for each message, since text and the mix share one socket.
    socket.binary(waiting.front().binary);
    socket.async_write(asio::buffer(waiting.front().bytes),
                       [self = shared_from_this()](beast::error_code ec, std::size_t) {
                           if (ec) return;
                           // The front is popped only after its write is done, because the buffer
                           // points into its bytes; push_back on a deque leaves references to
                           // existing elements valid.
                           self->waitingBinary -= self->waiting.front().binary ? 1 : 0;
                           self->waiting.pop_front();
                           if (!self->waiting.empty()) self->Write();
                       });
}

// One HTTP request: a file answered, a refusal, or the WebSocket handed to a Page.
struct Request : std::enable_shared_from_this<Request> {
    beast::tcp_stream stream;
    std::shared_ptr<Shared> shared;
    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    http::response<http::string_body> response;

    Request(tcp::socket&& s, std::shared_ptr<Shared> shared) : stream(std::move(s)), shared(std::move(shared)) {
        // A larger header or body makes the read fail, and the client gets a 400.
        parser.header_limit(8192);
        parser.body_limit(1024);
    }

    void Read() {
        // The 10-second limit covers only the request; a WebSocket clears it, since its stream
        // keeps its own timeouts.
        stream.expires_after(std::chrono::seconds(10));
        http::async_read(stream, buffer, parser, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            // The client closed without sending a request, so nothing is answered.
            if (ec == http::error::end_of_stream) return;
            if (ec) return self->Answer(400, "text/plain; charset=utf-8", "a request the studio cannot read\n");
            self->Judge();
        });
    }

    void Judge() {
        // The facts are views into this request, which stays in the parser until release.
        http::request<http::string_body>& request = parser.get();
        RequestFacts facts;
        facts.method = request.method_string();
        facts.target = request.target();
        facts.host = request[http::field::host];
        facts.origin = request[http::field::origin];
        facts.webSocket = websocket::is_upgrade(request);
        const RequestVerdict verdict = JudgeRequest(facts, shared->options.token, shared->options.port);
        if (verdict.status == 101) {
            stream.expires_never();
            // The socket and the request move to the Page; this Request then ends once its handler
            // returns.
            std::make_shared<Page>(stream.release_socket(), shared)->Start(parser.release());
            return;
        }
        if (verdict.bitmap >= 0) {
            std::string bytes;
            // A missing handler and an unknown id both give 404.
            if (!shared->handlers.bitmap ||
                !shared->handlers.bitmap(static_cast<std::size_t>(verdict.bitmap), bytes))
                return Answer(404, "text/plain; charset=utf-8", "gaugebench studio: no such bitmap\n");
            return Answer(200, "image/bmp", std::move(bytes));
        }
        if (verdict.file == nullptr)
            return Answer(verdict.status, "text/plain; charset=utf-8",
                          "gaugebench studio: " + verdict.reason + "\n");
        // Only "/" gets the token put in, so the links to the page's other files carry it.
        std::string body = verdict.file->path == "/" ? PageWithToken(verdict.file->body, shared->options.token)
                                                     : std::string(verdict.file->body);
        Answer(200, std::string(verdict.file->type), std::move(body));
    }

    void Answer(int status, const std::string& type, std::string body) {
        response = {};
        response.version(11);
        response.result(static_cast<http::status>(status));
        response.set(http::field::server, "gaugebench studio");
        response.set(http::field::content_type, type);
        response.set(http::field::cache_control, "no-store");
        response.set("X-Content-Type-Options", "nosniff");
        response.set("Content-Security-Policy",
                     "default-src 'self'; connect-src 'self' ws://127.0.0.1:* ws://localhost:*");
        // Each connection carries one request; after the answer the send side is shut down.
        response.keep_alive(false);
        response.body() = std::move(body);
        response.prepare_payload();
        // The response is a member and the handler holds self, so the response lives until the
        // write ends.
        http::async_write(stream, response, [self = shared_from_this()](beast::error_code, std::size_t) {
            beast::error_code ignored;
            self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
    }
};

// Each connection gets its own strand; the accept is set up again after every result except
// operation_aborted, which comes when StopServer closes the acceptor.
void Accept(const std::shared_ptr<Shared>& shared) {
    shared->acceptor.async_accept(asio::make_strand(shared->context),
                                  [shared](beast::error_code ec, tcp::socket socket) {
                                      if (ec == asio::error::operation_aborted) return;
                                      if (!ec) std::make_shared<Request>(std::move(socket), shared)->Read();
                                      Accept(shared);
                                  });
}

} // namespace

// The context outlives everything made on it: its end destroys the handlers still waiting, and with them
// the last holders of the pages and of Shared.
struct StudioServer {
    // Held by pointer so its address stays fixed for Shared's reference and the thread's lambda.
    std::unique_ptr<asio::io_context> context = std::make_unique<asio::io_context>(1);
    std::shared_ptr<Shared> shared;
    std::thread thread;
};

// On failure the unique_ptr frees the server, and no thread has been started.
StudioServer* StartServer(const ServerOptions& options, ServerHandlers handlers, std::string& error) {
    auto server = std::make_unique<StudioServer>();
    auto shared = std::make_shared<Shared>(*server->context);
    shared->options = options;
    shared->handlers = std::move(handlers);
    beast::error_code ec;
    const tcp::endpoint endpoint{asio::ip::make_address("127.0.0.1"), options.port};
    shared->acceptor.open(endpoint.protocol(), ec);
    if (!ec) shared->acceptor.bind(endpoint, ec);
    if (!ec) shared->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + ec.message();
        return nullptr;
    }
    // With port 0 the port the system chose is stored, so JudgeRequest compares Host and Origin
    // against the real one.
    shared->options.port = shared->acceptor.local_endpoint().port();
    Accept(shared);
    server->shared = shared;
    server->thread = std::thread([context = server->context.get()] { context->run(); });
    return server.release();
}

// Read without a lock: the port is set before the thread starts and is never changed.
std::uint16_t ServerPort(const StudioServer& server) { return server.shared->options.port; }

int OpenPages(const StudioServer& server) { return server.shared->open.load(); }

void SendToPages(StudioServer& server, std::string message, bool binary) {
    auto shared = server.shared;
    // Posted so that pages is touched only on the server's thread; each page's Send is then posted
    // to its own strand, with its own copy of the message.
    asio::post(shared->context, [shared, message = std::move(message), binary] {
        std::erase_if(shared->pages, [](const std::weak_ptr<Page>& page) { return page.expired(); });
        for (const std::weak_ptr<Page>& weak : shared->pages) {
            if (auto page = weak.lock())
                asio::post(page->socket.get_executor(), [page, message, binary] { page->Send(message, binary); });
        }
    });
}

void StopServer(StudioServer* server) {
    if (server == nullptr) return;
    // Closing the sockets fails their pending operations, and stop makes run return so that join
    // can end.
    asio::post(*server->context, [shared = server->shared] {
        beast::error_code ignored;
        shared->acceptor.close(ignored);
        for (const std::weak_ptr<Page>& weak : shared->pages)
            if (auto page = weak.lock()) beast::get_lowest_layer(page->socket).socket().close(ignored);
        shared->context.stop();
    });
    if (server->thread.joinable()) server->thread.join();
    // The thread is joined before the context is destroyed with the server.
    server->shared.reset();
    delete server;
}

} // namespace gaugebench
