#include "diag/log.h"

FILE* logFile = nullptr;
