#pragma once
// A picture on a window. A terminal that shows colours draws it with half-block characters
// (two pixels a cell); otherwise, and headless, a frame with the file name stands in for it.
#include "platform/ui/control.h"
#include "platform/ui/picture.h"

#include <string>

class tImage : public tControl {
public:
    tImage(tControl* parent, std::string name);

    tPicture Picture;
    std::string FileName;  // of the last picture loaded, for the placeholder
    bool Stretch = false;  // the picture fills the control
    bool AutoSize = false; // the control takes the picture's size on loading
    void LoadFromFile(const std::string& hostPath);  // throws tIoError or tPictureError
    void Clear();

protected:
    void Paint(tScreen& screen) override;
};
