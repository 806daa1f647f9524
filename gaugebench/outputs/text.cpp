// Text helpers of the outputs: XML escaping, times.
#include <cstdio>

#include "gaugebench/outputs/outputs.h"

namespace gaugebench {

std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // XML 1.0 has no place for control characters other than tab and line breaks.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                out += '?';
            } else {
                out += c;
            }
        }
    }
    return out;
}

std::string Seconds(std::int32_t update) {
    // Update u starts at u/18 s; three decimals tell every update apart.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", UpdateSeconds(update));
    return text;
}

} // namespace gaugebench
