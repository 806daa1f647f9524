// Runs the profile case table against GetPrivateProfileStringA and GetPrivateProfileIntA: the Linux
// stand-in in the Linux build, the system's functions under Wine in the Windows build. Adds the
// stand-in's own controls (its Windows directory) and robustness checks on junk input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/profile.h"
#include "profile_cases.h"
#ifndef _WIN32
#include <unistd.h>

#include "standin/files.h"
#endif

namespace profile_cases {
// Rows show as their names in test output.
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }
void PrintTo(const IntCase& row, std::ostream* out) { *out << row.name; }
} // namespace profile_cases

namespace {

namespace fs = std::filesystem;
using namespace profile_cases;

constexpr char UNTOUCHED = '~';

void WriteFile(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string WithLineEnds(std::string_view content, LineEnd lineEnd) {
    std::string out;
    for (char c : content) {
        if (c != '\n' || lineEnd == LineEnd::LF) {
            out += c;
        } else {
            out += lineEnd == LineEnd::CRLF ? "\r\n" : "\r";
        }
    }
    return out;
}

int ProcessId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

// Works in a folder of its own below the current directory, so that runs side by side do not meet,
// and writes every fixture file there once; the rows only read them.
class ProfileFiles : public testing::Environment {
public:
    void SetUp() override {
        home_ = fs::current_path();
        run_ = home_ / ("sg_profile_run_" + std::to_string(ProcessId()));
        fs::remove_all(run_);
        fs::create_directory(run_);
        fs::current_path(run_);
        fs::create_directory(FOLDER);
        for (const FixtureFile& file : FILES)
            WriteFile(fs::path(FOLDER) / file.name, WithLineEnds(file.content, file.lineEnd));
        // A bare name is looked up in the Windows directory, not here.
        WriteFile("sg_profile_bare.ini", "[S]\nK=here\n");
    }
    void TearDown() override {
        fs::current_path(home_);
        fs::remove_all(run_);
    }

private:
    fs::path home_;
    fs::path run_;
};
const testing::Environment* const filesEnvironment = testing::AddGlobalTestEnvironment(new ProfileFiles);

// Calls the function into a buffer larger than the size given, so that a write past the size shows.
struct TextResult {
    DWORD returned;
    std::string buffer;
};
TextResult ReadText(const char* path, const char* section, const char* key, const char* defaultText, DWORD size) {
    TextResult result{0, std::string(size + 64, UNTOUCHED)};
    result.returned = GetPrivateProfileStringA(section, key, defaultText, result.buffer.data(), size, path);
    return result;
}

// The text must be NUL-terminated within the size, and nothing after the NUL may be written.
void ExpectText(const TextResult& result, DWORD size, std::string_view expected, DWORD expectedReturn) {
    EXPECT_EQ(result.returned, expectedReturn);
    if (size == 0) {
        EXPECT_EQ(result.buffer.find_first_not_of(UNTOUCHED), std::string::npos) << "size 0 must write nothing";
        return;
    }
    const std::size_t nul = result.buffer.find('\0');
    ASSERT_LT(nul, size) << "no NUL within the size";
    EXPECT_EQ(result.buffer.substr(0, nul), expected);
    EXPECT_EQ(result.buffer.find_first_not_of(UNTOUCHED, nul + 1), std::string::npos) << "written past the text";
}

class ProfileText : public testing::TestWithParam<TextCase> {};

TEST_P(ProfileText, MatchesWindows) {
    const TextCase& row = GetParam();
    ExpectText(ReadText(row.path, row.section, row.key, row.defaultText, row.size), row.size, row.expected,
               row.expectedReturn);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileText, testing::ValuesIn(TEXT_CASES),
                         [](const testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

class ProfileInt : public testing::TestWithParam<IntCase> {};

TEST_P(ProfileInt, MatchesWindows) {
    const IntCase& row = GetParam();
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA(row.section, row.key, row.defaultValue, row.path)),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ProfileInt, testing::ValuesIn(INT_CASES),
                         [](const testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

TEST(ProfileCalls, NullBufferReturnsZero) {
    EXPECT_EQ(GetPrivateProfileStringA("Sound", "Key1", "D", nullptr, 128, SG_BACK "basic.ini"), 0u);
}

// Junk files: whatever the bytes, a read ends inside the buffer with a NUL and returns its length.
TEST(ProfileCalls, JunkFilesGiveBoundedTexts) {
    static constexpr char ALPHABET[] = "[]=\"' \t\r\n;#\x1A\0\xEF\xBB\xBF\xFF\xFE\xC3\xA9\x80KkSs0x9-";
    std::mt19937 random(20240601);
    const DWORD sizes[] = {1, 2, 3, 5, 30, 200};
    for (int round = 0; round < 60; ++round) {
        std::string content;
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) content += ALPHABET[random() % (sizeof ALPHABET - 1)];
        WriteFile(fs::path(FOLDER) / "junk.ini", content);
        for (const char* section : {"S", "s", "", "[S]"}) {
            for (const char* key : {"K", "k", "", "\"", "S"}) {
                for (const DWORD size : sizes) {
                    SCOPED_TRACE(testing::Message() << "round " << round << " section " << section << " key "
                                                    << key << " size " << size);
                    const TextResult result = ReadText(SG_FWD "junk.ini", section, key, "\"dflt\"", size);
                    ASSERT_LT(result.returned, size);
                    ASSERT_EQ(result.buffer[result.returned], '\0');
                    ASSERT_EQ(std::strlen(result.buffer.c_str()), result.returned);
                    ASSERT_EQ(result.buffer.find_first_not_of(UNTOUCHED, result.returned + 1), std::string::npos);
                }
                GetPrivateProfileIntA(section, key, 5, SG_FWD "junk.ini");
            }
        }
    }
}

TEST(ProfileCalls, HugeLineAndHugeNumber) {
    std::string content = "[S]\nK=" + std::string(1 << 20, 'v') + "\nN=" + std::string(100000, '9') + "\nL=1\n";
    WriteFile(fs::path(FOLDER) / "huge.ini", content);
    const TextResult cut = ReadText(SG_FWD "huge.ini", "S", "K", "D", 16);
    ExpectText(cut, 16, std::string(15, 'v'), 15);
    ExpectText(ReadText(SG_FWD "huge.ini", "S", "L", "D", 16), 16, "1", 1);
    // Only 29 characters are read: 29 nines, modulo 2^32.
    std::uint32_t expected = 0;
    for (int i = 0; i < 29; ++i) expected = expected * 10 + 9;
    EXPECT_EQ(GetPrivateProfileIntA("S", "N", 0, SG_FWD "huge.ini"), expected);
}

#ifndef _WIN32
// The stand-in's Windows directory, where a bare file name is looked up.
class StandInWindowsDirectory : public testing::Test {
protected:
    void TearDown() override { StandInSetWindowsDirectory(nullptr); }
};

TEST_F(StandInWindowsDirectory, BareNameFoundThere) {
    StandInSetWindowsDirectory(fs::absolute(FOLDER).c_str());
    ExpectText(ReadText("basic.ini", "Sound", "Key1", "D", 128), 128, "value1", 6);
    ExpectText(ReadText("BASIC.INI ", "Sound", "Key1", "D", 128), 128, "value1", 6);
    EXPECT_EQ(GetPrivateProfileIntA("I", "b", 1, "int.ini"), static_cast<UINT>(-1));
}

TEST_F(StandInWindowsDirectory, BareNameMissingThere) {
    StandInSetWindowsDirectory(fs::absolute(FOLDER).c_str());
    // Not the file of the same name in the current directory, and a missing file: quotes removed.
    ExpectText(ReadText("sg_profile_bare.ini", "S", "K", "\"DEF\"", 128), 128, "DEF", 3);
}

TEST_F(StandInWindowsDirectory, MissingWindowsDirectoryIsNoPath) {
    StandInSetWindowsDirectory("/sg_no_such_windows_directory");
    ExpectText(ReadText("basic.ini", "Sound", "Key1", "\"DEF\"", 128), 128, "\"DEF\"", 5);
}

TEST_F(StandInWindowsDirectory, NullFileNameReadsWinIni) {
    StandInSetWindowsDirectory(fs::absolute(FOLDER).c_str());
    WriteFile(fs::path(FOLDER) / "win.ini", "[S]\nK=from win.ini\n");
    ExpectText(ReadText(nullptr, "S", "K", "D", 128), 128, "from win.ini", 12);
}

// Listing sections or keys (a null section or key) is not provided: empty text, default number.
TEST(StandInProfile, NullSectionOrKeyGivesNothing) {
    ExpectText(ReadText(SG_BACK "basic.ini", nullptr, "Key1", "D", 128), 128, "", 0);
    ExpectText(ReadText(SG_BACK "basic.ini", "Sound", nullptr, "D", 128), 128, "", 0);
    EXPECT_EQ(GetPrivateProfileIntA(nullptr, "b", 3, SG_BACK "int.ini"), 3u);
    EXPECT_EQ(GetPrivateProfileIntA("I", nullptr, 3, SG_BACK "int.ini"), 3u);
}
#endif

} // namespace
