#include "uZavReg.h"

#include "frmqsearchsite.h"
#include "qsearchsite.h"
#include "trayiconsite.h"
#include "zavsourcesreferencesite.h"

#include "EditPanel.h"
#include "EditPanelEx.h"
#include "REdit.h"
#include "ReportSettings.h"
#include "uDateTimeSelector.h"
#include "uEnvOptions.h"
#include "uNumberEdit.h"
#include "uScrollDateTime.h"

namespace {

constexpr QSize siteSize{28, 28};

QList<PaletteEntry> zavEntries()
{
    // Every class has its package picture but the date-time selector and the sources reference.
    return {
        paletteEntry<TNumberEdit>({.includeFile = QStringLiteral("uNumberEdit.h"),
                                   .toolTip = QStringLiteral("Number edit with a calculator button"),
                                   .size = {121, 21},
                                   .picture = true}),
        paletteEntry<TEditPanel>({.includeFile = QStringLiteral("EditPanel.h"),
                                  .toolTip = QStringLiteral("Value picked with a button"),
                                  .size = {121, 23},
                                  .picture = true}),
        paletteEntry<TEditFolder>({.includeFile = QStringLiteral("EditPanel.h"),
                                   .toolTip = QStringLiteral("Folder picked with a button"),
                                   .size = {121, 23},
                                   .picture = true}),
        paletteEntry<TEditPanelEx>({.includeFile = QStringLiteral("EditPanelEx.h"),
                                    .toolTip = QStringLiteral("Captioned edit panel with buttons"),
                                    .size = {185, 44},
                                    .picture = true}),
        paletteEntry<TEnvOptions>({.includeFile = QStringLiteral("uEnvOptions.h"),
                                   .toolTip = QStringLiteral("Saved configurations"),
                                   .size = {240, 25},
                                   .picture = true}),
        paletteEntry<TReportSettings>({.includeFile = QStringLiteral("ReportSettings.h"),
                                       .toolTip = QStringLiteral("Report output settings"),
                                       .size = {320, 168},
                                       .picture = true}),
        paletteEntry<TTrayIconSite>({.includeFile = QStringLiteral("trayiconsite.h"),
                                     .toolTip = QStringLiteral("TTrayIcon: notification area icon (not shown at run time)"),
                                     .size = siteSize,
                                     .picture = true}),
        paletteEntry<TDateTimeSelector>({.includeFile = QStringLiteral("uDateTimeSelector.h"),
                                         .toolTip = QStringLiteral("Date and time selector"),
                                         .size = {186, 21}}),
        paletteEntry<TZavEdit>({.includeFile = QStringLiteral("REdit.h"),
                                .toolTip = QStringLiteral("Edit with input modes"),
                                .size = {121, 21},
                                .picture = true}),
        paletteEntry<TQSearchSite>({.includeFile = QStringLiteral("qsearchsite.h"),
                                    .toolTip = QStringLiteral("TQSearch: quick search (not shown at run time)"),
                                    .size = siteSize,
                                    .picture = true}),
        paletteEntry<TFrmQSearchSite>({.includeFile = QStringLiteral("frmqsearchsite.h"),
                                       .toolTip = QStringLiteral("TFrmQSearch: quick search of a form (not shown at run time)"),
                                       .size = siteSize,
                                       .picture = true}),
        paletteEntry<TScrollDateTime>({.includeFile = QStringLiteral("uScrollDateTime.h"),
                                       .toolTip = QStringLiteral("Date and time scroller"),
                                       .size = {280, 45},
                                       .picture = true}),
        paletteEntry<TZavSourcesReferenceSite>(
            {.includeFile = QStringLiteral("zavsourcesreferencesite.h"),
             .toolTip = QStringLiteral("TZavSourcesReference: text sources reference (not shown at run time)"),
             .size = siteSize}),
    };
}

} // namespace

ZavComponentsCollection::ZavComponentsCollection(QObject *parent)
    : TPaletteCollection(zavEntries(), QStringLiteral("ZavComponents"), parent)
{
}
