// For a host's own tests: the scripted UI backend, which answers the library's message boxes
// and drives its dialogs as a user would, and the recording device target, which lists every
// drawing call with the pen and brush in force.
#pragma once

#include "Pelmora.h"
#include "platform/headless/RecordingTarget.h"
#include "platform/headless/ScriptedBackend.h"
