#include "uRegisterAllComps.h"


#include "PlusButton.h"
#include "PlusCheckBox.h"
#include "PlusComboBox.h"
#include "PlusDateTimePicker.h"
#include "PlusGroupBox.h"
#include "PlusMaskEdit.h"
#include "PlusPanel.h"
#include "PlusRadioButton.h"

namespace {

// The package has no pictures of its own: Designer shows its default one.
QList<PaletteEntry> sheenEntries()
{
    return {
        paletteEntry<TPlusGroupBox>({.includeFile = QStringLiteral("PlusGroupBox.h"),
                                     .toolTip = QStringLiteral("Flat group box"),
                                     .size = {185, 105},
                                     .container = true}),
        paletteEntry<TPlusPanel>({.includeFile = QStringLiteral("PlusPanel.h"),
                                  .toolTip = QStringLiteral("Flat panel"),
                                  .size = {185, 41},
                                  .container = true}),
        paletteEntry<TPlusButton>({.includeFile = QStringLiteral("PlusButton.h"),
                                   .toolTip = QStringLiteral("Flat button"),
                                   .size = {75, 25}}),
        paletteEntry<TPlusCheckBox>({.includeFile = QStringLiteral("PlusCheckBox.h"),
                                     .toolTip = QStringLiteral("Flat check box"),
                                     .size = {97, 17}}),
        paletteEntry<TPlusRadioButton>({.includeFile = QStringLiteral("PlusRadioButton.h"),
                                        .toolTip = QStringLiteral("Flat radio button"),
                                        .size = {113, 17}}),
        paletteEntry<TPlusDateTimePicker>({.includeFile = QStringLiteral("PlusDateTimePicker.h"),
                                           .toolTip = QStringLiteral("Flat date and time picker"),
                                           .size = {186, 21}}),
        paletteEntry<TPlusComboBox>({.includeFile = QStringLiteral("PlusComboBox.h"),
                                     .toolTip = QStringLiteral("Flat combo box"),
                                     .size = {145, 21}}),
        paletteEntry<TPlusMaskEdit>({.includeFile = QStringLiteral("PlusMaskEdit.h"),
                                     .toolTip = QStringLiteral("Flat edit with input modes"),
                                     .size = {121, 21}}),
    };
}

} // namespace

SheenControlsCollection::SheenControlsCollection(QObject *parent)
    : TPaletteCollection(sheenEntries(), QStringLiteral("SheenControls"), parent)
{
}
