// The Qt 6 backend of a host (library PelmoraQt): a device target that draws on any QPainter
// with the original pixel geometry or smooth, and whole pictures as images, PNG, SVG or PDF.
#pragma once

#include "Pelmora.h"
#include "platform/qt/PictureWriter.h"
#include "platform/qt/QtPainterTarget.h"
