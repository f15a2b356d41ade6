#pragma once

// Version records of the products installed beside the host: one small binary file per
// product in the program folder's "Data", named *.ver, 80 or 64 bytes long.

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <stdexcept>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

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
    // The about box's build: its own text for a record of the wrong size when
    // OwnMessages, else the translated source text, after the quoted path.
    TVerItem(const QString &FileName, bool OwnMessages, const QString &OwnNotVersionText);

    bool OwnMessages = false;
    QString Name;
    int Version[4] = {0, 0, 0, 0};
    QString VersionText;
    double Date = 0.0;
    QString DateText;
    // Where a product is updated from; no record carries them, so they stay empty.
    QString UpdateLink;
    QString LocalUpdateFolder;

private:
    void read(const QString &FileName, const std::function<QString()> &sizeError);
};

class TVerList
{
public:
    // Reads every record of <program folder>/Data, the last found first.
    TVerList();
    // The same for another folder (tests and tools).
    explicit TVerList(const QString &DataFolder);
    // The about box's build: the records of <program folder>/Data with their titles in
    // the language LangId, from the first .ini file of the program folder whose
    // [TITLE] LangId is that language. Throws EVerListError for a bad record.
    TVerList(bool OwnMessages, int LangId, const QString &OwnNotVersionText);
    ~TVerList();
    TVerList(const TVerList &) = delete;
    TVerList &operator=(const TVerList &) = delete;

    bool OwnMessages = false;
    int LangId = 0;
    QString TitleFile;
    QString DataFolder;
    QString ProgramFolder;

    // The title of a product in the list's language: [ABOUTBOX] of the title file,
    // else the name itself.
    QString GetTitle(const QString &Name) const;
    // One row per record (title, version, date); the first row gets the focus without
    // being selected. When a row changes, the two controls (each optional) show its
    // update link and local update folder.
    void FillListView(QTreeWidget *ListView, QLabel *LinkLabel, QLineEdit *FolderEdit);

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
    void FindTitleFile();
    void ListView1SelectItem(QTreeWidgetItem *item);

    QLabel *m_linkLabel = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QString m_ownNotVersionText;
    bool m_aboutBuild = false;
    QMetaObject::Connection m_selectConnection;
    std::vector<std::unique_ptr<TVerItem>> m_items;
};
