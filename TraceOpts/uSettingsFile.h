#pragma once

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

// The debug options in "Settings.ini" beside the executable, section TRACEOPTS_SETTINGS,
// which the common library reads too. Every call reads or writes the file at once.
namespace TraceSettings {

// The set of traced event kinds: bit n for kind n (0 Prepare ... 10 Params).
using TraceSet = quint16;

// Paging of the monitor's result grid.
struct GridSettings
{
    int StepRule = 0;          // TpLst: 0 the visible rows, 1 a fixed block
    int RecCntFix = 25;        // size of the fixed block
    bool UsedDefRecCntFix = true; // the fixed block is the built-in 200
    int TmOutALst = 0;         // pause between repeated steps, milliseconds
};

constexpr int DefaultFixedBlock = 200;
constexpr int TraceKindCount = 11;

QString FileName();
// Creates the file with CAN written as False when it is missing (the library's start).
// Throws std::runtime_error when it cannot be created.
void EnsureFile();

bool GetCan();
bool IsTraceEnable();  // ENABLE, effective only with CAN
bool IsBeforeReport(); // BfrRep, effective only with CAN
void SetTraceEnable(bool value);
void SetBeforeReport(bool value);

// The shortcut that opens the options; an empty sequence when the text does not parse.
QKeySequence GetTraceShortCut();

// Entries that are no numbers or above 15 are skipped.
TraceSet ReadTraceFlags();
// Kinds 0 to 10 in ascending order, separated by commas.
void WriteTraceFlags(TraceSet set);
TraceSet ParseTraceFlags(const QString &text);
QString TraceFlagsText(TraceSet set);
QString TraceKindName(int kind);

GridSettings ReadGridSettings();
void WriteGridSettings(const GridSettings &settings);
// The fixed block: the built-in 200 or RecCntFix.
int FixedBlock(const GridSettings &settings);

// The monitor window's bounds; false when Rect is missing or not four numbers.
bool ReadWindowRect(QRect &rect);
void WriteWindowRect(const QRect &rect);

} // namespace TraceSettings
