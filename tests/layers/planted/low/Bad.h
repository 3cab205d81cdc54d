#pragma once
// A low layer reaching up: the check must refuse this.
#include "high/Top.h"
