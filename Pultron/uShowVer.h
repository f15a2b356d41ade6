#pragma once

// A list of files with their versions in a grid, exported to a text file on request;
// the list of all libraries can also be written to "ListOfLib.txt".

#include "uFileVersion.h"

#include <QtWidgets/QDialog>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;

class TShowVer : public QDialog
{
    Q_OBJECT
public:
    TShowVer(const QString &Caption, const QString &Title, const QStringList &Files, bool AllowUpload,
             QWidget *Parent = nullptr);

    void Fill();
    // The rows as the text export writes them, header and star line included.
    QStringList ExportLines() const;
    void ExportToFile();
    QStringList UploadLines() const;
    void UploadList();

    QLabel *stxtTitle = nullptr;
    QTableWidget *Grid = nullptr;
    QPushButton *btClose = nullptr;
    // "X": closes the window, which has no caption bar of its own.
    QPushButton *Button1 = nullptr;
    QAction *actExportToFile = nullptr;
    QAction *acUploadList = nullptr;
    TFileVersionMgr Manager;

private:
    QString Cell(int Row, int Column) const;
    void SaveLines(const QString &FileName, const QStringList &Lines) const;
};

void ShowVersionList(const QString &Caption, const QString &Title, const QStringList &Files, bool AllowUpload);
