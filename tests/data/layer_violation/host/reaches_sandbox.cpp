// Deliberate crossing: only the Lua runtime may reach the sandbox.
#include "sandbox/script_reach.h"
