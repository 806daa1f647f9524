// Stand-in controls for file lookup, for tests and tools.
#pragma once

// Sets the folder that plays the Windows directory, where the profile functions look up a bare
// file name. Null: back to the environment variable SOUNDGAUGE_WINDOWS_DIR, or none.
void StandInSetWindowsDirectory(const char* directory);

// Handles from CreateFileA not yet closed.
int StandInOpenFileHandles();
