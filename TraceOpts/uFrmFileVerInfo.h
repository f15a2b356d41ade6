#pragma once

#include <QtWidgets/QDialog>

class QLineEdit;

// The library's file and versions, read once when the library is loaded.
struct TFileVerInfo
{
    QString FilePath;
    QString FileVersion;
    QString ProductVersion;

    static const TFileVerInfo &Own();
};

// The version window of the debug-options library.
class TFrmFileVerInfo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmFileVerInfo(QWidget *parent = nullptr);

    QLineEdit *edPath = nullptr;
    QLineEdit *edFileVersion = nullptr;
    QLineEdit *edProductVersion = nullptr;
};

void ShowFileVerInfo(QWidget *parent = nullptr);
