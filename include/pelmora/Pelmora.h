// Everything a host needs of the module: its exported classes and the framework types they use.
#pragma once

#include "platform/Afx.h"
#include "symbols/Figure.h"
#include "voltage/VoltDoc.h"
#include "voltage/Voltage.h"
