// The user's language, as the settings of the process name it.
#pragma once

#include "host/host.h"

HostLanguage PosixLanguage();
