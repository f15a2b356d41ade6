/*
 * Reads and writes the debug options key by key, creating an ini object for each operation and
 * keeping no value here between calls. The readers repair what they find: numbers are masked or
 * capped, unusable list entries are dropped, and a malformed shortcut or rectangle counts as
 * absent. CAN gates the two flags that depend on it when they are read, not when they are written.
 */
#include "uSettingsFile.h"

#include "inifile.h"
#include "systemfolders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <array>
#include <stdexcept>

namespace {

const QString Section = QStringLiteral("TRACEOPTS_SETTINGS");

rtl::IniFile settings()
{
    return rtl::IniFile(TraceSettings::FileName());
}

bool readBool(const QString &key, bool defaultValue)
{
    return settings().readBool(Section, key, defaultValue);
}

constexpr std::array<const char *, TraceSettings::TraceKindCount> KindNames = {
    "Prepare", "Execute", "Fetch", "Error", "Stmt", "Connect", "Transact", "Blob", "Service", "Misc", "Params"};

} // namespace

namespace TraceSettings {

QString FileName()
{
    return QDir(win::programFolder()).filePath(QStringLiteral("Settings.ini"));
}

void EnsureFile()
{
    // An existing file is left as it is, even one without a CAN entry; GetCan then falls back to
    // false.
    if (QFile::exists(FileName()))
        return;
    QFile file(FileName());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("TraceOpts: cannot create \"%1\": %2")
                                     .arg(FileName(), file.errorString()).toStdString());
    // Closed first, because writeBool reaches the same path through an ini object of its own.
    file.close();
    settings().writeBool(Section, QStringLiteral("CAN"), false);
}

bool GetCan() { return readBool(QStringLiteral("CAN"), false); }
// With CAN false a stored ENABLE stays in the file but reads as false, and it counts again once
// CAN is true.
bool IsTraceEnable() { return GetCan() && readBool(QStringLiteral("ENABLE"), false); }
bool IsBeforeReport() { return GetCan() && readBool(QStringLiteral("BfrRep"), false); }
void SetTraceEnable(bool value) { settings().writeBool(Section, QStringLiteral("ENABLE"), value); }
void SetBeforeReport(bool value) { settings().writeBool(Section, QStringLiteral("BfrRep"), value); }

QKeySequence GetTraceShortCut()
{
    const QString text = settings().readString(Section, QStringLiteral("ShortCut"), QStringLiteral("Ctrl+Alt+D"));
    // A text of several chords, such as "Ctrl+K, Ctrl+D", is refused too: the count must be 1,
    // since the hook compares a single chord.
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // A text with parts Qt does not know gives an unknown key: no shortcut then.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return {};
    return sequence;
}

TraceSet ParseTraceFlags(const QString &text)
{
    TraceSet set = 0;
    for (const QString &entry : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int kind = entry.trimmed().toInt(&ok);
        // Bits 0 to 15 are what the 16-bit set can hold. "1, 3,x,20" gives 0x000A: x is no number,
        // 20 is out of range, and bits 1 and 3 remain. A repeated kind sets the same bit again.
        if (ok && kind >= 0 && kind <= 15)
            set |= TraceSet(1u << kind);
    }
    return set;
}

QString TraceFlagsText(TraceSet set)
{
    QStringList kinds;
    // The loop ends at kind 10, so higher bits that ParseTraceFlags accepts are not written back:
    // "2,12" sets two bits but comes out as "2".
    for (int kind = 0; kind < TraceKindCount; ++kind)
        if (set & (1u << kind))
            kinds.append(QString::number(kind));
    return kinds.join(u',');
}

TraceSet ReadTraceFlags()
{
    return ParseTraceFlags(settings().readString(Section, QStringLiteral("TraceFlg"), QString()));
}

void WriteTraceFlags(TraceSet set)
{
    settings().writeString(Section, QStringLiteral("TraceFlg"), TraceFlagsText(set));
}

QString TraceKindName(int kind)
{
    // The range check protects the array access; kinds 11 to 15 can be in a set but have no name.
    return kind >= 0 && kind < TraceKindCount ? QString::fromLatin1(KindNames[size_t(kind)]) : QString();
}

GridSettings ReadGridSettings()
{
    const rtl::IniFile ini = rtl::IniFile(FileName());
    GridSettings g;
    const int rule = ini.readInteger(Section, QStringLiteral("TpLst"), 0) & 0xFF;
    // The mask is applied before the comparison, so 257 (0x101) counts as 1; values other than 1
    // mean the visible rows.
    g.StepRule = rule == 1 ? 1 : 0;
    const int fixed = ini.readInteger(Section, QStringLiteral("RecCntFix"), 25) & 0xFFFF;
    // The mask turns negative numbers into large ones before the cap: -1 becomes 65535 and then
    // 10000. Zero passes unchanged.
    g.RecCntFix = qMin(fixed, 10000);
    g.UsedDefRecCntFix = ini.readBool(Section, QStringLiteral("UsedDefRecCntFix"), true);
    g.TmOutALst = ini.readInteger(Section, QStringLiteral("TmOutALst"), 0) & 0xFFFF;
    return g;
}

void WriteGridSettings(const GridSettings &g)
{
    rtl::IniFile ini(FileName());
    ini.writeInteger(Section, QStringLiteral("TpLst"), g.StepRule);
    ini.writeInteger(Section, QStringLiteral("RecCntFix"), g.RecCntFix);
    ini.writeBool(Section, QStringLiteral("UsedDefRecCntFix"), g.UsedDefRecCntFix);
    ini.writeInteger(Section, QStringLiteral("TmOutALst"), g.TmOutALst);
}

int FixedBlock(const GridSettings &g)
{
    return g.UsedDefRecCntFix ? DefaultFixedBlock : g.RecCntFix;
}

bool ReadWindowRect(QRect &rect)
{
    const QStringList parts = settings().readString(Section, QStringLiteral("Rect"), QString()).split(u',');
    if (parts.size() != 4)
        return false;
    // The numbers are gathered here first, so that rect keeps the caller's value whenever the
    // result is false.
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    // Stored as Left, Top, Height, Width.
    rect = QRect(values[0], values[1], values[3], values[2]);
    return true;
}

void WriteWindowRect(const QRect &rect)
{
    // Height goes before width, in the order ReadWindowRect expects: a window at 10,20 that is 800
    // wide and 600 high is stored as "10,20,600,800".
    settings().writeString(Section, QStringLiteral("Rect"),
                           QStringLiteral("%1,%2,%3,%4").arg(rect.left()).arg(rect.top()).arg(rect.height()).arg(rect.width()));
}

} // namespace TraceSettings
