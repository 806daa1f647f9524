// The module's exported records and its entry points, as the host sees them.
#pragma once

#include "host/gauge_abi.h"

extern "C" GAUGESLINKAGE Linkage;
extern "C" GAUGESIMPORT ImportTable;
extern GAUGEHDR soundGaugeHeader;

void FSAPI ModuleInit();
void FSAPI ModuleDeinit();
void FSAPI SoundGaugeCallback(PGAUGEHDR gauge, SINT32 serviceId, std::uintptr_t extraData);
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
