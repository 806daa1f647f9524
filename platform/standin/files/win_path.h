// Opening files the way Windows does, shared by the stand-ins of the profile functions, the
// multimedia file I/O and CreateFileA: "\" and "/" both separate directories, "." and ".." are
// folded away by name as Windows does (a missing folder before ".." does not matter), blanks and
// dots at the end of a path are dropped, and when no file has the exact name, one whose name
// differs only in letter case is taken (gauge authors write their paths on Windows, where case does
// not matter).
#pragma once

#include <string>

namespace standin {

enum class BareName {
    CurrentDirectory, // CreateFileA, mmioOpenA: a bare name is relative to the current directory
    WindowsDirectory, // profile functions: a bare name is looked up in the Windows directory
};

// What a lookup found. Windows tells these apart too ("file not found" against "path not found" or
// "invalid name"), and the profile functions answer differently for them.
enum class PathLookup {
    Found,  // the path names an existing file or directory
    NoFile, // the folder exists but holds no such name
    NoPath, // no file can have this path: a missing folder, an empty or invalid name, a trailing separator
};

// Finds the existing file or directory that a Windows-style path names.
PathLookup LookUpWindowsPath(const char* path, BareName bare, std::string& resolved);

// Finds the existing file that a Windows-style path names. False when there is none.
bool ResolveWindowsPath(const char* path, BareName bare, std::string& resolved);

// Opens that file for reading: a POSIX descriptor, or -1 when there is no such file.
int OpenWindowsFile(const char* path, BareName bare);

} // namespace standin
