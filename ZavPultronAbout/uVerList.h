#pragma once

// Version records of the products installed beside the host: one small binary file per
// product in the program folder's "Data", named *.ver, 80 or 64 bytes long.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <stdexcept>

class EVerListError : public std::runtime_error
{
public:
    explicit EVerListError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class TVerItem
{
public:
    // Reads one record; throws EVerListError when the file is not a version record.
    explicit TVerItem(const QString &FileName);

    QString Name;
    int Version[4] = {0, 0, 0, 0};
    QString VersionText;
    double Date = 0.0;
    QString DateText;
};

class TVerList
{
public:
    // Reads every record of <program folder>/Data, the last found first.
    TVerList();
    // The same for another folder (tests and tools).
    explicit TVerList(const QString &DataFolder);

    int Count() const { return int(m_items.size()); }
    const TVerItem &Items(int Index) const { return *m_items.at(Index); }

    // Product names, each translated and followed by a line break.
    QString Names() const;
    // Version texts, each followed by a line break.
    QString Versions() const;
    // Date texts, each followed by a carriage return.
    QString Dates() const;

    // The record files in the order they are read.
    static QStringList ListFiles(const QString &DataFolder);

private:
    void read(const QString &DataFolder);
    std::vector<std::unique_ptr<TVerItem>> m_items;
};
