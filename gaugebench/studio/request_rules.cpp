// The server's answers to requests (see request_rules.h).
#include "gaugebench/studio/request_rules.h"

#include <random>

namespace gaugebench {
namespace {

// Sizes are compared first, so only the length of the token shows in the time; strings of equal
// length always go through the whole loop.
bool SameText(std::string_view a, std::string_view b) {
    // Every character compared, whatever the first difference, so the time tells nothing of the token.
    if (a.size() != b.size()) return false;
    // Each pair of bytes is XORed and ORed in, so any mismatch leaves a bit set: 'a' ^ 'b' gives
    // 0x03, and the sum can never return to zero.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool LocalHost(std::string_view host, std::uint16_t port) {
    const std::string p = std::to_string(port);
    return host == "127.0.0.1:" + p || host == "localhost:" + p;
}

// The file stays null and the bitmap -1, so the server answers the refusal's status and reason.
RequestVerdict Refuse(int status, std::string reason) {
    RequestVerdict verdict;
    verdict.status = status;
    verdict.reason = std::move(reason);
    return verdict;
}

} // namespace

// The result points into the target and is not percent-decoded; the first pair with that name
// wins, and a pair without '=' is skipped. In "/bitmap?token=ab&id=7", asking for "id" gives "7",
// while "id=" gives empty, the same as absent.
std::string_view QueryValue(std::string_view target, std::string_view name) {
    const std::size_t query = target.find('?');
    if (query == std::string_view::npos) return {};
    std::string_view rest = target.substr(query + 1);
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        const std::string_view pair = rest.substr(0, end);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) return pair.substr(equals + 1);
        if (end == std::string_view::npos) break;
        rest = rest.substr(end + 1);
    }
    return {};
}

// The checks run in this order, so a request without the right token gets 403 even for a path that
// does not exist.
RequestVerdict JudgeRequest(const RequestFacts& request, const std::string& token, std::uint16_t port) {
    if (request.method != "GET") return Refuse(405, "only GET is answered");
    if (!LocalHost(request.host, port)) return Refuse(403, "the studio answers only as 127.0.0.1 or localhost");
    // A browser names the page that makes a request of another origin; the studio's own page is the only
    // one allowed, and a WebSocket must say where it comes from.
    if (!request.origin.empty() && request.origin != "http://127.0.0.1:" + std::to_string(port) &&
        request.origin != "http://localhost:" + std::to_string(port))
        return Refuse(403, "requests from other origins are refused");
    if (request.webSocket && request.origin.empty())
        return Refuse(403, "a WebSocket without an Origin is refused");
    // An empty session token refuses every request; an absent parameter is an empty view, which
    // differs in size from any real token.
    if (token.empty() || !SameText(QueryValue(request.target, "token"), token))
        return Refuse(403, "missing or wrong token: open the address the studio printed");
    // With no '?' the find gives npos, and substr(0, npos) keeps the whole target.
    const std::string_view path = request.target.substr(0, request.target.find('?'));
    if (path == "/ws") {
        if (!request.webSocket) return Refuse(404, "/ws is the page's WebSocket");
        RequestVerdict verdict;
        verdict.status = 101;
        return verdict;
    }
    if (path == "/bitmap") {
        const std::string_view id = QueryValue(request.target, "id");
        // At most six digits keeps the number at 999999 or less, well inside int32; "007" is
        // accepted and reads as 7.
        if (id.empty() || id.size() > 6 || id.find_first_not_of("0123456789") != std::string_view::npos)
            return Refuse(404, "a bitmap is asked for by its number");
        RequestVerdict verdict;
        verdict.bitmap = 0;
        // "42" builds up as 0*10+4 = 4, then 4*10+2 = 42.
        for (char c : id) verdict.bitmap = verdict.bitmap * 10 + (c - '0');
        return verdict;
    }
    const PageFile* file = FindPageFile(path);
    if (file == nullptr) return Refuse(404, "no such file in the studio");
    RequestVerdict verdict;
    verdict.file = file;
    return verdict;
}

std::string NewToken() {
    std::random_device device;
    std::string token;
    static constexpr char DIGITS[] = "0123456789abcdef";
    // Each of the 8 words gives its low 16 bits as 4 hex digits, lowest nibble first, for 32
    // digits in all.
    for (int i = 0; i < 8; ++i) {
        std::uint32_t word = device();
        for (int j = 0; j < 4; ++j, word >>= 4) token += DIGITS[word & 15];
    }
    return token;
}

std::string PageWithToken(std::string_view html, const std::string& token) {
    static constexpr std::string_view MARK = "__TOKEN__";
    std::string page;
    // On the last pass found is npos and found - at wraps around, but substr clamps the count to
    // the rest of the text; "a__TOKEN__b" gives "a", the token, then "b".
    for (std::size_t at = 0;;) {
        const std::size_t found = html.find(MARK, at);
        page += html.substr(at, found - at);
        if (found == std::string_view::npos) break;
        page += token;
        at = found + MARK.size();
    }
    return page;
}

} // namespace gaugebench
