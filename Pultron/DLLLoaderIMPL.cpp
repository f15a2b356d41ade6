#include "DLLLoaderIMPL.h"

#include "dialogs.h"
#include "IProgress_001.h"
#include "moduleloader.h"
#include "systemfolders.h"
#include "uCheckActions.h"
#include "uHostBeep.h"
#include "uHostGlyphs.h"
#include "uHostHelp.h"
#include "uHostPlacement.h"
#include "uHostTexts.h"
#include "uPultronFunctions.h"
#include "uServiceExports.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <memory>
#include <stdexcept>

namespace {

QString fromUtf16(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// Files that are never probed: the class library's memory manager, the debug options
// and two design-time wizards, by their exact names.
bool isSkipped(const QString &name)
{
    static const QStringList skipped{QStringLiteral("borlndmm.dll"), QStringLiteral("TraceOpts.dll"),
                                     QStringLiteral("oramigwizard60.dll"), QStringLiteral("packagewizard60.dll")};
    return skipped.contains(name);
}

// The modules of the folder under the names the database keeps ("Name.dll").
QStringList moduleNames(const QString &folder)
{
    const QString suffix = QFileInfo(win::ModuleLoader::mapFileName(QStringLiteral("x.dll"))).suffix();
    QStringList names;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Name))
        names.append(QFileInfo(file).completeBaseName() + QStringLiteral(".dll"));
    return names;
}

std::unique_ptr<IProgress_001> openProgress(int count)
{
    using TGetIProgress = bool (*)(IProgress_001 **, const QString &, int);
    void *proc = nullptr;
    if (count <= 5 || !IsGridDialogsLoaded() || !GetGridDialogsProc(proc, "GetIProgress"))
        return nullptr;
    IProgress_001 *progress = nullptr;
    reinterpret_cast<TGetIProgress>(proc)(&progress, HostTexts::ServiceListLoading, count);
    return std::unique_ptr<IProgress_001>(progress);
}

// Unloads a probed module unless the host had it loaded already.
struct ProbeGuard
{
    win::ModuleLoader::Handle handle = 0;
    bool owned = false;
    ~ProbeGuard()
    {
        if (handle && owned)
            win::ModuleLoader::instance().unload(handle);
    }
};

} // namespace

TLoader::TLoader(TIsRegistered IsRegistered, QWidget *Parent)
    : QDialog(Parent)
    , m_isRegistered(std::move(IsRegistered))
{
    setObjectName(QStringLiteral("Loader"));
    setWindowTitle(HostText("Регистрация сервиса"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({HostText("Услуга"), HostText("Библиотека")});
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 200);
    btnOk = new QPushButton(HostText("Применить"), this);
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(HostText("Отменить"), this);
    const TCheckActions checks = CreateCheckActions(this, [this](TCheckOp op) {
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *entry = ListView1->topLevelItem(i);
            entry->setCheckState(0, ApplyCheckOp(op, entry->checkState(0) == Qt::Checked ? 1 : 0) == 1 ? Qt::Checked : Qt::Unchecked);
        }
    });
    acSellAll = checks.SelectAll;
    acDeSellAll = checks.Unselect;
    acInvSell = checks.Invert;
    SetHostGlyph(btnOk, hgOk);
    SetHostGlyph(btnCancel, hgCancel);
    KeepBelowMainForm(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CheckToolBar(this, checks));
    layout->addWidget(ListView1);
    layout->addLayout(OkCancelRow(btnOk, btnCancel));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TLoader::ScanFolder(const QString &Folder)
{
    m_icons.clear();
    const QStringList names = moduleNames(Folder);
    const std::unique_ptr<IProgress_001> progress = openProgress(int(names.size()));
    // A module that cannot be read, or Esc in the progress window, ends the scan
    // quietly; what was found so far is offered.
    try {
        for (const QString &name : names) {
            if (isSkipped(name))
                continue;
            if (progress)
                progress->SetProgressName(name);
            if (name.compare(QStringLiteral("GridDialogs.dll"), Qt::CaseInsensitive) != 0)
                ReadModule(name);
            if (progress && !progress->AdvanceProgress(name))
                break;
        }
    } catch (const std::exception &e) {
        qWarning("TLoader.ScanFolder: %s", e.what());
    }
    FillList();
    return !m_found.empty();
}

void TLoader::ReadModule(const QString &FileName)
{
    win::ModuleLoader &loader = win::ModuleLoader::instance();
    ProbeGuard guard;
    guard.handle = loader.handleOf(FileName);
    if (!guard.handle) {
        guard.handle = loader.load(FileName);
        guard.owned = true;
    }
    if (!guard.handle)
        throw std::runtime_error(QString(HostTexts::LibraryLoadFailed).replace(QStringLiteral("%s"), FileName).toStdString());
    auto list = reinterpret_cast<TGetServiceList>(loader.resolve(guard.handle, "GetServiceList"));
    if (!list || (!loader.resolve(guard.handle, "GetServiceAttribute2") && !loader.resolve(guard.handle, "GetServiceAttribute")))
        return;
    for (const char16_t *const *id = list(); id && *id; ++id) {
        if (m_isRegistered && m_isRegistered(fromUtf16(*id)))
            continue;
        std::unique_ptr<TBaseService> service;
        try {
            service = ReadService(reinterpret_cast<void *>(guard.handle), FileName, *id);
        } catch (const std::exception &e) {
            MsgBox(QString(TranslateHostText(QStringLiteral("Ошибка с сообщением: \"%s\""))).replace(QStringLiteral("%s"), QString::fromUtf8(e.what()).trimmed()),
                   FileName, win::MessageBoxFlag::IconError | win::MessageBoxFlag::TopMost | win::MessageBoxFlag::TaskModal);
            break;
        }
        m_found.push_back(std::move(service));
    }
    btnOk->setEnabled(!m_found.empty());
}

std::unique_ptr<TBaseService> TLoader::ReadService(void *Module, const QString &FileName, const char16_t *GUID)
{
    win::ModuleLoader &loader = win::ModuleLoader::instance();
    const auto handle = win::ModuleLoader::Handle(Module);
    auto service = std::make_unique<TBaseService>();
    TServiceAttribute2 attr;
    if (auto get2 = reinterpret_cast<TGetServiceAttribute2>(loader.resolve(handle, "GetServiceAttribute2")))
        get2(attr, GUID);
    else
        reinterpret_cast<TGetServiceAttribute>(loader.resolve(handle, "GetServiceAttribute"))(attr, GUID);
    service->SetTranslator(TranslateMarked);
    service->SetCaption(TranslateHostText(fromUtf16(attr.Name)));
    service->SourceName = fromUtf16(attr.Name);
    service->SetDescription(TranslateHostText(fromUtf16(attr.Hint)));
    service->DLLName = FileName;
    service->GUID = fromUtf16(GUID);
    service->SetTranslateCaption(attr.TranslateName);
    service->SetTranslateDescription(attr.TranslateHint);
    m_icons.append(attr.Icon ? *attr.Icon : QIcon());
    if (auto rights2 = reinterpret_cast<TGetAccessList2>(loader.resolve(handle, "GetAccessList2"))) {
        const TServiceAccess2 *r = rights2(GUID);
        if (!r)
            throw std::runtime_error(HostTexts::IncorrectService.toStdString());
        for (; r->ID > 0; ++r)
            service->AccessList.Add(std::make_unique<TAccessItem>(*r, TTranslator(TranslateInPlace)));
    } else if (auto rights = reinterpret_cast<TGetAccessList>(loader.resolve(handle, "GetAccessList"))) {
        const TServiceAccess *r = rights(GUID);
        if (!r)
            throw std::runtime_error(HostTexts::IncorrectService.toStdString());
        for (; r->ID > 0; ++r)
            service->AccessList.Add(std::make_unique<TAccessItem>(*r));
    }
    if (auto reports = reinterpret_cast<TGetReportList>(loader.resolve(handle, "GetReportList"))) {
        for (const TServiceReport *r = reports(GUID); r && r->RGuid; ++r)
            service->ReportList.emplace_back(*r);
    }
    return service;
}

void TLoader::FillList()
{
    ListView1->clear();
    for (size_t i = 0; i < m_found.size(); ++i) {
        const TBaseService &s = *m_found[i];
        auto *entry = new QTreeWidgetItem(ListView1, {TranslateHostText(s.Caption()), s.DLLName});
        entry->setCheckState(0, Qt::Checked);
        if (int(i) < m_icons.size())
            entry->setIcon(0, m_icons.at(int(i)));
    }
    btnOk->setEnabled(!m_found.empty());
}

QList<const TBaseService *> TLoader::Checked() const
{
    QList<const TBaseService *> checked;
    for (int i = 0; i < ListView1->topLevelItemCount() && i < int(m_found.size()); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked.append(m_found[size_t(i)].get());
    return checked;
}

void TLoader::done(int Result)
{
    if (Result == QDialog::Accepted && Checked().isEmpty()) {
        MsgBox(HostText("Сервис не выбран"), HostText("Извещение"), win::MessageBoxFlag::IconWarning);
        return;
    }
    QDialog::done(Result);
}

bool RegisterServices(TBaseServiceList &List, const TIsRegistered &IsRegistered)
{
    TLoader dialog(IsRegistered);
    if (!dialog.ScanFolder(win::programFolder())) {
        MsgBox(HostText("Новые сервисы не обнаружены"), HostText("Извещение"), win::MessageBoxFlag::IconInformation);
        return false;
    }
    if (win::Dialogs::instance().exec(&dialog) != QDialog::Accepted)
        return false;
    for (const TBaseService *s : dialog.Checked()) {
        auto copy = std::make_unique<TBaseService>();
        copy->Assign(*s);
        List.push_back(std::move(copy));
    }
    return true;
}

TSrvList::TSrvList(const TBaseServiceList *Services, QWidget *Parent)
    : QDialog(Parent)
{
    setObjectName(QStringLiteral("SrvList"));
    setWindowTitle(TranslateByKey(QStringLiteral("R_STATE_NOT_LOADED"), false, HostText("Не загружено")));
    ListView = new QTreeWidget(this);
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({HostText("Сервис"), HostText("Причина"), HostText("Библиотека"), QStringLiteral("GUID")});
    for (int c = 0; c < 4; ++c)
        ListView->setColumnWidth(c, std::array{225, 295, 120, 245}[size_t(c)]);
    btClose = new QPushButton(HostText("Закрыть"), this);
    SetHostGlyph(btClose, hgClose);
    SetFormHelp(this);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView);
    layout->addWidget(btClose, 0, Qt::AlignRight);
    if (!Services)
        throw std::logic_error("TSrvList.FormShow: SrvObjects = nil");
    for (const auto &s : *Services)
        new QTreeWidgetItem(ListView, {s->ShownCaption(), s->ShownDescription(), s->DLLName, s->GUID});
    // Wide enough for every column: the reason, the library and the GUID are what the
    // operator opened the list for.
    int columns = 0;
    for (int c = 0; c < ListView->columnCount(); ++c)
        columns += ListView->columnWidth(c);
    const QMargins margins = layout->contentsMargins();
    resize(columns + 2 * ListView->frameWidth() + ListView->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right(),
           sizeHint().height());
}

void ShowNotLoaded(const TBaseServiceList &Services)
{
    TSrvList list(&Services);
    HostBeep();
    HostBeep(TBeepKind::Warning);
    win::Dialogs::instance().exec(&list);
}
