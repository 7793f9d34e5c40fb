// The Qt Widgets UI backend: real message boxes and dialogs. Link Pelmora::PelmoraQtWidgets and
// call pelmora::InstallQtUiBackend() once the host's QApplication exists.
#pragma once

#include "platform/qt/QtUiBackend.h"
