#include "uShowVer.h"

#include "columnfit.h"
#include "dialogs.h"
#include "systemfolders.h"
#include "textcodec.h"
#include "uHostGlyphs.h"
#include "uHostHelp.h"
#include "uHostPlacement.h"
#include "uHostTexts.h"
#include "uPultronCfg.h"
#include "uPultronFunctions.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace {

constexpr int BuildFlagRole = Qt::UserRole;
// Maximized, the window ends this far above the bottom of the screen.
constexpr int MaximizedGap = 5;

// printf's "%-W.Ps": at most P characters, padded with blanks to W.
QString leftField(const QString &text, int width, int precision)
{
    return text.left(precision).leftJustified(width, u' ');
}

// A caption may hold folders, quotes and colons; the export's file name must not.
QString safeFileName(const QString &caption)
{
    QString name = caption;
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, u'_');
    return name.trimmed().isEmpty() ? QStringLiteral("export") : name.trimmed();
}

// The window has no caption bar of its own: its title label moves it.
class TTitleDrag : public QObject
{
public:
    TTitleDrag(QWidget *title, QWidget *window)
        : QObject(title)
        , m_window(window)
    {
        title->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || m_window->isMaximized())
                return false;
            m_grip = mouse->globalPosition().toPoint() - m_window->pos();
            m_dragging = true;
            return true;
        }
        case QEvent::MouseMove:
            if (!m_dragging)
                return false;
            m_window->move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_grip);
            return true;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            return false;
        default:
            return false;
        }
    }

private:
    QWidget *m_window;
    QPoint m_grip;
    bool m_dragging = false;
};

} // namespace

TShowVer::TShowVer(const QString &Caption, const QString &Title, const QStringList &Files, bool AllowUpload, QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ShowVer"));
    setWindowTitle(Caption);
    stxtTitle = new QLabel(Title, this);
    stxtTitle->setObjectName(QStringLiteral("stxtTitle"));
    stxtTitle->setAutoFillBackground(true);
    stxtTitle->setBackgroundRole(QPalette::Highlight);
    stxtTitle->setForegroundRole(QPalette::HighlightedText);
    new TTitleDrag(stxtTitle, this);
    Button1 = new QPushButton(QStringLiteral("X"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    stxtTitle->setAlignment(Qt::AlignCenter);
    QFont bold = stxtTitle->font();
    bold.setBold(true);
    stxtTitle->setFont(bold);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->horizontalHeader()->setVisible(false);
    Grid->verticalHeader()->setVisible(false);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btClose = new QPushButton(TranslateHostText(QStringLiteral("Закрыть")), this);
    btClose->setDefault(true);
    SetHostGlyph(btClose, hgClose);
    actExportToFile = new QAction(TranslateHostText(QStringLiteral("Экспорт в текстовый файл")), this);
    actExportToFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    addAction(actExportToFile);
    acUploadList = new QAction(TranslateMarkedText(QStringLiteral("Выгрузить")), this);
    if (AllowUpload) {
        Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        Grid->addAction(acUploadList);
    }
    auto guard = [this](void (TShowVer::*run)()) {
        return [this, run] { RunShowingErrors([this, run] { (this->*run)(); }); };
    };
    connect(actExportToFile, &QAction::triggered, this, guard(&TShowVer::ExportToFile));
    connect(acUploadList, &QAction::triggered, this, guard(&TShowVer::UploadList));
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *caption = new QHBoxLayout;
    caption->addWidget(stxtTitle, 1);
    caption->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(caption);
    layout->addWidget(Grid);
    layout->addWidget(btClose, 0, Qt::AlignRight);
    Manager.Files = Files;
    SetFormHelp(this);
    KeepBelowMainForm(this, MaximizedGap, "TShowVer.OnWM_GETMINMAXINFO: Application.MainForm = null");
}

void TShowVer::Fill()
{
    Manager.Load();
    Grid->setColumnCount(TFileVersionMgr::ColumnCount);
    Grid->setRowCount(qMax(2, Manager.Count() + 1));
    for (int c = 0; c < TFileVersionMgr::ColumnCount; ++c) {
        const TFileVersionColumn &column = TFileVersionMgr::Columns[c];
        Grid->setItem(0, c, new QTableWidgetItem(TranslateMarkedText(QString::fromUtf8(column.Caption))));
        Grid->setColumnWidth(c, column.Width);
    }
    for (int i = 0; i < Manager.Count(); ++i) {
        const TFileVersion &file = *Manager.Items[size_t(i)];
        for (int c = 0; c < file.Count() && c < TFileVersionMgr::ColumnCount; ++c) {
            auto *cell = new QTableWidgetItem(file.Value(QString::fromLatin1(TFileVersionMgr::Columns[c].Key)));
            cell->setData(BuildFlagRole, file.BuildFlag);
            cell->setForeground(file.BuildFlag == 1 ? Qt::blue : Qt::black);
            Grid->setItem(i + 1, c, cell);
        }
    }
    // The titles (the first row) and the files' values whole, the window as wide as that.
    const int width = win::fitColumns(Grid);
    resize(width + 15 + 45, height());
}

QString TShowVer::Cell(int Row, int Column) const
{
    const QTableWidgetItem *item = Grid->item(Row, Column);
    return item ? item->text() : QString();
}

QStringList TShowVer::ExportLines() const
{
    QStringList lines;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        QString line;
        for (int c = 0; c < Grid->columnCount(); ++c) {
            const int w = TFileVersionMgr::Columns[c].ExportWidth;
            QString cell = Cell(row, c);
            if (cell.size() > w)
                cell = cell.left(w - 1);
            line += cell.leftJustified(w, u' ');
        }
        lines.append(line);
        if (row == 0)
            lines.append(QString(line.size(), u'*'));
    }
    return lines;
}

QStringList TShowVer::UploadLines() const
{
    static const int widths[][2] = {{30, 28}, {10, 10}, {30, 29}, {50, 45}, {11, 19}, {17, 15}, {17, 15}};
    QStringList lines;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < TFileVersionMgr::ColumnCount; ++c)
            cells.append(leftField(Cell(row, c), widths[c][0], widths[c][1]));
        lines.append(cells.join(u' '));
    }
    return lines;
}

void TShowVer::SaveLines(const QString &FileName, const QStringList &Lines) const
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("TShowVer: \"%1\": %2").arg(FileName, file.errorString()).toStdString());
    for (const QString &line : Lines)
        file.write(rtl::toCp1251(line) + "\r\n");
    if (!file.flush())
        throw std::runtime_error(QStringLiteral("TShowVer: \"%1\": %2").arg(FileName, file.errorString()).toStdString());
}

void TShowVer::ExportToFile()
{
    const QString name = safeFileName(windowTitle()) + QStringLiteral(".txt");
    SaveLines(QDir::current().filePath(name), ExportLines());
    MsgBox(u'"' + name + u'"', TranslateHostText(QStringLiteral("Извещение")), win::MessageBoxFlag::Ok);
}

void TShowVer::UploadList()
{
    const QString name = QDir(win::programFolder()).filePath(QStringLiteral("ListOfLib.txt"));
    SaveLines(name, UploadLines());
    MsgBox(TranslateMarkedText(QStringLiteral("Список библиотек успешно выгружен в файл %s")).replace(QStringLiteral("%s"), name),
           TranslateMarkedText(GetAppTitle()), win::MessageBoxFlag::IconInformation);
}

void ShowVersionList(const QString &Caption, const QString &Title, const QStringList &Files, bool AllowUpload)
{
    TShowVer window(Caption, Title, Files, AllowUpload);
    window.Fill();
    win::Dialogs::instance().exec(&window);
}
