#include "uBaseService.h"

#include "dialogs.h"
#include "field.h"
#include "query.h"
#include "session.h"
#include "storedproc.h"
#include "uServiceExports.h"

#include <stdexcept>

namespace {

QString text(const char16_t *s)
{
    return s ? QString::fromUtf16(s) : QString();
}

void check(bool condition, const char *message)
{
    if (!condition)
        throw std::logic_error(message);
}

} // namespace

TAccessItem::TAccessItem(const TServiceAccess2 &Access, TTranslator Translator)
    : TAccessItem(static_cast<const TServiceAccess &>(Access))
{
    IsLang = Access.Translate;
    this->Translator = std::move(Translator);
}

TAccessItem::TAccessItem(const TServiceAccess &Access)
{
    check(Access.ID >= 1, "TAccessItem.Create: AccessItem.ID < 1");
    check(Access.GUID != nullptr, "TAccessItem.Create: AccessItem.GUID = nil");
    check(Access.Caption != nullptr, "TAccessItem.Create: AccessItem.Caption = nil");
    ID = Access.ID;
    GUID = text(Access.GUID);
    Caption = text(Access.Caption);
}

QString TAccessItem::ShownCaption() const
{
    QString shown = Caption;
    if (IsLang && Translator)
        Translator(shown);
    return shown;
}

TAccessList::TAccessList(TBaseService *Owner)
    : m_owner(Owner)
{
}

int TAccessList::Add(std::unique_ptr<TAccessItem> Item)
{
    if (Count() >= MaxItems) {
        win::Dialogs::instance().messageDlg(
            QStringLiteral("TAccessList.Add: AccessList is large (maximum size = %1)").arg(MaxItems),
            win::MessageDlgType::Error, {win::DialogAnswer::Ok});
        return -1;
    }
    m_items.push_back(std::move(Item));
    return Count() - 1;
}

void TAccessList::Assign(const TAccessList &Source)
{
    Clear();
    for (const auto &item : Source.m_items)
        Add(std::make_unique<TAccessItem>(*item));
}

QString TAccessList::GetMode() const
{
    if (m_items.empty())
        return m_mode;
    QString mode = QStringLiteral("1");
    for (const auto &item : m_items)
        mode += item->Granted ? u'1' : u'0';
    return mode;
}

void TAccessList::SetMode(const QString &Text)
{
    for (int i = 0; i < Count(); ++i)
        m_items[size_t(i)]->Granted = i + 1 < Text.size() && Text.at(i + 1) == u'1';
    m_mode = Text;
}

void TAccessList::FetchIsNeed(db::Session *Session)
{
    check(Session != nullptr, "TAccessList.FetchIsNeed: AccessProc = nil");
    if (ID_CFG <= 0)
        throw std::logic_error(QStringLiteral("TAccessList.FetchIsNeed: ID_CFG = %1").arg(ID_CFG).toStdString());
    if (!m_items.empty())
        return;
    db::StoredProc proc(Session);
    proc.setStoredProcName(QStringLiteral("MENUPACK.GET_MENU_ITEM_RIGHT"));
    proc.prepare();
    proc.setParamValue(QStringLiteral("PID_CFG"), ID_CFG);
    proc.open();
    const bool hasSource = proc.findField(QStringLiteral("SOURCE_NAME"));
    const bool hasLang = proc.findField(QStringLiteral("ISLANG"));
    int counter = 1;
    const QString guid = m_owner ? m_owner->GUID : QString();
    for (proc.first(); !proc.isEof(); proc.next(), ++counter) {
        const QString caption = TranslateHostText(proc.value(hasSource ? QStringLiteral("SOURCE_NAME") : QStringLiteral("NAME")).toString());
        TServiceAccess access;
        access.ID = counter;
        access.GUID = reinterpret_cast<const char16_t *>(guid.utf16());
        access.Caption = reinterpret_cast<const char16_t *>(caption.utf16());
        auto item = std::make_unique<TAccessItem>(access);
        item->Granted = proc.value(QStringLiteral("RCHECK")).toString() == QStringLiteral("+");
        item->IsLang = hasLang && proc.value(QStringLiteral("ISLANG")).toInt() == 1;
        if (item->IsLang)
            item->Translator = TranslateInPlace;
        Add(std::move(item));
    }
}

void TAccessList::UpdateData(db::Session *Session)
{
    check(Session != nullptr, "TAccessList.UpdateData: FPack = nil");
    if (ID_CFG <= 0)
        throw std::logic_error(QStringLiteral("TAccessList.UpdateData: ID_CFG = %1").arg(ID_CFG).toStdString());
    db::StoredProc::call(*Session, QStringLiteral("MENUPACK.UPD_RIGHT"), QVariantList{ID_CFG, GetMode()});
    Session->commit();
}

TReportItem::TReportItem(const TServiceReport &Report)
{
    check(Report.RGuid != nullptr, "TReportItem.Create: s.RGuid = nil");
    check(Report.RName != nullptr, "TReportItem.Create: s.RName = nil");
    check(Report.RDesc != nullptr, "TReportItem.Create: s.RDesc = nil");
    RGuid = text(Report.RGuid);
    RName = text(Report.RName);
    RDesc = text(Report.RDesc);
}

TBaseService::TBaseService()
    : AccessList(this)
{
}

TBaseService::~TBaseService() = default;

void TBaseService::Assign(const TBaseService &Source)
{
    DLLName = Source.DLLName;
    GUID = Source.GUID;
    m_translator = Source.m_translator;
    m_caption = Source.m_caption;
    m_description = Source.m_description;
    SourceName = Source.SourceName;
    m_translateCaption = Source.m_translateCaption;
    m_translateDescription = Source.m_translateDescription;
    CreateBtn = Source.CreateBtn;
    ButtonGroup = Source.ButtonGroup;
    AccessList.Assign(Source.AccessList);
    ReportList = Source.ReportList;
    AccessList.SetMode(Source.GetMode());
    recompute();
}

void TBaseService::SetCaption(const QString &Value) { m_caption = Value; recompute(); }
void TBaseService::SetDescription(const QString &Value) { m_description = Value; recompute(); }
void TBaseService::SetTranslator(TTranslator Value) { m_translator = std::move(Value); recompute(); }
void TBaseService::SetTranslateCaption(bool Value) { m_translateCaption = Value; recompute(); }
void TBaseService::SetTranslateDescription(bool Value) { m_translateDescription = Value; recompute(); }

void TBaseService::recompute()
{
    m_shownCaption = m_caption;
    if (m_translateCaption && m_translator)
        m_translator(m_shownCaption);
    m_shownDescription = m_description;
    if (m_translateDescription && m_translator)
        m_translator(m_shownDescription);
}
