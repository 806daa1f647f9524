// The profile case table: fixture files and the answers of GetPrivateProfileStringA and
// GetPrivateProfileIntA on them, as measured on the Windows functions (under Wine). The same rows run
// against the Linux stand-in and against the real functions in the Windows build.
#pragma once

#include <string_view>

#include "platform/profile.h"

namespace profile_cases {

using namespace std::string_view_literals;

// The folder, below the current directory, that the fixture files are written into.
inline constexpr const char* FOLDER = "sg_profile_cases";

// Paths in three spellings, so that both separators are exercised on both platforms.
#define SG_BACK ".\\sg_profile_cases\\"
#define SG_FWD "./sg_profile_cases/"
#define SG_PLAIN "sg_profile_cases/"

enum class LineEnd { LF, CRLF, CR };

struct FixtureFile {
    const char* name;
    std::string_view content; // written with each "\n" replaced by the line end
    LineEnd lineEnd;
};

// Most rows read this file: the layout rules, one line each.
inline constexpr std::string_view BASIC = "[Sound]\n"
                                          "Key1=value1\n"
                                          "  Key2  =  value two  \n"
                                          "Key3=\"quoted\"\n"
                                          "Key4='single'\n"
                                          "Key5=\"mismatch'\n"
                                          "Key6=\"leftonly\n"
                                          "Key7=rightonly\"\n"
                                          "Key8=\n"
                                          "KeyLong=abcdefghijklmnopqrstuvwxyz\n"
                                          "Dup=first\n"
                                          "Dup=second\n"
                                          "NoEquals line\n"
                                          "; comment=1\n"
                                          "# hash=2\n"
                                          "Trail   =tv\n"
                                          "\tTab1\t=\ttabval\t\n"
                                          "Key9=\" spaced inside \"\n"
                                          "Key10=\"\"\n"
                                          "Key11=\"a\"b\"\n"
                                          "Key12=  \"  padded quoted  \"  \n"
                                          "Key13=value ; inline comment\n"
                                          "Key14=a=b\n"
                                          "Key15='\n"
                                          "Key16=\"\n"
                                          "Key17=\"x\n"
                                          "=novalkey\n"
                                          "Key18=   \n"
                                          "  ;indented comment=5\n"
                                          "KeyQLong=\"abcdefghij\"\n"
                                          "Hidden\n"
                                          "Hidden=late\n"
                                          "Eq = v = w \n"
                                          "Quoted=\"v\"   \n"
                                          "Ctl=x\x1Ay\n"
                                          "\vVt\f=\f\x1Avt\v\n"
                                          "Nbsp=\xA0nb\xA0\n"
                                          "Ctrl1C=\x1C"
                                          "c\x1C\n"
                                          "High=\x81\x8D\x9D\xE9\xFF\x80\n"
                                          "[sound]\n"
                                          "Dup2=fromsecond\n"
                                          "Key1=fromsecondsection\n"
                                          "[Other]\n"
                                          "X=1\n"
                                          "[SOUND]\n"
                                          "Dup=third\n"
                                          "[ Spaced ]\n"
                                          "S=1\n"
                                          "[\tTabbed\t]\n"
                                          "T2=1\n"
                                          "[Trailing] junk\n"
                                          "T=1\n"
                                          "[Unclosed\n"
                                          "U=1\n"
                                          "[a]b]c\n"
                                          "C=3\n"
                                          "  [Indented]  \n"
                                          "I=1\n"
                                          "[W]=x\n"
                                          "F=6\n"
                                          "[\n"
                                          "G=7\n"
                                          "[\xC4]\n"
                                          "K=upper\n"
                                          "[]\n"
                                          "E=1\n";

// What the configuration loader reads.
inline constexpr std::string_view CONFIG =
    "[Config]\n"
    "MaxSounds=12345\n"
    "ErrorFlag=-1\n"
    "ResetVolumeVar=abc\n"
    "VolumeVar=\n"
    "LvarStop=\"my_stop\"\n"
    "[Sounds]\n"
    "Sound00=bell.wav ,80\n"
    "Sound01=,90\n"
    "Sound02=\"quoted path.wav\",50\n"
    "Sound03=./Sound/qov/a_rather_long_file_name_that_goes_on_and_on_and_on_and_"
    "on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_"
    "and_on_until_the_end.wav,75\n"
    "Sound04=\n"
    "Sound05=\"\"\n"
    "Sound06='./Sound/x.wav'\n"
    "Sound07=bell.wav,90,60\n"
    "[LVars]\n"
    "Lvar00=qov_a\n"
    "lvar01 = qov_b \n"
    "[config]\n"
    "MaxSounds=7\n";

inline constexpr std::string_view INTEGERS = "[I]\n"
                                             "a=7x\n"
                                             "b=-1\n"
                                             "c= 12\n"
                                             "d=+5\n"
                                             "e=abc\n"
                                             "f=\n"
                                             "g=0x10\n"
                                             "h=99999999999\n"
                                             "i=-0\n"
                                             "j=1e3\n"
                                             "k= -3 \n"
                                             "l=\"42\"\n"
                                             "m=4294967295\n"
                                             "n=2147483648\n"
                                             "o=-2147483649\n"
                                             "p=010\n"
                                             "q=  \n"
                                             "r=- 5\n"
                                             "s=0X1F\n"
                                             "t=3.9\n"
                                             "u='8'\n"
                                             "v=#5\n"
                                             "w=;5\n"
                                             "x=5;comment\n"
                                             "bin=0b101\n"
                                             "oct=0o17\n"
                                             "hexonly=0x\n"
                                             "hexbad=0xg\n"
                                             "hexcase=0xAbC\n"
                                             "binupper=0B1\n"
                                             "bin2=0b2\n"
                                             "plusminus=+-5\n"
                                             "minusminus=--5\n"
                                             "quotedblanks=\"  7\"\n"
                                             "quotedblank=\" \"\n"
                                             "quotedempty=\"\"\n"
                                             "hexmax=0x7FFFFFFF\n"
                                             "hexwrap=0xFFFFFFFFF\n"
                                             "neghex=-0x10\n"
                                             "wrap32=4294967296\n"
                                             "wrapneg=-4294967295\n"
                                             "wrap64=18446744073709551617\n"
                                             "digits29=00000000000000000000000000012\n"
                                             "digits30=000000000000000000000000000012\n"
                                             "digits31=0000000000000000000000000000012\n"
                                             "quoted28=\"0000000000000000000000000012\"\n"
                                             "quoted29=\"00000000000000000000000000012\"\n"
                                             "control=\x01"
                                             "5\n"
                                             "unitsep=\x1F"
                                             "4\n"
                                             "nbsp=\xA0"
                                             "9\n"
                                             "inner=1 2\n"
                                             "zerox=00x10\n";

// Layout in odd corners: keys before the first section, NUL bytes, a last line without a line end.
inline constexpr std::string_view PRE = "Pre1=before\nPre2 = b2\n[Sec]\nA=1\n[]\nPre1=again\n";
inline constexpr std::string_view NUL = "[S]\nA=x\0y\nB=2\nC\0D=3\nE=4 \0 \n\0Z=9\n[T\0U]\nF=5\n"sv;
inline constexpr std::string_view NUL_FIRST = "\0[S]\nK=v\n"sv;
inline constexpr std::string_view NO_EOL = "[S]\nLast=end";
inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF[S]\nK=v\nE=\xC3\xA9\xE2\x82\xAC\n"
                                             "Bad=\xE2\x82x\xC0\xAF\nEmoji=\xF0\x9F\x98\x80\n[\xC3\xA9]\nK=e\n";
inline constexpr std::string_view PARTIAL_BOM = "\xEF\xBB[S]\nK=v\n";
inline constexpr std::string_view UTF16LE = "\xFF\xFE[\0S\0]\0\n\0K\0=\0v\0\n\0A\0=\0\xE9\0\x3D\xD8\0\xDE\n\0"sv;
inline constexpr std::string_view UTF16BE = "\xFE\xFF\0[\0S\0]\0\n\0K\0=\0v\0\n"sv;
inline constexpr std::string_view LONG_LINES =
    "[S]\nL=A"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxZ\n";

inline constexpr FixtureFile FILES[] = {
    {"basic.ini", BASIC, LineEnd::LF},
    {"basic_crlf.ini", BASIC, LineEnd::CRLF},
    {"basic_cr.ini", BASIC, LineEnd::CR},
    {"config.ini", CONFIG, LineEnd::CRLF},
    {"int.ini", INTEGERS, LineEnd::LF},
    {"pre.ini", PRE, LineEnd::LF},
    {"nulbytes.ini", NUL, LineEnd::LF},
    {"nulfirst.ini", NUL_FIRST, LineEnd::LF},
    {"noeol.ini", NO_EOL, LineEnd::LF},
    {"utf8.ini", UTF8_BOM, LineEnd::LF},
    {"partial_bom.ini", PARTIAL_BOM, LineEnd::LF},
    {"utf16le.ini", UTF16LE, LineEnd::LF},
    {"utf16be.ini", UTF16BE, LineEnd::LF},
    {"long.ini", LONG_LINES, LineEnd::LF},
    {"empty.ini", "", LineEnd::LF},
};

// A missing default is written as NO_DEFAULT (a null pointer).
inline constexpr const char* NO_DEFAULT = nullptr;

struct TextCase {
    const char* name;
    const char* path;
    const char* section;
    const char* key;
    const char* defaultText;
    DWORD size;
    std::string_view expected;
    DWORD expectedReturn;
};

// clang-format off
inline constexpr TextCase TEXT_CASES[] = {
    // Matching of sections and keys.
    {"plain", SG_BACK "basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"section_and_key_lower_case", SG_BACK "basic.ini", "sound", "key1", "D", 128, "value1", 6},
    {"section_and_key_upper_case", SG_FWD "basic.ini", "SOUND", "KEY1", "D", 128, "value1", 6},
    {"blanks_around_key_and_value", SG_BACK "basic.ini", "Sound", "Key2", "D", 128, "value two", 9},
    {"query_key_with_blanks", SG_BACK "basic.ini", "Sound", "  Key2  ", "D", 128, "value two", 9},
    {"query_section_with_blanks", SG_BACK "basic.ini", "  Sound  ", "Key1", "D", 128, "value1", 6},
    {"query_with_tab_vt_ff", SG_BACK "basic.ini", "\tSound\f", "\vKey1\t", "D", 128, "value1", 6},
    {"tabs_around_key_and_value", SG_BACK "basic.ini", "Sound", "Tab1", "D", 128, "tabval", 6},
    {"blanks_before_equals", SG_BACK "basic.ini", "Sound", "Trail", "D", 128, "tv", 2},
    {"vt_ff_ctrl_z_are_blanks", SG_BACK "basic.ini", "Sound", "Vt", "D", 128, "vt", 2},
    {"ctrl_z_inside_kept", SG_BACK "basic.ini", "Sound", "Ctl", "D", 128, "x\x1Ay", 3},
    {"nbsp_is_no_blank", SG_BACK "basic.ini", "Sound", "Nbsp", "D", 128, "\xA0nb\xA0", 4},
    {"control_1c_is_no_blank", SG_BACK "basic.ini", "Sound", "Ctrl1C", "D", 128, "\x1C" "c\x1C", 3},
    {"high_bytes_unchanged", SG_BACK "basic.ini", "Sound", "High", "D", 128, "\x81\x8D\x9D\xE9\xFF\x80", 6},
    {"only_ascii_letters_fold", SG_BACK "basic.ini", "\xE4", "K", "D", 128, "D", 1},
    {"same_high_byte_matches", SG_BACK "basic.ini", "\xC4", "K", "D", 128, "upper", 5},
    {"value_with_equals", SG_BACK "basic.ini", "Sound", "Key14", "D", 128, "a=b", 3},
    {"inner_blanks_and_equals", SG_BACK "basic.ini", "Sound", "Eq", "D", 128, "v = w", 5},
    {"no_comment_syntax_in_value", SG_BACK "basic.ini", "Sound", "Key13", "D", 128, "value ; inline comment", 22},
    {"semicolon_line_is_key", SG_BACK "basic.ini", "Sound", "; comment", "D", 128, "1", 1},
    {"semicolon_key_needs_its_blank", SG_BACK "basic.ini", "Sound", ";comment", "D", 128, "D", 1},
    {"hash_line_is_key", SG_BACK "basic.ini", "Sound", "# hash", "D", 128, "2", 1},
    {"indented_semicolon_line_is_key", SG_BACK "basic.ini", "Sound", ";indented comment", "D", 128, "5", 1},
    {"line_without_equals_is_no_value", SG_BACK "basic.ini", "Sound", "NoEquals line", "D", 128, "D", 1},
    {"first_word_of_line_is_no_key", SG_BACK "basic.ini", "Sound", "NoEquals", "D", 128, "D", 1},
    {"key_without_value_hides_later_key", SG_BACK "basic.ini", "Sound", "Hidden", "D", 128, "D", 1},
    {"empty_key_name", SG_BACK "basic.ini", "Sound", "", "DEF", 128, "novalkey", 8},
    {"blank_key_name", SG_BACK "basic.ini", "Sound", "  ", "DEF", 128, "novalkey", 8},
    {"first_of_equal_keys_wins", SG_BACK "basic.ini", "Sound", "Dup", "D", 128, "first", 5},
    {"second_section_of_same_name_not_searched", SG_BACK "basic.ini", "Sound", "Dup2", "D", 128, "D", 1},
    {"later_section", SG_BACK "basic.ini", "Other", "X", "D", 128, "1", 1},
    {"missing_key", SG_BACK "basic.ini", "Sound", "Missing", "DEF", 128, "DEF", 3},
    {"missing_section", SG_BACK "basic.ini", "NoSuchSection", "Key1", "DEF", 128, "DEF", 3},
    // Section headers.
    {"section_with_blanks", SG_BACK "basic.ini", "Spaced", "S", "D", 128, "1", 1},
    {"section_with_blanks_queried_with_blanks", SG_BACK "basic.ini", " Spaced ", "S", "D", 128, "1", 1},
    {"section_with_tabs", SG_BACK "basic.ini", "Tabbed", "T2", "D", 128, "1", 1},
    {"text_after_bracket_ignored", SG_BACK "basic.ini", "Trailing", "T", "D", 128, "1", 1},
    {"unclosed_bracket_starts_no_section", SG_BACK "basic.ini", "Unclosed", "U", "D", 128, "D", 1},
    {"unclosed_bracket_keys_stay_in_section", SG_BACK "basic.ini", "Trailing", "U", "D", 128, "1", 1},
    {"unclosed_bracket_line_has_no_value", SG_BACK "basic.ini", "Trailing", "[Unclosed", "D", 128, "D", 1},
    {"last_bracket_closes_section", SG_BACK "basic.ini", "a]b", "C", "D", 128, "3", 1},
    {"first_bracket_does_not_close", SG_BACK "basic.ini", "a", "C", "D", 128, "D", 1},
    {"indented_section", SG_BACK "basic.ini", "Indented", "I", "D", 128, "1", 1},
    {"equals_after_section", SG_BACK "basic.ini", "W", "F", "D", 128, "6", 1},
    {"lone_bracket_is_key_line", SG_BACK "basic.ini", "W", "G", "D", 128, "7", 1},
    {"empty_brackets_after_implicit_section", SG_BACK "basic.ini", "", "E", "D", 128, "D", 1},
    {"keys_before_first_section", SG_BACK "pre.ini", "", "Pre1", "D", 128, "before", 6},
    {"keys_before_first_section_blank_query", SG_BACK "pre.ini", "  ", "Pre2", "D", 128, "b2", 2},
    {"keys_before_first_section_not_in_next", SG_BACK "pre.ini", "Sec", "Pre1", "D", 128, "D", 1},
    // Quotes.
    {"double_quotes_removed", SG_BACK "basic.ini", "Sound", "Key3", "D", 128, "quoted", 6},
    {"single_quotes_removed", SG_BACK "basic.ini", "Sound", "Key4", "D", 128, "single", 6},
    {"mismatched_quotes_kept", SG_BACK "basic.ini", "Sound", "Key5", "D", 128, "\"mismatch'", 10},
    {"left_quote_kept", SG_BACK "basic.ini", "Sound", "Key6", "D", 128, "\"leftonly", 9},
    {"right_quote_kept", SG_BACK "basic.ini", "Sound", "Key7", "D", 128, "rightonly\"", 10},
    {"blanks_inside_quotes_kept", SG_BACK "basic.ini", "Sound", "Key9", "D", 128, " spaced inside ", 15},
    {"empty_quotes_give_empty", SG_BACK "basic.ini", "Sound", "Key10", "DEF", 128, "", 0},
    {"outer_pair_only", SG_BACK "basic.ini", "Sound", "Key11", "D", 128, "a\"b", 3},
    {"blanks_outside_quotes_trimmed", SG_BACK "basic.ini", "Sound", "Key12", "D", 128, "  padded quoted  ", 17},
    {"quotes_then_blanks", SG_BACK "basic.ini", "Sound", "Quoted", "D", 128, "v", 1},
    {"lone_single_quote", SG_BACK "basic.ini", "Sound", "Key15", "D", 128, "'", 1},
    {"lone_double_quote", SG_BACK "basic.ini", "Sound", "Key16", "D", 128, "\"", 1},
    {"quote_and_letter", SG_BACK "basic.ini", "Sound", "Key17", "D", 128, "\"x", 2},
    // Empty values.
    {"empty_value_not_default", SG_BACK "basic.ini", "Sound", "Key8", "DEF", 128, "", 0},
    {"blank_value_not_default", SG_BACK "basic.ini", "Sound", "Key18", "DEF", 128, "", 0},
    // Sizes.
    {"fits", SG_BACK "basic.ini", "Sound", "KeyLong", "D", 128, "abcdefghijklmnopqrstuvwxyz", 26},
    {"cut_to_size_minus_one", SG_BACK "basic.ini", "Sound", "KeyLong", "D", 5, "abcd", 4},
    {"size_one_gives_empty", SG_BACK "basic.ini", "Sound", "KeyLong", "D", 1, "", 0},
    {"size_zero_writes_nothing", SG_BACK "basic.ini", "Sound", "KeyLong", "D", 0, "", 0},
    {"size_exactly_length_plus_one", SG_BACK "basic.ini", "Sound", "KeyLong", "D", 27, "abcdefghijklmnopqrstuvwxyz", 26},
    {"size_exactly_length", SG_BACK "basic.ini", "Sound", "KeyLong", "D", 26, "abcdefghijklmnopqrstuvwxy", 25},
    {"quoted_fits", SG_BACK "basic.ini", "Sound", "KeyQLong", "D", 128, "abcdefghij", 10},
    {"quoted_cut", SG_BACK "basic.ini", "Sound", "KeyQLong", "D", 5, "abcd", 4},
    {"quoted_just_fitting_loses_last", SG_BACK "basic.ini", "Sound", "KeyQLong", "D", 11, "abcdefghi", 9},
    {"quoted_one_more", SG_BACK "basic.ini", "Sound", "KeyQLong", "D", 12, "abcdefghij", 10},
    {"empty_quotes_size_one", SG_BACK "basic.ini", "Sound", "Key10", "D", 1, "", 0},
    {"long_line_cut", SG_BACK "long.ini", "S", "L", "D", 128, "Axxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 127},
    // Defaults.
    {"default_trailing_blanks_trimmed", SG_BACK "basic.ini", "Sound", "Missing", "DEF  ", 128, "DEF", 3},
    {"default_leading_blanks_kept", SG_BACK "basic.ini", "Sound", "Missing", "  DEF", 128, "  DEF", 5},
    {"default_trailing_tab_kept", SG_BACK "basic.ini", "Sound", "Missing", "DEF\t", 128, "DEF\t", 4},
    {"default_only_blanks_keeps_one", SG_BACK "basic.ini", "Sound", "Missing", "   ", 128, " ", 1},
    {"default_quotes_removed", SG_BACK "basic.ini", "Sound", "Missing", "\"DEF\"", 128, "DEF", 3},
    {"default_quotes_then_blanks", SG_BACK "basic.ini", "Sound", "Missing", "\"DEF\"  ", 128, "DEF", 3},
    {"default_blank_then_quotes_kept", SG_BACK "basic.ini", "Sound", "Missing", " \"DEF\"", 128, " \"DEF\"", 6},
    {"default_null_gives_empty", SG_BACK "basic.ini", "Sound", "Missing", NO_DEFAULT, 128, "", 0},
    {"default_cut", SG_BACK "basic.ini", "Sound", "Missing", "abcdefghij", 5, "abcd", 4},
    {"default_quoted_just_fitting", SG_BACK "basic.ini", "Sound", "Missing", "\"abcd\"", 5, "abc", 3},
    {"default_quoted_cut", SG_BACK "basic.ini", "Sound", "Missing", "\"abcd\"", 4, "abc", 3},
    {"default_quoted_fits", SG_BACK "basic.ini", "Sound", "Missing", "\"abcd\"", 6, "abcd", 4},
    // Line ends, encodings, NUL bytes.
    {"crlf", SG_BACK "basic_crlf.ini", "Sound", "Key2", "D", 128, "value two", 9},
    {"crlf_last_section", SG_BACK "basic_crlf.ini", "", "E", "D", 128, "D", 1},
    {"crlf_quotes", SG_BACK "basic_crlf.ini", "Sound", "Key12", "D", 128, "  padded quoted  ", 17},
    {"cr_only", SG_BACK "basic_cr.ini", "Sound", "Key2", "D", 128, "value two", 9},
    {"cr_only_later_section", SG_BACK "basic_cr.ini", "Other", "X", "D", 128, "1", 1},
    {"last_line_without_line_end", SG_BACK "noeol.ini", "S", "Last", "D", 128, "end", 3},
    {"utf8_bom_skipped", SG_BACK "utf8.ini", "S", "K", "D", 128, "v", 1},
    {"utf8_to_ansi", SG_BACK "utf8.ini", "S", "E", "D", 128, "\xE9\x80", 2},
    {"utf8_malformed", SG_BACK "utf8.ini", "S", "Bad", "D", 128, "?x??", 4},
    {"utf8_beyond_16_bits", SG_BACK "utf8.ini", "S", "Emoji", "D", 128, "??", 2},
    {"utf8_section_matches_ansi_query", SG_BACK "utf8.ini", "\xE9", "K", "D", 128, "e", 1},
    {"partial_bom_spoils_first_line", SG_BACK "partial_bom.ini", "S", "K", "D", 128, "D", 1},
    {"utf16_little_endian", SG_BACK "utf16le.ini", "S", "K", "D", 128, "v", 1},
    {"utf16_to_ansi", SG_BACK "utf16le.ini", "S", "A", "D", 128, "\xE9??", 3},
    {"utf16_big_endian", SG_BACK "utf16be.ini", "S", "K", "D", 128, "v", 1},
    {"nul_ends_value", SG_BACK "nulbytes.ini", "S", "A", "D", 128, "x", 1},
    {"nul_then_later_keys", SG_BACK "nulbytes.ini", "S", "B", "D", 128, "2", 1},
    {"nul_ends_key_name", SG_BACK "nulbytes.ini", "S", "C", "D", 128, "3", 1},
    {"nul_after_trimmed_blank", SG_BACK "nulbytes.ini", "S", "E", "D", 128, "4 ", 2},
    {"nul_at_line_start_empties_key_name", SG_BACK "nulbytes.ini", "S", "Z", "D", 128, "D", 1},
    {"nul_ends_section_name", SG_BACK "nulbytes.ini", "T", "F", "D", 128, "5", 1},
    {"nul_first_byte", SG_BACK "nulfirst.ini", "S", "K", "D", 128, "D", 1},
    // The file.
    {"empty_file_default_unquoted", SG_BACK "empty.ini", "S", "K", "\"DEF\"", 128, "DEF", 3},
    {"missing_file", SG_BACK "missing.ini", "Sound", "Key1", "DEF", 128, "DEF", 3},
    {"missing_file_default_unquoted", SG_BACK "missing.ini", "S", "K", "\"DEF\"", 128, "DEF", 3},
    {"missing_file_default_trimmed", SG_BACK "missing.ini", "S", "K", "DEF  ", 128, "DEF", 3},
    {"missing_file_null_default", SG_BACK "missing.ini", "S", "K", NO_DEFAULT, 128, "", 0},
    {"missing_folder_default_as_is", ".\\sg_no_such_folder\\x.ini", "S", "K", "\"DEF\"", 128, "\"DEF\"", 5},
    {"missing_folder_default_trimmed", ".\\sg_no_such_folder\\x.ini", "S", "K", "DEF  ", 128, "DEF", 3},
    {"folder_as_file_default_as_is", ".\\sg_profile_cases", "S", "K", "\"DEF\"", 128, "\"DEF\"", 5},
    {"trailing_separator_default_as_is", SG_BACK "basic.ini\\", "Sound", "Key1", "\"DEF\"", 128, "\"DEF\"", 5},
    {"file_as_folder_default_as_is", SG_BACK "basic.ini\\x.ini", "Sound", "Key1", "\"DEF\"", 128, "\"DEF\"", 5},
    {"wildcard_default_as_is", SG_BACK "basic.in?", "Sound", "Key1", "\"DEF\"", 128, "\"DEF\"", 5},
    {"empty_path_default_as_is", "", "Sound", "Key1", "\"DEF\"", 128, "\"DEF\"", 5},
    {"bare_name_not_in_current_directory", "sg_profile_bare.ini", "S", "K", "DEF", 128, "DEF", 3},
    {"path_forward_slashes", SG_FWD "basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_without_dot", SG_PLAIN "basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_mixed_separators", ".\\sg_profile_cases/basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_double_separators", ".\\\\sg_profile_cases//basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_trailing_blanks_dropped", SG_BACK "basic.ini  ", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_trailing_dots_dropped", SG_FWD "basic.ini. .", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_trailing_tab_invalid", SG_BACK "basic.ini\t", "Sound", "Key1", "\"DEF\"", 128, "\"DEF\"", 5},
    {"path_dot_folders", "./sg_profile_cases/./basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_up_from_missing_folder", ".\\sg_no_such_folder\\..\\sg_profile_cases\\basic.ini", "Sound", "Key1", "D", 128, "value1", 6},
    {"path_letter_case", ".\\SG_Profile_Cases\\BASIC.INI", "Sound", "Key1", "D", 128, "value1", 6},
    // What the configuration loader relies on.
    {"max_sounds_cut_to_four", SG_BACK "config.ini", "Config", "MaxSounds", "100", 5, "1234", 4},
    {"max_sounds_missing", SG_BACK "basic.ini", "Config", "MaxSounds", "100", 5, "100", 3},
    {"volume_var_empty_no_default", SG_BACK "config.ini", "Config", "VolumeVar", NO_DEFAULT, 130, "", 0},
    {"volume_var_missing_no_default", SG_BACK "basic.ini", "Config", "VolumeVar", NO_DEFAULT, 130, "", 0},
    {"lvar_stop_quoted", SG_BACK "config.ini", "Config", "LvarStop", "qov_stop_sounds", 128, "my_stop", 7},
    {"lvar_stop_missing", SG_BACK "basic.ini", "Config", "LvarStop", "qov_stop_sounds", 128, "qov_stop_sounds", 15},
    {"sound_blank_before_comma_kept", SG_BACK "config.ini", "Sounds", "Sound00", "", 128, "bell.wav ,80", 12},
    {"sound_leading_comma", SG_BACK "config.ini", "Sounds", "Sound01", "", 128, ",90", 3},
    {"sound_quoted_path_then_volume", SG_BACK "config.ini", "Sounds", "Sound02", "", 128, "\"quoted path.wav\",50", 20},
    {"sound_long_entry_cut", SG_BACK "config.ini", "Sounds", "Sound03", "", 128, "./Sound/qov/a_rather_long_file_name_that_goes_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_and_on_a", 127},
    {"sound_empty", SG_BACK "config.ini", "Sounds", "Sound04", "", 128, "", 0},
    {"sound_empty_quotes", SG_BACK "config.ini", "Sounds", "Sound05", "", 128, "", 0},
    {"sound_single_quoted", SG_BACK "config.ini", "Sounds", "Sound06", "", 128, "./Sound/x.wav", 13},
    {"sound_two_commas", SG_BACK "config.ini", "Sounds", "Sound07", "", 128, "bell.wav,90,60", 14},
    {"sound_missing", SG_BACK "config.ini", "Sounds", "Sound99", "", 128, "", 0},
    {"sound_one_digit_key_missing", SG_BACK "config.ini", "Sounds", "Sound0", "", 128, "", 0},
    {"lvar", SG_BACK "config.ini", "LVars", "Lvar00", "", 128, "qov_a", 5},
    {"lvar_lower_case_key_with_blanks", SG_BACK "config.ini", "LVars", "Lvar01", "", 128, "qov_b", 5},
    {"config_second_section_lower_case_ignored", SG_BACK "config.ini", "CONFIG", "MaxSounds", "100", 5, "1234", 4},
};
// clang-format on

struct IntCase {
    const char* name;
    const char* path;
    const char* section;
    const char* key;
    INT defaultValue;
    INT expected;
};

// clang-format off
inline constexpr IntCase INT_CASES[] = {
    {"trailing_letter", SG_BACK "int.ini", "I", "a", 1, 7},
    {"minus_one", SG_BACK "int.ini", "I", "b", 1, -1},
    {"leading_blank", SG_BACK "int.ini", "I", "c", 1, 12},
    {"plus_sign", SG_BACK "int.ini", "I", "d", 1, 5},
    {"letters_give_zero_not_default", SG_BACK "int.ini", "I", "e", 77, 0},
    {"empty_gives_default", SG_BACK "int.ini", "I", "f", 77, 77},
    {"hex_prefix", SG_BACK "int.ini", "I", "g", 1, 16},
    {"wraps_modulo_2_32", SG_BACK "int.ini", "I", "h", 1, 1215752191},
    {"minus_zero", SG_BACK "int.ini", "I", "i", 1, 0},
    {"no_exponent", SG_BACK "int.ini", "I", "j", 1, 1},
    {"blanks_around_negative", SG_BACK "int.ini", "I", "k", 1, -3},
    {"double_quoted", SG_BACK "int.ini", "I", "l", 1, 42},
    {"unsigned_max_is_minus_one", SG_BACK "int.ini", "I", "m", 1, -1},
    {"int_max_plus_one", SG_BACK "int.ini", "I", "n", 1, INT32_MIN},
    {"int_min_minus_one", SG_BACK "int.ini", "I", "o", 1, INT32_MAX},
    {"leading_zero_is_decimal", SG_BACK "int.ini", "I", "p", 1, 10},
    {"blanks_give_default", SG_BACK "int.ini", "I", "q", 1, 1},
    {"blank_after_sign", SG_BACK "int.ini", "I", "r", 1, 0},
    {"upper_case_hex_prefix_not_read", SG_BACK "int.ini", "I", "s", 1, 0},
    {"decimal_point_stops", SG_BACK "int.ini", "I", "t", 1, 3},
    {"single_quoted", SG_BACK "int.ini", "I", "u", 1, 8},
    {"hash_first", SG_BACK "int.ini", "I", "v", 1, 0},
    {"semicolon_first", SG_BACK "int.ini", "I", "w", 1, 0},
    {"semicolon_after", SG_BACK "int.ini", "I", "x", 1, 5},
    {"binary_prefix", SG_BACK "int.ini", "I", "bin", 1, 5},
    {"octal_prefix", SG_BACK "int.ini", "I", "oct", 1, 15},
    {"hex_prefix_alone", SG_BACK "int.ini", "I", "hexonly", 1, 0},
    {"hex_prefix_bad_digit", SG_BACK "int.ini", "I", "hexbad", 1, 0},
    {"hex_digits_any_case", SG_BACK "int.ini", "I", "hexcase", 1, 2748},
    {"upper_case_binary_prefix_not_read", SG_BACK "int.ini", "I", "binupper", 1, 0},
    {"binary_bad_digit", SG_BACK "int.ini", "I", "bin2", 1, 0},
    {"two_signs", SG_BACK "int.ini", "I", "plusminus", 1, 0},
    {"two_minus_signs", SG_BACK "int.ini", "I", "minusminus", 1, 0},
    {"blanks_inside_quotes", SG_BACK "int.ini", "I", "quotedblanks", 1, 7},
    {"quoted_blank_gives_zero", SG_BACK "int.ini", "I", "quotedblank", 1, 0},
    {"empty_quotes_give_default", SG_BACK "int.ini", "I", "quotedempty", 1, 1},
    {"hex_max", SG_BACK "int.ini", "I", "hexmax", 1, INT32_MAX},
    {"hex_wraps", SG_BACK "int.ini", "I", "hexwrap", 1, -1},
    {"negative_hex", SG_BACK "int.ini", "I", "neghex", 1, -16},
    {"two_to_the_32_wraps_to_zero", SG_BACK "int.ini", "I", "wrap32", 1, 0},
    {"negative_wrap", SG_BACK "int.ini", "I", "wrapneg", 1, 1},
    {"wraps_modulo_2_32_from_64_bits", SG_BACK "int.ini", "I", "wrap64", 1, 1},
    {"twenty_nine_characters_read", SG_BACK "int.ini", "I", "digits29", 1, 12},
    {"thirtieth_character_dropped", SG_BACK "int.ini", "I", "digits30", 1, 1},
    {"thirty_first_character_dropped", SG_BACK "int.ini", "I", "digits31", 1, 0},
    {"quoted_fits_buffer", SG_BACK "int.ini", "I", "quoted28", 1, 12},
    {"quoted_just_fitting_loses_last", SG_BACK "int.ini", "I", "quoted29", 1, 1},
    {"control_character_skipped", SG_BACK "int.ini", "I", "control", 1, 5},
    {"unit_separator_skipped", SG_BACK "int.ini", "I", "unitsep", 1, 4},
    {"nbsp_not_skipped", SG_BACK "int.ini", "I", "nbsp", 1, 0},
    {"blank_inside_stops", SG_BACK "int.ini", "I", "inner", 1, 1},
    {"prefix_after_zero_not_read", SG_BACK "int.ini", "I", "zerox", 1, 0},
    {"missing_key", SG_BACK "int.ini", "I", "missing", 1, 1},
    {"missing_key_negative_default", SG_BACK "int.ini", "I", "missing", -5, -5},
    {"missing_file", SG_FWD "missing.ini", "I", "a", 9, 9},
    {"missing_folder", ".\\sg_no_such_folder\\x.ini", "I", "a", 9, 9},
    // What the configuration loader relies on.
    {"error_flag_minus_one", SG_FWD "config.ini", "Config", "ErrorFlag", 0, -1},
    {"reset_volume_letters", SG_FWD "config.ini", "Config", "ResetVolumeVar", 1, 0},
    {"error_flag_missing", SG_FWD "basic.ini", "Config", "ErrorFlag", 0, 0},
    {"reset_volume_missing", SG_FWD "basic.ini", "Config", "ResetVolumeVar", 1, 1},
    {"empty_value_gives_default", SG_FWD "config.ini", "Config", "VolumeVar", 1, 1},
};
// clang-format on

} // namespace profile_cases
