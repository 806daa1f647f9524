// Windows-style path resolution for the stand-ins (see win_path.h).
#include "files/win_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "standin/files.h"

namespace {

std::mutex windowsDirMutex;
std::string windowsDir;
bool windowsDirSet = false;

std::string WindowsDirectory() {
    std::lock_guard lock(windowsDirMutex);
    if (windowsDirSet) return windowsDir;
    const char* env = std::getenv("SOUNDGAUGE_WINDOWS_DIR");
    return env ? env : "";
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Windows drops blanks and dots at the end of a path's last name ("bell.wav " opens "bell.wav").
// "." and ".." keep their dots.
void DropTrailingBlanksAndDots(std::string& name) {
    if (name == "." || name == "..") return;
    while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
}

} // namespace

void StandInSetWindowsDirectory(const char* directory) {
    std::lock_guard lock(windowsDirMutex);
    windowsDirSet = directory != nullptr;
    windowsDir = directory ? directory : "";
}

namespace standin {

bool ResolveWindowsPath(const char* path, BareName bare, std::string& resolved) {
    if (path == nullptr || *path == '\0') return false;
    std::string text(path);
    for (char& c : text)
        if (c == '\\') c = '/';

    std::vector<std::string> names;
    std::size_t start = 0;
    const bool absolute = text[0] == '/';
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty()) return false;
    DropTrailingBlanksAndDots(names.back());
    if (names.back().empty()) return false;

    std::string current;
    if (absolute) {
        current = "/";
    } else if (names.size() == 1 && bare == BareName::WindowsDirectory) {
        current = WindowsDirectory();
        if (current.empty()) return false; // no Windows directory: a bare name is not found
        if (current.back() != '/') current += '/';
    }

    for (const std::string& name : names) {
        std::string exact = current + name;
        if (name == "." || name == ".." || Exists(exact)) {
            current = exact + "/";
            continue;
        }
        // No exact match: look for a name that differs only in letter case.
        DIR* dir = ::opendir(current.empty() ? "." : current.c_str());
        if (dir == nullptr) return false;
        std::string found;
        while (dirent* entry = ::readdir(dir)) {
            if (EqualIgnoringCase(name, entry->d_name)) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(dir);
        if (found.empty()) return false;
        current += found + "/";
    }
    current.pop_back();
    resolved = current;
    return true;
}

int OpenWindowsFile(const char* path, BareName bare) {
    std::string resolved;
    if (!ResolveWindowsPath(path, bare, resolved)) return -1;
    struct stat st {};
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
}

} // namespace standin
