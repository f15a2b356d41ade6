#include "palettetest.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Palette order of the package; it has no pictures of its own.
    PaletteTest palette(QStringLiteral("SheenControlsDesigner.so"), QStringLiteral("SheenControls"),
                        {
                            {"TPlusGroupBox", "PlusGroupBox.h", false, true},
                            {"TPlusPanel", "PlusPanel.h", false, true},
                            {"TPlusButton", "PlusButton.h"},
                            {"TPlusCheckBox", "PlusCheckBox.h"},
                            {"TPlusRadioButton", "PlusRadioButton.h"},
                            {"TPlusDateTimePicker", "PlusDateTimePicker.h"},
                            {"TPlusComboBox", "PlusComboBox.h"},
                            {"TPlusMaskEdit", "PlusMaskEdit.h"},
                        });
    return QTest::qExec(&palette, argc, argv);
}
