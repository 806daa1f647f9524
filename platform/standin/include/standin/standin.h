// The stand-ins' own controls, for tests, benches and tools: never included by the module.
#pragma once

#include "standin/files.h"
