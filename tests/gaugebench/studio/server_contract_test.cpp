// The studio's server over real sockets on 127.0.0.1: nothing answers without the token, from another
// origin or under another host name; only the page's own files are served, whatever the path; the
// WebSocket greets a page, refuses a bad message with the reason and goes on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "gaugebench/studio/request_rules.h"
#include "gaugebench/studio/server.h"
#include "gaugebench/studio/session.h"

namespace gaugebench {
namespace {

constexpr const char* TOKEN = "0123456789abcdef0123456789abcdef";

struct Connection {
    int fd = -1;
    explicit Connection(std::uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Connection() {
        if (fd >= 0) close(fd);
    }
    void Send(const std::string& bytes) const {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Everything until the server closes (an HTTP answer).
    std::string ReadAll() const {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    bool ReadExactly(std::string& bytes, std::size_t count) const {
        bytes.clear();
        char buffer[4096];
        while (bytes.size() < count) {
            const ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (n <= 0) return false;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // The HTTP head of an upgrade answer, up to its blank line.
    std::string ReadHead() const {
        std::string head, byte;
        while (head.find("\r\n\r\n") == std::string::npos && ReadExactly(byte, 1)) head += byte;
        return head;
    }
    // One frame from the server (never masked): its payload; empty at a close or an error.
    std::string ReadFrame(bool& text) const {
        std::string head;
        if (!ReadExactly(head, 2)) return {};
        text = (head[0] & 0x0f) == 1;
        std::uint64_t length = static_cast<unsigned char>(head[1]) & 0x7f;
        if (length >= 126) {
            std::string extended;
            if (!ReadExactly(extended, length == 126 ? 2 : 8)) return {};
            length = 0;
            for (char c : extended) length = length << 8 | static_cast<unsigned char>(c);
        }
        std::string payload;
        if (!ReadExactly(payload, length)) return {};
        return payload;
    }
    std::string ReadText() const {
        for (int i = 0; i < 50; ++i) {
            bool text = false;
            const std::string payload = ReadFrame(text);
            if (payload.empty() || text) return payload;
        }
        return {};
    }
    // A client's frame: masked, as the protocol wants.
    void SendText(const std::string& payload) const {
        std::string frame = "\x81";
        if (payload.size() < 126) {
            frame += static_cast<char>(0x80 | payload.size());
        } else {
            frame += static_cast<char>(0x80 | 126);
            frame += static_cast<char>(payload.size() >> 8);
            frame += static_cast<char>(payload.size() & 0xff);
        }
        const char mask[4] = {0x11, 0x22, 0x33, 0x44};
        frame.append(mask, 4);
        for (std::size_t i = 0; i < payload.size(); ++i) frame += static_cast<char>(payload[i] ^ mask[i % 4]);
        Send(frame);
    }
};

class ServerContract : public ::testing::Test {
protected:
    void SetUp() override {
        ServerHandlers handlers;
        handlers.greeting = [] { return std::string(R"({"type":"panel"})"); };
        handlers.message = [this](const std::string& text) { return TakePageMessage(link, text); };
        handlers.bitmap = [this](std::size_t id, std::string& bytes) { return ReadPanelBitmap(link, id, bytes); };
        std::string error;
        server = StartServer({TOKEN, 0}, handlers, error);
        ASSERT_NE(server, nullptr) << error;
        port = ServerPort(*server);
        host = "127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override { StopServer(server); }

    std::string Get(const std::string& target, const std::string& extra = "", const std::string& method = "GET") {
        Connection c(port);
        EXPECT_GE(c.fd, 0);
        c.Send(method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra + "\r\n");
        return c.ReadAll();
    }
    std::string Upgrade(const Connection& c, const std::string& target, const std::string& origin) {
        c.Send("GET " + target + " HTTP/1.1\r\nHost: " + host +
               "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
               "Sec-WebSocket-Version: 13\r\n" +
               (origin.empty() ? "" : "Origin: " + origin + "\r\n") + "\r\n");
        return c.ReadHead();
    }

    StudioLink link;
    StudioServer* server = nullptr;
    std::uint16_t port = 0;
    std::string host;
};

struct HttpCase {
    std::string target;
    std::string extra; // more header lines
    std::string method;
    const char* status;
    const char* body; // a part of the answer
};

TEST_F(ServerContract, AnswersOnlyItsOwnPageWithTheTokenFromItsOwnOrigin) {
    const std::string t = std::string("?token=") + TOKEN;
    const std::string self = "Origin: http://" + host + "\r\n";
    const HttpCase cases[] = {
        {"/" + t, "", "GET", "200 OK", "studio.js?token=0123456789abcdef"},
        {"/" + t, self, "GET", "200 OK", "<title>gaugebench studio</title>"},
        {"/studio.js" + t, "", "GET", "200 OK", "new WebSocket"},
        {"/studio.css" + t, "", "GET", "200 OK", "text/css"},
        {"/" + t, "", "GET", "200 OK", "href=\"favicon.svg?token=0123456789abcdef"},
        {"/favicon.svg" + t, "", "GET", "200 OK", "image/svg+xml"},
        {"/favicon.svg", "", "GET", "403", "missing or wrong token"},
        {"/", "", "GET", "403", "missing or wrong token"},
        {"/?token=0123456789abcdef0123456789abcdee", "", "GET", "403", "missing or wrong token"},
        {"/?token=", "", "GET", "403", "missing or wrong token"},
        {"/studio.js", "", "GET", "403", "missing or wrong token"},
        {"/" + t, "Origin: http://example.com\r\n", "GET", "403", "other origins"},
        {"/" + t, "Origin: null\r\n", "GET", "403", "other origins"},
        {"/" + t, "", "POST", "405", "only GET"},
        {"/../../etc/passwd" + t, "", "GET", "404", "no such file"},
        {"/..%2f..%2fetc%2fpasswd" + t, "", "GET", "404", "no such file"},
        {"/index.html/../studio.js" + t, "", "GET", "404", "no such file"},
        {"/CMakeLists.txt" + t, "", "GET", "404", "no such file"},
        {"/ws" + t, "", "GET", "404", "WebSocket"},
    };
    for (const HttpCase& c : cases) {
        const std::string answer = Get(c.target, c.extra, c.method);
        EXPECT_NE(answer.find(c.status), std::string::npos) << c.method << " " << c.target << ":\n" << answer;
        EXPECT_NE(answer.find(c.body), std::string::npos) << c.method << " " << c.target << ":\n" << answer;
    }
}

// The page gets the panel's bitmaps by their number in the session's table, never by a path: a path in
// the request, in the query or the target, reads no file.
TEST_F(ServerContract, ServesThePanelsBitmapsByNumberOnly) {
    const std::string folder = testing::TempDir();
    const std::string bitmap = folder + "/studio_panel.bmp", secret = folder + "/studio_secret.txt";
    for (const auto& [path, text] :
         {std::pair{bitmap, std::string("BMpicture")}, {secret, std::string("SECRET")}}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    {
        std::lock_guard<std::mutex> lock(link.mutex);
        link.bitmaps = {bitmap};
    }
    const std::string t = std::string("&token=") + TOKEN;
    const HttpCase cases[] = {
        {"/bitmap?id=0" + t, "", "GET", "200 OK", "BMpicture"},
        {"/bitmap?id=0" + t, "", "GET", "image/bmp", "BMpicture"},
        {"/bitmap?id=0", "", "GET", "403", "missing or wrong token"},
        {"/bitmap?id=1" + t, "", "GET", "404", "no such bitmap"},
        {"/bitmap?id=" + secret + t, "", "GET", "404", "by its number"},
        {"/bitmap?id=..%2fstudio_secret.txt" + t, "", "GET", "404", "by its number"},
        {"/bitmap?id=-1" + t, "", "GET", "404", "by its number"},
        {"/bitmap?id=99999999999999999999" + t, "", "GET", "404", "by its number"},
        {"/bitmap?path=" + secret + t, "", "GET", "404", "by its number"},
        {secret + "?id=0" + t, "", "GET", "404", "no such file"},
        {"/bitmap/" + secret + "?id=0" + t, "", "GET", "404", "no such file"},
    };
    for (const HttpCase& c : cases) {
        const std::string answer = Get(c.target, c.extra, c.method);
        EXPECT_NE(answer.find(c.status), std::string::npos) << c.target << ":\n" << answer;
        EXPECT_NE(answer.find(c.body), std::string::npos) << c.target << ":\n" << answer;
        EXPECT_EQ(answer.find("SECRET"), std::string::npos) << c.target << ":\n" << answer;
    }
}

TEST_F(ServerContract, RefusesAnotherHostName) {
    Connection c(port);
    c.Send(std::string("GET /?token=") + TOKEN + " HTTP/1.1\r\nHost: attacker.example:" + std::to_string(port) +
           "\r\n\r\n");
    const std::string answer = c.ReadAll();
    EXPECT_NE(answer.find("403"), std::string::npos) << answer;
    EXPECT_NE(answer.find("only as 127.0.0.1 or localhost"), std::string::npos) << answer;
}

TEST_F(ServerContract, RefusesAnUnreadableRequest) {
    Connection c(port);
    c.Send("NOT HTTP AT ALL\r\n\r\n");
    EXPECT_NE(c.ReadAll().find("400"), std::string::npos);
}

TEST_F(ServerContract, RefusesAWebSocketWithoutTokenOrFromAnotherOrigin) {
    const std::string self = "http://" + host;
    {
        Connection c(port);
        EXPECT_NE(Upgrade(c, "/ws", self).find("403"), std::string::npos);
    }
    {
        Connection c(port);
        EXPECT_NE(Upgrade(c, std::string("/ws?token=") + TOKEN, "http://example.com").find("403"),
                  std::string::npos);
    }
    {
        Connection c(port);
        EXPECT_NE(Upgrade(c, std::string("/ws?token=") + TOKEN, "").find("403"), std::string::npos);
    }
}

TEST_F(ServerContract, GreetsAPageAndRefusesBadMessagesWhileTheSessionGoesOn) {
    Connection c(port);
    ASSERT_NE(Upgrade(c, std::string("/ws?token=") + TOKEN, "http://" + host).find("101"), std::string::npos);
    EXPECT_EQ(c.ReadText(), R"({"type":"panel"})");

    const std::string bad[] = {
        "not json",
        R"({"type":"fly"})",
        R"({"type":"save","name":"../x"})",
        "{\"type\":\"pause\",\"pad\":\"" + std::string(5000, 'x') + "\"}",
    };
    for (const std::string& message : bad) {
        c.SendText(message);
        const std::string reply = c.ReadText();
        EXPECT_NE(reply.find(R"("type":"error")"), std::string::npos) << reply;
        EXPECT_NE(reply.find("message refused: "), std::string::npos) << reply;
    }
    c.SendText(R"({"type":"pause"})");
    c.SendText(R"({"type":"speed","speed":2})");
    // The good ones reach the run, in order, after the bad ones.
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard<std::mutex> lock(link.mutex);
            if (link.commands.size() == 2) break;
        }
        usleep(10000);
    }
    std::lock_guard<std::mutex> lock(link.mutex);
    ASSERT_EQ(link.commands.size(), 2u);
    EXPECT_EQ(link.commands[0].kind, PageCommandKind::Pause);
    EXPECT_EQ(link.commands[1].kind, PageCommandKind::Speed);
}

TEST_F(ServerContract, SendsEveryPageTheRunsMessages) {
    Connection c(port);
    ASSERT_NE(
        Upgrade(c, std::string("/ws?token=") + TOKEN, "http://localhost:" + std::to_string(port)).find("101"),
        std::string::npos);
    EXPECT_EQ(c.ReadText(), R"({"type":"panel"})");
    for (int i = 0; i < 100 && OpenPages(*server) == 0; ++i) usleep(10000);
    SendToPages(*server, std::string(9800, '\1'), true);
    SendToPages(*server, R"({"type":"tick"})", false);
    bool text = true;
    EXPECT_EQ(c.ReadFrame(text).size(), 9800u);
    EXPECT_FALSE(text);
    EXPECT_EQ(c.ReadText(), R"({"type":"tick"})");
}

TEST(RequestRules, ReadsTheQueryAndMakesDistinctTokens) {
    EXPECT_EQ(QueryValue("/ws?a=1&token=abc&b=2", "token"), "abc");
    EXPECT_EQ(QueryValue("/ws?tokens=abc", "token"), "");
    EXPECT_EQ(QueryValue("/ws", "token"), "");
    const std::string a = NewToken(), b = NewToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_EQ(PageWithToken("x?token=__TOKEN__ y?token=__TOKEN__", "t"), "x?token=t y?token=t");
}

} // namespace
} // namespace gaugebench
