// The README's scripted example, as the README gives it, on the bundled voltage table.
#include "Support.h"

#include <pelmora/Pelmora.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ReadmeExampleTest, ScriptedMissingVoltageRunsOnTheBundledTable) {
    // The README runs from the repository's top directory.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(PELMORA_SOURCE_DIR);
    COLORREF cr = 0;
    {
        // From the README, unchanged:
        // clang-format off
        CVoltDoc doc;
        doc.OnOpenDocument("examples/Pelmora.Fig");
        pelmora::ScriptedBackend ui;                    // installed until it goes out of scope
        ui.AnswerMessageBox(IDYES)                      // "电压等级 (13.8kV) 不存在，您想输入它吗？"
          .RunDialog(281, [&](CDialog& dlg) {           // the voltage colour dialog
              pelmora::DialogDriver drv(dlg);
              ui.RunDialog(282, [](CDialog& prop) {     // the range dialog, opened by Add
                  pelmora::DialogDriver d(prop);
                  d.Type(1000, "15");                   // upper limit
                  d.Type(1001, "11");                   // lower limit
                  d.PickComboItem(1033, "2");           // width
                  d.ChooseColor(1031, RGB(0, 128, 255));
                  d.PressEnter();
              });
              drv.Click(1003);                          // Add
              drv.Click(IDOK);                          // Close
          });
        cr = doc.GetVoltageColor(13.8f);                // the new range's colour
        // clang-format on
        // End of the README's code.
        EXPECT_EQ(ui.PendingSteps(), 0);
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(doc.m_voltages.GetSize(), 9);
        EXPECT_EQ(doc.GetVoltageWidth(13.8f), 2);
        EXPECT_TRUE(doc.IsModified()); // the example never saves: the bundled file stays
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(cr, RGB(0, 128, 255));
}

} // namespace
