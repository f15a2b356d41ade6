#pragma once

// What the version lists show of a file: its name, size and times and the description,
// version and product of its version block, as "Key=value" lines.

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TFileVersion
{
public:
    // Reads the file at once; a failure is shown and the lines read so far stay.
    explicit TFileVersion(const QString &Path);

    int Count() const { return int(Data.size()); }
    // The value of Key's line, empty when there is none.
    QString Value(const QString &Key) const;

    QStringList Data;
    quint32 Size = 0;
    QDateTime Created;
    QDateTime Changed;
    QString Path;
    // 3 an ordinary build, 1 a special build, 2 a private build, 0 no version block.
    quint8 BuildFlag = 0;

private:
    void FormVersionData();
    void ReadVersionBlock();
};

struct TFileVersionColumn
{
    const char *Caption;
    const char *Key;
    int Width;
    int ExportWidth;
};

class TFileVersionMgr
{
public:
    static constexpr int ColumnCount = 7;
    static const TFileVersionColumn Columns[ColumnCount];

    void Load();
    int Count() const { return int(Items.size()); }

    QStringList Files;
    std::vector<std::unique_ptr<TFileVersion>> Items;
};
