// Reading the scenario an `include` names, from the disk (see scenario.h).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gaugebench/scenario/scenario.h"

namespace gaugebench {

bool ReadIncludedScenario(const std::string& includingFile, const std::string& path, std::string& name,
                          std::string& text, std::string& error) {
    if (path.empty()) {
        error = "an empty path";
        return false;
    }
    // Either separator, as in every path of a scenario.
    std::string written = path;
    for (char& c : written)
        if (c == '\\') c = '/';
    const std::filesystem::path folder = std::filesystem::path(includingFile).parent_path();
    const std::filesystem::path file = folder / std::filesystem::path(written);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the included scenario " + file.generic_string();
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read the included scenario " + file.generic_string();
        return false;
    }
    name = file.generic_string();
    return true;
}

} // namespace gaugebench
