// Stand-in controls for the multimedia file I/O, for tests and benches.
#pragma once

// Handles from mmioOpenA not yet closed: a reader that leaks its file shows here.
int StandInOpenMmioHandles();
