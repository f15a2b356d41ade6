#include "uKivDataModule.h"

#include "uComExceptions.h"
#include "uOraFunctions.h"
#include "uOraStoredProc.h"

#include "dialogs.h"
#include "session.h"
#include "query.h"
#include "field.h"
#include "param.h"
#include "uComLanguages.h"
#include "uKivBaseUnit.h"
#include "uZavResLib.h"

#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace {

// The desktop's three-D light colour, in which read-only entries are painted.
const QColor ReadOnlyColor(227, 227, 227);
constexpr int CloseGlyph = 53;

QString translated(const QString &text)
{
    QString s = text;
    return TranslateAplText(s);
}

void bind(db::Param &param, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        param.setAsInteger(value.toLongLong());
        break;
    case QMetaType::Bool:
        param.setValue(value.toBool());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        param.setAsFloat(value.toDouble());
        break;
    case QMetaType::QChar:
    case QMetaType::QString:
        param.setAsString(value.toString());
        break;
    default:
        break;
    }
}

// Swallows the tool tips of a list box's items.
class NoHints : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::ToolTip; }
};

void paint(QWidget *control, QPalette::ColorRole role)
{
    QPalette palette = control->palette();
    palette.setColor(role, ReadOnlyColor);
    control->setPalette(palette);
}

} // namespace

TdmKivDataModule::TdmKivDataModule(QObject *AOwner)
    : TZavBaseDM(AOwner)
{
    setObjectName(QStringLiteral("dmKivDataModule"));
    ospRubberArray = addProc(QStringLiteral("ospRubberArray"), QStringLiteral("pck_Config.f_RubberArray"));
    ospGetFileData = addProc(QStringLiteral("ospGetFileData"), QStringLiteral("pck_ExportXML.f_GetFileData"));
    ospDefineTT = addProc(QStringLiteral("ospDefineTT"), QStringLiteral("pck_Terminal.f_DefineTT"));
}

TdmKivDataModule::~TdmKivDataModule() = default;

TOraStoredProc *TdmKivDataModule::addProc(const QString &name, const QString &routine)
{
    auto *proc = new TOraStoredProc(this, name);
    proc->setStoredProcName(routine);
    m_routines.insert(proc, routine);
    return proc;
}

void TdmKivDataModule::bindProc(TOraStoredProc *proc, db::Session *session, const QString &schema,
                                const char *where)
{
    const QString routine = QStringLiteral("TdmKivDataModule.") + QLatin1String(where);
    if (!session)
        throw Exception(routine + QStringLiteral(": no session"));
    CheckShemaIdentifier(schema, routine);
    proc->setSession(session);
    proc->setStoredProcName(schema + QLatin1Char('.') + m_routines.value(proc));
    proc->prepare();
}

bool TdmKivDataModule::IsRubberArray(db::Session *Session, const QString &Schema, int ParamId, int VersionId)
{
    bindProc(ospRubberArray, Session, Schema, "IsRubberArray");
    ospRubberArray->setParamValue(QStringLiteral("APARAM"), ParamId);
    ospRubberArray->setParamValue(QStringLiteral("AVER"), VersionId);
    ospRubberArray->execProc();
    return ospRubberArray->result().toLongLong() == 1;
}

int TdmKivDataModule::GetFileData(db::Session *Session, const QString &Schema, int FileId, const QString &FileName)
{
    bindProc(ospGetFileData, Session, Schema, "GetFileData");
    ospGetFileData->setParamValue(QStringLiteral("AFILEID"), FileId);
    ospGetFileData->execProc();
    const int size = ospGetFileData->paramByName(QStringLiteral("ASIZEOUT")).value().toInt();
    if (size <= 0)
        return size;
    QFile file(FileName);
    const QByteArray data = ospGetFileData->result().toByteArray();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw Exception(QStringLiteral("TdmKivDataModule.GetFileData: Cannot create file \"") + FileName
                        + QStringLiteral("\". ") + file.errorString());
    return size;
}

int TdmKivDataModule::DefineTT(db::Session *Session, const QString &Schema, int Platform, int Model)
{
    bindProc(ospDefineTT, Session, Schema, "DefineTT");
    ospDefineTT->setParamValue(QStringLiteral("APLATFORM"), Platform);
    ospDefineTT->setParamValue(QStringLiteral("AMODEL"), Model);
    ospDefineTT->execProc();
    return ospDefineTT->result().toInt();
}

TdmKivDataModule *dmKivDataModule()
{
    static const std::unique_ptr<TdmKivDataModule> instance = CreateDataModule<TdmKivDataModule>();
    return instance.get();
}

QVariant GetValueBySQL(db::Session *session, const QString &sql, const QVariantList &params,
                       const QStringList &macros, int resultType)
{
    db::Query query(session);
    query.setSql(sql);
    for (int i = 0; i < params.size() && i < query.paramCount(); ++i)
        bind(query.param(i), params.at(i));
    for (int i = 0; i < macros.size() && i < query.macroCount(); ++i)
        query.macro(i).setValue(macros.at(i));
    query.open();
    QVariant result;
    if (!query.isEmpty() && query.fieldCount() > 0 && !query.field(0)->isNull())
        result = query.field(0)->value();
    query.close();
    if (!result.isNull())
        return result;
    result = NullToDefault(QVariant(), resultType);
    return result.isNull() ? QVariant(0) : result;
}

void SetCloseButton(QAbstractButton *button)
{
    // The bitmap may hold the normal and the disabled glyph side by side.
    const QPixmap glyphs = ZavResBitmap(CloseGlyph);
    if (!glyphs.isNull())
        button->setIcon(MaskedGlyph(glyphs, 2));
    button->setText(translated(QStringLiteral("Закрыть")));
}

void SetReadOnlyStyle(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setReadOnly(true);
        paint(edit, QPalette::Base);
    } else if (auto *text = qobject_cast<QTextEdit *>(control)) {
        text->setReadOnly(true);
        paint(text, QPalette::Base);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->setReadOnly(true);
        paint(plain, QPalette::Base);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        combo->setEnabled(false);
        paint(combo, QPalette::Base);
        combo->setToolTip(combo->currentText());
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        check->setEnabled(false);
        paint(check, QPalette::Window);
        check->setAutoFillBackground(true);
    } else if (auto *list = qobject_cast<QListView *>(control)) {
        paint(list, QPalette::Base);
        list->setToolTip(QString());
        if (!list->viewport()->findChild<NoHints *>(QString(), Qt::FindDirectChildrenOnly))
            list->viewport()->installEventFilter(new NoHints(list->viewport()));
    }
}

void ShowNotAllowed(QWidget *parent, const QString &text, const QString &caption)
{
    win::Dialogs::instance().messageBox(parent, translated(text), translated(caption), win::MessageBoxFlag::Ok);
}

int AskDeleteRecord(QWidget *parent, const QString &text, const QString &caption, quint32 flags)
{
    return win::Dialogs::instance().messageBox(parent, translated(text), translated(caption), flags);
}
