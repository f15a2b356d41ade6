/*
 * Finds the path and version strings of the module that contains this code and shows them in a
 * small read-only window. TFileVerInfo::Own gathers the data on its first call and keeps it; the
 * window's constructor copies it into its fields, and ShowFileVerInfo runs the window.
 */
#include "uFrmFileVerInfo.h"
#include "uTraceOptsTexts.h"

#include "dialogs.h"
#include "moduleloader.h"
#include "versioninfo.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

// Selects the string table in the version block; where a value is not found under it, Own leaves
// an empty string.
const QString VersionTable = QStringLiteral("041904E3");

QLineEdit *borderless(const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setReadOnly(true);
    edit->setFrame(false);
    return edit;
}

} // namespace

const TFileVerInfo &TFileVerInfo::Own()
{
    // The lambda runs once, on the first call; later calls return the same object.
    static const TFileVerInfo info = [] {
        TFileVerInfo v;
        // Looking up the address of its own function gives the library's file, not that of the
        // host program.
        v.FilePath = win::ModuleLoader::fileOfAddress(reinterpret_cast<const void *>(&TFileVerInfo::Own));
        const win::VersionInfo block = win::fileVersionInfo(v.FilePath);
        v.FileVersion = block.value(VersionTable, QStringLiteral("FileVersion")).value_or(QString());
        v.ProductVersion = block.value(VersionTable, QStringLiteral("ProductVersion")).value_or(QString());
        return v;
    }();
    return info;
}

TFrmFileVerInfo::TFrmFileVerInfo(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("TraceOpts.dll"));
    const TFileVerInfo &info = TFileVerInfo::Own();
    auto *layout = new QFormLayout(this);
    edPath = borderless(info.FilePath, this);
    edFileVersion = borderless(info.FileVersion, this);
    edProductVersion = borderless(info.ProductVersion, this);
    layout->addRow(TraceText(QStringLiteral("Размещение:")), edPath);
    layout->addRow(TraceText(QStringLiteral("Версия файла:")), edFileVersion);
    layout->addRow(TraceText(QStringLiteral("Версия продукта:")), edProductVersion);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addRow(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowFileVerInfo(QWidget *parent)
{
    TFrmFileVerInfo window(parent);
    win::Dialogs::instance().exec(&window);
}
