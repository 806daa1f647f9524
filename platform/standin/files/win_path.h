// Opening files the way Windows does, shared by the stand-ins of the profile functions, the
// multimedia file I/O and CreateFileA: "\" and "/" both separate directories, blanks and dots at
// the end of a path are dropped, and when no file has the exact name, one whose name differs only
// in letter case is taken (gauge authors write their paths on Windows, where case does not matter).
#pragma once

#include <string>

namespace standin {

enum class BareName {
    CurrentDirectory, // CreateFileA, mmioOpenA: a bare name is relative to the current directory
    WindowsDirectory, // profile functions: a bare name is looked up in the Windows directory
};

// Finds the existing file that a Windows-style path names. False when there is none.
bool ResolveWindowsPath(const char* path, BareName bare, std::string& resolved);

// Opens that file for reading: a POSIX descriptor, or -1 when there is no such file.
int OpenWindowsFile(const char* path, BareName bare);

} // namespace standin
