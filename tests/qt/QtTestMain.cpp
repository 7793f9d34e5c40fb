#include "platform/qt/PictureWriter.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Fonts need a GUI application; without a display it runs offscreen.
    if (!pelmora::EnsureGuiApplication())
        return 1;
    return RUN_ALL_TESTS();
}
