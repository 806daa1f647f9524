// The text encodings of profile files: turns a file's bytes into the 8-bit text that the profile
// functions search, the way Windows reads a profile file for its ANSI functions.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// A file that starts with a UTF-8 byte order mark, or a UTF-16 one in either byte order, is decoded
// and written back in Windows-1252, the ANSI code page of the Windows set-ups the module meets;
// characters that code page lacks become '?', one per UTF-16 unit. Any other file is taken byte for
// byte. A NUL byte stays in the text: it ends the name or value it falls into.
std::string DecodeProfileText(std::string_view bytes);

} // namespace standin
