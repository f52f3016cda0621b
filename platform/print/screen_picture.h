#pragma once
// The picture of character cells: each cell 8 x 18 pixels in its colours, its character drawn in
// the monospace face. Windows are photographed and printed this way.
#include "platform/ui/picture.h"
#include "platform/ui/screen.h"

tPicture PaintScreenPicture(const tScreen& screen);
